// The display-mode codec: a file that loads comes back from an unedited save as the bytes it
// had, with every line break made CR LF; a refused file is left as it was.

#include "fileerror.h"
#include "fuzzsupport.h"
#include "textcodec.h"

#include <QStringDecoder>

namespace {

using vocab::FileEncoding;

// The bytes of `body` with each lone CR and lone LF made CR LF, for code units of `unit`
// bytes (1, or 2 in UTF-16 of either byte order). Done on the bytes, apart from the codec:
// CR and LF cannot be part of another character in any of the list encodings.
QByteArray crLfBytes(QByteArrayView body, int unit, bool bigEndian)
{
    const auto at = [&](qsizetype i) -> char16_t {
        if (unit == 1)
            return uchar(body[i]);
        const uchar a = uchar(body[i]), b = uchar(body[i + 1]);
        return bigEndian ? char16_t(a << 8 | b) : char16_t(b << 8 | a);
    };
    const auto put = [&](QByteArray &out, char16_t c) {
        if (unit == 1) {
            out += char(c);
        } else {
            out += char(bigEndian ? 0 : c);
            out += char(bigEndian ? c : 0);
        }
    };
    QByteArray out;
    const qsizetype units = body.size() / unit;
    for (qsizetype u = 0; u < units; ++u) {
        const char16_t c = at(u * unit);
        if (c == u'\r' || c == u'\n') {
            put(out, u'\r');
            put(out, u'\n');
            if (c == u'\r' && u + 1 < units && at((u + 1) * unit) == u'\n')
                ++u;
        } else {
            out += body.sliced(u * unit, unit);
        }
    }
    return out;
}

bool hasOnlyCrLf(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n'))
            return false;
        if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r'))
            return false;
    }
    return true;
}

QString codePageText(QByteArrayView bytes)
{
    QStringDecoder decoder("windows-932", QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    FUZZ_CHECK(!decoder.hasError());
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString path = fuzzDir().filePath(QStringLiteral("特別1.dat"));
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    writeBytes(path, input);

    vocab::ListText list;
    try {
        list = vocab::readListText(path);
    } catch (const vocab::FileError &) {
        FUZZ_CHECK(readBytes(path) == input);
        return 0;
    }
    FUZZ_CHECK(hasOnlyCrLf(list.text));
    vocab::writeListText(path, list.text, list.encoding);
    const QByteArray saved = readBytes(path);

    qsizetype mark = 0;
    int unit = 1;
    bool bigEndian = false;
    switch (list.encoding) {
    case FileEncoding::Utf8:
        mark = 3;
        break;
    case FileEncoding::Utf16LE:
        mark = 2;
        unit = 2;
        break;
    case FileEncoding::Utf16BE:
        mark = 2;
        unit = 2;
        bigEndian = true;
        break;
    case FileEncoding::CodePage:
        break;
    }
    const QByteArrayView in(input);
    const QByteArray expected
        = in.first(mark).toByteArray() + crLfBytes(in.sliced(mark), unit, bigEndian);
    if (saved == expected)
        return 0;
    // A NUL, which a UTF list may hold, is saved as "?" like any character a list cannot
    // keep: the text read back is the one read, with each NUL as "?".
    if (list.encoding != FileEncoding::CodePage) {
        FUZZ_CHECK(list.text.contains(QChar(u'\0')));
        FUZZ_CHECK(
            vocab::readListText(path).text == QString(list.text).replace(QChar(u'\0'), u'?'));
        return 0;
    }
    // A character that the code page holds twice (NEC and IBM rows) is written in its one
    // usual form: the bytes differ, the text does not.
    FUZZ_CHECK(codePageText(saved) == codePageText(expected));
    return 0;
}
