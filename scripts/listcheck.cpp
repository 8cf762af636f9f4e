#include "listcheck.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

namespace listcheck {

namespace {

struct Row
{
    QString english;
    QString japanese;
};

// The fields of a line, or the reason it has none usable.
bool splitRow(const QString &line, Row *row, QString *why)
{
    const QStringList fields = line.split(u',');
    if (fields.size() != 3) {
        *why = QStringLiteral("%1 fields instead of 3 (English,Japanese,0)").arg(fields.size());
        return false;
    }
    if (fields[0].isEmpty() || fields[1].isEmpty()) {
        *why = QStringLiteral("empty %1 text")
                   .arg(fields[0].isEmpty() ? QStringLiteral("English")
                                            : QStringLiteral("Japanese"));
        return false;
    }
    if (fields[2] != u"0" && fields[2] != u"1") {
        *why = QStringLiteral("flag \"%1\" is neither 0 nor 1").arg(fields[2]);
        return false;
    }
    row->english = fields[0];
    row->japanese = fields[1];
    return true;
}

bool commaInHint(const QString &japanese)
{
    int depth = 0;
    for (const QChar c : japanese) {
        if (c == u'（')
            ++depth;
        else if (c == u'）')
            depth = std::max(0, depth - 1);
        else if (c == u'、' && depth > 0)
            return true;
    }
    return false;
}

QString quoted(const QString &text)
{
    return u'"' + text + u'"';
}

// Where a year list teaches a word, and what it means there.
struct YearMeaning
{
    qsizetype list = 0;
    int line = 0;
    QString japanese;
};

// The word a row teaches: its English, or the first of its forms ("lie - lay - lain").
QString taughtWord(const QString &english)
{
    return english.section(QStringLiteral(" - "), 0, 0);
}

// A row outside the year lists that shares a sense with the year-list meaning of its word
// teaches that word: its senses must be among the word's senses there, in the same order.
// A row sharing no sense is another word or part of speech ("wind - wound - wound" beside
// "wind,風"), which the year list does not bind.
// Whether a sense reads as a verb: its dictionary form ends in a kana of the u row.
bool isVerbSense(const QString &sense)
{
    static const QString uRow = QStringLiteral("うくすつぬふむゆるぐずづぶぷ");
    return !sense.isEmpty() && uRow.contains(sense.back());
}

// The sense a row leading with sense must lead with: the meaning's first sense or, for a verb
// ("deal - dealt - dealt" beside "deal,取引、…に対処する"), its first verb sense.
QString leadingSense(const QStringList &meaning, const QString &sense)
{
    if (isVerbSense(sense)) {
        for (const QString &candidate : meaning) {
            if (isVerbSense(candidate))
                return candidate;
        }
    }
    return meaning.value(0);
}

// Returns whether the row shares a sense with the year-list meaning of its word, and sets
// *first to whether its first sense is that meaning's first sense.
template<typename Report>
bool checkAgainstYear(const Row &row, const QHash<QString, YearMeaning> &yearMeanings,
    const QList<WordList> &lists, const Report &report, bool *first)
{
    const auto at = yearMeanings.constFind(taughtWord(row.english));
    if (at == yearMeanings.cend())
        return false;
    const QStringList yearSenses = senses(at->japanese);
    const QStringList own = senses(row.japanese);
    *first = !own.isEmpty() && own.first() == leadingSense(yearSenses, own.first());
    QList<qsizetype> shared;
    QStringList foreign;
    for (const QString &sense : own) {
        const qsizetype index = yearSenses.indexOf(sense);
        if (index < 0)
            foreign.append(sense);
        else
            shared.append(index);
    }
    if (shared.isEmpty())
        return false;
    const QString where = QStringLiteral("%1 in year list %2 on line %3")
                              .arg(quoted(at->japanese), lists[at->list].name)
                              .arg(at->line);
    for (const QString &sense : foreign)
        report(QStringLiteral("sense %1 of %2 is not a sense of %3")
                   .arg(quoted(sense), quoted(row.japanese), where));
    if (!std::is_sorted(shared.cbegin(), shared.cend()))
        report(QStringLiteral("the senses of %1 come in another order than in %2")
                   .arg(quoted(row.japanese), where));
    return true;
}

// The English words a row's Japanese must not show: the words of its English (a phrase's
// every word, a verb's every form), without one-letter words and the "ing" of "~ing".
QStringList englishWords(const QString &english)
{
    static const QRegularExpression placeholderIng(QStringLiteral("[~～]ing\\b"));
    static const QRegularExpression nonLetters(QStringLiteral("[^A-Za-z]+"));
    QStringList words;
    for (const QString &word :
        QString(english).remove(placeholderIng).split(nonLetters, Qt::SkipEmptyParts)) {
        if (word.size() > 1 && !words.contains(word, Qt::CaseInsensitive))
            words.append(word);
    }
    return words;
}

// The first of the English words of a row that its Japanese shows (the question would show
// its own answer), or an empty text.
QString shownEnglish(const Row &row)
{
    for (const QString &word : englishWords(row.english)) {
        const QRegularExpression whole(
            QStringLiteral("(?<![A-Za-z])%1(?![A-Za-z])").arg(QRegularExpression::escape(word)),
            QRegularExpression::CaseInsensitiveOption);
        if (whole.match(row.japanese).hasMatch())
            return word;
    }
    return {};
}

} // namespace

QStringList senses(const QString &japanese)
{
    QStringList result;
    for (QString part : japanese.split(u'、')) {
        part.remove(u'～');
        part = part.trimmed();
        if (!part.isEmpty())
            result.append(part);
    }
    return result;
}

QList<Finding> check(const QList<WordList> &lists)
{
    QList<Finding> findings;
    // Gathered before the main pass: a year list may come after the lists that repeat its words.
    QHash<QString, YearMeaning> yearMeanings;
    for (qsizetype l = 0; l < lists.size(); ++l) {
        if (!lists[l].year)
            continue;
        for (qsizetype i = 0; i < lists[l].lines.size(); ++i) {
            Row row;
            QString why;
            if (splitRow(lists[l].lines[i], &row, &why) && !yearMeanings.contains(row.english))
                yearMeanings.insert(row.english, { l, int(i) + 1, row.japanese });
        }
    }
    // English text -> (list, line) of its first year-list row.
    QHash<QString, std::pair<qsizetype, int>> yearEnglish;

    for (qsizetype l = 0; l < lists.size(); ++l) {
        const WordList &list = lists[l];
        QHash<QString, int> english;
        QHash<QString, int> japanese;
        // Sense -> the line and Japanese text it first stands in.
        QHash<QString, std::pair<int, QString>> sensesSeen;
        // A year-list word taught again here: the line of its first row, and whether a row
        // of it leads with the year list's first sense.
        QHash<QString, std::pair<int, bool>> firstSenseKept;

        for (qsizetype i = 0; i < list.lines.size(); ++i) {
            const int line = int(i) + 1;
            auto report = [&](const QString &message) { findings.append({ l, line, message }); };
            Row row;
            QString why;
            if (!splitRow(list.lines[i], &row, &why)) {
                report(why);
                continue;
            }

            if (const auto at = english.constFind(row.english); at != english.cend())
                report(
                    QStringLiteral("English %1 also on line %2").arg(quoted(row.english)).arg(*at));
            else
                english.insert(row.english, line);

            if (const auto at = japanese.constFind(row.japanese); at != japanese.cend()) {
                // The same text shares its senses with itself: that is reported once, here.
                report(QStringLiteral("Japanese %1 also on line %2")
                           .arg(quoted(row.japanese))
                           .arg(*at));
            } else {
                japanese.insert(row.japanese, line);
                if (commaInHint(row.japanese))
                    report(QStringLiteral("\"、\" inside a （…） hint in %1")
                               .arg(quoted(row.japanese)));
                for (const QString &sense : senses(row.japanese)) {
                    const auto seen = sensesSeen.constFind(sense);
                    if (seen == sensesSeen.cend())
                        sensesSeen.insert(sense, { line, row.japanese });
                    else if (seen->second != row.japanese)
                        report(QStringLiteral("sense %1 of %2 also in %3 on line %4")
                                   .arg(quoted(sense), quoted(row.japanese), quoted(seen->second))
                                   .arg(seen->first));
                }
            }

            if (list.year) {
                const auto at = yearEnglish.constFind(row.english);
                if (at == yearEnglish.cend())
                    yearEnglish.insert(row.english, { l, line });
                else if (at->first != l)
                    report(QStringLiteral("English %1 also in year list %2 on line %3")
                               .arg(quoted(row.english), lists[at->first].name)
                               .arg(at->second));
            } else {
                bool first = false;
                if (checkAgainstYear(row, yearMeanings, lists, report, &first)) {
                    auto &kept = firstSenseKept[taughtWord(row.english)];
                    if (kept.first == 0)
                        kept.first = line;
                    kept.second = kept.second || first;
                }
            }

            if (const QString word = shownEnglish(row); !word.isEmpty())
                report(QStringLiteral("the Japanese %1 shows the English word %2 it asks for")
                           .arg(quoted(row.japanese), quoted(word)));
        }

        // A word with several rows here (the two verbs "lie") may lead with its other senses in
        // all but one of them.
        for (auto kept = firstSenseKept.cbegin(); kept != firstSenseKept.cend(); ++kept) {
            if (kept->second)
                continue;
            const YearMeaning &year = yearMeanings[kept.key()];
            const QStringList yearSenses = senses(year.japanese);
            Row row;
            QString why;
            splitRow(list.lines[kept->first - 1], &row, &why);
            findings.append({ l, kept->first,
                QStringLiteral(
                    "%1 does not lead with its first sense %2 in year list %3 on line %4")
                    .arg(quoted(kept.key()),
                        quoted(leadingSense(yearSenses, senses(row.japanese).value(0))),
                        lists[year.list].name)
                    .arg(year.line) });
        }
    }
    std::stable_sort(findings.begin(), findings.end(), [](const Finding &a, const Finding &b) {
        return std::pair(a.list, a.line) < std::pair(b.list, b.line);
    });
    return findings;
}

bool decodeLines(QByteArray bytes, QStringList *lines, int *badLine)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QList<QByteArray> raw = bytes.split('\n');
    if (raw.last().isEmpty())
        raw.removeLast();
    lines->clear();
    for (qsizetype i = 0; i < raw.size(); ++i) {
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        QString line = utf8.decode(raw[i]);
        if (utf8.hasError()) {
            *badLine = int(i) + 1;
            return false;
        }
        line.remove(u'\r');
        lines->append(line);
    }
    return true;
}

} // namespace listcheck
