#include "transcriptfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QStringDecoder>
#include <cerrno>

#include "filedescriptor.h"
#include "filereplace.h"
#include "vorlixerror.h"

namespace vorlix {

namespace {

const QByteArray kBom("\xEF\xBB\xBF", 3);

[[noreturn]] void fail(const QString& what, const QString& path, const QString& reason) {
    throw VorlixError(QStringLiteral("%1 \"%2\": %3").arg(what, path, reason));
}

}  // namespace

LineList splitLines(QStringView text) {
    std::vector<QString> lines;
    const QChar* data = text.data();
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = data[i].unicode();
        if (c != u'\n' && c != u'\r') continue;
        lines.emplace_back(data + start, i - start);
        if (c == u'\r' && i + 1 < n && data[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    if (start < n) lines.emplace_back(data + start, n - start);
    return LineList(std::move(lines));
}

LineList decodeTranscript(const QByteArray& bytes) {
    const QByteArrayView body =
        bytes.startsWith(kBom) ? QByteArrayView(bytes).sliced(3) : QByteArrayView(bytes);
    // One stateless call over the whole buffer: only then does a sequence cut
    // off at the end count as an error, and a byte-order mark that is not the
    // very first one stays as U+FEFF.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    const QString text = decoder.decode(body);
    if (decoder.hasError()) throw VorlixError(QString::fromLatin1(kNoMappingMessage));
    return splitLines(text);
}

LineList readTranscript(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const QString cannotOpen = QStringLiteral("Cannot open file");
    // Look before opening: opening a device can act by itself (a watchdog
    // starts, a tape rewinds), and a FIFO or /dev/zero must never be read.
    struct stat st {};
    if (!statAt(AT_FDCWD, name.constData(), st, 0)) fail(cannotOpen, path, qt_error_string(errno));
    if (!S_ISREG(st.st_mode)) fail(cannotOpen, path, QStringLiteral("not a regular file"));
    // The name may have been given to something else since: non-blocking, so
    // a FIFO put there cannot hold the open, and checked again on the
    // descriptor that is read.
    const Fd fd(openAt(AT_FDCWD, name.constData(), O_RDONLY | O_NONBLOCK));
    if (!fd.valid()) fail(cannotOpen, path, qt_error_string(errno));
    if (!statFd(fd.get(), st)) fail(cannotOpen, path, qt_error_string(errno));
    if (!S_ISREG(st.st_mode)) fail(cannotOpen, path, QStringLiteral("not a regular file"));
    QByteArray bytes;
    if (!readToEnd(fd.get(), st.st_size, bytes))
        fail(QStringLiteral("Cannot read file"), path, qt_error_string(errno));
    return decodeTranscript(bytes);
}

QByteArray encodeTranscript(const QStringList& lines) {
    return kBom + lines.join(QLatin1Char('\n')).toUtf8();
}

void writeTranscript(const QString& path, const QStringList& lines) {
    replaceFileContents(path, encodeTranscript(lines));
}

}  // namespace vorlix
