// The window holds the measures of its form, in pixels, to within one pixel:
// in every style, at the design size and larger, and after the font changes.

#include <QFontInfo>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <optional>

#include "appstyle.h"
#include "windowfixture.h"

namespace {

// A size or position counted back from the parent's far edge: the parent's
// width (or height) less n.
constexpr int kFar = 1 << 20;
constexpr int less(int n) {
    return kFar + n;
}
int resolve(int value, int parentSize) {
    return value >= kFar ? parentSize - (value - kFar) : value;
}

struct Measure {
    const char* name;
    const char* parent;  // the component its position counts from
    int x, y, width, height;
};

// The form's components where the form places them. The tab pages' own
// position in the tab control is the style's, below its tab strip.
const Measure kMeasures[] = {
    {"Header", "TformVorlix", 0, 0, less(0), 48},
    {"mbQuindle", "TformVorlix", 0, 48, less(0), 24},
    {"tcData", "TformVorlix", 0, 72, less(0), less(48 + 24 + 48 + 22)},
    {"paFooter", "TformVorlix", 0, less(48 + 22), less(0), 48},
    {"StatusBar1", "TformVorlix", 0, less(22), less(0), 22},
    {"HeaderLabel", "Header", 0, 0, less(0), less(0)},
    {"Image2", "Header", 0, 0, 81, 48},
    {"Image1", "Header", less(81), 0, 81, 48},
    {"GroupBox1", "tiSettings", 0, 0, 225, less(0)},
    {"chWordWrap", "GroupBox1", 10, 20, less(10 + 10), 19},
    {"meUitleg", "tiSettings", 225, 0, less(225), less(0)},
    {"meText", "tiText", 0, 0, less(0), less(0)},
    {"Panel1", "tiChecked", 0, 0, less(0), 41},
    // Side by side, each with its margins: 10 around the label and the
    // field, 10 left of the left arrow, 10 right of the right arrow.
    {"laZoek", "Panel1", 10, 10, 53, 21},
    {"edZoek", "Panel1", 10 + 53 + 10 + 10, 10, 164, 21},
    {"btLinks", "Panel1", 83 + 164 + 10 + 10, 10, 21, 21},
    {"btZoek", "Panel1", 267 + 21, 10, 80, 21},
    {"btRechts", "Panel1", 288 + 80, 10, 21, 21},
    {"cbCaseSensitive", "Panel1", 368 + 21 + 10, 0, 120, 41},
    {"meChecked", "tiChecked", 0, 41, less(0), less(41)},
    {"gbSpeakers", "tiWords", 0, 0, 233, less(0)},
    {"meSpeakers", "gbSpeakers", 5, 20, less(5 + 5), less(20 + 5)},
    {"gbWords", "tiWords", 233, 0, 233, less(0)},
    {"meWords", "gbWords", 5, 20, less(5 + 5), less(20 + 5)},
    {"meError", "tiError", 0, 0, less(0), less(0)},
    {"laSaved", "paFooter", 10, 5, less(10 + 10), 17},
    {"laOpen", "paFooter", 10, 5 + 17 + 2 + 5, less(10 + 10), 17},
};

enum class Change { None, Resize, Font };

struct Situation {
    const char* name;
    Change change;
};

const Situation kSituations[] = {
    {"at the design size", Change::None},
    {"made larger", Change::Resize},
    // A group box works out its frame and title room again when its font
    // changes; the contents must stay where the form puts them.
    {"after a change of font", Change::Font},
};

constexpr int kTolerance = 1;

// The application's font for as long as it lives.
class AppFont {
public:
    explicit AppFont(const QFont& font) : previous_(QApplication::font()) {
        QApplication::setFont(font);
    }
    ~AppFont() { QApplication::setFont(previous_); }
    AppFont(const AppFont&) = delete;
    AppFont& operator=(const AppFont&) = delete;

private:
    QFont previous_;
};

// The title's place as the box's style draws it, in the box's coordinates.
QRect titleRect(const QGroupBox* box) {
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.textAlignment = box->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    option.lineWidth = 1;
    return box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel,
                                        box);
}

}  // namespace

