/*
 * Runs a ten-question test on word tables that the caller owns and passes to the steps.
 * drawQuestions puts row numbers into Htest; drawDistractors expects the asked row in H[0] and
 * adds three wrong choices, which choiceLines orders by the rotation from drawRotation.
 * recordVerdict then stores flags and counters that summaryLines reads, so the verdicts must come
 * first. Table rows and columns count from 1, and flags are compared as text.
 */
#include "questions.h"

#include <cmath>

namespace quiz {

namespace {

int truncated(double value)
{
    return int(value); // the values are never negative, so this truncates toward zero
}

} // namespace

void drawQuestions(vocab::WordTables &tables, int GTMS, RandomSource &random)
{
    auto &Htango = tables.Htango;
    auto &Htango2 = tables.Htango2;
    for (int r = 1; r <= tables.Hmax; ++r)
        Htango(r, 4) = QStringLiteral("0");

    int k = 0;
    if (tables.Hmax2 > 0) {
        // Each missed row is eligible exactly once, so this ends after min(GTMS, Hmax2).
        do {
            // With Hmax2 = 4, a draw of 0.1 gives 0 and is raised to row 1, while 0.9 gives 4.
            int i = truncated(random.random() * (tables.Hmax2 + 1));
            if (i < 1)
                i = 1;
            else if (i > tables.Hmax2)
                i = tables.Hmax2;
            if (Htango2(i, 4) == QLatin1String("0") && Htango2(i, 3) != QLatin1String("1")) {
                ++k;
                // Column 5 of a missed row holds its row number in Htango.
                tables.Htest[k][1] = Htango2(i, 5).toInt();
                Htango2(i, 4) = QStringLiteral("1");
                // The mark in the main list keeps the random fill below from drawing this word
                // again.
                Htango(tables.Htest[k][1], 4) = QStringLiteral("1");
            }
        } while (k != GTMS && k != tables.Hmax2);
    }

    // Rows already marked are redrawn, so this ends only while an unmarked row remains.
    for (int i = k + 1; i <= kQuestions; ++i) {
        int j = 0;
        do {
            j = truncated(random.random() * tables.Hmax + 1);
            if (j > tables.Hmax)
                j = tables.Hmax;
        } while (Htango(j, 4) != QLatin1String("0"));
        tables.Htest[i][1] = j;
        Htango(j, 4) = QStringLiteral("1");
    }
}

bool drawDistractors(vocab::WordTables &tables, bool EJSWFlg, RandomSource &random)
{
    const auto &Htango = tables.Htango;
    auto &H = tables.H;
    const int Hmax = tables.Hmax;
    for (int J = 1; J <= 3; ++J) {
        int I = truncated(random.random() * Hmax);
        bool found = false;
        // Hmax candidates visit every row once; after that the walk would only repeat.
        for (int tried = 0; tried < Hmax && !found; ++tried) {
            // Steps before testing, turning the 0-based start into a row in 1..Hmax: with Hmax =
            // 10, a start of 9 tests row 10, then row 1.
            I = I % Hmax + 1;
            found = true;
            // Runs down to H[0], so the asked word itself is also ruled out.
            for (int K = J - 1; K >= 0; --K) {
                if (Htango(I, 2) == Htango(H[K], 2)
                    || (EJSWFlg && Htango(I, 1) == Htango(H[K], 1))) {
                    found = false;
                    break;
                }
            }
        }
        if (!found)
            return false;
        H[J] = I;
    }
    return true;
}

int drawRotation(RandomSource &random)
{
    int RH = truncated(random.random() * 4);
    return RH > 3 ? 3 : RH;
}

QStringList choiceLines(const vocab::WordTables &tables, bool EJSWFlg, int RH)
{
    QStringList lines;
    // RH = 3 gives H[3], H[0], H[1], H[2], putting the asked word second.
    for (int n = 0; n < 4; ++n)
        lines << tables.Htango(tables.H[(RH + n) % 4], choiceColumn(EJSWFlg));
    return lines;
}

int englishWordPointSize(const QString &word)
{
    if (word.size() < 23)
        return 25;
    if (word.size() < 30)
        return 20;
    return 0;
}

QString shownWord(const QString &word)
{
    if (word.size() <= kShownWordLength)
        return word;
    qsizetype kept = kShownWordLength;
    // A high surrogate in the last kept place would lose its partner, so 199 units remain.
    if (word.at(kept - 1).isHighSurrogate())
        --kept;
    return word.first(kept) + u'…';
}

int fittedPointSize(int points, int room, const std::function<int(int points)> &widthAt)
{
    int size = points;
    // A starting size of 8 or less is returned without measuring.
    while (size > kSmallestPointSize && widthAt(size) > room)
        --size;
    return size;
}

QString markFor(const QString &correctFlag)
{
    return correctFlag == QLatin1String("1") ? QStringLiteral("〇") : QStringLiteral("×");
}

QString statusLine(const QString &Filename, int TK, const QString &seigoFLG)
{
    return Filename + QLatin1Char(' ') + QString::number(TK) + QLatin1String("/10") + seigoFLG;
}

int typedChoice(const QString &text)
{
    // Text order, not numeric: "10" selects 1 and "40" is refused. Empty text sorts below "1", so
    // at(0) has a character.
    if (text > QLatin1String("4") || text < QLatin1String("1"))
        return 0;
    return text.at(0).unicode() - u'0';
}

bool isRightAnswer(const vocab::WordTables &tables, int row, bool EJSWFlg, const QString &line)
{
    return line == tables.Htango(row, choiceColumn(EJSWFlg));
}

void recordVerdict(vocab::WordTables &tables, int row, bool right, int &HTrue, int &HFalse)
{
    tables.Htango(row, 3) = right ? QStringLiteral("1") : QStringLiteral("0");
    // "2" keeps a wrongly answered row distinct from an undrawn "0" and a drawn or right "1".
    tables.Htango(row, 4) = right ? QStringLiteral("1") : QStringLiteral("2");
    ++(right ? HTrue : HFalse);
}

QString formatGeneral(double value, const QLocale &locale)
{
    // Zero has no finite logarithm, and a score with no verdicts is 0/0, so both give "0".
    if (value == 0.0 || !std::isfinite(value))
        return QStringLiteral("0");
    // Fifteen significant digits as fixed decimals, then trailing zeros dropped.
    const int magnitude = int(std::floor(std::log10(std::fabs(value))));
    // 66.67 has magnitude 1 and gets 13 decimals; 100 has magnitude 2 and gets 12.
    const int decimals = std::max(0, 14 - magnitude);
    QString text = QString::number(value, 'f', decimals);
    // Without a point the zeros belong to the integer and must stay.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // Comes last because the trimming above looks for '.'.
    text.replace(QLatin1Char('.'), locale.decimalPoint());
    return text;
}

QStringList summaryLines(
    const vocab::WordTables &tables, int HTrue, int HFalse, const QLocale &locale)
{
    const auto &Htango = tables.Htango;
    QStringList lines;
    for (int i = 1; i <= kQuestions; ++i) {
        const int J = tables.Htest[i][1];
        lines << markFor(Htango(J, 3)) + Htango(J, 1) + QLatin1Char(',') + Htango(J, 2);
    }
    const double score = double(HTrue * 100) / double(HTrue + HFalse);
    lines << formatGeneral(score, locale) + QStringLiteral("点です。");

    // Counts column 3 over the whole list, including rows this test did not ask.
    int count = 0;
    for (int i = 1; i <= tables.Hmax; ++i)
        count += Htango(i, 3) == QLatin1String("1");
    lines << QString::number(tables.Hmax) + QStringLiteral("個中") + QString::number(count)
            + QStringLiteral("個正解しています。");
    return lines;
}

} // namespace quiz
