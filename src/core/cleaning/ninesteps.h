#pragma once
// The nine cleaning steps of a Check, on the line lists alone (no widgets).

#include <QStringList>

#include "linelist.h"
#include "sortedlist.h"

namespace vorlix {

struct CleaningState {
    LineList text;            // the working lines
    SortedLineList speakers;  // grows over Checks until the next Open
    SortedLineList words;     // refilled by every Check
    QStringList errorLines;   // the bracket error lines of all Checks
};

// Runs steps 1 to 9 in their order over state.
void runCheck(CleaningState& state);

}  // namespace vorlix
