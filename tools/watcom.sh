# Sourced by the scripts that build PICK.EXE: the Open Watcom tools of the
# 8086 build are found through WATCOM, as Open Watcom's own installs set it;
# when it is unset and ../shared/watcom stands beside the checkout, that is
# the install. $1 is the checkout's top folder.
if [ -z "${WATCOM:-}" ] && [ -d "$1/../shared/watcom" ]; then
  WATCOM=$(cd "$1/../shared/watcom" && pwd)
  export WATCOM
fi
