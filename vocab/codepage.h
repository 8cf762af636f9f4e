#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vocab {

// Conversion between text and a code page through the system's own tables: ICU (through
// QStringConverter) on Linux, Win32 on Windows. One source file per platform; both give
// code page 932 the same table, so a list file reads and writes alike everywhere.

// Whether the system knows the code page called name ("windows-932").
bool codePageKnown(const QByteArray &name);

struct CodePageText
{
    QString text;
    // False when some byte sequence is not valid in the code page; each such sequence is
    // then a character that no valid sequence gives, never left out.
    bool clean = false;
};

// The text of bytes in the code page called name, which must be known.
CodePageText decodeWithCodePage(const QByteArray &name, QByteArrayView bytes);

// The bytes of text in the code page called name, which must be known. Nothing when some
// character has no code there.
std::optional<QByteArray> encodeWithCodePage(const QByteArray &name, QStringView text);

} // namespace vocab
