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

}  // namespace vorlix
