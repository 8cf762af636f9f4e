/*
 * Checks reading-table lines and returns what is wrong as findings, not stopping at the first bad
 * line. The check function splits each line into fields, tests the reading's characters with
 * readingError and, only if that returns nothing, looks for a stranded particle with loneParticle.
 * Both return an empty string when there is nothing to report. The texts of well-formed lines
 * gather in a set, against which the required texts are compared last.
 */
#include "readingcheck.h"

#include <QSet>

#include <algorithm>

namespace readingcheck {

namespace {

bool isKatakana(QChar c)
{
    // ー lies outside the range ァ to ヺ, so it needs its own test; the middle dot ・ between them
    // stays excluded.
    return (c >= u'ァ' && c <= u'ヺ') || c == u'ー';
}

bool isLatinLetter(QChar c)
{
    // Only ASCII letters count, so a full-width Ａ or an accented é ends up reported as a symbol.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Marks that belong to English words: inside them ("don't", "well-known") or after
// them ("Excuse me.", "Really?").
bool isEnglishMark(QChar c)
{
    return c == u'\'' || c == u'-' || c == u'.' || c == u'?' || c == u'!' || c == u',';
}

QString describe(QChar c)
{
    // The code point is padded to four hex digits, and toUpper raises them: 漢 gives U+6F22.
    return QStringLiteral("\"%1\" (U+%2)").arg(c).arg(c.unicode(), 4, 16, QChar(u'0')).toUpper();
}

} // namespace

QString readingError(const QString &reading)
{
    if (reading.trimmed().isEmpty())
        return QStringLiteral("the reading is empty");
    // Whether the stretch since the last pause holds English words: a sentence mark there
    // ends the English phrase, even after a placeholder read in kana ("Shall I ナニナニ?").
    bool english = false;
    for (qsizetype i = 0; i < reading.size(); ++i) {
        const QChar c = reading[i];
        if (c == u'、')
            english = false;
        english = english || isLatinLetter(c);
        if (isKatakana(c) || isLatinLetter(c) || c == u'、' || c == u' ')
            continue;
        // The mark must directly follow a letter: the apostrophe in "don't" passes, but one after
        // a kana or at the start does not.
        if (isEnglishMark(c) && i > 0 && isLatinLetter(reading[i - 1]))
            continue;
        // Commas, hyphens and apostrophes get no such allowance after kana.
        if (english && (c == u'.' || c == u'?' || c == u'!'))
            continue;
        if (c.script() == QChar::Script_Han)
            return QStringLiteral("kanji %1 in the reading").arg(describe(c));
        if (c.script() == QChar::Script_Hiragana)
            return QStringLiteral("hiragana %1 in the reading").arg(describe(c));
        // isDigit also takes full-width digits such as ２.
        if (c.isDigit())
            return QStringLiteral("digit %1 in the reading: write the number as it is said")
                .arg(describe(c));
        return QStringLiteral("symbol %1 in the reading").arg(describe(c));
    }
    return {};
}

QString loneParticle(const QString &text, const QString &reading)
{
    // Each particle with the words that are read as it.
    static const QList<std::pair<QString, QString>> particles {
        { QStringLiteral("ノ"), QStringLiteral("野之") },
        { QStringLiteral("ワ"), QStringLiteral("和輪") },
        { QStringLiteral("ガ"), QStringLiteral("蛾") },
        { QStringLiteral("オ"), QStringLiteral("尾緒") },
        { QStringLiteral("ニ"), QStringLiteral("二2２荷") },
        { QStringLiteral("デ"), QStringLiteral("出") },
        { QStringLiteral("ト"), QStringLiteral("戸都") },
        { QStringLiteral("モ"), QStringLiteral("藻") },
        { QStringLiteral("エ"), QStringLiteral("絵柄江") },
        { QStringLiteral("ヤ"), QStringLiteral("矢屋") },
        { QStringLiteral("カ"), QStringLiteral("課蚊科可") },
        { QStringLiteral("カラ"), QStringLiteral("殻空") },
        { QStringLiteral("マデ"), QString() },
        { QStringLiteral("ヨリ"), QString() },
        { QStringLiteral("ナド"), QString() },
    };
    const QStringList stretches = reading.split(u'、');
    // Starts at 1 because no pause comes before the first stretch.
    for (qsizetype i = 1; i < stretches.size(); ++i) {
        const QString stretch = stretches[i].trimmed();
        for (const auto &[particle, words] : particles) {
            if (stretch != particle)
                continue;
            // One of the listed characters anywhere in the text is enough. With ニ after a pause,
            // "2つ" is accepted for its 2, while "1つに" is reported. An empty list matches nothing,
            // so マデ alone is always reported.
            const bool word = std::any_of(
                words.cbegin(), words.cend(), [&](QChar c) { return text.contains(c); });
            if (!word)
                return particle;
        }
    }
    return {};
}

QList<Finding> check(const QStringList &tableLines, const QStringList &texts)
{
    QList<Finding> findings;
    QSet<QString> tabled;
    for (qsizetype i = 0; i < tableLines.size(); ++i) {
        const int line = static_cast<int>(i + 1);
        const QString &text = tableLines[i];
        // Skipped lines still count towards the line numbers.
        if (text.trimmed().isEmpty() || text.startsWith(u'#'))
            continue;
        // Empty fields are kept, so a trailing tab after the reading gives a third, empty field,
        // which is reported below.
        const QStringList fields = text.split(u'\t');
        if (fields.size() < 2 || fields.size() > 3) {
            findings.append({ line,
                QStringLiteral("%1 tab-separated fields; a line is TEXT, READING and optionally "
                               "ENGINE TEXT")
                    .arg(fields.size()) });
            continue;
        }
        if (fields[0].isEmpty()) {
            findings.append({ line, QStringLiteral("the text is empty") });
            continue;
        }
        if (tabled.contains(fields[0]))
            findings.append({ line, QStringLiteral("\"%1\" has a line already").arg(fields[0]) });
        // Entered before the reading is checked, so a text with a bad reading isn't also listed as
        // having none.
        tabled.insert(fields[0]);
        if (const QString error = readingError(fields[1]); !error.isEmpty())
            findings.append({ line, QStringLiteral("\"%1\": %2").arg(fields[0], error) });
        else if (const QString particle = loneParticle(fields[0], fields[1]); !particle.isEmpty())
            findings.append({ line,
                QStringLiteral("\"%1\": a pause leaves the particle \"%2\" alone in \"%3\"")
                    .arg(fields[0], particle, fields[1]) });
        if (fields.size() == 3 && fields[2].trimmed().isEmpty())
            findings.append(
                { line, QStringLiteral("\"%1\": the engine text is empty").arg(fields[0]) });
    }
    // Keeps a text repeated in the lists to one finding.
    QSet<QString> reported;
    for (const QString &text : texts) {
        if (!tabled.contains(text) && !reported.contains(text)) {
            findings.append({ 0, QStringLiteral("\"%1\" has no reviewed reading").arg(text) });
            reported.insert(text);
        }
    }
    return findings;
}

} // namespace readingcheck
