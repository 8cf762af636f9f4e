// listgen <list.txt> <list.dat>
// Converts a word list kept in UTF-8 into the program's list file: the same lines in the
// code page, each ending in CR LF. Fails, naming the line, when a line is not UTF-8 or
// holds a character the code page cannot store, so that no shipped list loses a character.

#include "fileerror.h"
#include "textcodec.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringDecoder>
#include <QStringList>

#include <cstdio>

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "listgen: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return fail(QStringLiteral("usage: listgen <list.txt> <list.dat>"));
    const QString &source = args[1];
    const QString &target = args[2];

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("%1: %2").arg(source, in.errorString()));
    QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return fail(QStringLiteral("%1: %2").arg(source, in.errorString()));
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);

    // Lines as the program reads them: ended by LF, CRs dropped, nothing after a last LF.
    QList<QByteArray> lines = bytes.split('\n');
    if (lines.last().isEmpty())
        lines.removeLast();

    QString text;
    try {
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString where = QStringLiteral("%1:%2").arg(source).arg(i + 1);
            QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
            QString line = utf8.decode(lines[i]);
            if (utf8.hasError())
                return fail(where + QStringLiteral(": not valid UTF-8"));
            line.remove(u'\r');
            const QString back = vocab::decodeCodePage(vocab::encodeCodePage(line), where);
            if (back != line) {
                return fail(
                    QStringLiteral("%1: \"%2\" does not survive code page %3 (read back "
                                   "as \"%4\")")
                        .arg(where, line, QString::fromLatin1(vocab::codePageName()), back));
            }
            text += line;
            text += u"\r\n";
        }
        vocab::writeListText(target, text, vocab::FileEncoding::CodePage);
    } catch (const vocab::FileError &error) {
        return fail(error.message());
    }
    return 0;
}
