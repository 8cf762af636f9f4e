/*
 * Drives TForm2, mostly through the main window, and checks what it leaves behind: the
 * ProgramState flags, the EJSW file, the main window's labels and memo, and the log of h.ui.
 * openSettings runs a callback on the open dialog and pressInSettings presses one button in it;
 * their result tells whether the dialog came up. In the log a button's message comes first, then
 * whatever the main window's refresh adds. The last two tests use QtUiPorts in place of the
 * harness, so real message boxes appear and a timer has to answer them.
 */
#include "harness.h"
#include "settingsdriver.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QStandardPaths>
#include <private/qguiapplication_p.h>

namespace {

// The list that Button1 of the main window loads in these tests; its file is this name with ".dat"
// added.
const QString listA = QStringLiteral("中学1年");

using Button = QPushButton *TForm2::*;

// The settings file is written again after every opening: this shows whether it was.
void spoilSettingsFile(Harness &h)
{
    // Real contents are four comma-separated values, such as False,True,True,1. This text cannot
    // be taken for them, so finding it afterwards means that nothing was written.
    h.writeFile("EJSW", "spoilt\r\n");
}

// The order is Button1 to Button5, which is not the order on screen: Button5 sits above Button4.
// Expected lists have to follow the same order.
QList<bool> enabled(const TForm2 &d)
{
    return { d.Button1->isEnabled(), d.Button2->isEnabled(), d.Button3->isEnabled(),
        d.Button4->isEnabled(), d.Button5->isEnabled() };
}

} // namespace

class TestSettingsDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void dialogWindow();
    void enablingAtOpening_data();
    void enablingAtOpening();
    void eachButton_data();
    void eachButton();
    void missedWordCountAlternates();
    void unsavedEditsQuestion();
    void modeSwitchesBothWays();
    void statusLineAfterAFinishedTest();
    void resetDuringATestReachesTheFile();
    void failedSettingsWriteSkipsRefresh();
    void confirmationBoxKeepsTheChange();
    void realQuestionBox_data();
    void realQuestionBox();
};

void TestSettingsDialog::dialogWindow()
{
    Harness h;
    TForm1 &w = h.start();
    // A QPointer turns null when its object is destroyed, so the check after closing can tell a
    // deleted dialog from one that is only hidden.
    QPointer<TForm2> first;
    // A failed check inside the callback leaves the callback, not the test, so the result of the
    // opening is verified separately afterwards.
    const bool opened = openSettings(w, [&](TForm2 &d) {
        first = &d;
        QCOMPARE(d.windowTitle(), QStringLiteral("設定"));
        QCOMPARE(d.size(), QSize(447, 227));
        QCOMPARE(d.minimumSize(), d.maximumSize());
        QVERIFY(d.isModal());
        QCOMPARE(QApplication::activeModalWidget(), &d);
        // Being the active modal widget concerns the dialog only; this asks Qt whether input to
        // the main window is really held back.
        QVERIFY(QGuiApplicationPrivate::instance()->isWindowBlocked(w.windowHandle()));
        // Centred as windows are seen, frames included: a dialog's frame is thinner than
        // the main window's on Windows.
        const QPoint off = d.frameGeometry().center() - w.frameGeometry().center();
        // Centres are rounded to whole pixels, so each axis may be off by one: 1 across plus 1
        // down gives 2, which still counts as centred.
        QVERIFY2(off.manhattanLength() <= 2,
            qPrintable(QStringLiteral("dialog %1 main %2")
                           .arg(QDebug::toString(d.frameGeometry()),
                               QDebug::toString(w.frameGeometry()))));

        const QList<std::pair<QPushButton *, QString>> buttons = {
            { d.Button1, "正答初期化" },
            { d.Button2, "英日切替" },
            { d.Button3, "試験or表示" },
            { d.Button5, "1 or10" },
            { d.Button4, "音声切替" },
        };
        // Matched with the buttons by index, from top to bottom: Button5 belongs to 148 and
        // Button4 to 194.
        const int tops[] = { 16, 59, 104, 148, 194 };
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(buttons[i].first->text(), buttons[i].second);
            QCOMPARE(buttons[i].first->geometry(), QRect(16, tops[i], 75, 25));
        }
        const QList<std::tuple<QLabel *, QString, int>> labels = {
            { d.Label1, "正答のデータを全部「正答でない」にします。", 21 },
            { d.Label2, "英→日\u3000日→英を切り替えます。", 64 },
            { d.Label3, "テストモードと表示モードに切り替えます。", 112 },
            { d.Label5, "誤答問題数を切り替えます", 153 },
            { d.Label4, "音声のon/offを切り替えます。", 199 },
        };
        for (const auto &[label, caption, top] : labels) {
            QCOMPARE(label->text(), caption);
            QCOMPARE(label->pos(), QPoint(112, top));
        }

        // Tab runs 正答初期化, 英日切替, 試験or表示, 音声切替, "1 or10".
        QList<QWidget *> chain;
        // The focus chain is a ring that also holds widgets other than buttons. Those are passed
        // over, and reaching five buttons ends the walk.
        for (QWidget *next = d.Button1; chain.size() < 5; next = next->nextInFocusChain())
            if (qobject_cast<QPushButton *>(next))
                chain << next;
        QCOMPARE(
            chain, (QList<QWidget *> { d.Button1, d.Button2, d.Button3, d.Button4, d.Button5 }));
    });
    QVERIFY(opened);
    QVERIFY(first.isNull()); // released once closed

    // The close control: settings written, no refresh, nothing spoken.
    h.state().onseiFLG = true;
    spoilSettingsFile(h);
    w.Label1->setText(QStringLiteral("before"));
    // Emptied after the window has started, so that the check for an empty log covers the dialog
    // alone.
    h.ui.log.clear();
    QVERIFY(openSettings(w, [](TForm2 &d) { d.close(); }));
    // The third value is True because speech was switched on just before; closing without a button
    // changes none of the values.
    QCOMPARE(h.readFile("EJSW"), QByteArray("False,True,True,1\r\n"));
    QCOMPARE(w.Label1->text(), QStringLiteral("before"));
    QVERIFY(h.ui.log.isEmpty());
}

