#pragma once
// Cleaning steps 3 and 4: the speaker list, and blanking a speaker's repeated
// marker lines so that step 9 joins the speaker's fragments.

#include "linelist.h"
#include "sortedlist.h"

namespace vorlix {

// Step 3: adds every trimmed line that starts with "[Speaker: SP_" to
// speakers, text after the marker included. No line changes, and speakers is
// not emptied first: it gathers the speakers of every Check since the last
// Open. Showing the list is up to the caller.
void checkSpeakers(const LineList& text, SortedLineList& speakers);

// Step 4: a speaker marker line (trimmed text starting with "[Speaker: SP_")
// that equals the previous one, code unit for code unit, is a repeat in that
// speaker's run. The repeat, and every line starting with "[" (after
// trimming) since the run's first marker line, become empty lines, so that
// dropping blank lines later joins the speaker's fragments. Lines are never
// inserted or deleted, and lines that do not start with "[" are untouched.
// Linear in the number of lines, however often a speaker repeats.
void glueSpeakers(LineList& text);

}  // namespace vorlix
