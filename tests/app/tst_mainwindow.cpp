/*
 * Runs the main window against real files and checks how it starts, picks a list, asks before
 * losing edits, moves the focus and closes. Nearly all tests follow one path: write the settings
 * and list files through a Harness, call start(), act on the widgets, then compare the widgets,
 * the ProgramState, the files on disk and the log of what the window asked, reported or spoke.
 * Settings must be on disk before start(), and an answer must be queued before the action that
 * asks for it. Display mode is set either by writing the state directly or, for one closing case,
 * reached beside the settings dialog's own question.
 */
#include "harness.h"
#include "said/readingtable.h"
#include "settingsdriver.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStandardPaths>

namespace {

// The lists that Button1 and Button2 start; the tests below rely on these names matching the
// buttons.
const QString listA = QStringLiteral("中学1年");
const QString listB = QStringLiteral("中学2年");

// Puts the window into "waiting for a display list", as the settings dialog leaves it.
void switchToDisplayMode(Harness &h)
{
    // Call this after start(), which sets TMDFLG to true whatever the settings file says. Writing
    // the state directly opens no dialog, so no answer is used up and nothing is added to the log.
    // stateFlg goes from 3 to 5 once a list is shown.
    h.state().TMDFLG = false;
    h.state().stateFlg = 3;
    h.form->Label1->setText(TForm1::displayPrompt);
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test and points Qt's standard locations at test directories, so
    // the user's own settings are not touched.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void startWithoutSettingsFile();
    void startWithSettingsFile();
    void activationRunsOnce();
    void listStartsByButtonOrLetter_data();
    void listStartsByButtonOrLetter();
    void otherTextSelectsNothing_data();
    void otherTextSelectsNothing();
    void displayModeAsksBeforeDroppingEdits();
    void missingListShowsErrorAndProgramGoesOn();
    void tooShortListIsRefused();
    void returnClicksTheFocusedButton_data();
    void returnClicksTheFocusedButton();
    void closeAsksOnlyForUnsavedDisplayEdits();
    void tabFollowsTheControlOrder();
    void labelsShowPlainText();
    void promptsHaveReviewedReadings();
};

void TestMainWindow::startWithoutSettingsFile()
{
    Harness h;
    TForm1 &w = h.start();
    const ProgramState &s = h.state();
    QVERIFY(s.TMDFLG);
    QVERIFY(!s.EJSWFlg);
    QVERIFY(!s.onseiFLG);
    QCOMPARE(s.GTMS, 1);
    QCOMPARE(s.stateFlg, 0);
    QVERIFY(!s.TeststFLG);
    QVERIFY(!s.memo1changed);
    QCOMPARE(s.TK, 0);
    QVERIFY(s.Filename.isEmpty());
    QCOMPARE(s.DrtPath, h.dir.path() + QLatin1Char('/'));
    // Without a settings file the start writes one with the defaults. The fields are EJSWFlg,
    // TMDFLG, onseiFLG and GTMS, in that order, the same values as checked above.
    QCOMPARE(h.readFile("EJSW"), QByteArray("False,True,False,1\r\n"));

    QCOMPARE(w.windowTitle(), QStringLiteral("Vokaru"));
    QCOMPARE(w.size(), QSize(422, 361));
    QCOMPARE(w.Label1->text(), TForm1::testPrompt);
    QCOMPARE(w.Label1->font().pointSize(), 14);
    QVERIFY(w.Memo1->text().isEmpty());
    // These three labels appear only once a list is shown in display mode.
    QVERIFY(!w.Label4->isVisible() && !w.Label5->isVisible() && !w.label6->isVisible());
    QCOMPARE(w.Edit1->geometry(), QRect(152, 300, 109, 26));
    // Focus arrives with the window's activation, which Wine may give a moment late.
    QTRY_VERIFY(w.Edit1->hasFocus());
    QVERIFY(h.ui.entries("speak").isEmpty());
}

void TestMainWindow::startWithSettingsFile()
{
    Harness h;
    // Each field differs from its default, so a value that was not read would show up below.
    h.writeFile("EJSW", "True,False,True,10\r\n");
    h.start();
    QVERIFY(h.state().EJSWFlg);
    QVERIFY(h.state().TMDFLG); // display mode in the file, test mode all the same
    QVERIFY(h.state().onseiFLG);
    QCOMPARE(h.state().GTMS, 10);
    QCOMPARE(h.readFile("EJSW"), QByteArray("True,True,True,10\r\n"));
    // There is exactly one such entry, so the index looked up below is a real position in the log.
    QCOMPARE(h.ui.entries("speak"), QStringList { "speak " + TForm1::testPrompt });
    // The prompt is spoken after the window has been painted.
    QVERIFY(h.ui.log.lastIndexOf("pump") < h.ui.log.indexOf("speak " + TForm1::testPrompt));
}

void TestMainWindow::activationRunsOnce()
{
    Harness h;
    // Speech is on here, so start work that ran a second time would leave a second "speak" entry.
    h.writeFile("EJSW", "False,True,True,1\r\n");
    TForm1 &w = h.start();
    // A marker text: if the next activation repeated the start work, the prompt would replace it.
    w.Label1->setText(QStringLiteral("question"));

    QWidget other;
    other.show();
    other.activateWindow();
    // Activation comes asynchronously. Without this wait the window might never lose it, and the
    // second activation would not be tested.
    QVERIFY(QTest::qWaitForWindowActive(&other));
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));

    QCOMPARE(w.Label1->text(), QStringLiteral("question"));
    QCOMPARE(h.ui.entries("speak").size(), 1);
}

