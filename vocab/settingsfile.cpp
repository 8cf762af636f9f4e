#include "settingsfile.h"

#include "codepage.h"
#include "fileerror.h"
#include "fileio.h"
#include "listfile.h"
#include "textcodec.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace vocab {

void EJSWGet(Settings &settings, const QString &path)
{
    if (!QFileInfo(path).isFile())
        return;
    QFile file(path);
    errno = 0;
    // Unbuffered: only the bytes of the first line up to the bound are read from the file.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw FileError(readFailure(path, failureReason(errno, file.errorString())));
    faultAfterOpen(file.handle());
    errno = 0;
    // The size given to readLine counts a terminating NUL: kSettingsLineBound bytes are read.
    QByteArray bytes = file.readLine(kSettingsLineBound + 1);
    if (file.error() != QFileDevice::NoError)
        throw FileError(readFailure(path, failureReason(errno, file.errorString())));
    // A longer first line is cut at the bound. The field it cuts through is longer than
    // any value, and a bad character at the cut keeps it from matching one, as reading the
    // whole line would; the fields before it are read as they are.
    const bool cut = !bytes.endsWith('\n') && !file.atEnd();
    // The decoder drops the first byte of a two-byte character cut off by the end of the
    // file; followed by a line break it decodes as a bad character like any other.
    if (!bytes.endsWith('\n'))
        bytes += '\n';

    // A byte the code page does not define decodes to a replacement character, which
    // matches neither "True" nor "1": it reads like any other wrong value.
    requireCodePage();
    QString line = decodeWithCodePage(codePageName(), bytes).text;
    line.remove(u'\n');
    line.remove(u'\r');
    if (cut)
        line += QChar::ReplacementCharacter;
    const QStringList fields = FileCut(4, line);
    settings.EJSWFlg = fields[1] == u"True";
    settings.TMDFLG = fields[2] == u"True";
    settings.onseiFLG = fields[3] == u"True";
    settings.GTMS = fields[4] == u"1" ? 1 : 10;
}

void EJSWPut(const Settings &settings, const QString &path)
{
    const auto flag = [](bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); };
    const QString line
        = QStringLiteral("%1,%2,%3,%4\r\n")
              .arg(flag(settings.EJSWFlg), flag(settings.TMDFLG), flag(settings.onseiFLG),
                  settings.GTMS == 1 ? QStringLiteral("1") : QStringLiteral("10"));
    writeFileBytes(path, encodeCodePage(line));
}

} // namespace vocab
