// The record sizes that pick-sim's model of the DOS heap needs, as each DOS
// build's compiler lays the records out. Compiled by wpp and by g++ -m16
// with the flags of PICK.EXE and PICK386.EXE and never linked:
// check/dos_builds.py reads the text below out of the object file, the
// way CMake's CheckTypeSize reads a size without running what the compiler
// made.
#include "menu/model.h"

#define PICK_DIGITS(v)                                                           \
  (char)('0' + (v) / 10000 % 10), (char)('0' + (v) / 1000 % 10),                 \
      (char)('0' + (v) / 100 % 10), (char)('0' + (v) / 10 % 10), (char)('0' + (v) % 10)

// "pick-records:" then the pointer, MenuEntry and MenuPage sizes, five
// digits each, and ";".
extern const char pick_dos_records[] = {
    'p', 'i', 'c', 'k', '-', 'r', 'e', 'c', 'o', 'r', 'd', 's', ':',
    PICK_DIGITS(sizeof(char*)), ',', PICK_DIGITS(sizeof(MenuEntry)), ',',
    PICK_DIGITS(sizeof(MenuPage)), ';'};
