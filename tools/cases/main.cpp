// vorlix-cases [FOLDER]: runs every case of the case folder (the project's
// own when no folder is given) through the window and prints one line per
// failing case, then "N passed, M failed". Exits 0 only when no case failed.

#include <QApplication>
#include <QStringList>
#include <cstdio>

#include "casefolder.h"
#include "caserun.h"

using namespace vorlix::cases;

namespace {

void print(FILE* to, const QString& line) {
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), to);
    std::fflush(to);
}

}  // namespace

int main(int argc, char** argv) {
    // The speaker and word lists are ordered by the user's collation locale
    // (LC_ALL, else LC_COLLATE, else LANG), and the expected files were
    // written for this one; the window is never shown on a screen.
    qputenv("LANG", "en_US.UTF-8");
    qputenv("LC_COLLATE", "en_US.UTF-8");
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) qunsetenv(name);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const QStringList args = QApplication::arguments();
    if (args.size() > 2) {
        print(stderr, QStringLiteral("usage: vorlix-cases [FOLDER]"));
        return 2;
    }
    const QString folder = args.size() == 2 ? args[1] : QStringLiteral(VORLIX_CASES_DIR);
    CaseFolder found;
    if (!readCaseFolder(folder, found)) {
        print(stderr, QStringLiteral("vorlix-cases: cannot read the folder ") + folder);
        return 2;
    }

    int passed = 0, failed = 0;
    for (const QString& stray : found.strays) {
        print(stdout, describe(stray, Mismatch{stray, 0,
                                               QStringLiteral("a name NAME.in.txt, NAME.out.txt, "
                                                              "... of a case file"),
                                               QStringLiteral("a file of no case")}));
        ++failed;
    }
    for (const CaseFiles& c : found.cases) {
        if (const auto m = runCase(c)) {
            print(stdout, describe(c.name, *m));
            ++failed;
        } else {
            ++passed;
        }
    }
    if (passed + failed == 0) print(stderr, QStringLiteral("vorlix-cases: no cases in ") + folder);
    print(stdout, QStringLiteral("%1 passed, %2 failed").arg(passed).arg(failed));
    return failed == 0 && passed > 0 ? 0 : 1;
}
