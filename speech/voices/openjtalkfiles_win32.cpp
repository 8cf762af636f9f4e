#include "voices/openjtalkfiles.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <windows.h>

#include <string>

namespace speech {

QString installedOpenJTalkDictionary()
{
    return QCoreApplication::applicationDirPath();
}

// The narrow names are in the ANSI code page. A path that code page cannot spell (a
// user name in another script, say) is given by its short 8.3 form instead.
QByteArray openJTalkPath(const QString &path)
{
    const auto ansi = [](const std::wstring &wide) -> QByteArray {
        BOOL lossy = FALSE;
        const int size = WideCharToMultiByte(
            CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, nullptr, 0, nullptr, &lossy);
        if (size <= 0 || lossy)
            return QByteArray();
        QByteArray bytes(size, Qt::Uninitialized);
        WideCharToMultiByte(
            CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, bytes.data(), size, nullptr, &lossy);
        bytes.chop(1); // the terminating NUL
        return lossy ? QByteArray() : bytes;
    };
    const std::wstring wide
        = QFileInfo(path).absoluteFilePath().replace(u'/', u'\\').toStdWString();
    if (QByteArray bytes = ansi(wide); !bytes.isEmpty())
        return bytes;
    std::wstring shortPath(MAX_PATH, L'\0');
    DWORD length = GetShortPathNameW(wide.c_str(), shortPath.data(), DWORD(shortPath.size()));
    if (length > shortPath.size()) {
        shortPath.resize(length);
        length = GetShortPathNameW(wide.c_str(), shortPath.data(), DWORD(shortPath.size()));
    }
    if (length == 0 || length > shortPath.size())
        return QByteArray();
    shortPath.resize(length);
    return ansi(shortPath);
}

} // namespace speech
