#pragma once

// The rules of the reading table data/readings.tsv, as plain functions over its lines:
// the build runs them over the shipped table and lists, and the tests on small fixtures.

#include <QList>
#include <QString>
#include <QStringList>

namespace readingcheck {

// One broken rule: the table's line (1-based; 0 for a text that has no line) and why.
struct Finding
{
    int line = 0;
    QString message;

    friend bool operator==(const Finding &, const Finding &) = default;
};

// Why a reading breaks the table's format, or empty when it keeps it: a reading is
// katakana (with ー), "、" for pauses, and English words in Latin letters separated from
// the kana by a space, with their own apostrophes, hyphens and sentence marks; no kanji,
// no hiragana, no digits, no other symbols.
QString readingError(const QString &reading);

// The particle a pause of reading leaves alone ("ナナツ、ノ" for 7つ（の）, "アナタ、タチ、ワ"),
// or empty: a stretch between pauses, after the first, that is only a particle (ノ, ワ, ガ,
// オ, ニ, デ, ト, モ, エ, ヤ, カ, カラ, マデ, ヨリ, ナド). A word of text read so is no
// particle (絵 エ, 和 ワ, 課 カ, 尾 オ, 2 ニ …).
QString loneParticle(const QString &text, const QString &reading);

// Every broken rule of the table (its lines, as read from the file) against the texts
// that must have a reading, in line order, then the texts without one in their order:
//  - a line other than a "#" comment or a blank one is "TEXT<TAB>READING" or
//    "TEXT<TAB>READING<TAB>ENGINE TEXT", with a text, a reading and, when there, an
//    engine text that are not empty;
//  - no text has two lines;
//  - every reading keeps the format (readingError) and leaves no particle alone after a
//    pause (loneParticle);
//  - every text of texts has a line.
QList<Finding> check(const QStringList &tableLines, const QStringList &texts);

} // namespace readingcheck
