#include "questions.h"
#include "scriptedrandom.h"

#include <QSet>
#include <QTest>

#include <memory>

using vocab::WordTables;

namespace {

// A loaded list of n words "w1".."wn" / "訳1".."訳n"; the rows in `missed` carry flag
// "0" and stand in the missed-word table, as a load leaves them.
std::unique_ptr<WordTables> loadedList(int n, const QList<int> &missed = {})
{
    auto t = std::make_unique<WordTables>();
    t->Hmax = n;
    for (int r = 1; r <= n; ++r) {
        t->Htango(r, 1) = QStringLiteral("w%1").arg(r);
        t->Htango(r, 2) = QStringLiteral("訳%1").arg(r);
        t->Htango(r, 3) = missed.contains(r) ? QStringLiteral("0") : QStringLiteral("1");
        t->Htango(r, 4) = QStringLiteral("1"); // left over from an earlier test
    }
    for (int r : missed) {
        const int k = ++t->Hmax2;
        t->Htango2(k, 1) = t->Htango(r, 1);
        t->Htango2(k, 2) = t->Htango(r, 2);
        t->Htango2(k, 3) = QStringLiteral("0");
        t->Htango2(k, 4) = QStringLiteral("0");
        t->Htango2(k, 5) = QString::number(r);
    }
    return t;
}

// The random value that makes trunc(value * n + 1) give row j. It lies just below the
// next boundary, where rounding instead of truncating would give another row.
double pick(int j, int n)
{
    return (j - 0.01) / n;
}

// The same row from a value just above the lower boundary, where rounding value * n
// would give the row before.
double low(int j, int n)
{
    return (j - 0.99) / n;
}

QList<int> questionRows(const WordTables &t)
{
    QList<int> rows;
    for (int q = 1; q <= quiz::kQuestions; ++q)
        rows << t.Htest[q][1];
    return rows;
}

} // namespace

class TestQuestions : public QObject
{
    Q_OBJECT

private slots:
    void missedWordsComeFirstByTheFormula();
    void missedPassStopsAtGTMS();
    void drawCounts_data();
    void drawCounts();
    void distractorsWalkAndWrap();
    void distractorsCompareByDirection();
    void distractorsThatCannotBeFound_data();
    void distractorsThatCannotBeFound();
    void rotationPutsTheAnswerOnItsLine_data();
    void rotationPutsTheAnswerOnItsLine();
    void englishPointSize_data();
    void englishPointSize();
    void shownWord_data();
    void shownWord();
    void fittedPointSize_data();
    void fittedPointSize();
    void typedChoice_data();
    void typedChoice();
    void formatGeneral_data();
    void formatGeneral();
    void summary();
};

void TestQuestions::missedWordsComeFirstByTheFormula()
{
    auto t = loadedList(12, { 2, 5, 9 });
    // First pass: trunc(r * 4) clamped to 1..3, so 0.0 and 0.3 both draw missed row 1
    // (the second draw is skipped), 0.74 row 2, 0.99 row 3; then the pass stops.
    // Random fill: rows already in the test are drawn again and passed over.
    ScriptedRandom random({ 0.0, 0.3, 0.74, 0.99, //
        pick(1, 12), // slot 4
        pick(1, 12), pick(2, 12), pick(12, 12), // slot 5
        low(5, 12), low(3, 12), // slot 6
        low(4, 12), low(6, 12), pick(7, 12), pick(8, 12) });
    quiz::drawQuestions(*t, 10, random);

    QCOMPARE(questionRows(*t), (QList<int> { 2, 5, 9, 1, 12, 3, 4, 6, 7, 8 }));
    for (int r = 1; r <= 12; ++r)
        QCOMPARE(t->Htango(r, 4), QString(r == 10 || r == 11 ? "0" : "1"));
    for (int k = 1; k <= 3; ++k)
        QCOMPARE(t->Htango2(k, 4), QStringLiteral("1"));
}

void TestQuestions::missedPassStopsAtGTMS()
{
    auto t = loadedList(12, { 2, 5, 9 });
    ScriptedRandom random({ 0.99, pick(2, 12), pick(9, 12) }); // then the fixed-seed rest
    quiz::drawQuestions(*t, 1, random);
    QCOMPARE(t->Htest[1][1], 9);
    QCOMPARE(t->Htest[2][1], 2); // a missed word may come again from the random fill
    QCOMPARE(t->Htango2(1, 4), QStringLiteral("0"));
    QCOMPARE(t->Htango2(3, 4), QStringLiteral("1"));
}

void TestQuestions::drawCounts_data()
{
    QTest::addColumn<int>("GTMS");
    QTest::addColumn<int>("missedCount");
    for (int GTMS : { 1, 10 })
        for (int missed : { 0, 1, 3, 25 })
            QTest::addRow("GTMS %d, %d missed", GTMS, missed) << GTMS << missed;
}

