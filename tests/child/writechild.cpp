// Writes or reads a transcript as the Save and Open commands do, for tests
// that run them as another user or with faults in the system calls:
//     vorlix_write_child PATH TEXT          writes one line
//     vorlix_write_child --megabytes N PATH writes longTranscriptBytes(N)
//     vorlix_write_child --read PATH        reads and prints the lines
//     vorlix_write_child --open PATH        renames it to its "_original.txt"
//                                           name, then reads and prints it
//     vorlix_write_child --open-and-save PATH TEXT
//                                           renames it so, then saves one line
//                                           where it stood
//     vorlix_write_child --rename PATH...   renames each to its "_original.txt"
//                                           name as Open does, and prints a
//                                           line for each: renamed or kept
// With --megabytes it first makes the text, prints "ready" and waits for a
// byte on its input: a test that kills it then knows that the writing has
// begun. On failure it prints the error's message and exits with 1.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "childtext.h"
#include "filereplace.h"
#include "formerfile.h"
#include "originalname.h"
#include "renamenoreplace.h"
#include "transcriptfile.h"
#include "vorlixerror.h"

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--rename") == 0) {
        for (int i = 2; i < argc; ++i) {
            const QString path = QString::fromLocal8Bit(argv[i]);
            const bool renamed = vorlix::renameNoReplace(path, vorlix::originalPath(path));
            std::puts(renamed ? "renamed" : "kept");
        }
        return 0;
    }
    const bool megabytes = argc == 4 && std::strcmp(argv[1], "--megabytes") == 0;
    const bool read = argc == 3 && std::strcmp(argv[1], "--read") == 0;
    const bool open = argc == 3 && std::strcmp(argv[1], "--open") == 0;
    const bool openAndSave = argc == 4 && std::strcmp(argv[1], "--open-and-save") == 0;
    if (argc != 3 && !megabytes && !openAndSave) {
        std::fputs(
            "usage: vorlix_write_child PATH TEXT | --megabytes N PATH | --read PATH | "
            "--open PATH | --open-and-save PATH TEXT | --rename PATH...\n",
            stderr);
        return 2;
    }
    try {
        if (openAndSave) {
            const QString path = QString::fromLocal8Bit(argv[2]);
            const QString renamed = vorlix::originalPath(path);
            if (!vorlix::renameNoReplace(path, renamed)) {
                std::fputs("Error in renaming the input text-file", stdout);
                return 1;
            }
            const vorlix::FormerFile former = vorlix::formerFileOf(path, renamed);
            vorlix::writeTranscript(
                path, vorlix::encodeJoinedTranscript(QString::fromLocal8Bit(argv[3])), &former);
        } else if (read || open) {
            QString path = QString::fromLocal8Bit(argv[2]);
            if (open) {
                const QString renamed = vorlix::originalPath(path);
                if (!vorlix::renameNoReplace(path, renamed)) {
                    std::fputs("Error in renaming the input text-file", stdout);
                    return 1;
                }
                path = renamed;
            }
            const vorlix::LineList lines = vorlix::readTranscript(path);
            for (qsizetype i = 0; i < lines.count(); ++i)
                std::printf("%s\n", lines[i].toLocal8Bit().constData());
        } else if (megabytes) {
            const QByteArray bytes = longTranscriptBytes(std::atoi(argv[2]));
            std::puts("ready");
            std::fflush(stdout);
            if (std::getchar() == EOF) return 2;
            vorlix::replaceFileContents(QString::fromLocal8Bit(argv[3]), bytes);
        } else {
            vorlix::writeTranscript(
                QString::fromLocal8Bit(argv[1]),
                vorlix::encodeJoinedTranscript(QString::fromLocal8Bit(argv[2])));
        }
    } catch (const vorlix::VorlixError& e) {
        std::fputs(e.message().toLocal8Bit().constData(), stdout);
        return 1;
    }
    return 0;
}
