// What g++ and Open Watcom's wpp spell differently. Everything else pick is
// written in the subset both understand (C++98 with nullptr in assignments
// and comparisons); only what that subset cannot say stands here. The build
// compiles the core once more as C++98 with this file read first
// (pick_core_m16), so that a construct wpp would refuse fails on a machine
// without Open Watcom too.
#pragma once

#if defined(__WATCOMC__)
#define NORETURN __declspec(noreturn)
#elif __cplusplus < 201103L
#define NORETURN __attribute__((noreturn))
#define nullptr __null
#else
#define NORETURN [[noreturn]]
#endif