void TestQuestions::drawCounts()
{
    QFETCH(int, GTMS);
    QFETCH(int, missedCount);
    QList<int> missed;
    for (int r = 1; r <= missedCount; ++r)
        missed << 40 - 1 * r; // rows 39, 38, …
    auto t = loadedList(40, missed);
    ScriptedRandom random;
    quiz::drawQuestions(*t, GTMS, random);

    const QList<int> rows = questionRows(*t);
    QCOMPARE(QSet<int>(rows.begin(), rows.end()).size(), 10);
    const int first = std::min(GTMS, missedCount);
    for (int q = 0; q < first; ++q)
        QVERIFY2(missed.contains(rows[q]), qPrintable(QString::number(rows[q])));
    int marked = 0, drawn = 0;
    for (int r = 1; r <= 40; ++r) {
        marked += t->Htango(r, 4) == QLatin1String("1");
        QCOMPARE(t->Htango(r, 4) == QLatin1String("1"), rows.contains(r));
    }
    for (int k = 1; k <= t->Hmax2; ++k)
        drawn += t->Htango2(k, 4) == QLatin1String("1");
    QCOMPARE(marked, 10);
    QCOMPARE(drawn, first);
}

void TestQuestions::distractorsWalkAndWrap()
{
    auto t = loadedList(12);
    t->H[0] = 5;
    // J=1 starts at row 5, the word itself: rejected, so row 6. J=2 starts at 12.
    // J=3 starts at 12 again, taken by H[2]: the walk wraps to row 1.
    // The values lie just below a boundary, where rounding would start a row later.
    ScriptedRandom random({ 4.99 / 12, 11.99 / 12, 11.99 / 12 });
    QVERIFY(quiz::drawDistractors(*t, false, random));
    QCOMPARE(t->H, (std::array<int, 4> { 5, 6, 12, 1 }));
}

void TestQuestions::distractorsCompareByDirection()
{
    auto t = loadedList(12);
    t->Htango(7, 1) = t->Htango(3, 1); // one English word, two meanings
    t->H[0] = 3;
    ScriptedRandom random({ 6.99 / 12, 0.99 / 12, 1.99 / 12 });
    QVERIFY(quiz::drawDistractors(*t, false, random));
    QCOMPARE(t->H[1], 7); // Japanese shown: only the meanings must differ

    random.script({ 6.99 / 12, 0.99 / 12, 1.99 / 12 });
    QVERIFY(quiz::drawDistractors(*t, true, random));
    QCOMPARE(t->H[1], 8); // English shown: the shared English word is passed over
}

void TestQuestions::distractorsThatCannotBeFound_data()
{
    QTest::addColumn<QStringList>("meanings");
    QTest::addColumn<bool>("EJSWFlg");
    QTest::newRow("ten identical lines") << QStringList(10, QStringLiteral("同じ")) << false;
    QTest::newRow("ten empty texts") << QStringList(10, QStringLiteral(" ")) << true;
    QTest::newRow("three meanings")
        << QStringList { "一", "二", "三", "一", "二", "三", "一", "二", "三", "一" } << false;
}

void TestQuestions::distractorsThatCannotBeFound()
{
    QFETCH(QStringList, meanings);
    QFETCH(bool, EJSWFlg);
    auto t = loadedList(10);
    for (int r = 1; r <= 10; ++r)
        t->Htango(r, 2) = meanings[r - 1];
    t->H[0] = 1;
    ScriptedRandom random;
    QVERIFY(!quiz::drawDistractors(*t, EJSWFlg, random));
}

void TestQuestions::rotationPutsTheAnswerOnItsLine_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("RH");
    QTest::addColumn<QStringList>("lines");
    // Just below each boundary, where rounding would give the next rotation.
    QTest::newRow("0") << 0.0 << 0 << QStringList { "訳1", "訳2", "訳3", "訳4" };
    QTest::newRow("0, below 1") << 0.249 << 0 << QStringList { "訳1", "訳2", "訳3", "訳4" };
    QTest::newRow("1") << 0.499 << 1 << QStringList { "訳2", "訳3", "訳4", "訳1" };
    QTest::newRow("2") << 0.749 << 2 << QStringList { "訳3", "訳4", "訳1", "訳2" };
    QTest::newRow("3") << 0.999999 << 3 << QStringList { "訳4", "訳1", "訳2", "訳3" };
}

void TestQuestions::rotationPutsTheAnswerOnItsLine()
{
    QFETCH(double, value);
    QFETCH(int, RH);
    QFETCH(QStringList, lines);
    auto t = loadedList(10);
    t->H = { 1, 2, 3, 4 };
    ScriptedRandom random({ value });
    QCOMPARE(quiz::drawRotation(random), RH);
    QCOMPARE(quiz::choiceLines(*t, true, RH), lines);
    QCOMPARE(quiz::choiceLines(*t, false, RH).first(), t->Htango(t->H[RH], 1));
}

void TestQuestions::englishPointSize_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("points");
    QTest::newRow("22") << 22 << 25;
    QTest::newRow("23") << 23 << 20;
    QTest::newRow("29") << 29 << 20;
    QTest::newRow("30 keeps the size") << 30 << 0;
}