void TestSettingsDialog::enablingAtOpening_data()
{
    QTest::addColumn<int>("words"); // of the list started first; 0: none
    QTest::addColumn<QList<bool>>("expected");
    QTest::newRow("outside a test") << 0 << QList<bool> { false, true, true, true, true };
    // While a test runs, the direction and the mode cannot be switched, but the reset can be used.
    // Outside a test it is the other way round. Speech and the missed-word count stay available in
    // both cases.
    QTest::newRow("during a test") << 12 << QList<bool> { true, false, false, true, true };
    // Four words do not start a test, so the buttons are as they would be without a list.
    QTest::newRow("after a list too short for a test")
        << 4 << QList<bool> { false, true, true, true, true };
}

void TestSettingsDialog::enablingAtOpening()
{
    QFETCH(int, words);
    QFETCH(QList<bool>, expected);
    Harness h;
    TForm1 &w = words > 0 ? h.startTest(Harness::words(words)) : h.start();
    // The first expected value thus also tells whether a test should be running, which confirms
    // that the list had the intended effect before any dialog opens.
    QCOMPARE(h.state().TeststFLG, expected[0]); // 正答初期化 only during a test

    for (int opening = 0; opening < 2; ++opening) {
        // Stands for a value left by an earlier mode switch. Opening the dialog has to put it back
        // to 0, or closing without a button would look like another switch.
        h.state().setteiFlg = 2;
        QVERIFY(openSettings(w, [&](TForm2 &d) {
            QCOMPARE(h.state().setteiFlg, 0);
            QCOMPARE(enabled(d), expected);
            // What this instance does must not carry over to the next opening.
            for (QPushButton *b : { d.Button1, d.Button2, d.Button3, d.Button4, d.Button5 })
                b->setEnabled(!b->isEnabled());
        }));
    }
}

