# apt-get for our scripts, sourced by scripts/install-deps and scripts/debian-source. Several
# builds may install at once on one machine (and other programs use apt too): a held lock
# is waited for, the package lists are updated once for all of them, and any other failure
# is reported with apt's own words.
#   apt_update [--again]     the package lists, unless they were updated in the last hours
#                            and no source list changed since (--again: in any case)
#   apt_install PACKAGE...   installs the packages, without recommends
# APT_AS_ROOT is empty as root, else sudo; without sudo every call fails with a message.

if [ "$(id -u)" -eq 0 ]; then
  APT_AS_ROOT=()
elif command -v sudo >/dev/null 2>&1; then
  APT_AS_ROOT=(sudo)
else
  APT_AS_ROOT=(apt_no_root)
fi
apt_no_root() {
  echo "${0##*/}: installing needs root or sudo, and neither is available" >&2
  return 1
}

# Written after each update of the lists by these scripts.
APT_STAMP=/var/lib/apt/vork-lists-updated

# apt-get ARGS..., as root, retried for up to half an hour while another apt run holds its
# lock: apt-get update does not wait for the lists' lock (DPkg::Lock::Timeout covers only
# dpkg's). Stops after each try for `until` (a command) when given in APT_UNTIL.
apt_get() {
  local err waited=0
  err=$(mktemp)
  while ! "${APT_AS_ROOT[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get -o DPkg::Lock::Timeout=900 -o Acquire::Retries=3 "$@" >&2 2>"$err"; do
    if grep -qE 'Could not get lock|Unable to lock|Unable to acquire' "$err" && [ "$waited" -lt 1800 ]; then
      [ "$waited" = 0 ] && echo "${0##*/}: another apt run holds the lock; waiting for it" >&2
      sleep 5
      waited=$((waited + 5))
      # Meanwhile that run may have done what this one was about to do.
      if [ -n "${APT_UNTIL:-}" ] && $APT_UNTIL; then
        rm -f "$err"
        return 0
      fi
      continue
    fi
    echo "${0##*/}: apt-get $* failed:" >&2
    sed 's/^/  /' "$err" >&2
    rm -f "$err"
    return 1
  done
  rm -f "$err"
}

# True when the lists were updated by these scripts in the last six hours, after the last
# change of the source lists.
apt_lists_fresh() {
  [ -f "$APT_STAMP" ] || return 1
  [ -n "$(find "$APT_STAMP" -mmin -360)" ] || return 1
  local sources
  for sources in /etc/apt/sources.list /etc/apt/sources.list.d/*; do
    [ -e "$sources" ] && [ "$sources" -nt "$APT_STAMP" ] && return 1
  done
  return 0
}

apt_update() {
  if [ "${1:-}" != --again ] && apt_lists_fresh; then return 0; fi
  local began
  began=$(mktemp)
  # Another build's update that ends while this one waits for the lock will do.
  APT_UNTIL="apt_updated_since $began" apt_get update -qq || { rm -f "$began"; return 1; }
  rm -f "$began"
  "${APT_AS_ROOT[@]}" touch "$APT_STAMP"
}
apt_updated_since() { [ -f "$APT_STAMP" ] && [ "$APT_STAMP" -nt "$1" ]; }

apt_install() {
  apt_get install -y -qq --no-install-recommends "$@"
}
