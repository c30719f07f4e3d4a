/*
 * Runs the nine cleaning steps in order over one CleaningState; each step rewrites the line list
 * that the next step reads.
 */
#include "ninesteps.h"

#include "brackets.h"
#include "finalsteps.h"
#include "scrapetext.h"
#include "speakerlines.h"
#include "speakermerging.h"

namespace vorlix {

void runCheck(CleaningState& state) {
    rewriteSpeakers(state.text);
    scrapeTwoSpeakers(state.text);
    checkSpeakers(state.text, state.speakers);
    glueSpeakers(state.text);
    // Adds to errorLines, which keeps earlier Checks' lines.
    removeSquareBrackets(state.text, state.errorLines);
    schraapText(state.text, state.words);
    // Step 7 only shows the words.
    cleanText(state.text);
    deleteEmptyLines(state.text);
}

}  // namespace vorlix