// The four values in the file belong to Button2, Button3, Button4 and Button5 in that order: from
// False,True,False,1 a press on Button2 gives True,True,False,1. setteiFlg ends as 1 for the
// direction, 2 for the mode and 0 for the rest, and only 1 and 2 come with a prompt, that is, a
// refresh.
void TestSettingsDialog::eachButton_data()
{
    QTest::addColumn<Button>("button");
    QTest::addColumn<bool>("speechBefore");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("setteiFlg");
    QTest::addColumn<QString>("prompt"); // empty: no refresh

    const QString test = TForm1::testPrompt;
    const QString display = TForm1::displayPrompt;
    QTest::newRow("英日切替") << &TForm2::Button2 << false << QByteArray("True,True,False,1")
                              << "切り替えました" << 1 << test;
    QTest::newRow("英日切替, speech on")
        << &TForm2::Button2 << true << QByteArray("True,True,True,1") << "切り替えました" << 1
        << test;
    QTest::newRow("試験or表示") << &TForm2::Button3 << true << QByteArray("False,False,True,1")
                                << "切り替えました" << 2 << display;
    QTest::newRow("音声切替 on") << &TForm2::Button4 << false << QByteArray("False,True,True,1")
                                 << "切り替えました" << 0 << QString();
    QTest::newRow("音声切替 off") << &TForm2::Button4 << true << QByteArray("False,True,False,1")
                                  << "切り替えました" << 0 << QString();
    QTest::newRow("1 or10") << &TForm2::Button5 << false << QByteArray("False,True,False,10")
                            << "誤答問数を10に替えました" << 0 << QString();
}

void TestSettingsDialog::eachButton()
{
    QFETCH(Button, button);
    QFETCH(bool, speechBefore);
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    QFETCH(int, setteiFlg);
    QFETCH(QString, prompt);
    Harness h;
    TForm1 &w = h.start();
    h.state().onseiFLG = speechBefore;
    spoilSettingsFile(h);
    // From here the window and state get values that a refresh would replace: "before" in two
    // labels, 25 points against 14, and stateFlg 7 against 0 or 3. What is still there afterwards
    // shows that no refresh ran.
    w.Label1->setText(QStringLiteral("before"));
    QFont questionFont = w.Label1->font();
    questionFont.setPointSize(25);
    w.Label1->setFont(questionFont);
    w.Label3->setText(QStringLiteral("before"));
    w.Memo1->addLine(QStringLiteral("kept unless the mode changes"));
    // Cleared after the line is added, because a memo marked as changed would bring up the
    // question about unsaved edits before the dialog opens.
    h.state().memo1changed = false;
    h.state().stateFlg = 7;
    h.ui.log.clear();

    QVERIFY(pressInSettings(w, button));

    QCOMPARE(h.readFile("EJSW"), file + "\r\n");
    QCOMPARE(h.state().setteiFlg, setteiFlg);
    // The message has to be the first entry, ahead of anything the refresh logs.
    QCOMPARE(h.ui.log.value(0), "info " + message);
    if (prompt.isEmpty()) {
        QCOMPARE(h.ui.log.size(), 1); // no refresh, nothing spoken
        QCOMPARE(w.Label1->text(), QStringLiteral("before"));
        QCOMPARE(h.state().stateFlg, 7);
        return;
    }
    QCOMPARE(w.Label1->text(), prompt);
    QCOMPARE(w.Label1->font().pointSize(), 14);
    QVERIFY(w.Edit1->text().isEmpty());
    // A refresh leaves stateFlg at 0 in test mode and at 3 in display mode.
    QCOMPARE(h.state().stateFlg, prompt == TForm1::testPrompt ? 0 : 3);
    // No list has been chosen, so nothing stands before the blank in " 0/10"; display mode leaves
    // the line empty.
    QCOMPARE(w.Label3->text(), prompt == TForm1::testPrompt ? QStringLiteral(" 0/10") : QString());
    // A mode switch empties the memo, while a change of direction keeps the line added above.
    QCOMPARE(w.Memo1->lineCount(), setteiFlg == 2 ? 0 : 1);
    QVERIFY(!h.state().memo1changed);
    // A mode switch cancels speech: what was got ready for the other mode is not wanted.
    QStringList after = setteiFlg == 2 ? QStringList { "cancel", "pump" } : QStringList { "pump" };
    // For 試験or表示 with speech on the rest of the log is cancel, pump and the spoken display prompt;
    // for 英日切替 with speech off it is pump alone.
    if (h.state().onseiFLG)
        after << "speak " + prompt;
    QCOMPARE(h.ui.log.mid(1), after);
}

