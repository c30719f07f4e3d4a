// The footer's two lines hold paths of any length. A path longer than the
// window is wide is cut at the window's edge; it never widens the window,
// and the label's text stays the whole line.

#include <QDir>
#include <QTest>

#include "elidedlabel.h"
#include "windowfixture.h"

namespace {

// What the window's layout asks of the window and what the window is.
struct Extent {
    QSize size, sizeHint, minimumSizeHint, minimumSize;
    bool operator==(const Extent&) const = default;
};

Extent extentOf(QWidget& w) {
    QApplication::processEvents();  // the layout requests that a new text posts
    return {w.size(), w.sizeHint(), w.minimumSizeHint(), w.minimumSize()};
}

void PrintTo(const Extent& e, std::ostream* os) {
    *os << "size " << e.size.width() << "x" << e.size.height() << ", hint " << e.sizeHint.width()
        << "x" << e.sizeHint.height() << ", minimum hint " << e.minimumSizeHint.width() << "x"
        << e.minimumSizeHint.height() << ", minimum " << e.minimumSize.width() << "x"
        << e.minimumSize.height();
}

}  // namespace

class FooterTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // A folder whose path runs past 1,300 characters: names are at most 255
    // bytes, so it is made of several.
    QString deepFolder() const {
        QString folder = dir.path();
        for (char c : {'a', 'b', 'c', 'd', 'e', 'f'}) {
            folder += QLatin1Char('/') + QString(220, QLatin1Char(c));
            EXPECT_TRUE(QDir().mkpath(folder));
        }
        return folder;
    }
};

TEST_F(FooterTest, ALongPathInEitherLineLeavesTheWindowItsSize) {
    TformVorlix& w = *window;
    const Extent before = extentOf(w);
    ASSERT_EQ(before.size, QSize(976, 720));

    const QString folder = deepFolder();
    open(writeFile(folder.mid(dir.path().size() + 1) + u8("/talk.txt"), "[Speaker: SP_1] hi\n"));
    ASSERT_TRUE(errors.isEmpty()) << errors.join(u8("; ")).toStdString();
    const QString renamed = folder + u8("/talk_original.txt");
    ASSERT_GT(renamed.size(), 1300);
    EXPECT_EQ(w.laOpen->text(), u8("Text-file: ") + renamed);
    EXPECT_EQ(extentOf(w), before);

    check();
    save(folder + u8("/talk.txt"));
    ASSERT_TRUE(errors.isEmpty()) << errors.join(u8("; ")).toStdString();
    EXPECT_EQ(w.laSaved->text(), u8("Saved as: ") + folder + u8("/talk.txt"));
    EXPECT_EQ(extentOf(w), before);

    // The labels keep within the footer, which keeps within the window.
    for (const QLabel* label : {w.laOpen, w.laSaved})
        EXPECT_LE(label->geometry().right(), w.paFooter->width())
            << label->objectName().toStdString();
    EXPECT_EQ(w.paFooter->width(), w.width());

    // The user can still make the window narrower than the text.
    w.resize(700, 600);
    EXPECT_EQ(extentOf(w).size, QSize(700, 600));
}

// Too long a path loses its middle, so that the start of the path and the
// file name both show, and the whole line is the label's tooltip.
TEST_F(FooterTest, ALongPathShowsItsStartAndItsFileNameAndAllOfItAsTooltip) {
    TformVorlix& w = *window;
    const QString folder = deepFolder();
    open(writeFile(folder.mid(dir.path().size() + 1) + u8("/talk.txt"), "[Speaker: SP_1] hi\n"));
    check();
    save(folder + u8("/clean.txt"));
    ASSERT_TRUE(errors.isEmpty()) << errors.join(u8("; ")).toStdString();
    const struct {
        QLabel* label;
        QString line;
        QString end;
    } lines[] = {
        {w.laOpen, u8("Text-file: ") + folder + u8("/talk_original.txt"), u8("/talk_original.txt")},
        {w.laSaved, u8("Saved as: ") + folder + u8("/clean.txt"), u8("/clean.txt")}};
    for (const auto& l : lines) {
        SCOPED_TRACE(l.label->objectName().toStdString());
        EXPECT_EQ(l.label->text(), l.line);
        const QString shown = vorlix::shownText(l.label);
        EXPECT_TRUE(shown.startsWith(l.line.left(20))) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(l.end)) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
        EXPECT_LE(l.label->fontMetrics().horizontalAdvance(shown), l.label->contentsRect().width());
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), l.label->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(l.label, &help);
        EXPECT_EQ(l.label->toolTip(), l.line);
    }
    // A short line shows whole.
    open(writeFile(u8("short.txt"), "hi\n"));
    EXPECT_EQ(vorlix::shownText(w.laOpen), w.laOpen->text());
}

// A path is shown as it is spelt, also where it reads like markup.
TEST_F(FooterTest, APathThatReadsLikeMarkupIsShownAsItIsSpelt) {
    TformVorlix& w = *window;
    const QString folder = dir.path() + u8("/<b>talks&lt;");
    ASSERT_TRUE(QDir().mkpath(folder));
    open(writeFile(u8("<b>talks&lt;/talk.txt"), "[Speaker: SP_1] hi\n"));
    ASSERT_TRUE(errors.isEmpty()) << errors.join(u8("; ")).toStdString();
    check();
    save(folder + u8("/<i>clean.txt"));
    ASSERT_TRUE(errors.isEmpty()) << errors.join(u8("; ")).toStdString();
    for (const QLabel* label : {w.laOpen, w.laSaved}) {
        // Markup would hide its tags and turn "&lt;" into one character.
        EXPECT_GE(label->sizeHint().width(), label->fontMetrics().horizontalAdvance(label->text()))
            << label->text().toStdString();
    }
}
