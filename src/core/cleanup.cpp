#include "cleanup.h"

#include "text.h"

namespace vorlix {

// Does nothing: its rewrite would turn "... " into ".... ", and no step reads it.
void cleanText(const LineList&) {}

void deleteEmptyLines(LineList& text) {
    // Blank lines at the end go first, without a join: there is no line below
    // them to join with.
    while (!text.isEmpty() && isBlank(text.at(text.count() - 1))) text.removeAt(text.count() - 1);

    // Bottom-up, so a delete or a join touches only line i or i+1 and no line
    // above i has moved before it is visited; every delete sits next to the
    // previous edit, which the gap buffer makes cheap. Blank lines above the
    // first text line leave the flag set and are dropped without a join.
    bool pendingJoin = false;
    for (qsizetype i = text.count() - 1; i >= 0; --i) {
        if (isBlank(text.at(i))) {
            pendingJoin = true;
            text.removeAt(i);
        } else if (pendingJoin) {
            QString joined = trimmedView(text.at(i)).toString();
            joined += QLatin1Char(' ');
            joined += trimmedView(text.at(i + 1));
            text.replace(i, std::move(joined));
            text.removeAt(i + 1);
            pendingJoin = false;
        }
    }
}

}  // namespace vorlix