void TestSettingsDialog::missedWordCountAlternates()
{
    Harness h;
    TForm1 &w = h.start();
    // Each press is made in a new opening, so the second one shows that the count of 10 was
    // carried over and turned back to 1, in memory and in the file.
    QVERIFY(pressInSettings(w, &TForm2::Button5));
    QCOMPARE(h.state().GTMS, 10);
    QVERIFY(pressInSettings(w, &TForm2::Button5));
    QCOMPARE(h.state().GTMS, 1);
    QCOMPARE(h.ui.entries("info"),
        QStringList({ "info 誤答問数を10に替えました", "info 誤答問数を1に替えました" }));
    QCOMPARE(h.readFile("EJSW"), QByteArray("False,True,False,1\r\n"));
}

void TestSettingsDialog::unsavedEditsQuestion()
{
    Harness h;
    h.writeList(listA, Harness::words(4)); // too short: the notice marks the memo changed
    TForm1 &w = h.start();
    w.Button1->click();
    QVERIFY(h.state().memo1changed);
    spoilSettingsFile(h);

    h.ui.answers = { UiPorts::No };
    // Answering No keeps the dialog from opening. No button is pressed, the direction flag stays
    // false and the settings file is not written.
    QVERIFY(!pressInSettings(w, &TForm2::Button2));
    QCOMPARE(h.ui.entries("ask"), QStringList { "ask 文書は保存されていません。移動しますか" });
    QCOMPARE(h.state().YN, UiPorts::No);
    QCOMPARE(h.readFile("EJSW"), QByteArray("spoilt\r\n"));
    QVERIFY(!h.state().EJSWFlg);

    // Yes, then the direction: the memo keeps its text and stays marked changed.
    h.ui.answers = { UiPorts::Yes };
    QVERIFY(pressInSettings(w, &TForm2::Button2));
    QVERIFY(h.state().EJSWFlg);
    QCOMPARE(w.Memo1->text(), QStringLiteral("データが少なすぎます"));
    QVERIFY(h.state().memo1changed);

    // Yes, then the mode: the memo is emptied, and with it what was unsaved. Neither the
    // next opening nor a list load asks about the empty memo.
    h.ui.answers = { UiPorts::Yes };
    QVERIFY(pressInSettings(w, &TForm2::Button3));
    QVERIFY(w.Memo1->text().isEmpty());
    QVERIFY(!h.state().memo1changed);
    // One question for each of the three openings so far: the first answered No, the other two
    // Yes.
    QCOMPARE(h.ui.entries("ask").size(), 3);
    // Neither this opening nor the list load after it may add a question, so the count has to stay
    // at three.
    QVERIFY(pressInSettings(w, &TForm2::Button4));
    w.Button1->click();
    QCOMPARE(w.Memo1->line(0), QStringLiteral("word01,意味01,1"));
    QCOMPARE(h.ui.entries("ask").size(), 3);
}

