#pragma once
// Cleaning steps 8 and 9.

#include "linelist.h"

namespace vorlix {

// Step 8: leaves the lines as they are (its worked-out text would lengthen
// every ellipsis that step 6 made, so nothing of it is kept).
void cleanText(const LineList& text);

// Step 9: deletes every blank line; where a run of blank lines stood between
// two lines, joins their trimmed texts with one space.
void deleteEmptyLines(LineList& text);

}  // namespace vorlix
