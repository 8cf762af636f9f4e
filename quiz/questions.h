#pragma once

#include "randomsource.h"
#include "wordtables.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>

// The decisions of a test, free of widgets: which words are asked, which distractors
// and rotation each question gets, how an answer is judged and what the summary says.
namespace quiz {

inline constexpr int kQuestions = 10;

// Resets every loaded row's test mark to "0", then draws the ten question rows into
// Htest[1..10][1]: up to GTMS missed words from Htango2 first (row 1 weighted twice),
// the rest at random from the whole list. Marks every drawn row. Needs Hmax >= 10.
void drawQuestions(vocab::WordTables &tables, int GTMS, RandomSource &random);

// Draws H[1..3] for the word in H[0]: a uniform start, then the next row (wrapping)
// until a row's compared texts differ from every choice already chosen. Returns false,
// leaving H[1..3] undefined, when a full walk over the list finds no such row.
bool drawDistractors(vocab::WordTables &tables, bool EJSWFlg, RandomSource &random);

// The rotation of the four choices, 0..3.
int drawRotation(RandomSource &random);

// The column the choice lines show: 2 (Japanese) when English is shown, else 1.
inline int choiceColumn(bool EJSWFlg)
{
    return EJSWFlg ? 2 : 1;
}

// The four memo lines of a question: line n + 1 shows choice H[(RH + n) mod 4].
QStringList choiceLines(const vocab::WordTables &tables, bool EJSWFlg, int RH);

// The point size Label1 takes for an English word of this length; 0 keeps the size.
int englishWordPointSize(const QString &word);

// The smallest point size a question word is shown at.
inline constexpr int kSmallestPointSize = 8;

// The most characters of a question word Label1 lays out: more than the window shows of any
// word at the smallest size, few enough to lay out and paint at once.
inline constexpr int kShownWordLength = 200;

// word as Label1 shows it: a longer word is cut after kShownWordLength characters (never
// inside a surrogate pair) and ends in "…"; the rest could never be seen.
QString shownWord(const QString &word);

// The point size a question word is shown at: `points`, the size the rules give, when the
// word is at most `room` pixels wide there; else the largest smaller size at which it fits,
// but never below kSmallestPointSize. widthAt(p) is the word's width in pixels at p points.
int fittedPointSize(int points, int room, const std::function<int(int points)> &widthAt);

// "〇" when the correct flag is "1", else "×".
QString markFor(const QString &correctFlag);

// "中学1年 3/10×": list name, a space, the question number, "/10", the mark.
QString statusLine(const QString &Filename, int TK, const QString &seigoFLG);

// The choice a typed text selects, 1..4, or 0 when the text is refused: accepted are
// "4" alone and any text starting with 1, 2 or 3 (ordinal comparison with "1" and "4").
int typedChoice(const QString &text);

// Whether a chosen line's text is the right answer to the word in row `row`.
bool isRightAnswer(const vocab::WordTables &tables, int row, bool EJSWFlg, const QString &line);

// Records a verdict for row `row`: correct flag and test mark, and the counter.
void recordVerdict(vocab::WordTables &tables, int row, bool right, int &HTrue, int &HFalse);

// A number in the general format with 15 significant digits and the locale's decimal
// separator, never with an exponent: 100, 66.6666666666667.
QString formatGeneral(double value, const QLocale &locale);

// The twelve summary lines: ten result lines, the score line and the count line.
QStringList summaryLines(
    const vocab::WordTables &tables, int HTrue, int HFalse, const QLocale &locale);

} // namespace quiz
