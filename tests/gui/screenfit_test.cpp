// The window opens at the form's size where it fits, and otherwise as large
// as the screen's available area and wholly on it.
//
// --window-geometry: a child that shows the real window on the screen its
// environment gives (QT_QPA_PLATFORM, QT_SCALE_FACTOR) and prints its frame
// and the screen's available area, in the window's logical pixels.

#include "screenfit.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include "application.h"
#include "mainVorlix.h"
#include "testutil.h"

using vorlix::fittedGeometry;

// Runs as the child that the real-window test starts with --window-geometry. It shows the window
// and waits until it is exposed before reading any geometry. If that wait fails it returns 2, and
// the parent's exit-code assertion then reports the child's stderr.
int runWindowGeometry(int argc, char** argv) {
    vorlix::Application app(argc, argv);
    TformVorlix window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return 2;
    // Every printed line has exactly five space-separated fields, a name and four integers, which
    // is the shape the parent's parser accepts.
    const auto print = [](const char* what, QRect r) {
        std::printf("%s %d %d %d %d\n", what, r.x(), r.y(), r.width(), r.height());
    };
    print("frame", window.frameGeometry());
    print("client", window.geometry());
    print("room", window.screen()->availableGeometry());
    return 0;
}

// A result of nullopt means the window keeps the form's size. Otherwise the result is the client
// rectangle, placed so that with its frame it lies inside the room. For "the frame makes it too
// high", the frame adds 30 + 4 to the height, so 740 - 34 = 706, and the client starts at (4, 30).
// For "just fits with its frame", 976 + 8 = 984 and 720 + 34 = 754 exactly, so equality still
// counts as fitting.
TEST(ScreenFit, TheFormsSizeWhereItFitsAndTheAvailableAreaWhereNot) {
    const QSize form(976, 720);
    const struct {
        const char* what;
        QMargins frame;
        QRect room;
        std::optional<QRect> expected;
    } cases[] = {
        {"room to spare", {}, {0, 0, 1600, 1000}, std::nullopt},
        {"just fits", {}, {0, 0, 976, 720}, std::nullopt},
        {"just fits with its frame", {4, 30, 4, 4}, {0, 0, 984, 754}, std::nullopt},
        {"the frame makes it too high", {4, 30, 4, 4}, {0, 0, 1600, 740}, QRect(4, 30, 976, 706)},
        {"200 % of 1,600 x 1,000", {}, {0, 0, 800, 500}, QRect(0, 0, 800, 500)},
        {"200 % of 1,920 x 1,080, panel on top", {}, {0, 27, 960, 513}, QRect(0, 27, 960, 513)},
        {"too narrow only, second screen", {}, {1920, 0, 900, 1000}, QRect(1920, 0, 900, 720)},
    };
    for (const auto& c : cases) {
        const auto fitted = fittedGeometry(form, c.frame, c.room);
        EXPECT_EQ(fitted, c.expected) << c.what;
        if (fitted) {
            // Each fitted rectangle, grown by its frame, must lie wholly in the room.
            EXPECT_TRUE(c.room.contains(fitted->marginsAdded(c.frame))) << c.what;
        }
    }
}

TEST(ScreenFit, TheRealWindowOpensWhollyOnItsScreen) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char* what;
        int width, height;
        const char* scale;
        bool designSize;
    } screens[] = {
        {"1,600 x 1,000", 1600, 1000, "1", true},
        {"1,600 x 1,000 at 200 %", 1600, 1000, "2", false},
        {"1,920 x 1,080 at 200 %", 1920, 1080, "2", false},
        {"800 x 600", 800, 600, "1", false},
    };
    // Each screen gets its own offscreen config file and a fresh child process, so the window is
    // placed on that screen from its first show.
    for (const auto& s : screens) {
        SCOPED_TRACE(s.what);
        const QString config =
            dir.filePath(QStringLiteral("%1x%2.json").arg(s.width).arg(s.height));
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The JSON gives the screen's physical size at dpr 1; QT_SCALE_FACTOR then shrinks the
        // logical area. For example, 1,600 x 1,000 at scale 2 leaves 800 x 500, too small for the
        // 976 x 720 form.
        file.write(QStringLiteral(R"({"screens": [{"name": "s", "x": 0, "y": 0, "width": %1,
            "height": %2, "logicalDpi": 96, "logicalBpi": 96, "dpr": 1}]})")
                       .arg(s.width)
                       .arg(s.height)
                       .toUtf8());
        file.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"),
                   QStringLiteral("offscreen:configfile=") + config);
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(s.scale));
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--window-geometry")});
        ASSERT_TRUE(child.waitForFinished(30'000));
        ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
        QMap<QString, QRect> rects;
        for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> f = line.split(' ');
            // Lines of any other shape are skipped, such as the empty piece after the final
            // newline.
            if (f.size() == 5)
                rects.insert(QString::fromLatin1(f[0]),
                             QRect(f[1].toInt(), f[2].toInt(), f[3].toInt(), f[4].toInt()));
        }
        // The names frame, client and room must each appear, since repeated names would collapse
        // in the map.
        ASSERT_EQ(rects.size(), 3);
        EXPECT_TRUE(rects[u8("room")].contains(rects[u8("frame")]))
            << "frame " << rects[u8("frame")].width() << "x" << rects[u8("frame")].height()
            << " at " << rects[u8("frame")].x() << "," << rects[u8("frame")].y();
        // Only the first screen holds the form at full size. The others have logical heights of
        // 500, 540 and 600, so the client must come out lower than 720.
        if (s.designSize)
            EXPECT_EQ(rects[u8("client")].size(), QSize(976, 720));
        else
            EXPECT_LT(rects[u8("client")].height(), 720);
    }
}
