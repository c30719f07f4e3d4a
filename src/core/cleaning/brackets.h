#pragma once
// Cleaning step 5: bracketed annotations cut out of the spoken text.

#include <QStringList>

#include "linelist.h"

namespace vorlix {

// Cuts every stretch from the first "[" to the first "]" out of each line
// whose trimmed text holds a "[" at position 2 or more, closing up spaces
// after each cut. For a line whose brackets cannot be paired, appends its
// bracket error line to errorLines.
void removeSquareBrackets(LineList& text, QStringList& errorLines);

}  // namespace vorlix