void TestMainWindow::listStartsByButtonOrLetter_data()
{
    QTest::addColumn<int>("list");
    QTest::addColumn<bool>("byButton");
    QTest::addColumn<bool>("testMode");
    const QString letters = QStringLiteral("abcdefgh");
    // Two modes, two ways to start and eight lists give 32 rows. n is the index of the list, its
    // button and its letter alike, so 2 stands for listNames[2] and "c".
    for (bool testMode : { true, false })
        for (bool byButton : { true, false })
            for (int n = 0; n < 8; ++n)
                QTest::addRow("%s, %s %c", testMode ? "test" : "display",
                    byButton ? "button" : "letter", letters[n].toLatin1())
                    << n << byButton << testMode;
}

// Every button and every letter starts its own list: that file is read (and in test
// mode written back), and the seven others are left alone.
void TestMainWindow::listStartsByButtonOrLetter()
{
    QFETCH(int, list);
    QFETCH(bool, byButton);
    QFETCH(bool, testMode);
    Harness h;
    // Each list's words carry its number; the flag "x" is rewritten as "0" by a load.
    const auto lines = [](int n) {
        QStringList lines;
        for (int r = 1; r <= 12; ++r)
            lines << QStringLiteral("L%1w%2,L%1訳%2,x").arg(n).arg(r);
        return lines;
    };
    QList<QByteArray> before;
    for (int n = 0; n < 8; ++n) {
        h.writeList(TForm1::listNames[n], lines(n));
        before << h.readFile(TForm1::listNames[n] + ".dat");
    }
    TForm1 &w = h.start();
    if (!testMode)
        switchToDisplayMode(h);

    // The order must match listNames, since one index picks both. Button7 is left out because it
    // starts no list and stays enabled during a test.
    const QList<QPushButton *> buttons = { w.Button1, w.Button2, w.Button3, w.Button4, w.button5,
        w.Button6, w.Button8, w.Button9 };
    if (byButton)
        buttons[list]->click();
    else
        QTest::keyClicks(w.Edit1, QString(QStringLiteral("abcdefgh")[list]));

    const QString name = TForm1::listNames[list];
    QCOMPARE(h.state().Filename, name);
    QVERIFY(w.Edit1->text().isEmpty());
    QVERIFY(h.ui.entries("error").isEmpty());
    for (int n = 0; n < 8; ++n) {
        // In display mode even the chosen file must keep its bytes. In test mode it is skipped
        // here and compared with its rewritten form below.
        if (n != list || !testMode)
            QCOMPARE(h.readFile(TForm1::listNames[n] + ".dat"), before[n]);
    }
    if (testMode) {
        QCOMPARE(h.readFile(name + ".dat"),
            vocab::encodeCodePage(lines(list).join("\r\n").replace(",x", ",0") + "\r\n"));
        QVERIFY(h.state().TeststFLG);
        QCOMPARE(h.state().TK, 1);
        // With the default direction the meaning is asked. Which row comes first is left open, so
        // only the prefix naming the list is checked.
        QVERIFY2(w.Label1->text().startsWith(QStringLiteral("L%1訳").arg(list)),
            qPrintable(w.Label1->text()));
        QCOMPARE(w.Label3->text(), name + QStringLiteral(" 1/10×"));
        for (QPushButton *b : buttons)
            QVERIFY(!b->isEnabled());
        QVERIFY(w.Button7->isEnabled());
    } else {
        QCOMPARE(h.state().stateFlg, 5);
        // The memo shows the file's rows unchanged, "x" flags included; only a test turns them
        // into "0".
        QCOMPARE(w.Memo1->text(), lines(list).join("\r\n") + "\r\n");
        QVERIFY(!h.state().memo1changed);
        QCOMPARE(w.Label3->text(), name);
        QVERIFY(w.Label4->isVisible() && w.Label5->isVisible() && w.label6->isVisible());
        QVERIFY(w.Button1->isEnabled());
        // While a list is shown the field is the search field: typing selects nothing.
        QTest::keyClicks(w.Edit1, QStringLiteral("b"));
        QCOMPARE(w.Edit1->text(), QStringLiteral("b"));
        QCOMPARE(h.state().Filename, name);
    }
}

