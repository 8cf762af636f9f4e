// listgen <list.txt> <list.dat>
// Converts a word list kept in UTF-8 into the program's list file: the same lines in the
// code page, each ending in CR LF. Fails, naming the line, when a line is not UTF-8 or
// holds a character the code page cannot store, so that no shipped list loses a character.
//
// listgen --check [--year] <list.txt> [[--year] <list.txt>]...
// Checks the lists together against the rules in listcheck.h (--year marks the list after it
// as a year list), prints each broken rule as "file:line: error: why" and fails when a rule
// is broken.

#include "fileerror.h"
#include "listcheck.h"
#include "textcodec.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "listgen: %s\n", qPrintable(message));
    return 1;
}

// Reads a list's lines; returns an error message, empty when the lines were read.
QString readLines(const QString &source, QStringList *lines)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return QStringLiteral("%1: %2").arg(source, in.errorString());
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return QStringLiteral("%1: %2").arg(source, in.errorString());
    int badLine = 0;
    if (!listcheck::decodeLines(bytes, lines, &badLine))
        return QStringLiteral("%1:%2: not valid UTF-8").arg(source).arg(badLine);
    return {};
}

int convert(const QString &source, const QString &target)
{
    QStringList lines;
    if (const QString error = readLines(source, &lines); !error.isEmpty())
        return fail(error);

    QString text;
    try {
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString where = QStringLiteral("%1:%2").arg(source).arg(i + 1);
            const QString &line = lines[i];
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

int check(const QStringList &args)
{
    QList<listcheck::WordList> lists;
    QStringList paths;
    bool year = false;
    for (const QString &arg : args) {
        if (arg == u"--year") {
            year = true;
            continue;
        }
        listcheck::WordList list;
        list.name = QFileInfo(arg).completeBaseName();
        list.year = year;
        year = false;
        if (const QString error = readLines(arg, &list.lines); !error.isEmpty())
            return fail(error);
        lists.append(list);
        paths.append(arg);
    }
    if (lists.isEmpty())
        return fail(QStringLiteral("--check needs at least one list"));

    const QList<listcheck::Finding> findings = listcheck::check(lists);
    for (const listcheck::Finding &f : findings) {
        std::fprintf(
            stderr, "%s:%d: error: %s\n", qPrintable(paths[f.list]), f.line, qPrintable(f.message));
    }
    if (findings.isEmpty())
        return 0;
    std::fprintf(stderr, "listgen: %lld broken rules in the word lists\n",
        static_cast<long long>(findings.size()));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 2 && args[1] == u"--check")
        return check(args.mid(2));
    if (args.size() != 3)
        return fail(QStringLiteral("usage: listgen <list.txt> <list.dat> | listgen --check "
                                   "[--year] <list.txt>..."));
    return convert(args[1], args[2]);
}
