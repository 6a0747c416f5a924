// The <regex.h> of the Windows test build: POSIX extended expressions over std::regex.
// GoogleTest's death tests match a dying test's output with such expressions on Linux; MinGW has
// no <regex.h>, and GoogleTest's own fallback knows no brackets and never spans lines. With this
// stand-in the same expectations hold on both systems.
#pragma once

#include <cstddef>

struct regex_t {
    void* compiled;  // the std::regex behind it
    size_t re_nsub;
};

using regoff_t = long;

struct regmatch_t {
    regoff_t rm_so;
    regoff_t rm_eo;
};

inline constexpr int REG_EXTENDED = 1;
inline constexpr int REG_ICASE = 2;
inline constexpr int REG_NOSUB = 4;
inline constexpr int REG_NOMATCH = 1;
inline constexpr int REG_BADPAT = 2;

// 0 on success, REG_BADPAT for an expression that does not compile.
int regcomp(regex_t* preg, const char* pattern, int cflags);
// 0 when the expression matches somewhere in `string` (the whole match in pmatch[0] when asked),
// REG_NOMATCH when it does not.
int regexec(const regex_t* preg, const char* string, size_t nmatch, regmatch_t* pmatch, int eflags);
void regfree(regex_t* preg);
