#include "sortedlist.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "testutil.h"

using namespace vorlix;

namespace {

QStringList added(std::initializer_list<const char*> items) {
    SortedLineList list;
    for (const char* item : items) list.add(QString::fromUtf8(item));
    return list.items();
}

QStringList texts(std::initializer_list<const char*> items) {
    QStringList out;
    for (const char* item : items) out.append(QString::fromUtf8(item));
    return out;
}

// The list as a plain sorted QStringList: binary search; an item that
// compares equal is turned away, any other goes before the first greater one.
void referenceAdd(QStringList& list, const ItemCollation& collation, const QString& item) {
    qsizetype lo = 0;
    qsizetype hi = list.size();
    while (lo < hi) {
        const qsizetype mid = lo + (hi - lo) / 2;
        const int c = collation.compare(list.at(mid), item);
        if (c == 0) return;
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    list.insert(lo, item);
}

}  // namespace

TEST(SortedLineList, OrdersAndTurnsAwayDuplicates) {
    struct Case {
        const char* name;
        QStringList got;
        QStringList expected;
    };
    const Case cases[] = {
        {"the first-added form stays", added({"Word", "word", "WORD", "wOrd"}), texts({"Word"})},
        {"letter case does not order", added({"b", "B", "a", "C", "A"}), texts({"a", "b", "C"})},
        {"digits are characters, not numbers", added({"SP_2", "SP_10", "SP_1", "SP_100"}),
         texts({"SP_1", "SP_10", "SP_100", "SP_2"})},
        {"the empty text comes first, once", added({"x", "", "a", ""}), texts({"", "a", "x"})},
        {"an exact repeat changes nothing", added({"b", "a", "b", "a"}), texts({"a", "b"})},
        {"nothing added", added({}), texts({})},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
}

TEST(SortedLineList, ClearForgetsEverythingOffered) {
    SortedLineList list;
    list.add(QStringLiteral("Word"));
    list.add(QStringLiteral("word"));  // turned away
    list.clear();
    EXPECT_TRUE(list.isEmpty());
    // After a clear the form turned away before is the first one offered.
    list.add(QStringLiteral("word"));
    list.add(QStringLiteral("Word"));
    EXPECT_EQ(list.items(), texts({"word"}));
    EXPECT_EQ(list.count(), 1);
}

TEST(SortedLineList, JoinedListsTheItemsInOrder) {
    SortedLineList list;
    for (const char* item : {"b", "", "a"}) list.add(QString::fromUtf8(item));
    EXPECT_EQ(list.joined(), QStringLiteral("\na\nb"));
    EXPECT_EQ(SortedLineList().joined(), QString());
}

TEST(SortedLineList, MatchesAPlainSortedListOnRandomItems) {
    // Small pieces that collide often: case pairs, accents, digits, marker
    // punctuation and the empty text.
    const char* const pieces[] = {"a",  "A", "b", "B", "e", "é",   "É",   "_", "1", "2",
                                  "10", " ", "-", "]", "'", "SP_", "sp_", "ß", "ss"};
    const ItemCollation collation;
    for (quint32 seed = 1; seed <= 20; ++seed) {
        QRandomGenerator rng(seed);
        SortedLineList list;
        QStringList reference;
        for (int i = 0; i < 1500; ++i) {
            QString item;
            const int n = rng.bounded(4);
            for (int p = 0; p < n; ++p)
                item += QString::fromUtf8(pieces[rng.bounded(int(std::size(pieces)))]);
            list.add(item);
            referenceAdd(reference, collation, item);
        }
        ASSERT_EQ(list.items(), reference) << "seed " << seed;
        ASSERT_EQ(list.count(), reference.size()) << "seed " << seed;
    }
}
