/*
 * Plays ten-question vocabulary tests in the main window with typed digits, mouse presses and
 * queued window system events, then checks the screen, the log of fakes and the saved list.
 * Settings and word lists go to disk before the window starts. Pauses, messages and speech are
 * logged in h.ui.log, and the onPause and onSpeak hooks let a test look or act in the middle of an
 * answer. Input sent by QTest runs the whole answer handler before returning, so the next question
 * is already up; queued input waits for an event loop.
 */
#include "harness.h"

#include <QStandardPaths>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace {

const QString listA = QStringLiteral("中学1年");

enum class Answers { AllRight, AllWrong, Mixed };

// Mixed gets the odd questions right, so 1, 3, 5, 7 and 9 give five right answers and 50 points.
// Questions count from 1 here, as they do in Htest.
bool answersRight(Answers answers, int question)
{
    return answers == Answers::AllRight || (answers == Answers::Mixed && question % 2 == 1);
}

// A key typed by the learner, queued in the window system as real input is.
void queueKey(QWindow *window, Qt::Key key, const QString &text)
{
    // Asynchronous delivery only puts the event in the queue, so it can be sent from inside a
    // pause without entering the answer handler again at that moment. The release follows the
    // press, as from a real keyboard.
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
        window, QEvent::KeyPress, key, Qt::NoModifier, text);
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
        window, QEvent::KeyRelease, key, Qt::NoModifier, text);
}

} // namespace

// Qt Test runs the private slots as tests in the order declared. A slot ending in _data fills the
// table for the test of the same name, which then runs once for each row.
class TestQuizFlow : public QObject
{
    Q_OBJECT

private slots:
    // Sends QStandardPaths to its test locations before any window exists, so that a run does not
    // touch the user's own files there.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void wholeTestByKeys_data();
    void wholeTestByKeys();
    void wholeTestByClicks();
    void countdownAndFirstQuestion();
    void missedWordsFirst_data();
    void missedWordsFirst();
    void tenWordsAskEachOnce();
    void typedTexts_data();
    void typedTexts();
    void pressesThatJudgeNothing();
    void inputDuringPauseAnswersNextQuestion();
    void inputAfterTheTenthAnswerSelectsAList();
    void speechOrder();
    void nextWordIsPreparedBeforeTheVerdict();
    void closingWhileSpeakingCancelsSpeech();
    void closeRequestReachesTheWindowWhileSpeaking_data();
    void closeRequestReachesTheWindowWhileSpeaking();
    void listWithoutDistinctChoicesEndsTest();
    void verdictThatCannotBeSpokenGoesOn();
    void failedSummaryWriteKeepsTestOpen();
    void closingDuringAPauseEndsTheProgram();
};

void TestQuizFlow::wholeTestByKeys_data()
{
    QTest::addColumn<Answers>("answers");
    QTest::addColumn<bool>("EJSWFlg");
    QTest::newRow("all right, English shown") << Answers::AllRight << true;
    QTest::newRow("all wrong, Japanese shown") << Answers::AllWrong << false;
    QTest::newRow("mixed, English shown") << Answers::Mixed << true;
    QTest::newRow("mixed, Japanese shown") << Answers::Mixed << false;
}

