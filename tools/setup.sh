#!/bin/sh
# Installs what building and testing pick needs on Debian 12: the missing
# packages only, without the Recommends that nothing here uses, as root
# directly and otherwise through sudo, so nothing in the checkout comes to
# belong to root. Arguments name the groups: build, dos, live, pc98, fuzz,
# wasm, dist (build always comes first).
#
# Before it installs anything it says which packages it will install and
# about how much that downloads and takes on disk; apt's and dpkg's own
# output goes to build/setup.log, and each group shows one line.
#
#   tools/setup.sh dos live          # install what is missing
#   tools/setup.sh --dry-run dos     # only say what that would be
set -e
cd "$(dirname "$0")/.."
log=build/setup.log

dry_run=false
if [ "${1:-}" = --dry-run ]; then
  dry_run=true
  shift
fi

# What each group truly needs. With --no-install-recommends nothing else
# comes: not clang's llvm-14-dev (the fuzz targets need only the compiler
# and its sanitizer run-time), not Chromium's fonts and desktop helpers.
packages_of() {
  case "$1" in
    build) echo "g++ cmake ninja-build libgtest-dev libbenchmark-dev python3" ;;
    # Debian's python3-unicorn imports distutils.sysconfig.
    # mtools: the floppies that the real kernels boot from.
    dos) echo "nasm dosbox python3-unicorn python3-distutils mtools" ;;
    live) echo "tmux" ;;
    # Node and npm only when the machine has none of its own: a Node that
    # came with npm conflicts with Debian's npm package. chromium-sandbox:
    # for a user who is not root, Chromium's sandbox where the kernel
    # refuses it unprivileged user namespaces (in a chroot, for one).
    pc98)
      echo "chromium chromium-sandbox nasm"
      command -v node >/dev/null 2>&1 || echo nodejs
      command -v npm >/dev/null 2>&1 || echo npm
      ;;
    fuzz) echo "clang libclang-rt-14-dev" ;;
    # pick-sim for the browser: clang for wasm32-wasi with the C and C++
    # libraries, the compiler's run-time and the linker for it.
    wasm) echo "clang lld-14 wasi-libc libc++-14-dev-wasm32 libc++abi-14-dev-wasm32 libclang-rt-14-dev-wasm32" ;;
    # The LZH is written by tools/dist/lzh.py; lhasa (lha) unpacks it in
    # the tests, as a second opinion.
    dist) echo "nasm lhasa zip unzip mtools" ;;
    *) echo "setup: unknown group $1 (build, dos, live, pc98, fuzz, wasm, dist)" >&2; return 2 ;;
  esac
}

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "ok installed"; }

# The missing packages of each group, a package in the first group that
# names it: "group:pkg pkg" lines in $plan, every missing one in $missing.
plan="" missing="" seen=" "
for group in build "$@"; do
  case " $seen " in *" group:$group "*) continue ;; esac
  seen="$seen group:$group "
  list=$(packages_of "$group") || exit 2
  want=""
  for p in $list; do
    case "$seen" in *" $p "*) continue ;; esac
    seen="$seen$p "
    installed "$p" || want="$want $p"
  done
  [ -n "$want" ] && plan="$plan$group:$want
"
  missing="$missing$want"
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  as_root=""
elif command -v sudo >/dev/null 2>&1; then
  as_root="sudo"
elif $dry_run; then
  as_root=""
else
  echo "setup: these packages are missing; please install them as root:" >&2
  echo "  apt-get install --no-install-recommends$missing" >&2
  exit 1
fi
apt="env DEBIAN_FRONTEND=noninteractive LC_ALL=C apt-get -y --no-install-recommends"

mkdir -p build
# The list, in lines that fit an 80-column terminal.
echo "setup: missing:$missing" | fold -s -w 77 | sed '2,$s/^/  /'
if ! $dry_run; then
  [ -n "$as_root" ] && echo "setup: installing through sudo (it may ask for your password)"
  $as_root true
  echo "== $(date) tools/setup.sh $*" >> "$log"
  echo "setup: reading the package lists (apt-get update; apt's output: $log)"
  $as_root $apt update >> "$log" 2>&1 || {
    echo "setup: apt-get update failed; the end of $log:" >&2
    tail -n 20 "$log" >&2
    exit 1
  }
fi

# How much: every package apt would add, dependencies too, with their
# download and installed sizes from the package lists.
added=$(LC_ALL=C apt-get -s --no-install-recommends install $missing 2>/dev/null |
        sed -n 's/^Inst \([^ ]*\) .*/\1/p')
if [ -n "$added" ]; then
  apt-cache show --no-all-versions $added 2>/dev/null | awk -v n="$(echo $added | wc -w)" '
    /^Size:/ { get += $2 } /^Installed-Size:/ { disk += $2 * 1024 }
    function mb(b) { return b >= 1e9 ? sprintf("%.1f GB", b / 1e9) : sprintf("%d MB", b / 1e6 + 0.5) }
    END { printf "setup: %d packages with dependencies: %s to download, %s on disk\n",
                 n, mb(get), mb(disk) }'
fi
$dry_run && exit 0

# One group at a time, one line each.
echo "$plan" | while IFS=: read -r group want; do
  [ -z "$group" ] && continue
  printf 'setup: installing %s (%d packages) ... ' "$group" "$(echo $want | wc -w)"
  start=$(date +%s)
  if $as_root $apt install $want >> "$log" 2>&1; then
    echo "done ($(( $(date +%s) - start )) s)"
  else
    echo "failed"
    echo "setup: apt-get install failed; the end of $log:" >&2
    tail -n 20 "$log" >&2
    exit 1
  fi
done
