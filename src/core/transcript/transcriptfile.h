#pragma once
// The transcript file formats.
//
// Input: read whole; a leading UTF-8 byte-order mark (EF BB BF) is skipped and
// no other; the rest must be valid UTF-8, all or nothing; lines end at CR LF,
// a lone LF or a lone CR (LF CR is two line ends); a line end at the very end
// adds no empty line; every line stays exactly as decoded.
//
// Output: the UTF-8 byte-order mark, then the lines in UTF-8 with one LF
// between each two and none after the last, written as filereplace.h says:
// synced to the device before success; what a failure or a killed process
// leaves at the name and beside it, that header says for each kind of
// target. A surrogate that is not half of a pair is written as "?", as
// QString::toUtf8 writes it. The bytes are encoded straight into one buffer
// of their exact size, so saving takes about the size of the file on top of
// the lines themselves.

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <functional>

#include "linelist.h"

namespace vorlix {

struct FormerFile;

// The message of a read whose bytes are not valid UTF-8.
inline const char* const kNoMappingMessage =
    "No mapping for the Unicode character exists in the target multi-byte code page";

// Decodes the bytes of a transcript; throws VorlixError with kNoMappingMessage
// when they are not valid UTF-8.
LineList decodeTranscript(const QByteArray& bytes);

// Cuts decoded text into lines by the input rule.
LineList splitLines(QStringView text);

// Reads the regular file at path (a link to one counts) to its end. Anything
// else (a folder, a FIFO, a device) is refused, never read and never waited
// on: "Cannot open file "<path>": not a regular file". Throws VorlixError
// naming the path and the system's reason when the file cannot be opened
// ("Cannot open file") or read ("Cannot read file"), or the decoding error.
LineList readTranscript(const QString& path);

// The bytes of the output file for lines already joined with LF (the empty
// text stands for no lines), without a copy of each line.
QByteArray encodeJoinedTranscript(QStringView joined);

// The same for lines handed over one at a time: eachLine(take) calls take
// once for every line, in order. eachLine runs twice, to reckon the size and
// then to encode, and must give the same lines both times; when the second
// run gives bytes of another length it raises std::logic_error, having
// written nothing outside the buffer it made.
using LineVisitor = std::function<void(QStringView)>;
QByteArray encodeTranscript(const std::function<void(const LineVisitor&)>& eachLine);

// Writes the bytes that one of the encoders above gave as the output file,
// by replaceFileContents; throws VorlixError naming the path and the
// system's reason on any failure, with what stood at path left as
// filereplace.h says. Where former stood, a new file takes former's
// permissions (formerfile.h).
void writeTranscript(const QString& path, const QByteArray& bytes,
                     const FormerFile* former = nullptr);

}  // namespace vorlix