void TestQuizFlow::wholeTestByKeys()
{
    QFETCH(Answers, answers);
    QFETCH(bool, EJSWFlg);
    Harness h;
    // The first field becomes EJSWFlg, which picks the language shown and with it the length of
    // the verdict's pause: 1000 ms for English, 2000 ms for Japanese. The last field is GTMS;
    // missedWordsFirst checks it with 1 and 10.
    h.writeFile("EJSW", EJSWFlg ? "True,True,False,1\r\n" : "False,True,False,1\r\n");
    h.writeList(listA, Harness::words(20, { 3, 4 }));
    TForm1 &w = h.start();
    w.Button1->click();

    QList<int> asked;
    QStringList onScreen; // the memo during each verdict's pause
    // The verdict stands in the memo only during the pause; by the time keyClicks returns, the
    // next question or the summary has replaced it. The hook is therefore the place to catch it.
    h.ui.onPause = [&](int) { onScreen << w.Memo1->text(); };
    for (int q = 1; q <= 10; ++q) {
        QCOMPARE(h.state().TK, q);
        QCOMPARE(w.Memo1->lineCount(), 4);
        // Keeps the list row behind each question, since the summary and the saved file are
        // checked against these rows after the test is over.
        asked << h.tables().Htest[q][1];
        const bool right = answersRight(answers, q);
        h.ui.log.clear();
        onScreen.clear();
        QTest::keyClicks(w.Edit1, QString::number(right ? h.rightLine() : h.wrongLine()));
        QCOMPARE(h.ui.entries("pause"), QStringList { EJSWFlg ? "pause 1000" : "pause 2000" });
        QCOMPARE(onScreen, QStringList { right ? "Good!!" : "bad!!" });
        // Column 4 holds the result of this run, "1" for right and "2" for wrong. The flag that is
        // saved with the list is in column 3, which is counted after the test.
        QCOMPARE(h.tables().Htango(asked.last(), 4), QString(right ? "1" : "2"));
    }

    // The summary: ten result lines, score and count, and the window back at selection.
    const int rightCount = answers == Answers::AllRight ? 10 : answers == Answers::Mixed ? 5 : 0;
    QStringList expected;
    // Counted from the table after the test, so it includes the new flags. With all answers wrong
    // and both words 3 and 4 among those asked, the ten words not asked keep their 1 and the line
    // says 10 of 20.
    int storedRight = 0;
    for (int r = 1; r <= 20; ++r)
        storedRight += h.tables().Htango(r, 3) == QLatin1String("1");
    for (int q = 1; q <= 10; ++q) {
        // Pads the row to two digits to match the names in the list: row 7 gives "07", and so
        // "word07,意味07" in the result line.
        const QString word = QStringLiteral("%1").arg(asked[q - 1], 2, 10, QLatin1Char('0'));
        expected << (answersRight(answers, q) ? "〇" : "×") + QStringLiteral("word") + word
                + QStringLiteral(",意味") + word;
    }
    expected << QString::number(rightCount * 10) + QStringLiteral("点です。");
    expected << QStringLiteral("20個中%1個正解しています。").arg(storedRight);
    QCOMPARE(w.Memo1->text(), expected.join("\r\n"));
    QCOMPARE(h.state().HTrue, rightCount);
    QCOMPARE(h.state().HFalse, 10 - rightCount);
    QCOMPARE(w.Label1->text(), TForm1::testPrompt);
    QCOMPARE(w.Label1->font().pointSize(), 14);
    QVERIFY(!h.state().TeststFLG);
    QVERIFY(!h.state().memo1changed);
    QVERIFY(w.Button1->isEnabled() && w.Button9->isEnabled());
    QVERIFY(w.Edit1->text().isEmpty());

    // The file holds exactly the flags the answers set; the other words keep theirs.
    QStringList lines;
    for (int r = 1; r <= 20; ++r) {
        // indexOf gives -1 for a word that was not asked, and otherwise a position from 0, hence q
        // + 1 for the question number. In the mixed run word 3 turns to 1 if asked as question 1,
        // to 0 if asked as question 2, and stays 0 if not asked.
        const int q = asked.indexOf(r);
        const bool missedBefore = r == 3 || r == 4;
        const bool right = q >= 0 ? answersRight(answers, q + 1) : !missedBefore;
        lines << QStringLiteral("word%1,意味%1,%2").arg(r, 2, 10, QLatin1Char('0')).arg(right);
    }
    QCOMPARE(h.readFile(listA + ".dat"), vocab::encodeCodePage(lines.join("\r\n") + "\r\n"));
}

