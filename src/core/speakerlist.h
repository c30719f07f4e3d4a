#pragma once
// Cleaning steps 3 and 4: the speaker list, and blanking a speaker's repeated
// marker lines so that step 9 joins the speaker's fragments.

#include "linelist.h"
#include "sortedlist.h"

namespace vorlix {

// Step 3: adds every trimmed line that starts with "[Speaker: SP_" to
// speakers. No line changes.
void checkSpeakers(const LineList& text, SortedLineList& speakers);

// Step 4: a speaker marker line equal to the run's first one, and every line
// starting with "[" since that first one, become empty lines.
void glueSpeakers(LineList& text);

}  // namespace vorlix
