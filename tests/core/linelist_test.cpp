/*
 * Checks LineList against a plain QStringList. Random edits walk a cursor, apply each insert,
 * remove or replace to both lists and compare them as they go, starting from an empty list and
 * from a full one. Fixed cases cover building from each kind of source, equality whatever the
 * gap's position, appending (including a list appended to itself), clearing and reuse, and joining
 * with one separator between lines.
 */
#include "linelist.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "testutil.h"

using namespace vorlix;

namespace {

// Walks a cursor over the list the way the cleaning steps do (a step forwards
// or backwards, now and then a jump) and edits at the cursor, mirroring every
// edit on a plain QStringList.
void runRandomEdits(quint32 seed, int steps, LineList& list, QStringList& model) {
    // The seed comes from the caller and appears in every failure message, so a failing walk can
    // be replayed.
    QRandomGenerator rng(seed);
    qsizetype cursor = 0;
    int nextText = 0;
    for (int step = 0; step < steps; ++step) {
        // Out of ten draws, one jumps, two step forwards, two step back and five stay put, so most
        // edits land near the previous one.
        switch (rng.bounded(10)) {
            case 0:
                // bounded(size + 1) can put the cursor one past the last line, which is a valid
                // place to insert.
                cursor = model.isEmpty() ? 0 : rng.bounded(int(model.size()) + 1);
                break;
            case 1:
            case 2:
                ++cursor;
                break;
            case 3:
            case 4:
                --cursor;
                break;
            default:
                break;
        }
        // A step can leave the range, for example --cursor at 0 gives -1. Clamping brings it back
        // to [0, size].
        cursor = std::clamp<qsizetype>(cursor, 0, model.size());
        // Each text is a new number, so a line in the wrong place shows up as a wrong value.
        const QString text = QString::number(nextText++);
        const int op = rng.bounded(10);
        // Half of the edits insert. An empty model always inserts, because there is no line to
        // remove or replace.
        if (op < 5 || model.isEmpty()) {
            list.insert(cursor, text);
            model.insert(cursor, text);
        } else {
            // The cursor may equal size, so removing and replacing use the last line instead: with
            // 3 lines and the cursor at 3, at is 2.
            const qsizetype at = std::min(cursor, model.size() - 1);
            // Draws 5 to 7 remove, and 8 and 9 replace.
            if (op < 8) {
                list.removeAt(at);
                model.removeAt(at);
            } else {
                list.replace(at, text);
                model.replace(at, text);
            }
        }
        ASSERT_EQ(list.count(), model.size()) << "seed " << seed << " step " << step;
        if (!model.isEmpty()) {
            // Reads the line at the edit after every step, which is cheaper than comparing the
            // whole list.
            const qsizetype probe = std::min(cursor, model.size() - 1);
            ASSERT_EQ(list.at(probe), model.at(probe)) << "seed " << seed << " step " << step;
        }
        // The whole list is compared every 97 steps, starting at step 0, and once more at the end.
        if (step % 97 == 0) {
            ASSERT_EQ(list.toStringList(), model) << "seed " << seed << " step " << step;
        }
    }
    ASSERT_EQ(list.toStringList(), model) << "seed " << seed;
}

}  // namespace

TEST(LineList, RandomEditsMatchAPlainList) {
    for (quint32 seed = 1; seed <= 25; ++seed) {
        LineList list;
        QStringList model;
        runRandomEdits(seed, 3000, list, model);
    }
}

TEST(LineList, RandomEditsOnAListThatStartedFull) {
    // A list built in one piece has no gap yet: the first edit must make one.
    for (quint32 seed = 100; seed < 110; ++seed) {
        QStringList model;
        for (int i = 0; i < 50; ++i) model.append(QStringLiteral("start %1").arg(i));
        LineList list(model);
        runRandomEdits(seed, 2000, list, model);
    }
}

TEST(LineList, BuiltFromEachSourceHoldsTheSameLines) {
    const QStringList source{QStringLiteral("a"), QString(), QStringLiteral(" b ")};
    EXPECT_EQ(LineList(source).toStringList(), source);
    // Builds the list from a QStringList, from a std::vector and from an initializer list.
    EXPECT_EQ(LineList(std::vector<QString>(source.begin(), source.end())).toStringList(), source);
    EXPECT_EQ((LineList{source[0], source[1], source[2]}).toStringList(), source);
    EXPECT_TRUE(LineList().isEmpty());
}

TEST(LineList, EqualityIgnoresWhereTheGapIs) {
    LineList a = lines({"x", "y", "z"});
    LineList b = lines({"y", "z"});
    b.insert(0, QStringLiteral("x"));  // the gap now sits at the front
    EXPECT_EQ(a, b);
    b.replace(2, QStringLiteral("Z"));
    EXPECT_FALSE(a == b);
    b.removeAt(2);
    EXPECT_FALSE(a == b);
}

TEST(LineList, AppendAllKeepsOrderAndLeavesTheSourceAlone) {
    LineList target = lines({"a", "b", "c"});
    target.removeAt(1);  // a gap in the middle
    const LineList source = lines({"x", "", "y"});
    target.appendAll(source);
    EXPECT_EQ(target, lines({"a", "c", "x", "", "y"}));
    EXPECT_EQ(source, lines({"x", "", "y"}));

    // Editing after the append still works at both ends and in the middle.
    target.insert(0, QStringLiteral("0"));
    // After the insert the list is 0, a, c, x, "", y, so index 3 removes x.
    target.removeAt(3);
    target.append(QStringLiteral("z"));
    EXPECT_EQ(target, lines({"0", "a", "c", "", "y", "z"}));

    LineList self = lines({"p", "q"});
    self.insert(1, QStringLiteral("m"));
    // The list is its own source here: the three lines it held before the call must come out
    // twice, in order.
    self.appendAll(self);
    EXPECT_EQ(self, lines({"p", "m", "q", "p", "m", "q"}));

    LineList empty;
    empty.appendAll(LineList());
    EXPECT_TRUE(empty.isEmpty());
    empty.appendAll(source);
    EXPECT_EQ(empty, source);
}

TEST(LineList, ClearEmptiesAndTheListCanBeUsedAgain) {
    LineList list = lines({"a", "b", "c"});
    list.removeAt(1);
    list.clear();
    EXPECT_EQ(list.count(), 0);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(list.joined(), QString());
    list.append(QStringLiteral("n"));
    list.insert(0, QStringLiteral("m"));
    EXPECT_EQ(list, lines({"m", "n"}));
}

TEST(LineList, JoinedPutsOneSeparatorBetweenLines) {
    struct Case {
        LineList list;
        QString expected;
    };
    const Case cases[] = {
        {lines({}), QString()},
        {lines({""}), QString()},
        {lines({"a"}), QStringLiteral("a")},
        {lines({"a", "b"}), QStringLiteral("a\nb")},
        {lines({"a", ""}), QStringLiteral("a\n")},
        {lines({"", ""}), QStringLiteral("\n")},
        {lines({" a ", "", "b\t"}), QStringLiteral(" a \n\nb\t")},
    };
    for (const Case& c : cases) EXPECT_EQ(c.list.joined(), c.expected);

    LineList edited = lines({"a", "b", "c"});
    edited.removeAt(1);
    // joined takes the separator as an argument; the default seen above is a line feed.
    EXPECT_EQ(edited.joined(QLatin1Char('|')), QStringLiteral("a|c"));
}