void TestQuizFlow::wholeTestByClicks()
{
    Harness h;
    h.writeList(listA, Harness::words(15));
    TForm1 &w = h.start();
    w.Button1->click();

    // Questions 1 to 4 press line 1 to 4 whatever it holds; the rest the right line.
    int expectedRight = 0;
    QStringList onScreen;
    h.ui.onPause = [&](int) { onScreen << w.Memo1->text(); };
    for (int q = 1; q <= 10; ++q) {
        // The right line must be read before the press, because the press moves the test on to
        // another question with its own right line.
        const int line = q <= 4 ? q : h.rightLine();
        const bool right = line == h.rightLine();
        expectedRight += right;
        h.ui.log.clear();
        onScreen.clear();
        QTest::mouseClick(w.Memo1->viewport(), Qt::LeftButton, {}, QPoint(30, h.lineY(line)));
        QCOMPARE(h.ui.entries("pause"), QStringList { "pause 1000" });
        QCOMPARE(onScreen, QStringList { right ? "Good!!" : "bad!!" });
        QCOMPARE(h.state().HTrue + h.state().HFalse, q);
    }
    // Questions 5 to 10 give at least six right answers, so the upper bound is the one that
    // matters: at least one of the four blind presses must have been wrong, or the "bad!!" path
    // was not tried by mouse.
    QVERIFY(expectedRight > 0 && expectedRight < 10);
    QCOMPARE(h.state().HTrue, expectedRight);
    QCOMPARE(w.Memo1->lineCount(), 12);
    QCOMPARE(w.Memo1->line(10), QString::number(expectedRight * 10) + QStringLiteral("点です。"));
    QVERIFY(!h.state().TeststFLG);
}

void TestQuizFlow::countdownAndFirstQuestion()
{
    Harness h;
    h.writeFile("EJSW", "False,True,False,1\r\n");
    h.writeList(listA, Harness::words(12, { 7 }));
    TForm1 &w = h.start();
    QStringList shown;
    QList<int> memoSizes;
    h.ui.onPause = [&](int) {
        shown << w.Memo1->text();
        memoSizes << w.Memo1->font().pointSize();
        QCOMPARE(w.Label1->text(), QStringLiteral("1,2,3,4 で答えてください！！"));
    };
    // Drops what starting the window logged, so that the three pauses found below belong to the
    // countdown alone.
    h.ui.log.clear();
    w.Button1->click();

    QCOMPARE(h.ui.entries("pause"), QStringList(3, "pause 1000"));
    QCOMPARE(shown, (QStringList { "    3", "    2", "    1" }));
    QCOMPARE(memoSizes, (QList<int> { 49, 49, 49 }));
    QCOMPARE(w.Memo1->font().pointSize(), 14);
    QCOMPARE(w.Label1->font().pointSize(), 18); // Japanese shown
    QCOMPARE(w.Label1->text(), QStringLiteral("意味07")); // the one missed word comes first
    // The label gives the list, the question's place in the test and a mark. The mark is × here
    // because the list still has a missed word; missedWordsFirst checks both marks through
    // seigoFLG.
    QCOMPARE(w.Label3->text(), listA + QStringLiteral(" 1/10×"));
    QVERIFY(w.Edit1->text().isEmpty());
    QVERIFY(w.Edit1->hasFocus());
    QVERIFY(!h.state().memo1changed);
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::ArrowCursor);
    QCOMPARE(h.random.reseeds, 2); // at activation and at the start of the test
}

void TestQuizFlow::missedWordsFirst_data()
{
    QTest::addColumn<int>("GTMS");
    QTest::addColumn<int>("missedCount");
    // Eight rows: none missed, fewer missed than GTMS, and more than a whole test can ask, each
    // with one and with ten places for missed words.
    for (int GTMS : { 1, 10 })
        for (int missed : { 0, 1, 3, 25 })
            QTest::addRow("GTMS %d, %d missed", GTMS, missed) << GTMS << missed;
}

void TestQuizFlow::missedWordsFirst()
{
    QFETCH(int, GTMS);
    QFETCH(int, missedCount);
    Harness h;
    h.writeFile("EJSW", GTMS == 1 ? "True,True,False,1\r\n" : "True,True,False,10\r\n");
    QList<int> missed;
    // Missed words take the odd rows 1, 3, 5 and so on. Even 25 of them end at row 49, inside the
    // list of 60, with known words in between, so taking rows simply from the top would not pass.
    for (int r = 1; r <= missedCount; ++r)
        missed << r * 2 - 1;
    h.writeList(listA, Harness::words(60, missed));
    h.start().Button1->click();

    QCOMPARE(h.state().GTMS, GTMS);
    // Only as many questions are sure to be missed words as both numbers allow: GTMS 10 with 3
    // missed checks questions 1 to 3, with 25 missed all ten, and with none missed the loop does
    // not run.
    for (int q = 1; q <= std::min(GTMS, missedCount); ++q)
        QVERIFY(missed.contains(h.tables().Htest[q][1]));
    QCOMPARE(h.state().seigoFLG, missedCount > 0 ? QStringLiteral("×") : QStringLiteral("〇"));
}

