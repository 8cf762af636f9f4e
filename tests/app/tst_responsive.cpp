// The window never stands still for long: lists past the limit are refused in display mode
// too, a very long question word is laid out only as far as it can be seen, and closing
// the window during a pause ends the program at once.
#include "harness.h"
#include "listfile.h"
#include "questions.h"
#include "settingsdriver.h"
#include "uiports.h"

#include <QStandardPaths>
#include <QTimer>
#include <qpa/qwindowsysteminterface.h>

namespace {

// Display mode through the settings dialog, then list 1 shown.
TForm1 &startInDisplayMode(Harness &h)
{
    TForm1 &w = h.start();
    pressInSettings(w, &TForm2::Button3);
    return w;
}

// The real pauses (so that the window's events run in them as in the program), all but
// the one asked for cut to nothing; records whether the program was ended inside it.
class PausingUi : public QtUiPorts
{
public:
    void pause(int ms) override
    {
        if (!realPause)
            return;
        realPause = false;
        pausing = true;
        // A close request through the window system, as the window manager sends one.
        QTimer::singleShot(50, [this] {
            QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::AsynchronousDelivery>(
                window->windowHandle());
        });
        QtUiPorts::pause(ms);
        pausing = false;
    }
    int askYesNo(const QString &) override { return Yes; }
    void inform(const QString &) override { }
    void showError(const QString &) override { }
    void terminate() override
    {
        terminated = true;
        terminatedInPause = pausing;
    }

    QWidget *window = nullptr;
    bool realPause = false;
    bool pausing = false;
    bool terminated = false;
    bool terminatedInPause = false;
};

} // namespace

class TestResponsive : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void displayModeTakesAtMostTheListLimit_data();
    void displayModeTakesAtMostTheListLimit();
    void sortTakesAtMostTheListLimit();
    void longQuestionWordIsCutWhereNobodyCouldSeeIt();
    void closeDuringAVerdictsPauseEndsAtOnce();
};

void TestResponsive::displayModeTakesAtMostTheListLimit_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("shown");
    QTest::newRow("the limit") << vocab::kMaxRows << true;
    QTest::newRow("one line more") << vocab::kMaxRows + 1 << false;
}

// As test mode: a list past the limit is refused with the same message, and what display
// mode showed stays.
void TestResponsive::displayModeTakesAtMostTheListLimit()
{
    QFETCH(int, lines);
    QFETCH(bool, shown);
    Harness h;
    h.writeList(TForm1::listNames[0], Harness::words(lines));
    h.writeList(TForm1::listNames[1], { QStringLiteral("apple,りんご,1") });
    TForm1 &w = startInDisplayMode(h);
    w.Button2->click();
    const QString before = w.Memo1->text();
    h.ui.log.clear();

    w.Button1->click();

    if (shown) {
        QCOMPARE(w.Memo1->lineCount(), lines);
        QCOMPARE(h.state().Filename, TForm1::listNames[0]);
        QVERIFY(h.ui.log.isEmpty());
        return;
    }
    QCOMPARE(h.ui.entries("error"), QStringList { "error " + vocab::tooManyLines() });
    QCOMPARE(vocab::tooManyLines(), QStringLiteral("単語が多すぎます。10000 行までです。"));
    QCOMPARE(w.Memo1->text(), before);
    QCOMPARE(h.state().Filename, TForm1::listNames[1]);
    QVERIFY(!h.state().memo1changed);
}

// A text pasted past the limit is not sorted; at the limit it is.
void TestResponsive::sortTakesAtMostTheListLimit()
{
    Harness h;
    h.writeList(TForm1::listNames[0], Harness::words(vocab::kMaxRows).mid(1));
    TForm1 &w = startInDisplayMode(h);
    w.Button1->click();
    w.Memo1->moveCursor(QTextCursor::End);
    w.Memo1->insertPlainText(QStringLiteral("a,あ,0\nb,い,0"));
    const QString tooLong = w.Memo1->text();
    h.ui.log.clear();

    QTest::mouseClick(w.Label5, Qt::LeftButton);
    QCOMPARE(h.ui.entries("info"), QStringList { "info " + vocab::tooManyLines() });
    QCOMPARE(w.Memo1->text(), tooLong);

    QTest::keyClick(w.Memo1, Qt::Key_Backspace);
    QTest::keyClick(w.Memo1, Qt::Key_Backspace);
    QTest::keyClick(w.Memo1, Qt::Key_Backspace);
    QTest::keyClick(w.Memo1, Qt::Key_Backspace);
    QTest::keyClick(w.Memo1, Qt::Key_Backspace);
    QTest::keyClick(w.Memo1, Qt::Key_Backspace);
    QCOMPARE(w.Memo1->lineCount(), vocab::kMaxRows);
    h.ui.log.clear();
    QTest::mouseClick(w.Label5, Qt::LeftButton);
    QVERIFY(h.ui.log.isEmpty());
    QVERIFY(w.Memo1->text().startsWith(QStringLiteral("a,あ,0\r\n")));
}

// A meaning of a hundred thousand characters as the question: Label1 lays out its first
// characters at the smallest size, and a press on it speaks the whole word.
void TestResponsive::longQuestionWordIsCutWhereNobodyCouldSeeIt()
{
    Harness h;
    QStringList lines;
    for (int r = 1; r <= 12; ++r)
        lines << QStringLiteral("word%1,").arg(r) + QString(100000, u'語') + QString::number(r)
                + QStringLiteral(",0");
    h.writeFile("EJSW", "False,True,True,1\r\n");
    TForm1 &w = h.startTest(lines);
    QVERIFY(h.state().TeststFLG);

    const QString asked = h.tables().Htango(h.tables().Htest[1][1], 2);
    QCOMPARE(asked.size(), 100000 + QString::number(h.tables().Htest[1][1]).size());
    QCOMPARE(w.Label1->text(), quiz::shownWord(asked));
    QCOMPARE(w.Label1->text().size(), quiz::kShownWordLength + 1);
    QCOMPARE(w.Label1->font().pointSize(), quiz::kSmallestPointSize);
    QCOMPARE(h.ui.entries("speak ").last(), "speak " + asked);

    h.ui.log.clear();
    QTest::mouseClick(w.Label1, Qt::LeftButton);
    QCOMPARE(h.ui.entries("speak "), QStringList { "speak " + asked });
}

// Closing the window while a verdict is shown ends the program inside the pause, not after.
void TestResponsive::closeDuringAVerdictsPauseEndsAtOnce()
{
    Harness h;
    h.writeList(TForm1::listNames[0], Harness::words(12));
    PausingUi ui;
    ui.setPauseFlags(QEventLoop::AllEvents); // as the program runs it
    TForm1 w(h.dir.path(), *h.program, Seams { ui, h.speaker, h.random });
    ui.window = &w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.Button1->click();
    QVERIFY(h.state().TeststFLG);

    ui.realPause = true;
    QTest::keyClicks(w.Edit1, QStringLiteral("1"));

    QVERIFY(ui.terminated);
    QVERIFY(ui.terminatedInPause);
}

QTEST_MAIN(TestResponsive)
#include "tst_responsive.moc"
