// What g++ and Open Watcom's wpp spell differently. Everything else pick is
// written in the subset both understand (C++98 with static_assert and
// nullptr in assignments and comparisons); only what that subset cannot say
// stands here.
#pragma once

#if defined(__WATCOMC__)
#define NORETURN __declspec(noreturn)
#else
#define NORETURN [[noreturn]]
#endif
