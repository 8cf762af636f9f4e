#pragma once

#include <QString>

#include <stdexcept>

namespace vocab {

// A file could not be read or written; the message is meant for the learner.
class FileError : public std::runtime_error
{
public:
    explicit FileError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

} // namespace vocab
