#!/usr/bin/env bash
# The Windows installer as a user meets it, under Wine: an older version
# installed silently, the installed program started until its window shows,
# this version installed over it while it runs (the running copy ends in
# order first), its files, Start-menu entry and uninstall entry checked, the
# program started again and uninstalled silently while it runs, and checked
# gone. Runs inside scripts/test-windows's session (its Wine prefix,
# running server and display): in a win64 prefix the 64-bit program must be
# the one installed, into the 64-bit Program Files and registry; in a win32
# prefix the 32-bit one. The installer carries this build's program and a
# stand-in for the other architecture's.
#   test_installer.sh SOURCE_ROOT BUILD_DIR
set -euo pipefail
root=$1
build=$2
readonly skip=77

if [[ -z ${WINEPREFIX:-} || ! -d $WINEPREFIX/drive_c ]]; then
  echo "no Wine prefix of a test session: run through scripts/test-windows" >&2
  exit $skip
fi

# The prefix's architecture: only a 64-bit one has a folder for 32-bit DLLs.
bits=32
[[ -d $WINEPREFIX/drive_c/windows/syswow64 ]] && bits=64
product=岚鹊淘宝互刷软件
launcher=岚鹊软件启动.exe
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\LanquePortal'
folder_windows="C:\\Program Files\\$product"
folder="$WINEPREFIX/drive_c/Program Files/$product"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/$product"
desktop_link="$(winepath -u "$(wine cmd /c 'echo %USERPROFILE%' 2>/dev/null | tr -d '\r')")/Desktop/$product.lnk"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/lanque-installer.XXXXXX")
program_pid=
cleanup() {
  [[ -n $program_pid ]] && kill "$program_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

failures=0
check() {  # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAILED: $what" >&2
    failures=$((failures + 1))
  fi
}
absent() { [[ ! -e $1 ]]; }
not() { ! "$@" >/dev/null 2>&1; }
# A shell link names its target's file in UTF-16 (in its shell item list).
links_to() {
  python3 -c 'import sys; sys.exit(sys.argv[2].encode("utf-16-le") not in open(sys.argv[1], "rb").read())' "$1" "$2"
}
# The system's own view: with Wine's 32-bit half installed, `wine reg` is the
# 32-bit reg.exe, which reads the 32-bit registry of a 64-bit system.
system_view=()
((bits == 64)) && system_view=(/reg:64)
registered() { wine reg query "$uninstall_key" /v "$1" "${system_view[@]}" >/dev/null 2>&1; }
registered_version() {
  wine reg query "$uninstall_key" /v DisplayVersion "${system_view[@]}" 2>/dev/null | grep -q "REG_SZ *$1"
}
registered_in() { wine reg query "$uninstall_key" /v UninstallString "/reg:$1" >/dev/null 2>&1; }
unregistered() { ! wine reg query "$uninstall_key" "${system_view[@]}" >/dev/null 2>&1; }

# Serves `condition` until it holds, up to a limit; false when it never did.
await() {
  local tries=$1
  shift
  for ((i = 0; i < tries; ++i)); do
    "$@" && return 0
    sleep 0.25
  done
  return 1
}

stand_ins() {  # stand_ins FOLDER WHAT
  mkdir -p "$1"
  echo "stand-in $2 program" >"$1/lanque-portal.exe"
  echo "stand-in $2 launcher" >"$1/$launcher"
}
# The real program when the build has it; otherwise stand-ins, so the
# installer's own work is still checked.
program_folder=$build/src
start_program=1
if [[ ! -f $program_folder/lanque-portal.exe ]]; then
  echo "SKIPPED (start of the program): $program_folder/lanque-portal.exe is not built; packing stand-ins"
  start_program=0
  program_folder=$scratch/program
  stand_ins "$program_folder" "$bits-bit"
fi
other_bits=$((96 - bits))
other_folder=$scratch/program-$other_bits
stand_ins "$other_folder" "$other_bits-bit"
if ((bits == 64)); then
  packing=(--program-folder "$program_folder" --program-folder-32 "$other_folder")
else
  packing=(--program-folder "$other_folder" --program-folder-32 "$program_folder")
fi
# The installer is a 32-bit program. Where Wine has no 32-bit half, the same
# script is packed as a 64-bit installer: its choice of program, folder and
# registry view is checked, not a 32-bit installer's way onto 64-bit Windows.
if ((bits == 64)) && ! /usr/lib/wine/wine --version >/dev/null 2>&1; then
  echo "NOT SHOWN: the 32-bit installer on 64-bit Windows (this machine runs no 32-bit Wine); a 64-bit one stands in"
  packing+=(--64-bit-installer)
fi

installer=$scratch/lanque-portal-setup.exe
older=$scratch/lanque-portal-setup-older.exe
"$root/scripts/package-windows" --no-build "${packing[@]}" --output "$installer" >/dev/null
# The older version's files differ from this one's (a tail after the image,
# which Windows ignores), so their replacement shows; Wine, like Windows,
# refuses to overwrite a program that runs.
older_folder=$scratch/program-older
mkdir -p "$older_folder"
for file in lanque-portal.exe "$launcher"; do
  { cat "$program_folder/$file"; echo "older"; } >"$older_folder/$file"
done
older_packing=("${packing[@]}")
for ((i = 0; i < ${#older_packing[@]}; ++i)); do
  [[ ${older_packing[i]} == "$program_folder" ]] && older_packing[i]=$older_folder
done
"$root/scripts/package-windows" --no-build "${older_packing[@]}" --version 0.9.0 --output "$older" >/dev/null

# Starts the installed program the way the Start-menu entry and the desktop
# shortcut do, and waits for its window.
start_installed() {
  wine "$folder_windows\\$launcher" &
  program_pid=$!
  check "installed program shows its portal ($1)" await 240 window_shows
}
# The portal itself, not the strip before it (only the portal answers an
# installer), found by the class Wine gives the windows, the executable's
# name: the process that owns them is not always the one started here.
window_shows() {
  local window
  for window in $(xdotool search --onlyvisible --class "^$launcher\$" 2>/dev/null); do
    xdotool getwindowgeometry "$window" 2>/dev/null | grep -q 'Geometry: 998x636' && return 0
  done
  return 1
}
# The installer's own windows, by their size: its pages, and the smaller
# notice that the program runs.
installer_windows() {  # installer_windows MIN_HEIGHT MAX_HEIGHT
  local window height
  for window in $(xdotool search --onlyvisible --class '^lanque-portal-setup\.exe$' 2>/dev/null); do
    height=$(xdotool getwindowgeometry "$window" 2>/dev/null | sed -n 's/.*Geometry: [0-9]*x\([0-9]*\)/\1/p')
    [[ -n $height ]] && ((height >= $1 && height <= $2)) && return 0
  done
  return 1
}
installer_page_shows() { installer_windows 300 2000; }
running_notice_shows() { installer_windows 1 299; }
# The program started by start_installed ended by itself, with `code`.
ended_with() {
  local code=$1 status=0
  await 120 not kill -0 "$program_pid" || return 1
  wait "$program_pid" || status=$?
  program_pid=
  ((status == code))
}

project_version=$("$root/scripts/project-version")
# What Explorer's Properties show of the installer, and of the uninstaller
# it writes (read from the files; no Wine needed).
says_what_it_is() { python3 "$root/tests/win32-kit/version_test.py" "$project_version" "$1" >/dev/null 2>&1; }
check "the installer carries its version resource" says_what_it_is "$installer"

wine "$older" /S
check "the older version installed" registered_version 0.9.0
check "with its own files" cmp -s "$folder/lanque-portal.exe" "$older_folder/lanque-portal.exe"
if ((start_program)); then
  # Another test of the run may have left its shortcut on the shared desktop.
  rm -f "$desktop_link"
  start_installed "older version"
fi
status=0
# Its debug log holds a note of every --start-as-user it would run (as the
# interactive install's below shows): a silent install runs none.
silent_log=$scratch/silent-install-debug.log
LANQUE_DEBUG_LOG=$(winepath -w "$silent_log" 2>/dev/null) wine "$installer" /S || status=$?
check "installed over the older version with exit code 0 (it was $status)" test "$status" -eq 0
check "the silent install started nothing" not grep -q "start for the user" "$silent_log"
if ((start_program)); then
  check "the running program was ended in order (exit code 0) before its files were replaced" ended_with 0
fi
check "this version registered" registered_version "$project_version"
check "the $bits-bit program installed" cmp -s "$folder/lanque-portal.exe" "$program_folder/lanque-portal.exe"
check "the $bits-bit launcher installed under the name the desktop shortcut targets" \
  cmp -s "$folder/$launcher" "$program_folder/$launcher"
if ((bits == 64)); then
  check "nothing in the 32-bit Program Files" absent "$WINEPREFIX/drive_c/Program Files (x86)/$product"
  check "uninstall entry in the 64-bit registry" registered_in 64
  check "no uninstall entry in the 32-bit registry" not registered_in 32
fi
check "uninstaller installed" test -f "$folder/uninstall.exe"
check "the uninstaller carries the version resource too" says_what_it_is "$folder/uninstall.exe"
check "Start-menu entry" test -f "$menu/$product.lnk"
check "Start-menu entry starts the launcher" links_to "$menu/$product.lnk" "$launcher"
check "uninstaller registered for Add/Remove Programs" registered UninstallString
check "quiet uninstall registered" registered QuietUninstallString
check "size registered" registered EstimatedSize

if ((start_program)); then
  rm -f "$desktop_link"
  start_installed "this version"
  check "installed program wrote its desktop shortcut" await 120 test -f "$desktop_link"
  check "installed program took its lock beside its folder" await 120 test -f "${folder}lanque-portal.exe"
  if [[ ! -f ${folder}lanque-portal.exe ]]; then
    # Where it went instead: the fallback in the local application data, or nowhere.
    find "$WINEPREFIX/drive_c" -maxdepth 6 \( -name 'lanque-portal-*.lock' -o -name '*lanque-portal.exe' \) >&2 || true
  fi

  # Installed again by hand while it runs: the user is told, and the program
  # ends once they agree. The finish page then starts it again, through the
  # desktop's shell: the installer's environment names a debug log, which
  # the program's --start-as-user writes to, and the portal the shell starts
  # inherits the shell's environment, not the installer's, so none of the
  # portal's own notes (the kit's) end up there.
  installer_log=$scratch/installer-debug.log
  LANQUE_DEBUG_LOG=$(winepath -w "$installer_log" 2>/dev/null) wine "$installer" &
  setup_pid=$!
  check "the installer shows its first page" await 240 installer_page_shows
  sleep 1
  xdotool key Return  # 安装
  check "the user is told that the program runs" await 240 running_notice_shows
  check "which runs on while they read it" kill -0 "$program_pid"
  mkdir -p "$build/screenshots"
  import -window root "$build/screenshots/installer-running-notice-$bits.png" 2>/dev/null || true
  xdotool key Return  # 确定
  check "the running program was ended in order once the user agreed" ended_with 0
  check "the finish page" await 240 installer_page_shows
  sleep 2
  import -window root "$build/screenshots/installer-finish-page-$bits.png" 2>/dev/null || true
  xdotool key Return  # 完成, with its box to start the program ticked
  setup_status=0
  await 240 not kill -0 "$setup_pid" || kill "$setup_pid"
  wait "$setup_pid" || setup_status=$?
  check "the interactive install ended with exit code 0 (it was $setup_status)" test "$setup_status" -eq 0
  check "the finish page started the program again" await 240 window_shows
  check "through the desktop's shell, the installer being elevated" \
    grep -q "start for the user: elevated: handed to the desktop's shell" "$installer_log"
  check "not as the installer's child (none of the portal's notes in the installer's log)" \
    not grep -q '^lanque-kit:' "$installer_log"
  if [[ -f $installer_log ]]; then sed 's/^/  installer log: /' "$installer_log"; fi
fi

# Removed while it runs: the uninstaller ends it first as well.
status=0
wine "$folder/uninstall.exe" /S || status=$?
check "uninstaller's exit code 0 (it was $status)" test "$status" -eq 0
if ((start_program)); then
  # The copy the finish page started is not this shell's child: it is seen go.
  check "the running program was ended before its removal" await 120 not window_shows
fi
# The uninstaller goes on from a copy of itself in the temporary folder, and
# removes the folder before the Start-menu entry and the rest: each is awaited.
check "program folder removed" await 240 absent "$folder"
check "Start-menu entry removed" await 60 absent "$menu"
check "uninstall entry removed" await 60 unregistered
check "instance lock beside the folder removed" await 60 absent "${folder}lanque-portal.exe"
check "desktop shortcut removed" await 60 absent "$desktop_link"

((failures == 0))
