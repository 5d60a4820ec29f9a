#!/bin/sh
# Installs what building and testing pick needs on Debian: as root directly,
# and otherwise through sudo, for the missing packages only: everything else
# runs as the user, so nothing in the checkout comes to belong to root.
# Arguments name the groups: build, dos, live, pc98, fuzz, dist.
set -e
packages="g++ cmake ninja-build libgtest-dev libbenchmark-dev python3"
for group in "$@"; do
  case "$group" in
    build) ;;
    dos) packages="$packages nasm dosbox python3-unicorn mtools" ;;
    live) packages="$packages tmux" ;;
    # Node and npm only when the machine has none of its own: a Node that
    # came with npm conflicts with Debian's npm package. chromium-sandbox:
    # for a user who is not root, Chromium's sandbox where the kernel
    # refuses it unprivileged user namespaces (in a chroot, for one).
    pc98)
      packages="$packages chromium chromium-sandbox nasm"
      command -v node >/dev/null 2>&1 || packages="$packages nodejs"
      command -v npm >/dev/null 2>&1 || packages="$packages npm"
      ;;
    fuzz) packages="$packages clang libclang-rt-14-dev" ;;
    dist) packages="$packages nasm jlha-utils zip unzip mtools" ;;
    *) echo "setup: unknown group $group" >&2; exit 2 ;;
  esac
done
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
elif command -v sudo >/dev/null 2>&1; then
  sudo apt-get update -qq && sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
else
  echo "setup: please install:$missing" >&2
  exit 1
fi