void TestQuizFlow::tenWordsAskEachOnce()
{
    Harness h;
    h.writeList(listA, Harness::words(10));
    TForm1 &w = h.start();
    w.Button1->click();
    // The list is exactly as long as a test, so a single repeat would leave another word out and
    // the set would hold fewer than ten.
    QSet<QString> words;
    for (int q = 1; q <= 10; ++q) {
        words << w.Label1->text();
        QTest::keyClicks(w.Edit1, QString::number(h.rightLine()));
    }
    QCOMPARE(words.size(), 10);
    QCOMPARE(h.state().HTrue, 10);
}

void TestQuizFlow::typedTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("judged");
    QTest::newRow("5") << "5" << false;
    QTest::newRow("0") << "0" << false;
    QTest::newRow("full-width a") << "ａ" << false;
    QTest::newRow("full-width 1") << "１" << false;
    QTest::newRow("4x") << "4x" << false;
    QTest::newRow("letter a") << "a" << false;
    QTest::newRow("2abc") << "2abc" << true;
}

void TestQuizFlow::typedTexts()
{
    QFETCH(QString, text);
    QFETCH(bool, judged);
    Harness h;
    TForm1 &w = h.startTest();
    const QString line2 = w.Memo1->line(1);

    // insert() puts the whole text in as one change. Typed key by key, "4x" would show the handler
    // a lone "4" first, which is a valid answer.
    w.Edit1->insert(text);

    QVERIFY(w.Edit1->text().isEmpty());
    QCOMPARE(h.state().HTrue + h.state().HFalse, judged ? 1 : 0);
    QCOMPARE(h.state().TK, judged ? 2 : 1);
    QCOMPARE(h.state().Filename, listA);
    if (judged) {
        const int r = h.tables().Htest[1][1];
        QCOMPARE(h.state().HTrue, line2 == h.tables().Htango(r, 1) ? 1 : 0);
    }
}

void TestQuizFlow::pressesThatJudgeNothing()
{
    Harness h;
    h.writeList(listA, Harness::words(12));
    TForm1 &w = h.start();
    // Before a test the memo is not an answer area.
    QTest::mouseClick(w.Memo1->viewport(), Qt::LeftButton, {}, QPoint(30, 5));
    QCOMPARE(h.state().HTrue + h.state().HFalse, 0);

    w.Button1->click();
    const int below = h.lineY(4) + (h.lineY(4) - h.lineY(3));
    QTest::mouseClick(w.Memo1->viewport(), Qt::LeftButton, {}, QPoint(30, below));
    QTest::mouseClick(w.Memo1->viewport(), Qt::RightButton, {}, QPoint(30, h.lineY(1)));
    QTest::mouseClick(w.Memo1->viewport(), Qt::MiddleButton, {}, QPoint(30, h.lineY(2)));
    QCOMPARE(h.state().HTrue + h.state().HFalse, 0);
    QCOMPARE(h.state().TK, 1);
    QCOMPARE(w.Memo1->lineCount(), 4);

    // A line the learner deleted reads as empty: pressing where it stood is wrong.
    QTextCursor cursor(w.Memo1->document()->lastBlock());
    // For a block that is not the first, this selection takes in the break before it, so the memo
    // is left with three lines and not with an empty fourth.
    cursor.select(QTextCursor::BlockUnderCursor);
    cursor.removeSelectedText();
    // The fourth line is gone, so its old place is worked out from the lines that remain: 90 less
    // a height of 20 is 70 again.
    const int fourth = below - (h.lineY(3) - h.lineY(2));
    QTest::mouseClick(w.Memo1->viewport(), Qt::LeftButton, {}, QPoint(30, fourth));
    QCOMPARE(h.state().HFalse, 1);
}

