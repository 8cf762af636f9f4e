#include "harness.h"
#include "listfile.h"

#include <QFontMetrics>
#include <QStandardPaths>

namespace {

// The word's width in pixels in Label1's font at `points`.
int widthAt(const QLabel *label, const QString &word, int points)
{
    QFont font = label->font();
    font.setPointSize(points);
    return QFontMetrics(font).horizontalAdvance(word);
}

// The room the window gives Label1: its width less Label1's left margin on both sides.
int room(const TForm1 &w)
{
    return w.width() - 2 * w.Label1->x();
}

// Starts a test in the given direction on twelve short words.
TForm1 &startIn(Harness &h, bool EJSWFlg, const QStringList &lines = Harness::words(12))
{
    h.writeFile("EJSW", EJSWFlg ? "True,True,False,1\r\n" : "False,True,False,1\r\n");
    return h.startTest(lines);
}

} // namespace

class TestQuestionWord : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void size_data();
    void size();
    void longWordThenShortOneInATest();
    void shippedListsFit_data();
    void shippedListsFit();
};

void TestQuestionWord::size_data()
{
    QTest::addColumn<bool>("EJSWFlg");
    QTest::addColumn<QString>("before"); // the word of the question before, if any
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("points"); // the size the rules give
    QTest::addColumn<bool>("fits"); // whether the word fits the window at that size

    const auto text = [](int n, char16_t c) { return QString(n, QChar(c)); };
    QTest::newRow("English, 22 narrow") << true << QString() << text(22, u'i') << 25 << true;
    QTest::newRow("English, 22 wide") << true << QString() << text(22, u'm') << 25 << false;
    QTest::newRow("English, 23 narrow") << true << QString() << text(23, u'i') << 20 << true;
    QTest::newRow("English, 29 wide") << true << QString() << text(29, u'm') << 20 << false;
    QTest::newRow("English, 30 narrow after the countdown")
        << true << QString() << text(30, u'i') << 25 << true;
    QTest::newRow("English, 30 narrow after a medium word")
        << true << text(25, u'i') << text(30, u'i') << 20 << true;
    QTest::newRow("English, 30 wide after a medium word")
        << true << text(25, u'i') << text(30, u'm') << 20 << false;
    QTest::newRow("English, 30 narrow after a shrunk long word")
        << true << text(40, u'm') << text(30, u'i') << 25 << true;
    QTest::newRow("English, 33 from 特別2")
        << true << QString() << QStringLiteral("broadcast - broadcast - broadcast") << 25 << false;
    QTest::newRow("English, too long even at 8")
        << true << QString() << text(200, u'W') << 25 << false;
    QTest::newRow("English, short after too long")
        << true << text(200, u'W') << QStringLiteral("apple") << 25 << true;
    QTest::newRow("Japanese, short") << false << QString() << QStringLiteral("取る") << 18 << true;
    QTest::newRow("Japanese, 15 full-width") << false << QString() << text(15, u'あ') << 18 << true;
    QTest::newRow("Japanese, 16 full-width")
        << false << QString() << text(16, u'あ') << 18 << false;
    QTest::newRow("Japanese, a long meaning")
        << false << QString() << QStringLiteral("取る、連れて行く、（時間が）かかる") << 18
        << false;
    QTest::newRow("Japanese, too long even at 8")
        << false << QString() << text(100, u'あ') << 18 << false;
    QTest::newRow("Japanese, short after too long")
        << false << text(100, u'あ') << QStringLiteral("猫") << 18 << true;
}

// A word that fits is shown at the rules' size; one that does not is shrunk just enough
// (it fits, and one point more would not), but not below 8 points.
void TestQuestionWord::size()
{
    QFETCH(bool, EJSWFlg);
    QFETCH(QString, before);
    QFETCH(QString, word);
    QFETCH(int, points);
    QFETCH(bool, fits);
    Harness h;
    TForm1 &w = startIn(h, EJSWFlg);
    const int available = room(w);
    QCOMPARE(widthAt(w.Label1, word, points) <= available, fits); // the row is what it says

    if (!before.isEmpty())
        w.showQuestionWord(before);
    w.showQuestionWord(word);

    QCOMPARE(w.Label1->text(), word);
    const int shown = w.Label1->font().pointSize();
    if (fits) {
        QCOMPARE(shown, points);
        return;
    }
    QVERIFY2(shown < points, qPrintable(QString::number(shown)));
    QVERIFY(widthAt(w.Label1, word, shown + 1) > available);
    if (widthAt(w.Label1, word, 8) > available)
        QCOMPARE(shown, 8);
    else
        QVERIFY(widthAt(w.Label1, word, shown) <= available);
}

// Through the questions of a test: a long first word is shrunk, the short second one is
// shown at 25 points again.
void TestQuestionWord::longWordThenShortOneInATest()
{
    const QString longWord = QStringLiteral("broadcast - broadcast - broadcast");
    QStringList lines { longWord + QStringLiteral(",放送する,1"),
        QStringLiteral("apple,りんご,1") };
    lines += Harness::words(10);
    Harness h;
    QList<double> rowsInOrder;
    for (int row = 1; row <= 10; ++row)
        rowsInOrder << (row - 0.5) / 12;
    h.random.script(rowsInOrder);
    TForm1 &w = startIn(h, true, lines);

    QCOMPARE(w.Label1->text(), longWord);
    const int shown = w.Label1->font().pointSize();
    QVERIFY(shown < 25);
    QVERIFY(widthAt(w.Label1, longWord, shown) <= room(w));

    h.answerRight(1);
    QCOMPARE(w.Label1->text(), QStringLiteral("apple"));
    QCOMPARE(w.Label1->font().pointSize(), 25);
}

void TestQuestionWord::shippedListsFit_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("EJSWFlg");
    for (const QString &name : TForm1::listNames) {
        QTest::addRow("%s, English shown", qPrintable(name)) << name << true;
        QTest::addRow("%s, Japanese shown", qPrintable(name)) << name << false;
    }
}

// Every word of every shipped list, asked in list order, is shown whole.
void TestQuestionWord::shippedListsFit()
{
    QFETCH(QString, name);
    QFETCH(bool, EJSWFlg);
    const vocab::ListText list
        = vocab::readListText(QStringLiteral(VOKARU_PROGRAM_DIR "/") + name + ".dat");
    Harness h;
    TForm1 &w = startIn(h, EJSWFlg);
    const int available = room(w);

    int asked = 0;
    for (const QString &line : list.text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const QString word = vocab::FileCut(3, line)[EJSWFlg ? 1 : 2];
        w.showQuestionWord(word);
        const int shown = w.Label1->font().pointSize();
        QVERIFY2(widthAt(w.Label1, word, shown) <= available,
            qPrintable(QStringLiteral("%1 at %2 points").arg(word).arg(shown)));
        ++asked;
    }
    QVERIFY(asked >= 100);
}

QTEST_MAIN(TestQuestionWord)
#include "tst_questionword.moc"
