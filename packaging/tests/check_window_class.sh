#!/usr/bin/env bash
# Starts the program on the current display and checks that its main window's
# class (WM_CLASS, second string) is the StartupWMClass of the desktop entry:
# otherwise docks and task bars cannot tie the window to the entry.
#
#   check_window_class.sh PROGRAM DESKTOP_ENTRY
set -euo pipefail
program=$1
entry=$2
if [[ -z ${DISPLAY:-} ]]; then
  echo "no DISPLAY: run under scripts/xvfb-run-session" >&2
  exit 1
fi
wanted=$(sed -n 's/^StartupWMClass=//p' "$entry")
if [[ -z $wanted ]]; then
  echo "$entry has no StartupWMClass" >&2
  exit 1
fi

# A copy in a folder of its own: its instance lock and (absent) desktop folder
# touch nothing another run uses.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/lanque-wmclass.XXXXXX")
pid=""
cleanup() {
  if [[ -n $pid ]]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT
mkdir -p "$scratch/bin" "$scratch/home"
mkdir -m 700 "$scratch/runtime"
cp "$program" "$scratch/bin/lanque-portal"

# Nothing listens on port 1: every download fails at once and the window
# still opens, empty.
closed=127.0.0.1:1
HOME=$scratch/home XDG_RUNTIME_DIR=$scratch/runtime NO_AT_BRIDGE=1 \
  LANQUE_SETTINGS_HOST=$closed LANQUE_VENDOR2_HOST=$closed LANQUE_CHAT_HOST=$closed \
  LANQUE_SEARCH_PAGE=http://$closed/ \
  "$scratch/bin/lanque-portal" >"$scratch/program.log" 2>&1 &
pid=$!

window=""
for _ in $(seq 300); do
  for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
    if xwininfo -id "$w" 2>/dev/null | grep -q 'Width: 998'; then window=$w; fi
  done
  [[ -n $window ]] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if [[ -z $window ]]; then
  echo "the main window did not appear; program output:" >&2
  cat "$scratch/program.log" >&2
  exit 1
fi

# WM_CLASS(STRING) = "instance", "class"
class=$(xprop -id "$window" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p')
if [[ $class != "$wanted" ]]; then
  echo "window class is '$class', the desktop entry says StartupWMClass=$wanted" >&2
  exit 1
fi
echo "window class $class matches StartupWMClass"
