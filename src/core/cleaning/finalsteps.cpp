#include "finalsteps.h"

#include <vector>

#include "text.h"

namespace vorlix {

// Does nothing: its rewrite would turn "... " into ".... ", and no step reads it.
void cleanText(const LineList&) {}

void deleteEmptyLines(LineList& text) {
    // One pass from the top into a new list: a line below a run of blank
    // lines is appended, trimmed, to the line it joins. Joining in place from
    // the bottom would copy the growing joined line at every join, which is
    // quadratic for a speaker whose many fragments step 4 left between blank
    // lines. Blank lines above the first text line and below the last one are
    // dropped without a join: there is no line on their other side.
    std::vector<QString> kept;
    bool afterBlank = false;
    const qsizetype n = text.count();
    for (qsizetype i = 0; i < n; ++i) {
        const QString& line = text.at(i);
        if (isBlank(line)) {
            afterBlank = true;
            continue;
        }
        if (afterBlank && !kept.empty()) {
            QString& joined = kept.back();
            // Already trimmed once it has been joined, so this copies only
            // the first line of a chain.
            const QStringView upper = trimmedView(joined);
            if (upper.size() != joined.size()) joined = upper.toString();
            joined += QLatin1Char(' ');
            joined += trimmedView(line);
        } else {
            kept.push_back(line);  // shares the text, no copy
        }
        afterBlank = false;
    }
    text = LineList(std::move(kept));
}

}  // namespace vorlix
