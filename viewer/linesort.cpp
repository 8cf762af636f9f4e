#include "linesort.h"

#include <QCollator>

#include <algorithm>

namespace viewer {

QStringList splitLines(const QString &text)
{
    QStringList lines;
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines << text.sliced(start, i - start);
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines << text.sliced(start);
    return lines;
}

qsizetype lineCount(QStringView text)
{
    const qsizetype n = text.size();
    qsizetype count = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        ++count;
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        if (i + 1 == n)
            return count;
    }
    return n > 0 ? count + 1 : 0;
}

QString sortedText(const QString &text, const QLocale &locale)
{
    QStringList lines = splitLines(text);
    if (lines.size() >= 2) {
        // QCollator puts an empty text before every other, even one of characters the
        // collation ignores, so empty lines come first. A merge sort stays inside the list
        // even should the collation ever answer inconsistently.
        // The C locale has no collation but code units, which put full-width letters
        // after kana; the learner's language is Japanese.
        const bool noCollation = locale.language() == QLocale::C;
        QCollator collator(noCollation ? QLocale(QLocale::Japanese, QLocale::Japan) : locale);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::stable_sort(lines.begin(), lines.end(),
            [&collator](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    }
    QString out;
    qsizetype size = 0;
    for (const QString &line : lines)
        size += line.size() + 2;
    out.reserve(size);
    for (const QString &line : lines) {
        out += line;
        out += u"\r\n";
    }
    return out;
}

} // namespace viewer
