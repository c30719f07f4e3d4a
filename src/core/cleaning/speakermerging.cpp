#include "speakermerging.h"

#include "speakerlines.h"
#include "text.h"

namespace vorlix {

void checkSpeakers(const LineList& text, SortedLineList& speakers) {
    const qsizetype n = text.count();
    for (qsizetype i = 0; i < n; ++i) {
        const QStringView t = trimmedView(text.at(i));
        if (startsWith(t, kSpeakerMarker)) speakers.add(t.toString());
    }
}

void glueSpeakers(LineList& text) {
    QString remembered;  // the first speaker marker line of the current run
    // The first line that a repeat must look at. A repeat blanks the bracket
    // lines from the run's first marker line on, but those up to the previous
    // repeat are already empty or no bracket lines, so the next repeat starts
    // after it. Without this a speaker repeated k times would cost k passes
    // over the run.
    qsizetype visitFrom = 0;
    const qsizetype n = text.count();
    for (qsizetype i = 0; i < n; ++i) {
        const QStringView t = trimmedView(text.at(i));
        if (!startsWith(t, kSpeakerMarker)) continue;
        if (t != remembered) {
            remembered = t.toString();
            visitFrom = i + 1;
            continue;
        }
        for (qsizetype m = visitFrom; m <= i; ++m)
            if (startsWith(trimmedView(text.at(m)), u"[")) text.replace(m, QString());
        visitFrom = i + 1;
    }
}

}  // namespace vorlix
