# Sourced by .ci/run and the legs of .ci/steps/: what a leg needs from Debian, installed
# in one apt-get run when it is missing. A leg names each thing with need, then calls
# install_needed once:
#
#   need srec_cat srecord
#   need /usr/include/gtest/gtest.h libgtest-dev
#   install_needed --no-install-recommends

ci_missing=()

# need WHAT PACKAGE...: PACKAGE... are to be installed unless WHAT is there: a file when
# WHAT holds a slash, else a command on PATH. An empty WHAT is never there, so a check
# worked out by a command that failed (a missing compiler asked for a file) installs.
need() {
  local what=$1
  shift
  if [[ $what == */* ]]; then
    [ -e "$what" ] && return 0
  elif [ -n "$what" ] && command -v "$what" >/dev/null; then
    return 0
  fi
  ci_missing+=("$@")
}

# install_needed [APT-GET OPTION...]: installs what need found missing, if anything,
# waiting up to five minutes for another apt-get to let go of its lock; when that fails
# (package lists that are stale, or missing for an architecture just added), reads the
# lists again and tries once more.
install_needed() {
  [ ${#ci_missing[@]} -gt 0 ] || return 0
  export DEBIAN_FRONTEND=noninteractive
  local install=(apt-get install -y -o DPkg::Lock::Timeout=300 "$@" "${ci_missing[@]}")
  "${install[@]}" || { apt-get update -q && "${install[@]}"; }
}