void TestQuestions::englishPointSize()
{
    QFETCH(int, length);
    QFETCH(int, points);
    QCOMPARE(quiz::englishWordPointSize(QString(length, QLatin1Char('x'))), points);
}

void TestQuestions::shownWord_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("shown");
    const QString a200(quiz::kShownWordLength, u'あ');
    QTest::newRow("short") << "apple"
                           << "apple";
    QTest::newRow("at the limit") << a200 << a200;
    QTest::newRow("one more") << a200 + u'x' << a200 + u'…';
    QTest::newRow("a hundred thousand") << QString(100000, u'語') << QString(200, u'語') + u'…';
    // A character outside the BMP across the cut goes whole.
    const QString surrogates = QString(quiz::kShownWordLength - 1, u'x') + QStringLiteral("𠮷y");
    QTest::newRow("surrogate pair at the cut")
        << surrogates << QString(quiz::kShownWordLength - 1, u'x') + u'…';
}

void TestQuestions::shownWord()
{
    QFETCH(QString, word);
    QFETCH(QString, shown);
    QCOMPARE(quiz::shownWord(word), shown);
}

void TestQuestions::fittedPointSize_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("room");
    QTest::addColumn<int>("fitted");
    // The word is 20 pixels wide per point.
    QTest::newRow("fits exactly at 25") << 25 << 500 << 25;
    QTest::newRow("one pixel short at 25") << 25 << 499 << 24;
    QTest::newRow("fits at 18") << 18 << 400 << 18;
    QTest::newRow("shrinks from 20 to 12") << 20 << 259 << 12;
    QTest::newRow("fits just at 8") << 25 << 160 << 8;
    QTest::newRow("too long even at 8") << 25 << 100 << 8;
}

void TestQuestions::fittedPointSize()
{
    QFETCH(int, points);
    QFETCH(int, room);
    QFETCH(int, fitted);
    QCOMPARE(quiz::fittedPointSize(points, room, [](int size) { return 20 * size; }), fitted);
}

void TestQuestions::typedChoice_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("choice");
    QTest::newRow("1") << "1" << 1;
    QTest::newRow("3") << "3" << 3;
    QTest::newRow("4") << "4" << 4;
    QTest::newRow("2abc") << "2abc" << 2;
    QTest::newRow("4x") << "4x" << 0;
    QTest::newRow("5") << "5" << 0;
    QTest::newRow("0") << "0" << 0;
    QTest::newRow("letter") << "a" << 0;
    QTest::newRow("fullwidth a") << "ａ" << 0;
    QTest::newRow("fullwidth 1") << "１" << 0;
    QTest::newRow("space 1") << " 1" << 0;
}

void TestQuestions::typedChoice()
{
    QFETCH(QString, text);
    QFETCH(int, choice);
    QCOMPARE(quiz::typedChoice(text), choice);
}

void TestQuestions::formatGeneral_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::newRow("100") << 100.0 << "ja_JP"
                         << "100";
    QTest::newRow("0") << 0.0 << "ja_JP"
                       << "0";
    QTest::newRow("70") << 70.0 << "ja_JP"
                        << "70";
    QTest::newRow("200/3") << 200.0 / 3 << "ja_JP"
                           << "66.6666666666667";
    QTest::newRow("100/3") << 100.0 / 3 << "ja_JP"
                           << "33.3333333333333";
    QTest::newRow("12.5") << 12.5 << "ja_JP"
                          << "12.5";
    QTest::newRow("comma locale") << 200.0 / 3 << "de_DE"
                                  << "66,6666666666667";
}

void TestQuestions::formatGeneral()
{
    QFETCH(double, value);
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QCOMPARE(quiz::formatGeneral(value, QLocale(locale)), text);
}

void TestQuestions::summary()
{
    auto t = loadedList(12, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 });
    t->Htango(12, 3) = QStringLiteral("1"); // answered right in an earlier test
    t->Htango(10, 2) = QStringLiteral(" "); // a line that had only its English
    for (int q = 1; q <= 10; ++q)
        t->Htest[q][1] = 11 - q; // rows 10 down to 1
    int HTrue = 0, HFalse = 0;
    for (int r = 1; r <= 10; ++r)
        quiz::recordVerdict(*t, r, r % 3 != 0, HTrue, HFalse);
    QCOMPARE(t->Htango(3, 4), QStringLiteral("2"));
    QCOMPARE(t->Htango(4, 4), QStringLiteral("1"));

    const QStringList lines = quiz::summaryLines(*t, HTrue, HFalse, QLocale(QLocale::Japanese));
    QCOMPARE(lines.size(), 12);
    QCOMPARE(lines[0], QStringLiteral("〇w10, "));
    QCOMPARE(lines[1], QStringLiteral("×w9,訳9"));
    QCOMPARE(lines[9], QStringLiteral("〇w1,訳1"));
    QCOMPARE(lines[10], QStringLiteral("70点です。"));
    QCOMPARE(lines[11], QStringLiteral("12個中8個正解しています。"));
}

QTEST_APPLESS_MAIN(TestQuestions)
#include "tst_questions.moc"
