#pragma once
// Cleaning step 6: adjacent speaker lines once more, a speaker marked twice
// merged, punctuation and spacing normalised, and the unique words gathered.

#include "linelist.h"
#include "sortedlist.h"

namespace vorlix {

// Empties words, runs passes A, B and C over text, and adds the words of
// every cleaned text line to words.
//
// On a long list pass C cleans stretches of lines in worker threads while
// the caller waits; threads caps them (0: as many as the machine has cores,
// and only for lists long enough to gain from them). The result is the same
// for any number of threads.
void schraapText(LineList& text, SortedLineList& words, int threads = 0);

// The caption of the word box: the count, then " Unique Words".
QString uniqueWordsCaption(const SortedLineList& words);

}  // namespace vorlix
