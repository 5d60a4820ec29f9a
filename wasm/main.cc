// The browser's one program for the page's two commands: pick-sim, and
// pick-scenario when argument 0 says so, so that the page holds one copy
// of the C and C++ libraries. Each command's own main is compiled under
// another name (wasm/CMakeLists.txt).
#include <string.h>

int pick_sim_main(int argc, char** argv);
int pick_scenario_main(int argc, char** argv);

int main(int argc, char** argv) {
  if (argc > 0 && strcmp(argv[0], "pick-scenario") == 0) return pick_scenario_main(argc, argv);
  return pick_sim_main(argc, argv);
}
