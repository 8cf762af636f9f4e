#include "singlerun.h"

#include <QByteArray>

#include <windows.h>

bool SingleRun::acquire()
{
    release();
    // Opened for writing and shared for reading only: while this run lives no other
    // process can open the file for writing, and the system closes it when the process
    // ends, however it ends. A link is opened as itself, never followed.
    const HANDLE file = ::CreateFileW(reinterpret_cast<const wchar_t *>(path_.utf16()),
        GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return ::GetLastError() != ERROR_SHARING_VIOLATION;
    BY_HANDLE_FILE_INFORMATION info {};
    if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file, &info)
        || (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
        ::CloseHandle(file);
        return true;
    }
    handle_ = reinterpret_cast<std::intptr_t>(file);
    const QByteArray pid = QByteArray::number(qulonglong(::GetCurrentProcessId())) + "\r\n";
    DWORD written = 0;
    if (::SetEndOfFile(file))
        ::WriteFile(file, pid.constData(), DWORD(pid.size()), &written, nullptr);
    return true;
}

void SingleRun::release()
{
    if (handle_ != -1)
        ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = -1;
}