void TestQuizFlow::inputDuringPauseAnswersNextQuestion()
{
    Harness h;
    TForm1 &w = h.startTest();

    // Question 2's verdict pauses as well. Without this flag each verdict would queue another 2
    // and the test would keep answering itself.
    bool typed = false;
    h.ui.onPause = [&](int) {
        if (!typed) {
            typed = true;
            queueKey(w.windowHandle(), Qt::Key_2, QStringLiteral("2"));
        }
    };
    QTest::keyClicks(w.Edit1, QString::number(h.rightLine()));
    // Held through the pause and the next question's pump point ...
    QCOMPARE(h.state().HTrue + h.state().HFalse, 1);
    QCOMPARE(h.state().TK, 2);
    // Must be read before the event loop runs below, since the queued key then answers question 2
    // and the memo moves on to question 3.
    const QString line2 = w.Memo1->line(1);
    const int r = h.tables().Htest[2][1];

    // ... and delivered once the handler has returned: it answers question 2.
    QTRY_COMPARE(h.state().HTrue + h.state().HFalse, 2);
    QCOMPARE(h.tables().Htango(r, 4), line2 == h.tables().Htango(r, 1) ? "1" : "2");
    QCOMPARE(h.state().TK, 3);
}

void TestQuizFlow::inputAfterTheTenthAnswerSelectsAList()
{
    Harness h;
    TForm1 &w = h.startTest();
    h.answerRight(9);

    h.ui.onPause = [&](int) { queueKey(w.windowHandle(), Qt::Key_3, QStringLiteral("3")); };
    QTest::keyClicks(w.Edit1, QString::number(h.rightLine()));
    // Stops the hook from queueing more keys before the event loop runs.
    h.ui.onPause = nullptr;
    QCOMPARE(w.Memo1->lineCount(), 12);
    // Lets the queued 3 arrive. The test is over, so it must reach list selection: the field is
    // emptied, and the counts and the summary stay as they were.
    QTest::qWait(20);
    QCOMPARE(h.state().TK, 10);
    QCOMPARE(h.state().HTrue + h.state().HFalse, 10);
    QVERIFY(w.Edit1->text().isEmpty());
    QCOMPARE(w.Memo1->lineCount(), 12);
}

void TestQuizFlow::speechOrder()
{
    Harness h;
    h.writeFile("EJSW", "True,True,True,1\r\n");
    TForm1 &w = h.startTest();
    const QString first = w.Label1->text();
    h.ui.log.clear();
    QTest::keyClicks(w.Edit1, QString::number(h.wrongLine()));
    const QString second = w.Label1->text();
    // The verdict is spoken before the pause and the next word after it. The filter keeps the
    // order of the log, which is what is checked here.
    QCOMPARE(h.ui.log.filter(QRegularExpression("^(speak|pause)")),
        (QStringList { "speak Bad!!", "pause 1000", "speak " + second }));
    QVERIFY(first != second);

    h.ui.log.clear();
    QTest::keyClicks(w.Edit1, QString::number(h.rightLine()));
    QCOMPARE(h.ui.entries("speak").first(), QStringLiteral("speak Good!!"));

    // The tenth verdict, then the summary on screen and the prompt spoken.
    h.answerRight(7);
    h.ui.log.clear();
    QTest::keyClicks(w.Edit1, QString::number(h.wrongLine()));
    QCOMPARE(h.ui.log.filter(QRegularExpression("^(speak|pause)")),
        (QStringList { "speak Bad!!", "pause 1000", "speak " + TForm1::testPrompt }));
    QCOMPARE(w.Memo1->lineCount(), 12);
}

void TestQuizFlow::nextWordIsPreparedBeforeTheVerdict()
{
    Harness h;
    h.writeFile("EJSW", "True,True,True,1\r\n");
    h.writeList(listA, Harness::words(12));
    TForm1 &w = h.start();
    h.ui.log.clear();
    w.Button1->click();
    const auto word = [&](int q) { return h.tables().Htango(h.tables().Htest[q][1], 1); };
    // The first word was got ready during the countdown, the second before the first spoken.
    QCOMPARE(h.ui.log.filter(QRegularExpression("^(speak|prefetch)")),
        (QStringList { "prefetch " + word(1), "prefetch " + word(2), "speak " + word(1) }));

    // Here q is the question about to be asked, so the key answers q - 1. Going to question 9
    // prepares word 10 and then speaks word 9; going to question 10 prepares nothing, as no word
    // follows.
    for (int q = 2; q <= 10; ++q) {
        h.ui.log.clear();
        QTest::keyClicks(w.Edit1, QString::number(h.rightLine()));
        QStringList expected { "speak Good!!", "pause 1000" };
        if (q < 10)
            expected << "prefetch " + word(q + 1);
        expected << "speak " + word(q);
        QCOMPARE(h.ui.log.filter(QRegularExpression("^(speak|prefetch|pause)")), expected);
    }
    // Japanese shown: the Japanese word is the one got ready.
    QTest::keyClicks(w.Edit1, QString::number(h.rightLine()));
    h.ui.log.clear();
    // Changed directly in the state between two tests; the letter typed next starts the list again
    // under the new direction.
    h.state().EJSWFlg = false;
    QTest::keyClicks(w.Edit1, QStringLiteral("a"));
    QCOMPARE(h.ui.entries("prefetch").mid(0, 2),
        (QStringList { "prefetch " + h.tables().Htango(h.tables().Htest[1][1], 2),
            "prefetch " + h.tables().Htango(h.tables().Htest[2][1], 2) }));
}