void TestSettingsDialog::modeSwitchesBothWays()
{
    Harness h;
    h.writeList(listA, Harness::words(12));
    TForm1 &w = h.start();

    // Two switches before any list is chosen have to lead back to the test prompt and a status
    // line without a list name.
    QVERIFY(pressInSettings(w, &TForm2::Button3));
    QVERIFY(!h.state().TMDFLG);
    QVERIFY(pressInSettings(w, &TForm2::Button3));
    QCOMPARE(w.Label1->text(), TForm1::testPrompt);
    QCOMPARE(w.Label3->text(), QStringLiteral(" 0/10")); // no list chosen, no test taken

    // Display mode, a list shown and edited, then back to test mode. The switch gives
    // the answer field the focus, wherever it was.
    w.Memo1->setFocus();
    QVERIFY(pressInSettings(w, &TForm2::Button3));
    QCOMPARE(w.Label1->text(), TForm1::displayPrompt);
    // focusWidget() gives the child that holds the focus within its window even when that window
    // is not active, so the check does not depend on window activation.
    QCOMPARE(w.focusWidget(), w.Edit1);
    // In display mode a letter shows a list instead of starting a test; the save label becomes
    // visible with it.
    QTest::keyClicks(w.Edit1, QStringLiteral("a"));
    QVERIFY(w.Label4->isVisible());
    // Typed at the start of the memo, so the first line becomes "xword01...". It also marks the
    // memo as changed, which leads to the first question at the next opening.
    QTest::keyClicks(w.Memo1, QStringLiteral("x"));
    QTest::keyClicks(w.Edit1, QStringLiteral("word"));

    // The direction: the edits stay in the memo and can still be saved to their list.
    QVERIFY(pressInSettings(w, &TForm2::Button2));
    QCOMPARE(h.ui.entries("ask").size(), 1);
    QVERIFY(w.Edit1->text().isEmpty());
    QVERIFY(w.Label3->text().isEmpty());
    // Back at 3, the display mode's starting state, although the list's text is still in the memo.
    QCOMPARE(h.state().stateFlg, 3);
    QVERIFY(w.Memo1->text().startsWith(QStringLiteral("xword01")));
    QVERIFY(w.Label4->isVisible());
    QTest::mouseClick(w.Label4, Qt::LeftButton);
    QVERIFY(h.readFile(listA + ".dat").startsWith("xword01"));

    // The list again, edited, and a search text; then the mode.
    w.Button1->click();
    QCOMPARE(h.state().stateFlg, 5);
    QTest::keyClicks(w.Memo1, QStringLiteral("y"));
    QTest::keyClicks(w.Edit1, QStringLiteral("word"));
    QVERIFY(pressInSettings(w, &TForm2::Button3));
    QCOMPARE(h.ui.entries("ask").size(), 2);
    QCOMPARE(w.Label1->text(), TForm1::testPrompt);
    // Unlike after the first pair of switches, a list has been chosen by now, so its name stands
    // before the count.
    QCOMPARE(w.Label3->text(), listA + QStringLiteral(" 0/10"));
    QVERIFY(!w.Label4->isVisible() && !w.Label5->isVisible() && !w.label6->isVisible());
    QVERIFY(w.Edit1->text().isEmpty());
    QVERIFY(w.Memo1->text().isEmpty());
    QVERIFY(!h.state().memo1changed);
    QCOMPARE(h.state().stateFlg, 0);

    // A letter starts a test again.
    QTest::keyClicks(w.Edit1, QStringLiteral("a"));
    QVERIFY(h.state().TeststFLG);
}

void TestSettingsDialog::statusLineAfterAFinishedTest()
{
    Harness h;
    TForm1 &w = h.startTest();
    h.answerRight(9);
    // Read after nine answers, not ten. The tenth ends the test, and the refreshed line is
    // expected to show 10/10 with the mark as it stood before that last answer.
    const QString lastMark = h.state().seigoFLG;
    h.answerRight(1);
    QVERIFY(!h.state().TeststFLG);

    QVERIFY(pressInSettings(w, &TForm2::Button2));
    QCOMPARE(w.Label3->text(), listA + QStringLiteral(" 10/10") + lastMark);
}

void TestSettingsDialog::resetDuringATestReachesTheFile()
{
    Harness h;
    TForm1 &w = h.startTest(Harness::words(12)); // every flag "1"
    h.answerRight(3);

    QVERIFY(openSettings(w, [&](TForm2 &d) {
        QVERIFY(d.Button1->isEnabled());
        d.Button1->click();
    }));
    QCOMPARE(h.ui.entries("info"), QStringList { "info 初期化完了しました" });
    QCOMPARE(h.state().setteiFlg, 0);
    // Three questions have been answered, so the fourth is the current one, and the reset must not
    // move it.
    QCOMPARE(h.state().TK, 4); // the question on screen stays
    // Table rows count from 1, and column 3 holds the flag that tells whether a word has been
    // answered correctly.
    for (int r = 1; r <= 12; ++r)
        QCOMPARE(h.tables().Htango(r, 3), QStringLiteral("0"));

    QList<int> answeredLater;
    for (int q = 4; q <= 10; ++q) {
        // Column 1 of Htest gives the table row of the word asked. It is noted for questions 4 to
        // 10, each before its answer is given.
        answeredLater << h.tables().Htest[q][1];
        h.answerRight(1);
    }
    const QStringList rows = vocab::decodeCodePage(h.readFile(listA + ".dat"), {}).split("\r\n");
    // Table row r is line r - 1 of the file, and the flag is the line's last character. Only words
    // answered after the reset may end in "1"; a "1" on another word would mean that its flag from
    // before the reset had reached the file.
    for (int r = 1; r <= 12; ++r)
        QCOMPARE(rows[r - 1].right(1), answeredLater.contains(r) ? "1" : "0");
}

