#include "settingsfile.h"

#include "codepage.h"
#include "fileerror.h"
#include "fileio.h"
#include "listfile.h"
#include "textcodec.h"

#include <QFile>
#include <QFileInfo>

namespace vocab {

void EJSWGet(Settings &settings, const QString &path)
{
    if (!QFileInfo(path).isFile())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(readFailure(path, file.errorString()));
    faultAfterOpen(file.handle());
    QByteArray bytes = file.readLine();
    if (file.error() != QFileDevice::NoError)
        throw FileError(readFailure(path, file.errorString()));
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
