// What an input did, told on standard error when PADLINK_FUZZ_VERBOSE is set: for making seeds
// and for reading a finding.
#pragma once

namespace padlink::fuzz {

bool Verbose();
// printf-style, one line; nothing unless Verbose().
void Tell(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace padlink::fuzz