void TestSettingsDialog::failedSettingsWriteSkipsRefresh()
{
    Harness h;
    TForm1 &w = h.start();
    // The file has to go first, since a folder of the same name cannot be made beside it. The
    // folder then makes opening EJSW for writing fail.
    QFile::remove(h.path("EJSW"));
    QVERIFY(QDir(h.dir.path()).mkdir("EJSW")); // a folder in the way of the write
    h.ui.log.clear();

    QVERIFY(pressInSettings(w, &TForm2::Button3));

    QCOMPARE(h.ui.entries("error").size(), 1);
    // The button's change stays in memory although the write failed, but the main window keeps its
    // test prompt and stateFlg 0. No "pump" in the log confirms that the refresh was left out.
    QVERIFY(!h.state().TMDFLG); // in effect in memory
    QCOMPARE(w.Label1->text(), TForm1::testPrompt);
    QCOMPARE(h.state().stateFlg, 0);
    QVERIFY(h.ui.entries("pump").isEmpty());
}

// A real confirmation box activates the main window and the dialog again: the
// dialog's opening must not run a second time and undo the button's setteiFlg.
void TestSettingsDialog::confirmationBoxKeepsTheChange()
{
    // Declared ahead of the dialog, so that they outlive the object built on them.
    ProgramState state;
    vocab::WordTables tables;
    QtUiPorts ui;
    TForm2 d(state, tables, ui);
    bool boxSeen = false;
    QTimer boxWatch;
    boxWatch.setInterval(10);
    connect(&boxWatch, &QTimer::timeout, &d, [&] {
        // The dialog itself is modal too, so until the box is up the cast gives null and the timer
        // simply tries again.
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            boxWatch.stop();
            boxSeen = box->text() == QStringLiteral("切り替えました");
            // The box is accepted whatever its text, since the button's handler cannot go on
            // before it closes. A wrong text shows up afterwards through boxSeen.
            box->accept();
        }
    });
    // Runs once exec() has started its event loop. click() blocks while the box is open, so the
    // watching timer must already be running by then.
    QTimer::singleShot(0, &d, [&] {
        boxWatch.start();
        d.Button2->click();
    });
    d.exec();
    QVERIFY(boxSeen);
    // Still 1, the value for a change of direction; a second run of the opening code would have
    // set it back to 0.
    QCOMPARE(state.setteiFlg, 1);
    QVERIFY(state.EJSWFlg);
    QVERIFY(!d.isVisible());
}

void TestSettingsDialog::realQuestionBox_data()
{
    QTest::addColumn<int>("press");
    QTest::addColumn<int>("answer");
    // The button to press and the expected answer are separate columns, so the test does not
    // assume that UiPorts uses the same values as QMessageBox.
    QTest::newRow("Yes") << int(QMessageBox::Yes) << int(UiPorts::Yes);
    QTest::newRow("No") << int(QMessageBox::No) << int(UiPorts::No);
}

// Questions come in a box captioned 確認 with Yes and No; the button pressed is the answer.
void TestSettingsDialog::realQuestionBox()
{
    QFETCH(int, press);
    QFETCH(int, answer);
    QtUiPorts ui;
    QString title;
    QString text;
    QTimer boxWatch;
    boxWatch.setInterval(10);
    connect(&boxWatch, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        boxWatch.stop();
        // Title and text are copied before the button is pressed, while the box is certain to
        // exist.
        title = box->windowTitle();
        text = box->text();
        // If the wanted button is not in the box, reject() still closes it, so askYesNo cannot
        // wait without end.
        if (QAbstractButton *button = box->button(QMessageBox::StandardButton(press)))
            button->click();
        else
            box->reject();
    });
    // Has to start before the question is asked, because askYesNo returns only when the box has
    // been closed.
    boxWatch.start();
    const QString question = QStringLiteral("文書は保存されていません。移動しますか");
    QCOMPARE(ui.askYesNo(question), answer);
    QCOMPARE(title, QStringLiteral("確認"));
    QCOMPARE(text, question);
}

QTEST_MAIN(TestSettingsDialog)
#include "tst_settingsdialog.moc"
