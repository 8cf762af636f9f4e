// checkreadings <readings.tsv> [--prompt TEXT]... <list.txt>...
// Checks the reading table against the rules in readingcheck.h, with the Japanese
// texts of the lists (UTF-8, one "English,Japanese,flag" a line) and the prompts as
// the texts that must have a reading. Prints each broken rule as "file:line: error: why"
// and fails when a rule is broken.

#include "readingcheck.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>

namespace {

bool readLines(const QString &path, QStringList *lines)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(
            stderr, "checkreadings: %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
        return false;
    }
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.remove(u'\r');
    *lines = text.split(u'\n');
    if (!lines->isEmpty() && lines->back().isEmpty())
        lines->removeLast();
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(
            stderr, "usage: checkreadings <readings.tsv> [--prompt TEXT]... <list.txt>...\n");
        return 1;
    }
    QStringList table;
    if (!readLines(args[0], &table))
        return 1;
    QStringList texts;
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == u"--prompt" && i + 1 < args.size()) {
            texts.append(args[++i]);
            continue;
        }
        QStringList lines;
        if (!readLines(args[i], &lines))
            return 1;
        for (const QString &line : lines) {
            // The list check reports lines without three fields.
            if (line.count(u',') >= 2)
                texts.append(line.section(u',', 1, -2));
        }
    }
    const QList<readingcheck::Finding> findings = readingcheck::check(table, texts);
    for (const readingcheck::Finding &f : findings) {
        if (f.line > 0)
            std::fprintf(
                stderr, "%s:%d: error: %s\n", qPrintable(args[0]), f.line, qPrintable(f.message));
        else
            std::fprintf(stderr, "%s: error: %s\n", qPrintable(args[0]), qPrintable(f.message));
    }
    if (findings.isEmpty())
        return 0;
    std::fprintf(stderr, "checkreadings: %lld broken rules in the reading table\n",
        static_cast<long long>(findings.size()));
    return 1;
}
