# shellcheck shell=bash
# Sourced by the scripts that configure a build folder: the options that point
# a build at a real server, as the build settings of the same names.
#   --settings-host HOST   LANQUE_SETTINGS_HOST  (the settings document, the picture)
#   --vendor2-host HOST    LANQUE_VENDOR2_HOST   (the notice board's first page)
#   --chat-host HOST       LANQUE_CHAT_HOST      (the support chat)
#   --search-page URL      LANQUE_SEARCH_PAGE    (the content view's first page)
#   --support-uin N        LANQUE_SUPPORT_UIN    (the support account)
# Each configure gets all of them: those not given go back to their defaults
# (the demo server on loopback), so a folder never keeps a host from an
# earlier run by accident.

declare -A build_settings=()

# build_setting_option OPTION VALUE: true when OPTION is one of the above.
build_setting_option() {
  local name
  case $1 in
    --settings-host) name=LANQUE_SETTINGS_HOST ;;
    --vendor2-host) name=LANQUE_VENDOR2_HOST ;;
    --chat-host) name=LANQUE_CHAT_HOST ;;
    --search-page) name=LANQUE_SEARCH_PAGE ;;
    --support-uin) name=LANQUE_SUPPORT_UIN ;;
    *) return 1 ;;
  esac
  if [[ -z ${2:-} ]]; then
    echo "${0##*/}: $1 needs a value" >&2
    exit 2
  fi
  build_settings[$name]=$2
}

# shellcheck disable=SC2034  # read by the scripts that source this
readonly build_setting_usage="[--settings-host HOST] [--vendor2-host HOST] [--chat-host HOST] [--search-page URL] [--support-uin N]"

# The cmake arguments: -DNAME=VALUE for each given, -UNAME for the others.
build_setting_arguments() {
  local name
  for name in LANQUE_SETTINGS_HOST LANQUE_VENDOR2_HOST LANQUE_CHAT_HOST LANQUE_SEARCH_PAGE LANQUE_SUPPORT_UIN; do
    if [[ -n ${build_settings[$name]:-} ]]; then
      printf '%s\n' "-D$name=${build_settings[$name]}"
    else
      printf '%s\n' "-U$name"
    fi
  done
}
