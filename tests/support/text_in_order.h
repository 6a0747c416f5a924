// A matcher for the output of a test that ends the process: pieces of text found in their order.
// Death-test regular expressions differ between systems (no classes or line spanning on
// Windows), so the tests that watch such output match plain pieces instead.
#pragma once

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace padlink::test {

MATCHER_P(TextInOrder, pieces,
          "contains, in this order, the pieces " + ::testing::PrintToString(pieces)) {
    size_t at = 0;
    for (const std::string& piece : pieces) {
        at = arg.find(piece, at);
        if (at == std::string::npos) return false;
        at += piece.size();
    }
    return true;
}

}  // namespace padlink::test
