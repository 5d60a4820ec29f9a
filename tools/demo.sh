#!/bin/sh
# Builds pick-sim and shows the menu of the bundled example batch file live
# in this terminal. Extra arguments go to pick-sim (before the batch file),
# such as --inline or --keys. PICK_BUILD_DIR names another build directory.
set -e
cd "$(dirname "$0")/.."
build="${PICK_BUILD_DIR:-build}"
tools/setup.sh build
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target pick-sim >/dev/null

# The menu needs a terminal for its keys: standard input, or the
# controlling terminal. Without one, show a scripted run: the menu as it
# waits for Enter (the example clears the screen as pick ends, so its
# screen is taken where the keys run out), then where Enter goes on.
if [ ! -t 0 ] && ! (exec </dev/tty) 2>/dev/null; then
  echo "demo: no terminal here; a scripted run instead (Down, Page Down, then Enter):" >&2
  screen="$(mktemp)" report="$(mktemp)"
  "$build/pick-sim" --keys 'Down PgDn' --screen "$screen" "$@" examples/menu.bat 2>/dev/null || :
  cat "$screen"
  status=0
  "$build/pick-sim" --keys 'Down PgDn Enter' --report "$report" "$@" examples/menu.bat || status=$?
  grep '"continues_' "$report"
  rm -f "$screen" "$report"
  exit "$status"
fi
echo "demo: arrows move, PgUp and PgDn turn the page, Enter chooses, Esc cancels" >&2
exec "$build/pick-sim" "$@" examples/menu.bat
