// Reading and checking the grid of a requested calibration run.
#include "ctl/grid_request.h"

#include <climits>

#include "ctl/ctl_args.h"

namespace padlink {

// Turns the text of a grid or a side space into numbers and refuses what is out of range.
// ParseGrid splits the text, reads both halves and then asks GridFits. Both parsers write to the
// request only on success, so a refused text leaves its earlier values in place.
bool GridFits(int cols, int rows) {
    // The sides are tested before the product, so the multiplication sees at most 7 * 7 = 49 and
    // cannot overflow.
    return cols >= kMinGridSide && cols <= kMaxGridSide && rows >= kMinGridSide &&
           rows <= kMaxGridSide && cols * rows <= kMaxGridPoints;
}

bool ParseGrid(const std::string& text, GridRequest* grid, std::string* problem) {
    size_t x = text.find_first_of("xX");
    long cols = 0;
    long rows = 0;
    if (x == std::string::npos || !ParseWholeNumber(text.substr(0, x), INT_MIN, INT_MAX, &cols) ||
        !ParseWholeNumber(text.substr(x + 1), INT_MIN, INT_MAX, &rows)) {
        *problem = "grid '" + text + "' is not COLSxROWS, e.g. 4x3";
        return false;
    }
    if (!GridFits(static_cast<int>(cols), static_cast<int>(rows))) {
        *problem = "grid " + text + " is refused: columns and rows must each be 3 to 7 (at most " +
                   std::to_string(kMaxGridPoints) + " points)";
        return false;
    }
    grid->cols = static_cast<int>(cols);
    grid->rows = static_cast<int>(rows);
    return true;
}

bool ParseSideSpace(const std::string& text, GridRequest* grid, std::string* problem) {
    long value = 0;
    // The lower bound of 1 refuses zero and negative values in the same step as text that is no
    // number.
    if (!ParseWholeNumber(text, 1, INT_MAX, &value)) {
        *problem = "side space '" + text + "' is refused: it must be a whole number, 1 or more";
        return false;
    }
    grid->sideSpace = static_cast<int>(value);
    return true;
}

}  // namespace padlink
