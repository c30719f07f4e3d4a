// Step 6 cleans stretches of a long list in threads. Whatever the number of
// threads, the lines and the word list must come out as from one pass: the
// same cleaned lines, and of words that compare equal the form that occurs
// first in the transcript.

#include <gtest/gtest.h>

#include <random>

#include "scrapetext.h"
#include "testutil.h"

using namespace vorlix;

namespace {

// Lines of words that differ in letter case only, with punctuation that
// step 6 rewrites, markers and blank lines that it leaves, and speaker lines
// that passes A and B act on.
LineList randomTranscript(std::mt19937& rng, int count) {
    static const char* const words[] = {"the", "The", "THE", "tHe", "caf\xC3\xA9", "Caf\xC3\xA9",
                                        "a",   "A",   "b",   "end", "End",         ""};
    static const char* const glue[] = {" ", " ", ", ", ". ", ".. ", "?. ", " - ", "-", "  ", "'"};
    static const char* const others[] = {
        "[Speaker: SP_1]", "[Speaker: SP_2]", "[EndTime: 1.5]", "", "   ", "[laughs]"};
    LineList text;
    for (int i = 0; i < count; ++i) {
        if (rng() % 4 == 0) {
            text.append(u8(others[rng() % std::size(others)]));
            continue;
        }
        QString line;
        for (int k = 1 + int(rng() % 8); k > 0; --k)
            line += u8(words[rng() % std::size(words)]) + u8(glue[rng() % std::size(glue)]);
        text.append(line);
    }
    return text;
}

}  // namespace

TEST(SchraapTextThreads, AnyNumberOfThreadsGivesTheResultOfOnePass) {
    std::mt19937 rng(5);
    for (int round = 0; round < 40; ++round) {
        const LineList original = randomTranscript(rng, 1 + int(rng() % 60));
        LineList single = original;
        SortedLineList singleWords;
        schraapText(single, singleWords, 1);
        for (int threads : {2, 3, 7, 100}) {
            LineList text = original;
            SortedLineList words;
            schraapText(text, words, threads);
            ASSERT_EQ(text, single) << "round " << round << ", " << threads << " threads";
            ASSERT_EQ(words.items(), singleWords.items())
                << "round " << round << ", " << threads << " threads";
        }
    }
}

TEST(SchraapTextThreads, TheFirstFormInTheTranscriptStays) {
    // Each stretch holds one form; the thread of a later stretch may well be
    // done first, but the form of the earlier stretch must stay.
    LineList text = lines({"x", "x", "the", "x", "x", "THE", "The"});
    SortedLineList words;
    schraapText(text, words, 3);
    EXPECT_EQ(words.items(), QStringList({u8("the"), u8("x")}));
    text = lines({"THE", "the"});
    schraapText(text, words, 2);
    EXPECT_EQ(words.items(), QStringList({u8("THE")}));
}