void TestQuizFlow::closingWhileSpeakingCancelsSpeech()
{
    Harness h;
    h.writeFile("EJSW", "True,True,True,1\r\n");
    TForm1 &w = h.startTest();
    h.ui.log.clear();
    // Closes the window from inside the speaker, while the answer handler is still waiting for it.
    // Only the first three log entries are compared, because the fake's terminate returns and the
    // handler may log more.
    h.speaker.onSpeak = [&](const QString &) { QVERIFY(w.close()); };
    QTest::keyClicks(w.Edit1, QString::number(h.rightLine()));
    QCOMPARE(h.ui.log.filter(QRegularExpression("^(speak|cancel|terminate)")).mid(0, 3),
        (QStringList { "speak Good!!", "cancel", "terminate" }));
}

void TestQuizFlow::closeRequestReachesTheWindowWhileSpeaking_data()
{
    QTest::addColumn<bool>("byClick"); // the answer given during speech: a click, or a key
    QTest::newRow("key") << false;
    QTest::newRow("click") << true;
}

void TestQuizFlow::closeRequestReachesTheWindowWhileSpeaking()
{
    QFETCH(bool, byClick);
    Harness h;
    h.writeFile("EJSW", "True,True,True,1\r\n");
    // As the program runs it: the speaker lets the window's events run while it speaks.
    h.speaker.setWaitFlags(QEventLoop::AllEvents);
    TForm1 &w = h.startTest();
    h.ui.log.clear();
    // Must stay longer than the 200 ms timer below, so that the check for an early judgement falls
    // while the verdict is still being spoken.
    h.speaker.speakMs = 300;
    bool judgedWhileSpeaking = false;
    bool typed = false;
    h.speaker.onSpeak = [&](const QString &WD) {
        if (WD != u"Good!!" || std::exchange(typed, true))
            return;
        // The learner answers the next question and closes the window while the verdict is
        // heard.
        if (byClick) {
            const QPoint at = w.Memo1->viewport()->mapTo(&w, QPoint(30, h.lineY(1)));
            for (const QEvent::Type type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease })
                QWindowSystemInterface::handleMouseEvent<
                    QWindowSystemInterface::AsynchronousDelivery>(w.windowHandle(), at,
                    w.mapToGlobal(at),
                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                    Qt::LeftButton, type);
        } else {
            queueKey(w.windowHandle(), Qt::Key_1, QStringLiteral("1"));
        }
        // Queued behind the answer on purpose: the close request has to get through during speech
        // although the key or click ahead of it is held back.
        QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::AsynchronousDelivery>(
            w.windowHandle());
        // The first answer is counted already when its verdict is spoken, so 1 is the expected
        // sum; 2 would mean that the held input was judged during the speech.
        QTimer::singleShot(
            200, [&] { judgedWhileSpeaking = h.state().HTrue + h.state().HFalse != 1; });
    };
    QTest::keyClicks(w.Edit1, QString::number(h.rightLine()));

    QCOMPARE(h.ui.log.filter(QRegularExpression("^(speak|cancel|terminate)")).mid(0, 3),
        (QStringList { "speak Good!!", "cancel", "terminate" }));
    QVERIFY(!judgedWhileSpeaking);
    // Held, not lost (the fake's terminate leaves the program running): the key or click
    // answers the second question once the handler has returned.
    h.speaker.onSpeak = nullptr;
    QTRY_COMPARE(h.state().TK, 3);
}

