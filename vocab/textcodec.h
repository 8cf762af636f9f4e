#pragma once

#include "wordtables.h"

#include <QByteArray>
#include <QString>

namespace vocab {

// Name of the code page list files use without a byte-order mark: VOKARU_CODEPAGE
// when set, else "windows-932".
QByteArray codePageName();

// Decodes bytes of the code page. Throws FileError naming `fileName` and the first
// line (from 1) that does not decode cleanly; a NUL byte counts as not decoding.
QString decodeCodePage(const QByteArray &bytes, const QString &fileName);

// Encodes text in the code page; a character it cannot represent becomes "?".
QByteArray encodeCodePage(const QString &text);

// A whole text file as the viewer shows it: encoding chosen by the byte-order mark
// (UTF-8, UTF-16 LE, UTF-16 BE, else the code page), every line break as CR LF.
struct ListText
{
    QString text;
    FileEncoding encoding = FileEncoding::CodePage;
    // bytesDigest of the file's bytes as read (readListText only).
    QByteArray digest;
};

// Reads path for display. Throws FileError when it is missing, unreadable or not valid in
// its encoding (the code page without a mark).
ListText readListText(const QString &path);

// Writes text in encoding, with the mark again for the UTF encodings. The text is written
// exactly, except that a lone LF or lone CR is written as CR LF like every other line break
// and that characters are replaced as storableText does. Returns bytesDigest of the bytes
// written. Atomic; throws FileError.
QByteArray writeListText(const QString &path, const QString &text, FileEncoding encoding);

// A digest (SHA-256) of a file's bytes: what display mode keeps of the file it showed, to
// tell whether another program has changed it since.
QByteArray bytesDigest(const QByteArray &bytes);

// The bytes of a whole list file as text: the byte-order mark chooses the encoding (as in
// readListText) and is dropped; line breaks stay as they are. Throws FileError naming
// `fileName` and the first line (from 1, counted at LF) that does not decode cleanly (in
// the code page, a NUL byte too).
ListText decodeListBytes(const QByteArray &bytes, const QString &fileName);

// Text encoded for a list file in encoding, preceded by the byte-order mark for the UTF
// encodings; line breaks stay as they are. In the code page a NUL, which the reader
// refuses there, is written as "?".
QByteArray encodeListBytes(const QString &text, FileEncoding encoding);

// The text as a list file in encoding gives it back when read: every character the
// encoding cannot store, and every one the reader would refuse (a NUL in any encoding),
// replaced as the writer replaces it, by "?" or the code page's look-alike.
QString storableText(const QString &text, FileEncoding encoding);

} // namespace vocab