void TestMainWindow::otherTextSelectsNothing_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("upper-case A") << "A";
    QTest::newRow("full-width a") << "ａ";
    QTest::newRow("digit") << "1";
    // Begins with a valid letter, so a check of the first character alone would wrongly start a
    // list.
    QTest::newRow("two letters pasted") << "ab";
}

void TestMainWindow::otherTextSelectsNothing()
{
    QFETCH(QString, text);
    Harness h;
    // All eight lists exist, so an empty Filename below cannot come from a file that failed to
    // load.
    for (const QString &name : TForm1::listNames)
        h.writeList(name, Harness::words(12));
    TForm1 &w = h.start();

    // insert() puts the text in as one change. Typed key by key, "ab" would start the first list
    // at "a".
    w.Edit1->insert(text);

    QVERIFY(w.Edit1->text().isEmpty());
    QVERIFY(h.state().Filename.isEmpty());
    QVERIFY(!h.state().TeststFLG);
    QCOMPARE(w.Label1->text(), TForm1::testPrompt);
    QVERIFY(w.Button1->isEnabled());
}

void TestMainWindow::displayModeAsksBeforeDroppingEdits()
{
    Harness h;
    // The row counts differ, 3 and 5, so lineCount() tells which list the memo holds.
    h.writeList(listA, Harness::words(3));
    h.writeList(listB, Harness::words(5));
    TForm1 &w = h.start();
    switchToDisplayMode(h);

    w.Button1->click();
    QVERIFY(h.ui.entries("ask").isEmpty()); // nothing edited yet
    QTest::keyClicks(w.Memo1, QStringLiteral("x"));
    QVERIFY(h.state().memo1changed);
    const QString edited = w.Memo1->text();

    // No must leave everything as it was: the edited text, the file name, the caption and the
    // unsaved mark.
    h.ui.answers = { UiPorts::No };
    w.Button2->click();
    QCOMPARE(h.ui.entries("ask"), QStringList { "ask 文書は保存されていません。読み込みますか" });
    QCOMPARE(h.state().YN, UiPorts::No);
    QCOMPARE(w.Memo1->text(), edited);
    QCOMPARE(h.state().Filename, listA);
    QCOMPARE(w.Label3->text(), listA);
    QVERIFY(h.state().memo1changed);

    h.ui.answers = { UiPorts::Yes };
    w.Button2->click();
    QCOMPARE(h.state().Filename, listB);
    QCOMPARE(w.Memo1->lineCount(), 5);
    QVERIFY(!h.state().memo1changed);

    // Choosing the list already shown reloads it from its file, without a question.
    w.Memo1->clearLines();
    w.Button2->click();
    QCOMPARE(w.Memo1->lineCount(), 5);
    // Still two questions, the No and the Yes above; the reload added none.
    QCOMPARE(h.ui.entries("ask").size(), 2);
}

