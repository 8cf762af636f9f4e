#include "codepage.h"

#include <windows.h>

#include <array>

namespace vocab {

namespace {

// "windows-932" and the like name Win32 code page numbers; anything else is unknown.
UINT codePageNumber(const QByteArray &name)
{
    const QByteArray prefix = QByteArrayLiteral("windows-");
    if (!name.toLower().startsWith(prefix))
        return 0;
    bool ok = false;
    const uint number = name.mid(prefix.size()).toUInt(&ok);
    return ok && number > 0 && number <= 0xFFFF ? number : 0;
}

// Where the Linux table of code page 932 (ICU's windows-932) differs from Windows's own:
// ICU swaps the three control bytes 0x1A, 0x1C and 0x7F, leaves 0x80 undefined, writes
// U+F86F as 0x87 0x82 (№) and has no code for U+F8F0..U+F8F3, which Windows writes as the
// undefined bytes 0xA0 and 0xFD..0xFF. Lists move between the two, so Windows follows ICU.
struct Swap
{
    char16_t windows;
    char16_t icu;
};
constexpr std::array kControlSwaps { Swap { 0x1A, 0x1C }, Swap { 0x1C, 0x7F },
    Swap { 0x7F, 0x1A } };
constexpr char16_t kWindowsOnlyByte = 0x80;
constexpr char16_t kReplacement = 0xFFFD;

bool is932(UINT codePage)
{
    return codePage == 932;
}

QString decodeWin32(UINT codePage, QByteArrayView bytes, DWORD flags)
{
    if (bytes.isEmpty())
        return {};
    const int size
        = MultiByteToWideChar(codePage, flags, bytes.data(), int(bytes.size()), nullptr, 0);
    if (size <= 0)
        return QString(1, QChar(kReplacement));
    QString text(size, Qt::Uninitialized);
    MultiByteToWideChar(codePage, flags, bytes.data(), int(bytes.size()),
        reinterpret_cast<wchar_t *>(text.data()), size);
    return text;
}

} // namespace

bool codePageKnown(const QByteArray &name)
{
    const UINT number = codePageNumber(name);
    return number != 0 && IsValidCodePage(number);
}

CodePageText decodeWithCodePage(const QByteArray &name, QByteArrayView bytes)
{
    const UINT codePage = codePageNumber(name);
    CodePageText out;
    if (bytes.isEmpty()) {
        out.clean = true;
        return out;
    }
    // A byte that does not decode fails the whole call; decoding again without the check
    // gives the text with Windows's own replacement in place of each bad sequence.
    out.clean = MultiByteToWideChar(
                    codePage, MB_ERR_INVALID_CHARS, bytes.data(), int(bytes.size()), nullptr, 0)
        > 0;
    out.text = decodeWin32(codePage, bytes, 0);
    if (!is932(codePage))
        return out;
    for (QChar &c : out.text) {
        if (c.unicode() == kWindowsOnlyByte) {
            c = QChar(kReplacement);
            out.clean = false;
            continue;
        }
        for (const Swap swap : kControlSwaps) {
            if (c.unicode() == swap.windows) {
                c = QChar(swap.icu);
                break;
            }
        }
    }
    return out;
}

std::optional<QByteArray> encodeWithCodePage(const QByteArray &name, QStringView text)
{
    const UINT codePage = codePageNumber(name);
    if (text.isEmpty())
        return QByteArray();
    QString adjusted = text.toString();
    if (is932(codePage)) {
        for (QChar &c : adjusted) {
            const char16_t u = c.unicode();
            if (u == kWindowsOnlyByte || (u >= 0xF8F0 && u <= 0xF8F3))
                return std::nullopt;
            if (u == 0xF86F)
                c = QChar(0x2116);
            for (const Swap swap : kControlSwaps) {
                if (u == swap.icu) {
                    c = QChar(swap.windows);
                    break;
                }
            }
        }
    }
    const auto *wide = reinterpret_cast<const wchar_t *>(adjusted.utf16());
    const int length = int(adjusted.size());
    // UTF-7 and UTF-8 take neither the flag nor the used-default report.
    const bool utf = codePage == CP_UTF7 || codePage == CP_UTF8;
    const DWORD flags = utf ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL *used = utf ? nullptr : &usedDefault;
    const int size = WideCharToMultiByte(codePage, flags, wide, length, nullptr, 0, nullptr, used);
    if (size <= 0 || usedDefault)
        return std::nullopt;
    QByteArray bytes(size, Qt::Uninitialized);
    WideCharToMultiByte(codePage, flags, wide, length, bytes.data(), size, nullptr, nullptr);
    return bytes;
}

} // namespace vocab
