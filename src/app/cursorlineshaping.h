#pragma once
// Keeps the shaping of the line that holds a memo's text cursor.
//
// A memo's text layout throws a block's shaping away after every paint and
// works it out again at the next one, for the whole block: its script runs,
// its character properties and the glyphs of every run that the painted
// lines touch. For a block of megabytes that takes about a second, and the
// text cursor repaints its block twice a second while it blinks, so an idle
// window kept a core busy. The block that holds the cursor keeps what it
// worked out; any other block still lets it go after each paint, so the
// memory held is that of one block per memo, which a paint of that block
// needs for a moment anyway.

#include <QPlainTextEdit>

namespace vorlix {

// From now on, whichever block of memo holds its text cursor keeps its
// shaping, across cursor moves, edits and new text. The helper lives as
// long as the memo.
void keepCursorLineShaping(QPlainTextEdit* memo);

}  // namespace vorlix
