#pragma once

#include "wordtables.h"

#include <QByteArray>
#include <QString>

namespace vocab {

// Name of the code page list files use without a byte-order mark: VOKARU_CODEPAGE
// when set, else "windows-932".
QByteArray codePageName();

// Decodes bytes of the code page. Throws FileError naming `fileName` and the first
// line (from 1) that does not decode cleanly.
QString decodeCodePage(const QByteArray &bytes, const QString &fileName);

// Encodes text in the code page; a character it cannot represent becomes "?".
QByteArray encodeCodePage(const QString &text);

// A whole text file as the viewer shows it: encoding chosen by the byte-order mark
// (UTF-8, UTF-16 LE, UTF-16 BE, else the code page), every line break as CR LF.
struct ListText
{
    QString text;
    FileEncoding encoding = FileEncoding::CodePage;
};

// Reads path for display. Throws FileError when it is missing, unreadable or (without
// a mark) not valid in the code page.
ListText readListText(const QString &path);

// Writes text exactly, in encoding, with the mark again for the UTF encodings.
// Atomic; throws FileError.
void writeListText(const QString &path, const QString &text, FileEncoding encoding);

} // namespace vocab