void TestMainWindow::missingListShowsErrorAndProgramGoesOn()
{
    Harness h;
    TForm1 &w = h.start();

    w.Button1->click();
    const QStringList errors = h.ui.entries("error");
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].contains(listA + ".dat"), qPrintable(errors[0]));
    // The failed start leaves Button1 disabled, and click() does nothing on a disabled button, so
    // the retry below goes through the letter field.
    QVERIFY(!w.Button1->isEnabled());
    QVERIFY(w.Button7->isEnabled());
    QVERIFY(!h.state().TeststFLG);
    QCOMPARE(w.Label1->text(), TForm1::testPrompt);

    // The program goes on: once the file is there, a letter starts the list.
    h.writeList(listA, Harness::words(12));
    QTest::keyClicks(w.Edit1, QStringLiteral("a"));
    QVERIFY(h.state().TeststFLG);
    QCOMPARE(h.state().TK, 1);

    // Display mode: nothing of the shown list changes.
    Harness d;
    d.writeList(listB, Harness::words(4));
    TForm1 &v = d.start();
    switchToDisplayMode(d);
    v.Button2->click();
    const QString shown = v.Memo1->text();
    // listA has no file in this directory. The load has to fail before the memo, the file name,
    // the caption or stateFlg is touched.
    v.Button1->click();
    QCOMPARE(d.ui.entries("error").size(), 1);
    QCOMPARE(v.Memo1->text(), shown);
    QCOMPARE(d.state().Filename, listB);
    QCOMPARE(v.Label3->text(), listB);
    QCOMPARE(d.state().stateFlg, 5);
}

void TestMainWindow::tooShortListIsRefused()
{
    Harness h;
    // Nine rows are one fewer than the ten questions of a test.
    h.writeList(listA, Harness::words(9));
    TForm1 &w = h.start();
    // Shows that the message is added after the memo's text instead of replacing it.
    w.Memo1->addLine(QStringLiteral("earlier"));

    w.Button1->click();

    QCOMPARE(w.Memo1->text(), QStringLiteral("earlier\r\nデータが少なすぎます"));
    QVERIFY(!h.state().TeststFLG);
    QVERIFY(h.state().memo1changed);
    QCOMPARE(w.Label1->text(), TForm1::testPrompt);
    // Unlike after a missing file, all nine buttons are usable again.
    for (QPushButton *b : { w.Button1, w.Button2, w.Button3, w.Button4, w.button5, w.Button6,
             w.Button7, w.Button8, w.Button9 })
        QVERIFY(b->isEnabled());
}

void TestMainWindow::returnClicksTheFocusedButton_data()
{
    // Qt reports the main key as Key_Return and the keypad's as Key_Enter, so both codes have to
    // click.
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
}

void TestMainWindow::returnClicksTheFocusedButton()
{
    QFETCH(int, key);
    Harness h;
    // Only this list has a file, so a click that reached another button could not start a test.
    h.writeList(listB, Harness::words(12));
    TForm1 &w = h.start();
    w.Button2->setFocus();

    QTest::keyClick(w.Button2, Qt::Key(key));

    QVERIFY(h.state().TeststFLG);
    QCOMPARE(h.state().Filename, listB);
    QCOMPARE(h.state().TK, 1);
}

void TestMainWindow::closeAsksOnlyForUnsavedDisplayEdits()
{
    Harness h;
    h.writeList(listA, Harness::words(12));
    TForm1 &w = h.start();
    switchToDisplayMode(h);
    w.Button1->click();
    QTest::keyClicks(w.Memo1, QStringLiteral("x"));

    h.ui.answers = { UiPorts::No };
    // close() returns false when the window refuses the close event, which is what No has to
    // cause.
    QVERIFY(!w.close());
    QVERIFY(w.isVisible());
    QCOMPARE(h.ui.entries("ask"), QStringList { "ask 文書は保存されていません。終了しますか" });

    // A direction switch after Yes to the settings question leaves the edited list on
    // screen, and closing still asks.
    h.ui.answers = { UiPorts::Yes };
    QVERIFY(pressInSettings(w, &TForm2::Button2));
    QCOMPARE(h.state().stateFlg, 3);
    h.ui.answers = { UiPorts::No };
    QVERIFY(!w.close());
    // Three questions so far: the first close, the settings dialog, and this second close.
    QCOMPARE(h.ui.entries("ask").size(), 3);

    h.ui.answers = { UiPorts::Yes };
    QVERIFY(w.close());

    // In test mode, or without edits, closing asks nothing.
    Harness t;
    t.writeList(listA, Harness::words(12));
    TForm1 &v = t.start();
    v.Button1->click();
    QVERIFY(v.close());
    QVERIFY(t.ui.entries("ask").isEmpty());
    QVERIFY(t.ui.entries("terminate").isEmpty());
}

