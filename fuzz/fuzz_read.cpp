// Any bytes as a transcript file. decodeTranscript either fails with the
// decoding message, exactly when the bytes after a leading byte-order mark are
// not valid UTF-8, or gives lines that, joined with LF and encoded again, are
// those bytes with CR LF and lone CR turned into LF and one final LF dropped.

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzzcheck.h"
#include "transcriptfile.h"
#include "vorlixerror.h"

namespace {

// Strict UTF-8, written apart from the decoder under test: shortest forms
// only, no encoded surrogates, nothing above U+10FFFF, nothing cut off.
bool isValidUtf8(const unsigned char* p, size_t n) {
    size_t i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        size_t more = 0;
        unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
        if (b < 0x80) {
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            more = 1;
        } else if (b == 0xE0) {
            more = 2, lo = 0xA0;
        } else if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) {
            more = 2;
        } else if (b == 0xED) {
            more = 2, hi = 0x9F;
        } else if (b == 0xF0) {
            more = 3, lo = 0x90;
        } else if (b >= 0xF1 && b <= 0xF3) {
            more = 3;
        } else if (b == 0xF4) {
            more = 3, hi = 0x8F;
        } else {
            return false;
        }
        if (n - i - 1 < more) return false;
        if (p[i + 1] < lo || p[i + 1] > hi) return false;
        for (size_t k = 2; k <= more; ++k)
            if (p[i + k] < 0x80 || p[i + k] > 0xBF) return false;
        i += more + 1;
    }
    return true;
}

// The bytes with every line end made one LF, and the number of lines the
// input rules give: one per line end, plus the text after the last one when
// it is not empty.
struct Normalised {
    QByteArray bytes;
    qsizetype lines = 0;
};

Normalised normalise(const unsigned char* p, size_t n) {
    Normalised out;
    out.bytes.reserve(qsizetype(n));
    for (size_t i = 0; i < n; ++i) {
        if (p[i] == '\r' || p[i] == '\n') {
            out.bytes.append('\n');
            ++out.lines;
            if (p[i] == '\r' && i + 1 < n && p[i + 1] == '\n') ++i;
        } else {
            out.bytes.append(char(p[i]));
        }
    }
    if (out.bytes.endsWith('\n'))
        out.bytes.chop(1);  // a line end at the very end adds no line
    else if (!out.bytes.isEmpty())
        ++out.lines;
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const bool bom = size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0;
    const unsigned char* body = data + (bom ? 3 : 0);
    const size_t bodySize = size - (bom ? 3 : 0);
    const bool valid = isValidUtf8(body, bodySize);

    vorlix::LineList lines;
    try {
        lines = vorlix::decodeTranscript(input);
    } catch (const vorlix::VorlixError& e) {
        fuzz::require(!valid, "valid UTF-8 was refused", [&] { return e.message(); });
        fuzz::require(e.message() == QLatin1String(vorlix::kNoMappingMessage),
                      "a refused read has the decoding message", [&] { return e.message(); });
        return 0;
    }
    fuzz::require(valid, "invalid UTF-8 was read");

    const Normalised expected = normalise(body, bodySize);
    fuzz::require(lines.count() == expected.lines, "number of lines", [&] {
        return QString::number(lines.count()) + QLatin1String(" != ") +
               QString::number(expected.lines);
    });
    for (qsizetype i = 0; i < lines.count(); ++i) {
        const QString& line = lines.at(i);
        fuzz::require(!line.contains(QLatin1Char('\n')) && !line.contains(QLatin1Char('\r')),
                      "a line holds a line end");
    }
    fuzz::require(lines.joined().toUtf8() == expected.bytes, "lines joined differ from the input");
    return 0;
}
