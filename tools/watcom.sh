# Sourced by the scripts that build PICK.EXE, with root set to the
# checkout's top folder: the Open Watcom tools of the 8086 build are found
# through WATCOM, as Open Watcom's own installs set it; when it is unset and
# ../shared/watcom stands beside the checkout, that is the install.
if [ -z "${WATCOM:-}" ] && [ -d "$root/../shared/watcom" ]; then
  WATCOM=$(cd "$root/../shared/watcom" && pwd)
  export WATCOM
fi
