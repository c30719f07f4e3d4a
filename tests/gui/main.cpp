// The window tests run without a display on Qt's offscreen platform, and any
// message about a failed signal connection fails the run: a handler named in
// the form but missing from the window would otherwise pass unnoticed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "application.h"
#include "applicationerrors.h"

namespace {
QtMessageHandler previous = nullptr;
void failOnBrokenConnection(QtMsgType type, const QMessageLogContext& context,
                            const QString& message) {
    if (message.contains(QLatin1String("QObject::connect"))) ADD_FAILURE() << message.toStdString();
    if (previous) previous(type, context, message);
}
}  // namespace

std::function<void(const QString&)>& applicationErrors() {
    static std::function<void(const QString&)> listener;
    return listener;
}

// A child process of the memory limit tests (memorylimit_test.cpp).
int runOpenUnderLimit(int argc, char** argv);
// A child process of the screen tests (screenfit_test.cpp).
int runWindowGeometry(int argc, char** argv);

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--open-under-limit") == 0) {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        return runOpenUnderLimit(argc, argv);
    }
    if (argc > 1 && std::strcmp(argv[1], "--window-geometry") == 0)
        return runWindowGeometry(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" VORLIX_TEST_SCREEN);
    previous = qInstallMessageHandler(failOnBrokenConnection);
    vorlix::Application app(argc, argv, vorlix::ErrorBox([](QWidget*, const QString& message) {
                                if (applicationErrors())
                                    applicationErrors()(message);
                                else
                                    ADD_FAILURE() << "error dialog: " << message.toStdString();
                            }));
    return RUN_ALL_TESTS();
}
