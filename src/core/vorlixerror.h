#pragma once
// The one error the cleaner raises: it carries the message that the window's
// error dialog shows. Handlers let it travel up to the window's handler
// boundary, where it is caught once and shown.

#include <QString>
#include <stdexcept>

namespace vorlix {

class VorlixError : public std::runtime_error {
public:
    explicit VorlixError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// The error of a file operation, worded as every one of them is:
// `<what> "<path>": <reason>`, e.g. `Cannot open file "/t/a.txt": Permission
// denied`.
[[noreturn]] inline void failOnFile(const QString& what, const QString& path,
                                    const QString& reason) {
    throw VorlixError(QStringLiteral("%1 \"%2\": %3").arg(what, path, reason));
}

}  // namespace vorlix
