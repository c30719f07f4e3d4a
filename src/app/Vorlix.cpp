// The program entry: builds the main window, shows it and runs the event
// loop until the window is closed.

#include "application.h"
#include "mainVorlix.h"

int main(int argc, char* argv[]) {
    vorlix::Application app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Vorlix"));
    TformVorlix window;
    window.show();
    return app.exec();
}