class FormMeasuresTest : public WindowTest {
protected:
    QWidget* component(const char* name) {
        if (window->objectName() == u8(name)) return window.get();
        return window->findChild<QWidget*>(u8(name));
    }

    // Every measure of the table, each tab shown in turn as a user would.
    void expectMeasures() {
        for (const Measure& m : kMeasures) {
            SCOPED_TRACE(m.name);
            QWidget* w = component(m.name);
            QWidget* parent = component(m.parent);
            ASSERT_TRUE(w && parent);
            ASSERT_TRUE(parent->isAncestorOf(w));
            for (QWidget* page = w; page; page = page->parentWidget())
                if (window->tcData->indexOf(page) >= 0) window->tcData->setCurrentWidget(page);
            QApplication::processEvents();
            const QPoint at = w->mapTo(parent, QPoint(0, 0));
            const QSize room = parent == window.get() ? window->size() : parent->size();
            EXPECT_NEAR(at.x(), resolve(m.x, room.width()), kTolerance);
            EXPECT_NEAR(at.y(), resolve(m.y, room.height()), kTolerance);
            EXPECT_NEAR(w->width(), resolve(m.width, room.width()), kTolerance);
            EXPECT_NEAR(w->height(), resolve(m.height, room.height()), kTolerance);
        }
    }
};

TEST_F(FormMeasuresTest, EveryComponentWhereTheFormPutsItInEveryStyle) {
    const QFont appFont = QApplication::font();
    for (const char* style : kWindowStyles) {
        for (const Situation& s : kSituations) {
            SCOPED_TRACE(testing::Message()
                         << (*style ? style : "the platform's style") << ", " << s.name);
            AppStyle scope(style);
            ASSERT_TRUE(scope.known());
            window = makeWindow();
            window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
            EXPECT_EQ(window->size(), QSize(976, 720)) << "the window opens at its design size";
            if (s.change == Change::Resize) window->resize(1300, 900);
            std::optional<AppFont> font;
            if (s.change == Change::Font) {
                QFont smaller = appFont;
                smaller.setPixelSize(QFontInfo(appFont).pixelSize() - 2);
                font.emplace(smaller);
            }
            QApplication::processEvents();
            expectMeasures();
        }
    }
}

TEST_F(FormMeasuresTest, HeaderFontSizeIsInPixels) {
    for (const char* style : kWindowStyles) {
        SCOPED_TRACE(*style ? style : "the platform's style");
        AppStyle scope(style);
        window = makeWindow();
        EXPECT_EQ(QFontInfo(window->HeaderLabel->font()).pixelSize(), 24);
    }
}

TEST_F(FormMeasuresTest, GroupBoxTitlesStandInFromTheBoxEdgeAndClearOfTheContents) {
    for (const char* style : kWindowStyles) {
        SCOPED_TRACE(*style ? style : "the platform's style");
        AppStyle scope(style);
        window = makeWindow();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        struct Box {
            QGroupBox* box;
            QWidget* contents;
        };
        for (const Box& b :
             {Box{window->GroupBox1, window->chWordWrap},
              Box{window->gbSpeakers, window->meSpeakers}, Box{window->gbWords, window->meWords}}) {
            SCOPED_TRACE(b.box->objectName().toStdString());
            window->tcData->setCurrentWidget(b.box->parentWidget());
            QApplication::processEvents();
            const QRect title = titleRect(b.box);
            // The box lies against the tab page's left edge; a title flush
            // with the box would touch it.
            EXPECT_GE(title.left(), 4);
            EXPECT_LE(title.right(), b.box->width() - 1);
            EXPECT_LE(title.bottom(), b.contents->y()) << "the title runs into the contents";
        }
    }
}
