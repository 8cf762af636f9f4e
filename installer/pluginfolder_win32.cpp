/*
 * Derives the folder from the running executable's path, and sets the variable only if the DLL
 * exists there.
 */
#include "pluginfolder.h"

#include <QByteArray>
#include <QFileInfo>
#include <QString>

#include <iterator>

#include <windows.h>

void usePlatformPluginBesideProgram()
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM_PLUGIN_PATH"))
        return;
    wchar_t path[32768] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, DWORD(std::size(path)));
    // Zero means failure; a result equal to the buffer size means a truncated path.
    if (length == 0 || length >= std::size(path))
        return;
    const QString folder = QFileInfo(QString::fromWCharArray(path, int(length))).path();
    if (QFileInfo::exists(folder + QStringLiteral("/qwindows.dll")))
        qputenv("QT_QPA_PLATFORM_PLUGIN_PATH", folder.toUtf8());
}
