// Properties that the fuzz targets check after each input.
#pragma once

namespace padlink::fuzz {

// When `holds` is false the input is a finding: `what` goes to standard error and the process
// aborts, which libFuzzer reports and keeps as a crash.
void Require(bool holds, const char* what);

}  // namespace padlink::fuzz