void TestQuizFlow::listWithoutDistinctChoicesEndsTest()
{
    Harness h;
    // Ten equal rows are enough words for a test but offer no second choice to put beside the
    // right one, so the test has to end before its first question.
    h.writeList(listA, QStringList(10, QStringLiteral("same,同じ,0")));
    TForm1 &w = h.start();
    w.Button1->click();

    QCOMPARE(h.ui.entries("info"), QStringList { "info 選択肢を作れる単語が足りません" });
    QCOMPARE(w.Label1->text(), TForm1::testPrompt);
    QVERIFY(!h.state().TeststFLG);
    QVERIFY(w.Button1->isEnabled() && w.Button7->isEnabled());
    // The list is unchanged byte for byte: ending the test this way must not alter the flags. The
    // bytes in the middle are 同じ in Shift-JIS.
    QCOMPARE(h.readFile(listA + ".dat"), QByteArray("same,\x93\xaf\x82\xb6,0\r\n").repeated(10));
    // Nothing is judged afterwards: a digit goes to list selection.
    QTest::keyClicks(w.Edit1, QStringLiteral("1"));
    QCOMPARE(h.state().HTrue + h.state().HFalse, 0);
    QVERIFY(w.Edit1->text().isEmpty());
}

void TestQuizFlow::verdictThatCannotBeSpokenGoesOn()
{
    Harness h;
    h.writeFile("EJSW", "True,True,True,1\r\n");
    TForm1 &w = h.startTest();
    h.speaker.failOn = QStringLiteral("Good!!");
    h.ui.log.clear();

    QTest::keyClicks(w.Edit1, QString::number(h.rightLine()));

    // The error comes between the failed speech and the usual pause, and the answer still counts:
    // the test goes on to question 2 with one right.
    QCOMPARE(h.ui.log.filter(QRegularExpression("^(speak|pause|error)")).mid(0, 3),
        (QStringList {
            "speak Good!!", "error 音声エンジン fake で読み上げられません: test", "pause 1000" }));
    QCOMPARE(h.state().TK, 2);
    QCOMPARE(h.state().HTrue, 1);
}

void TestQuizFlow::failedSummaryWriteKeepsTestOpen()
{
    Harness h;
    TForm1 &w = h.startTest();
    h.answerRight(9);
    // A folder where the list file stands: the write fails, for root too.
    QVERIFY(QFile::remove(h.path(listA + ".dat")));
    // mkdir needs the name to be free, so the list file is removed first.
    QVERIFY(QDir(h.dir.path()).mkdir(listA + ".dat"));

    QTest::keyClicks(w.Edit1, QString::number(h.rightLine()));

    QCOMPARE(h.ui.entries("error").size(), 1);
    QCOMPARE(w.Label1->text(), TForm1::testPrompt);
    QCOMPARE(w.Memo1->lineCount(), 12);
    // After a normal end both flags are false. Here they stay set and the buttons stay disabled,
    // because the results have not reached the disk.
    QVERIFY(h.state().TeststFLG);
    QVERIFY(h.state().memo1changed);
    QVERIFY(!w.Button1->isEnabled());
    // Starting a list by a letter still works (the last answer is still in the field).
    QVERIFY(QDir(h.dir.path()).rmdir(listA + ".dat"));
    h.writeList(listA, Harness::words(12));
    // The digit of the last answer is still in the field, and the letter would be added to it and
    // not be read alone.
    w.Edit1->clear();
    QTest::keyClicks(w.Edit1, QStringLiteral("a"));
    QCOMPARE(h.state().TK, 1);
}

void TestQuizFlow::closingDuringAPauseEndsTheProgram()
{
    Harness h;
    TForm1 &w = h.startTest();
    // The answer given is not yet saved at this point, yet closing must not ask about it. Either
    // verdict leads to a pause, so a fixed digit will do.
    h.ui.onPause = [&](int) { QVERIFY(w.close()); };
    QTest::keyClicks(w.Edit1, QStringLiteral("1"));
    // Nothing is asked; the program ends there and then (the fake only records it).
    QVERIFY(h.ui.entries("ask").isEmpty());
    QCOMPARE(h.ui.entries("terminate").size(), 1);
}

QTEST_MAIN(TestQuizFlow)
#include "tst_quizflow.moc"
