#include "sortedlist.h"

#include <gtest/gtest.h>

#include <QProcess>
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

// The items of a list made by a process started with only these locale
// variables set, after words were added in this order.
QStringList sortedInChild(const QStringList& localeVariables, const QStringList& words) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LANG", "LANGUAGE", "LC_ALL", "LC_COLLATE", "LC_MESSAGES", "LC_CTYPE"})
        env.remove(QString::fromLatin1(name));
    for (const QString& setting : localeVariables)
        env.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QStringLiteral(VORLIX_SORT_CHILD), words);
    if (!child.waitForFinished(30'000) || child.exitCode() != 0) return {QStringLiteral("failed")};
    return QString::fromUtf8(child.readAllStandardOutput())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace

TEST(SortedLineList, OrdersByTheCollationSettingNotTheMessageLanguage) {
    const QStringList words = texts({"zebra", "öga", "fika", "apa", "éclair"});
    const QStringList english = texts({"apa", "éclair", "fika", "öga", "zebra"});
    const QStringList swedish = texts({"apa", "éclair", "fika", "zebra", "öga"});
    struct Case {
        QStringList env;
        QStringList expected;
    };
    const Case cases[] = {
        {texts({"LANG=en_US.UTF-8"}), english},
        {texts({"LANG=en_US.UTF-8", "LC_COLLATE=sv_SE.UTF-8"}), swedish},
        {texts({"LANG=sv_SE.UTF-8", "LC_MESSAGES=en_US.UTF-8"}), swedish},
        // German orders these as English does; code point order, which the
        // C locale of the messages would give, puts é and ö after z.
        {texts({"LANG=de_DE.UTF-8", "LC_MESSAGES=C"}), english},
        {texts({"LC_ALL=sv_SE.UTF-8", "LC_COLLATE=en_US.UTF-8"}), swedish},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sortedInChild(c.env, words), c.expected) << c.env.join(u' ').toStdString();
}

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
        // The locale tells ß from ss beyond letter case: both stay, ß right
        // after ss in any case; its capital ẞ is the same letter.
        {"sharp s is not ss", added({"st", "ß", "ssa", "SS", "ss", "ẞ"}),
         texts({"SS", "ß", "ssa", "st"})},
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
