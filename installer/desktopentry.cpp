#include "desktopentry.h"

#include "filefaults.h"
#include "targetfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace installer {

QString escapeValue(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'\\':
            out += u"\\\\";
            break;
        // Every space, not only a leading one: some readers trim the ends of a value.
        case u' ':
            out += u"\\s";
            break;
        case u'\n':
            out += u"\\n";
            break;
        case u'\t':
            out += u"\\t";
            break;
        case u'\r':
            out += u"\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString quoteExecArgument(const QString &argument)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            out += u'\\';
        if (c == u'%')
            out += u'%';
        out += c;
    }
    out += u'"';
    return out;
}

std::optional<QString> desktopEntryText(const QString &program)
{
    // The key file format has escapes for newline, tab and carriage return only.
    for (const QChar c : program) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\n' && u != u'\t' && u != u'\r') || u == 0x7f)
            return std::nullopt;
    }
    const QFileInfo info(program);
    // GLib (GNOME, Xfce) looks for the program of an Exec key before it expands %% to %,
    // so it loads no launcher whose program path holds a percent sign. The shell, named
    // by a path without one, is then the program and starts ours as its $0, which is never
    // read as a command: both GLib and the Desktop Entry rules take that form.
    QString exec = quoteExecArgument(program);
    if (program.contains(u'%'))
        exec = QStringLiteral("/bin/sh -c ") + quoteExecArgument(QStringLiteral("exec \"$0\""))
            + u' ' + exec;
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=%1\n"
                          "Exec=%2\n"
                          "Path=%3\n"
                          "Terminal=false\n")
        .arg(escapeValue(info.completeBaseName()), escapeValue(exec), escapeValue(info.path()));
}

bool writeDesktopEntry(const QString &program, const QString &desktopDir)
{
    const std::optional<QString> text = desktopEntryText(program);
    if (!text || desktopDir.isEmpty() || !QDir().mkpath(desktopDir))
        return false;
    QSaveFile file(
        joinPath(desktopDir, QFileInfo(program).completeBaseName() + QStringLiteral(".desktop")));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = text->toUtf8();
    // Desktops start only launchers that are marked executable.
    const bool written = file.write(bytes) == bytes.size()
        && file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
            | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    if (written && takeCommitFault())
        file.cancelWriting();
    return written && file.commit();
}

} // namespace installer
