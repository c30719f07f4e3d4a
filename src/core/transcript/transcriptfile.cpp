#include "transcriptfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "filedescriptor.h"
#include "filereplace.h"
#include "vorlixerror.h"

namespace vorlix {

namespace {

const QByteArray kBom("\xEF\xBB\xBF", 3);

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
    if (!statAt(AT_FDCWD, name.constData(), st, 0))
        failOnFile(cannotOpen, path, qt_error_string(errno));
    if (!S_ISREG(st.st_mode)) failOnFile(cannotOpen, path, QStringLiteral("not a regular file"));
    // The name may have been given to something else since: non-blocking, so
    // a FIFO put there cannot hold the open, and checked again on the
    // descriptor that is read.
    const Fd fd(openAt(AT_FDCWD, name.constData(), O_RDONLY | O_NONBLOCK));
    if (!fd.valid()) failOnFile(cannotOpen, path, qt_error_string(errno));
    if (!statFd(fd.get(), st)) failOnFile(cannotOpen, path, qt_error_string(errno));
    if (!S_ISREG(st.st_mode)) failOnFile(cannotOpen, path, QStringLiteral("not a regular file"));
    QByteArray bytes;
    if (!readToEnd(fd.get(), st.st_size, bytes))
        failOnFile(QStringLiteral("Cannot read file"), path, qt_error_string(errno));
    return decodeTranscript(bytes);
}

namespace {

bool isHighSurrogate(char16_t c) {
    return (c & 0xFC00) == 0xD800;
}
bool isLowSurrogate(char16_t c) {
    return (c & 0xFC00) == 0xDC00;
}

// Four code units at a time while they are all below U+0080.
bool fourAscii(const char16_t* p) {
    quint64 chunk;
    std::memcpy(&chunk, p, sizeof chunk);
    return (chunk & 0xFF80FF80FF80FF80ull) == 0;
}

// The bytes that appendUtf8 writes for text.
qsizetype utf8Size(QStringView text) {
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    qsizetype size = n;  // one byte a code unit, plus what follows
    qsizetype i = 0;
    while (i < n) {
        if (i + 4 <= n && fourAscii(p + i)) {
            i += 4;
            continue;
        }
        const char16_t c = p[i++];
        if (c < 0x80) continue;
        if (c < 0x800) {
            size += 1;
        } else if (isHighSurrogate(c) && i < n && isLowSurrogate(p[i])) {
            size += 2;  // four bytes for two code units
            ++i;
        } else if (!isHighSurrogate(c) && !isLowSurrogate(c)) {
            size += 2;
        }  // a lone surrogate: one "?"
    }
    return size;
}

// Writes text as UTF-8 at out and returns the end; nullptr, with what fitted
// written, when the bytes would pass end. A surrogate that is not half of a
// pair becomes "?" (QString::toUtf8 does the same; the file used to be
// written by it).
char* appendUtf8(char* out, const char* end, QStringView text) {
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (i + 4 <= n && end - out >= 4 && fourAscii(p + i)) {
            for (int k = 0; k < 4; ++k) *out++ = char(p[i + k]);
            i += 4;
            continue;
        }
        const char32_t c = p[i++];
        const qsizetype room = end - out;
        if (c < 0x80) {
            if (room < 1) return nullptr;
            *out++ = char(c);
        } else if (c < 0x800) {
            if (room < 2) return nullptr;
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (isHighSurrogate(char16_t(c)) && i < n && isLowSurrogate(p[i])) {
            if (room < 4) return nullptr;
            const char32_t u = 0x10000 + ((c - 0xD800) << 10) + (p[i++] - 0xDC00);
            *out++ = char(0xF0 | (u >> 18));
            *out++ = char(0x80 | ((u >> 12) & 0x3F));
            *out++ = char(0x80 | ((u >> 6) & 0x3F));
            *out++ = char(0x80 | (u & 0x3F));
        } else if (isHighSurrogate(char16_t(c)) || isLowSurrogate(char16_t(c))) {
            if (room < 1) return nullptr;
            *out++ = '?';
        } else {
            if (room < 3) return nullptr;
            *out++ = char(0xE0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

[[noreturn]] void linesChanged() {
    throw std::logic_error("the lines to save changed while they were encoded");
}

}  // namespace

QByteArray encodeTranscript(const std::function<void(const LineVisitor&)>& eachLine) {
    qsizetype size = kBom.size();
    bool first = true;
    eachLine([&](QStringView line) {
        size += utf8Size(line) + (first ? 0 : 1);
        first = false;
    });
    QByteArray bytes(size, Qt::Uninitialized);
    char* out = std::copy(kBom.begin(), kBom.end(), bytes.data());
    const char* const end = bytes.data() + bytes.size();
    // The buffer was sized by the first pass. Should the second give other
    // lines (a visitor over something that changed in between), every write
    // is bounded by the buffer's end, and a text longer or shorter than
    // reckoned is refused rather than saved cut off or with bytes never
    // written.
    first = true;
    eachLine([&](QStringView line) {
        if (!first) {
            if (out == end) linesChanged();
            *out++ = '\n';
        }
        out = appendUtf8(out, end, line);
        if (!out) linesChanged();
        first = false;
    });
    if (out != end) linesChanged();
    return bytes;
}

QByteArray encodeJoinedTranscript(QStringView joined) {
    // The joined text is one line as far as the encoding goes: the LFs in it
    // are the ones between the lines.
    return encodeTranscript([&](const LineVisitor& take) { take(joined); });
}

void writeTranscript(const QString& path, const QByteArray& bytes, const FormerFile* former) {
    replaceFileContents(path, bytes, former);
}

}  // namespace vorlix