// Tab and Shift+Tab walk the controls in their order and never type into the memo; during
// a test the disabled grade buttons are passed over and the choice lines stay as drawn.
void TestMainWindow::tabFollowsTheControlOrder()
{
    Harness h;
    h.writeList(listA, Harness::words(12));
    TForm1 &w = h.start();
    // Not the numeric order: the memo and the edit field come between Button3 and Button4.
    const QList<QWidget *> order = { w.Button1, w.Button2, w.Button3, w.Memo1, w.Edit1, w.Button4,
        w.button5, w.Button6, w.Button7, w.Button8, w.Button9 };
    w.Button1->setFocus();
    // i runs up to the size, 11, where 11 % 11 is 0: the last Tab has to wrap from Button9 to
    // Button1.
    for (int i = 1; i <= order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), order[i % order.size()]);
    }
    // The focus is on Button1 again, so the first Shift+Tab wraps to Button9 and the last one ends
    // on Button1.
    for (int i = order.size() - 1; i >= 0; --i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), order[i]);
    }
    QVERIFY(w.Memo1->text().isEmpty());
    QVERIFY(!h.state().memo1changed);

    w.Button1->click();
    const QString choices = w.Memo1->text();
    w.Memo1->setFocus();
    QTest::keyClick(w.Memo1, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w.Edit1);
    QTest::keyClick(w.Edit1, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w.Button7);
    QTest::keyClick(w.Button7, Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), w.Edit1);
    QTest::keyClick(w.Edit1, Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), w.Memo1);
    // Back past the disabled grade buttons, round to 設定.
    QTest::keyClick(w.Memo1, Qt::Key_Tab, Qt::ShiftModifier);
    // Going back from the memo, Button3, Button2, Button1, Button9 and Button8 are all disabled,
    // so the focus lands on Button7.
    QCOMPARE(QApplication::focusWidget(), w.Button7);
    QCOMPARE(w.Memo1->text(), choices);
    QVERIFY(!h.state().memo1changed);
    // Still the first question with nothing counted: no Tab was taken as an answer.
    QCOMPARE(h.state().TK, 1);
    QCOMPARE(h.state().HTrue + h.state().HFalse, 0);
}

// Words are shown as they stand in the list, markup characters included, and the label
// is wide enough for the whole text.
void TestMainWindow::labelsShowPlainText()
{
    // The direction decides which column Label1 shows: the word when EJSWFlg is true, otherwise
    // the meaning. Both carry markup.
    for (bool EJSWFlg : { true, false }) {
        Harness h;
        h.writeFile("EJSW", EJSWFlg ? "True,True,False,1\r\n" : "False,True,False,1\r\n");
        QStringList lines;
        for (int r = 1; r <= 12; ++r)
            lines << QStringLiteral("<b>w%1</b>,<i>訳%1</i> a &lt; b,0").arg(r);
        TForm1 &w = h.startTest(lines);
        const QString shown = w.Label1->text();
        QVERIFY2(shown.startsWith(EJSWFlg ? "<b>w" : "<i>訳"), qPrintable(shown));
        // Measured in the font the label has now, because a long text may be shown at a smaller
        // size.
        QVERIFY(w.Label1->width() >= QFontMetrics(w.Label1->font()).horizontalAdvance(shown));
        for (const QLabel *label : w.findChildren<QLabel *>())
            QCOMPARE(label->textFormat(), Qt::PlainText);
    }
}

// The prompts the window speaks are read from the reviewed table, like the lists' texts;
// a prompt reworded here without its reading would be left to the engine's analysis.
void TestMainWindow::promptsHaveReviewedReadings()
{
    for (const QString &prompt : { TForm1::testPrompt, TForm1::displayPrompt })
        QVERIFY2(speech::tabledReading(prompt).has_value(), qPrintable(prompt));
}

// Creates the QApplication that widgets need. The moc include after it is required because the
// Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
