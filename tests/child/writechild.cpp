// Writes one line as the Save command does, for tests that run the writer as
// another user: `vorlix_write_child PATH TEXT`. On failure it prints the
// error's message and exits with 1.

#include <cstdio>

#include "transcriptfile.h"
#include "vorlixerror.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: vorlix_write_child PATH TEXT\n", stderr);
        return 2;
    }
    try {
        vorlix::writeTranscript(QString::fromLocal8Bit(argv[1]),
                                QStringList{QString::fromLocal8Bit(argv[2])});
    } catch (const vorlix::VorlixError& e) {
        std::fputs(e.message().toLocal8Bit().constData(), stdout);
        return 1;
    }
    return 0;
}
