#!/usr/bin/env bash
# A build for a real server: the host options the package scripts take
# (scripts/build-settings.sh) reach the built-in addresses, and a later run
# without them brings back the demo server's, so a build folder never keeps
# a host by accident. Builds only the settings tool, in a scratch folder.
#   check_build_settings.sh SOURCE_ROOT
set -euo pipefail
root=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/lanque-hosts.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# shellcheck source=scripts/build-settings.sh
source "$root/scripts/build-settings.sh"

build_for() {  # build_for [OPTION VALUE]...
  build_settings=()
  while (($# > 0)); do
    build_setting_option "$1" "$2"
    shift 2
  done
  local settings
  mapfile -t settings < <(build_setting_arguments)
  cmake -S "$root" -B "$scratch" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLANQUE_TESTS=OFF -DLANQUE_BENCH=OFF \
    "${settings[@]}" >"$scratch/configure.log" 2>&1 || { cat "$scratch/configure.log" >&2; exit 1; }
  cmake --build "$scratch" --target portal-settings >"$scratch/build.log" 2>&1 || {
    tail -n 40 "$scratch/build.log" >&2; exit 1; }
}
failures=0
expect() {  # expect DESCRIPTION present|absent TEXT
  if grep -qaF "$3" "$scratch/tools/portal-settings/portal-settings"; then found=present; else found=absent; fi
  if [[ $found == "$2" ]]; then
    echo "ok: $1"
  else
    echo "FAILED: $1 ('$3' is $found)" >&2
    failures=$((failures + 1))
  fi
}

build_for --settings-host settings.example.invalid:8086 --vendor2-host notices.example.invalid \
  --chat-host chat.example.invalid --search-page https://search.example.invalid/ --support-uin 80001234
expect "the settings host is built in" present "settings.example.invalid:8086"
expect "the other hosts too" present "chat.example.invalid"
expect "the demo server is not" absent "127.0.0.1:18936"
build_for
expect "without the option the demo server is back" present "127.0.0.1:18936"
expect "and the real host gone" absent "settings.example.invalid:8086"
((failures == 0))
