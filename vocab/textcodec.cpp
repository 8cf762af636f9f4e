#include "textcodec.h"

#include "codepage.h"
#include "fileerror.h"
#include "fileio.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

namespace vocab {

namespace {

using Flag = QStringConverter::Flag;

constexpr QByteArrayView kUtf8Mark = "\xEF\xBB\xBF";
constexpr QByteArrayView kUtf16LEMark = "\xFF\xFE";
constexpr QByteArrayView kUtf16BEMark = "\xFE\xFF";

bool isUtf16(FileEncoding encoding)
{
    return encoding == FileEncoding::Utf16LE || encoding == FileEncoding::Utf16BE;
}

QStringConverter::Encoding utfEncoding(FileEncoding encoding)
{
    switch (encoding) {
    case FileEncoding::Utf16LE:
        return QStringConverter::Utf16LE;
    case FileEncoding::Utf16BE:
        return QStringConverter::Utf16BE;
    default:
        return QStringConverter::Utf8;
    }
}

struct Decoded
{
    QString text;
    bool clean = false;
};

Decoded decode(QByteArrayView bytes, FileEncoding encoding)
{
    Decoded out;
    if (encoding == FileEncoding::CodePage) {
        requireCodePage();
        CodePageText decoded = decodeWithCodePage(codePageName(), bytes);
        out.text = std::move(decoded.text);
        // NUL is a valid code-page byte but never part of a list: a file holding one is
        // UTF-16 without a mark, which read as the code page would be written back broken.
        out.clean = decoded.clean && !bytes.contains('\0');
        return out;
    }
    // ConvertInitialBom: the mark has been taken off already, so a second one is text.
    QStringDecoder decoder(utfEncoding(encoding), Flag::Stateless | Flag::ConvertInitialBom);
    out.text = decoder.decode(bytes);
    // Qt's UTF-16 decoder takes a stray last byte without reporting it.
    out.clean = !decoder.hasError() && !(isUtf16(encoding) && bytes.size() % 2 != 0);
    return out;
}

// Start of the next LF at or after `from`, or -1; in UTF-16 only whole code units count.
qsizetype nextLf(QByteArrayView bytes, qsizetype from, FileEncoding encoding)
{
    if (!isUtf16(encoding))
        return bytes.indexOf('\n', from);
    const bool le = encoding == FileEncoding::Utf16LE;
    for (qsizetype i = from; i + 1 < bytes.size(); i += 2) {
        if (bytes[i + (le ? 0 : 1)] == '\n' && bytes[i + (le ? 1 : 0)] == '\0')
            return i;
    }
    return -1;
}

// Line of the first byte that does not decode, counting lines at LF from 1. Called only
// after the whole text has failed to decode.
int firstBadLine(QByteArrayView bytes, FileEncoding encoding)
{
    const qsizetype lfSize = isUtf16(encoding) ? 2 : 1;
    int line = 1;
    qsizetype start = 0;
    for (;;) {
        const qsizetype lf = nextLf(bytes, start, encoding);
        const QByteArrayView part = lf < 0 ? bytes.sliced(start) : bytes.sliced(start, lf - start);
        if (lf < 0 || !decode(part, encoding).clean)
            return line;
        start = lf + lfSize;
        ++line;
    }
}

QString decodeChecked(QByteArrayView bytes, FileEncoding encoding, const QString &fileName)
{
    Decoded decoded = decode(bytes, encoding);
    if (decoded.clean)
        return std::move(decoded.text);
    throw FileError(QStringLiteral("%1 の %2 行目は文字コードが正しくありません")
                        .arg(fileName)
                        .arg(firstBadLine(bytes, encoding)));
}

QByteArray questionMark(const QByteArray &codePage)
{
    const std::optional<QByteArray> mark = encodeWithCodePage(codePage, u"?");
    return !mark || mark->isEmpty() ? QByteArray("?") : *mark;
}

// Encodes one character at a time; a surrogate pair is one character.
void encodeByCharacter(
    QStringView line, const QByteArray &codePage, const QByteArray &question, QByteArray &out)
{
    for (qsizetype i = 0; i < line.size();) {
        const qsizetype n
            = line[i].isHighSurrogate() && i + 1 < line.size() && line[i + 1].isLowSurrogate() ? 2
                                                                                               : 1;
        const QStringView character = line.sliced(i, n);
        i += n;
        const std::optional<QByteArray> bytes = n == 1 && character[0].isSurrogate()
            ? std::nullopt
            : encodeWithCodePage(codePage, character);
        out += bytes ? *bytes : question;
    }
}

// Slow path of encodeCodePage: whole lines where they encode cleanly, else characters.
QByteArray encodeReplacing(const QString &text, const QByteArray &codePage)
{
    const QByteArray question = questionMark(codePage);
    QByteArray out;
    out.reserve(text.size() * 2);
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype lf = text.indexOf(u'\n', start);
        const qsizetype end = lf < 0 ? text.size() : lf + 1;
        const QStringView line = QStringView(text).sliced(start, end - start);
        start = end;
        if (const std::optional<QByteArray> bytes = encodeWithCodePage(codePage, line))
            out += *bytes;
        else
            encodeByCharacter(line, codePage, question, out);
    }
    return out;
}

// Text with every NUL as "?": the reader refuses a NUL in the code page, and display
// mode's save writes none in any encoding.
QString withoutNul(const QString &text)
{
    if (!text.contains(QChar(u'\0')))
        return text;
    QString out = text;
    out.replace(QChar(u'\0'), QLatin1Char('?'));
    return out;
}

// Text with every lone surrogate as "?", as the UTF-8 writer puts it.
QString withoutLoneSurrogates(const QString &text)
{
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (out[i].isHighSurrogate() && i + 1 < out.size() && out[i + 1].isLowSurrogate())
            ++i;
        else if (out[i].isSurrogate())
            out[i] = QLatin1Char('?');
    }
    return out;
}

