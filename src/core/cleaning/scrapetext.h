#pragma once
// Cleaning step 6: adjacent speaker lines once more, a speaker marked twice
// merged, punctuation and spacing normalised, and the unique words gathered.

#include "linelist.h"
#include "sortedlist.h"

namespace vorlix {

// Empties words, runs passes A, B and C over text, and adds the words of
// every cleaned text line to words.
void schraapText(LineList& text, SortedLineList& words);

// The caption of the word box: the count, then " Unique Words".
QString uniqueWordsCaption(const SortedLineList& words);

}  // namespace vorlix
