#pragma once
// Cleaning steps 1 and 2: speaker markers onto lines of their own, and a
// speaker line dropped when the next line is a speaker line too.

#include "linelist.h"

namespace vorlix {

// The marker that steps 1, 3 and 4 look for, and the shorter prefix of a
// speaker line that steps 2 and 6 test. (Step 8 changes no line; see
// finalsteps.h.)
inline constexpr QStringView kSpeakerMarker = u"[Speaker: SP_";
inline constexpr QStringView kSpeakerPrefix = u"[Speaker: ";

// Step 1: every "[Speaker: SP_" marker that follows other text in its line is
// split off: the text before it stays on the line, the marker (up to its
// first "]") becomes the next line and the rest the line after that. The rest
// is examined again, so several markers in a line are split off from left to
// right; a marker that starts its trimmed line, and every marker after it in
// that line, stays put. Each piece of a split line is trimmed; a line that is
// not split keeps its blanks. A marker without "]" leaves an empty marker line
// and moves on with the rest; a marker that ends the line leaves an empty rest
// line. Linear in the number of lines and in the length of each line.
void rewriteSpeakers(LineList& text);

// Step 2: of two adjacent lines whose trimmed text starts with "[Speaker: ",
// the upper one is deleted, whole; scanned from the bottom up, so a run of
// speaker lines shrinks to its last line. Lines that stay are not trimmed.
// Works on any line list; linear in the number of lines.
void scrapeTwoSpeakers(LineList& text);

}  // namespace vorlix
