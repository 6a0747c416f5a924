// POSIX extended expressions over std::regex for the Windows test build (see regex.h).
#include "regex.h"

#include <regex>

// Wraps a heap-allocated std::regex in the three POSIX calls: regcomp creates it, regexec searches
// with it and regfree deletes it. Each successful regcomp needs one regfree.
int regcomp(regex_t* preg, const char* pattern, int cflags) {
    std::regex::flag_type flags = std::regex::extended;
    if ((cflags & REG_ICASE) != 0) flags |= std::regex::icase;
    if ((cflags & REG_NOSUB) != 0) flags |= std::regex::nosubs;
    try {
        auto* compiled = new std::regex(pattern, flags);
        preg->compiled = compiled;
        preg->re_nsub = compiled->mark_count();
        return 0;
    } catch (const std::regex_error&) {
        // A throwing constructor leaves nothing to free; the null makes regexec report no match
        // and regfree harmless.
        preg->compiled = nullptr;
        preg->re_nsub = 0;
        return REG_BADPAT;
    }
}

int regexec(const regex_t* preg, const char* string, size_t nmatch, regmatch_t* pmatch,
            int /*eflags*/) {
    if (preg->compiled == nullptr) return REG_NOMATCH;
    std::cmatch match;
    if (!std::regex_search(string, match, *static_cast<const std::regex*>(preg->compiled)))
        return REG_NOMATCH;
    if (nmatch > 0 && pmatch != nullptr) {
        // Offsets count from the start of `string`, the end being exclusive: "bc" in "abcd" gives
        // 1 and 3.
        pmatch[0].rm_so = static_cast<regoff_t>(match.position(0));
        pmatch[0].rm_eo = static_cast<regoff_t>(match.position(0) + match.length(0));
    }
    return 0;
}

void regfree(regex_t* preg) {
    delete static_cast<std::regex*>(preg->compiled);
    preg->compiled = nullptr;
}
