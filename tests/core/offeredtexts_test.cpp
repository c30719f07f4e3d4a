// The set that turns repeated words away before collation must say "new"
// exactly once for every distinct text, however the texts collide in its
// slots and however often it grows.

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "sortedlist.h"
#include "testutil.h"

using vorlix::OfferedTexts;

TEST(OfferedTexts, NewExactlyOncePerDistinctText) {
    std::mt19937 random(7);
    // Few letters and short texts, so that many texts repeat, many differ
    // in one code unit only, and prefixes of one another abound.
    const QString alphabet = u8("aA \xC3\xA9\t");
    for (int round = 0; round < 20; ++round) {
        OfferedTexts offered;
        std::set<QString> reference;
        for (int i = 0; i < 5000; ++i) {
            QString text;
            for (int k = int(random() % 9); k > 0; --k)
                text += alphabet[random() % alphabet.size()];
            const bool isNew = reference.insert(text).second;
            ASSERT_EQ(offered.insert(text), isNew) << '"' << text.toStdString() << '"';
        }
        offered.clear();
        EXPECT_TRUE(offered.insert(QString())) << "clear forgets every text";
        EXPECT_FALSE(offered.insert(QString()));
    }
}

TEST(OfferedTexts, LongTextsAndSurrogates) {
    OfferedTexts offered;
    const QString grin = u8("\xF0\x9F\x98\x80");
    const QString long1 = QString(1000, QLatin1Char('x')) + grin;
    const QString long2 = QString(1000, QLatin1Char('x')) + grin.front();
    EXPECT_TRUE(offered.insert(long1));
    EXPECT_TRUE(offered.insert(long2));
    EXPECT_FALSE(offered.insert(QString(long1)));
    EXPECT_TRUE(offered.insert(grin));
    EXPECT_FALSE(offered.insert(QStringView(long1).right(2)));
}