bool hasOnlyCrLf(const QString &text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'\r' && (i + 1 == n || text[i + 1] != u'\n'))
            return false;
        if (c == u'\n' && (i == 0 || text[i - 1] != u'\r'))
            return false;
    }
    return true;
}

// Every CR LF, lone LF and lone CR as CR LF.
QString withCrLf(const QString &text)
{
    if (hasOnlyCrLf(text))
        return text;
    QString out;
    out.reserve(text.size() + text.size() / 8);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            out += u"\r\n";
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

QByteArray codePageName()
{
    const QByteArray name = qgetenv("VOKARU_CODEPAGE");
    return name.isEmpty() ? QByteArrayLiteral("windows-932") : name;
}

QString decodeCodePage(const QByteArray &bytes, const QString &fileName)
{
    return decodeChecked(bytes, FileEncoding::CodePage, fileName);
}

QByteArray encodeCodePage(const QString &text)
{
    requireCodePage();
    const QByteArray name = codePageName();
    std::optional<QByteArray> bytes = encodeWithCodePage(name, text);
    return bytes ? std::move(*bytes) : encodeReplacing(text, name);
}

ListText decodeListBytes(const QByteArray &bytes, const QString &fileName)
{
    FileEncoding encoding = FileEncoding::CodePage;
    qsizetype markSize = 0;
    if (bytes.startsWith(kUtf8Mark)) {
        encoding = FileEncoding::Utf8;
        markSize = kUtf8Mark.size();
    } else if (bytes.startsWith(kUtf16LEMark)) {
        encoding = FileEncoding::Utf16LE;
        markSize = kUtf16LEMark.size();
    } else if (bytes.startsWith(kUtf16BEMark)) {
        encoding = FileEncoding::Utf16BE;
        markSize = kUtf16BEMark.size();
    }
    return { decodeChecked(QByteArrayView(bytes).sliced(markSize), encoding, fileName), encoding };
}

QByteArray encodeListBytes(const QString &text, FileEncoding encoding)
{
    switch (encoding) {
    case FileEncoding::Utf8:
        return kUtf8Mark.toByteArray() + text.toUtf8();
    case FileEncoding::Utf16LE:
        return kUtf16LEMark.toByteArray()
            + QStringEncoder(QStringConverter::Utf16LE, Flag::Stateless).encode(text);
    case FileEncoding::Utf16BE:
        return kUtf16BEMark.toByteArray()
            + QStringEncoder(QStringConverter::Utf16BE, Flag::Stateless).encode(text);
    case FileEncoding::CodePage:
        break;
    }
    return encodeCodePage(withoutNul(text));
}

QString storableText(const QString &text, FileEncoding encoding)
{
    const QString clean = withoutNul(text);
    switch (encoding) {
    case FileEncoding::Utf16LE:
    case FileEncoding::Utf16BE:
        return clean;
    case FileEncoding::Utf8:
        return withoutLoneSurrogates(clean);
    case FileEncoding::CodePage:
        break;
    }
    // What the encoder writes always reads back (each character it has no code for is
    // written as "?"), so the decoder reports nothing here.
    return decodeWithCodePage(codePageName(), encodeCodePage(clean)).text;
}

ListText readListText(const QString &path)
{
    const QByteArray bytes = readFileBytes(path);
    ListText list = decodeListBytes(bytes, QFileInfo(path).fileName());
    list.text = withCrLf(list.text);
    list.digest = bytesDigest(bytes);
    return list;
}

QByteArray writeListText(const QString &path, const QString &text, FileEncoding encoding)
{
    const QByteArray bytes = encodeListBytes(withCrLf(storableText(text, encoding)), encoding);
    writeFileBytes(path, bytes);
    return bytesDigest(bytes);
}

QByteArray bytesDigest(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

} // namespace vocab
