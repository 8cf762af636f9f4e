/*
 * Checks what a screen reader gets from the main window and the settings dialog: names, roles,
 * descriptions and press actions, read through Qt's accessibility interface. Small helpers fetch a
 * widget's interface, read its description and trigger its press action. The description table
 * calls a11y::fieldDescription directly; the other tests take their state, word lists and recorded
 * messages from a Harness. A press may take effect only after doAction has returned, so its
 * results are awaited with QTRY macros, or given a short wait where nothing is expected to happen.
 */
#include "harness.h"
#include "screenreadersupport.h"
#include "tform2.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QStandardPaths>

namespace {

// Qt's accessibility cache owns the interface returned here, so callers use it and never delete
// it.
QAccessibleInterface *accessible(QWidget *widget)
{
    return QAccessible::queryAccessibleInterface(widget);
}

QString description(QWidget *widget)
{
    return accessible(widget)->text(QAccessible::Description);
}

// Presses a control through its accessible action, as a screen reader does.
void press(QWidget *widget)
{
    // If the widget offers no actions, QVERIFY records the failure and leaves this helper only;
    // the calling test carries on.
    QAccessibleActionInterface *actions = accessible(widget)->actionInterface();
    QVERIFY(actions);
    actions->doAction(QAccessibleActionInterface::pressAction());
}

// Counts the mouse presses that reach a widget.
class PressCounter : public QObject
{
public:
    int presses = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            ++presses;
        // False lets the event go on to the widget, so counting does not change what a press does.
        return false;
    }
};

} // namespace

class TestScreenReader : public QObject
{
    Q_OBJECT

private slots:
    // Points QStandardPaths at test locations before the first test runs, which keeps the tests
    // out of the user's own folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void fieldDescription_data();
    void fieldDescription();
    void controlsAreNamed();
    void clickableLabelsArePressable_data();
    void clickableLabelsArePressable();
    void pressingTheDisplayLineSpeaksIt();
    void pressingSortSortsTheList();
    void hiddenLabelsIgnoreAPress();
    void pressDuringAPauseWaits();
    void answerFieldFollowsTheTest();
    void settingsButtonsSayWhatTheyDo();
};

// Expected form: the caption, then "。", then the trimmed lines joined by "、". Lines that are blank
// after trimming are dropped, so "", "bad!!", "  " adds just "。bad!!", and with no line left the
// caption stands alone without "。".
void TestScreenReader::fieldDescription_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("expected");
    const QString word = QStringLiteral("オレンジ");
    QTest::newRow("prompt, empty area")
        << TForm1::testPrompt << QStringList() << TForm1::testPrompt;
    QTest::newRow("four choices") << word << QStringList { "noodle", "orange", "month", "lunch" }
                                  << QStringLiteral("オレンジ。noodle、orange、month、lunch");
    QTest::newRow("verdict") << word << QStringList { "Good!!" }
                             << QStringLiteral("オレンジ。Good!!");
    QTest::newRow("countdown digit, padded")
        << QStringLiteral("1,2,3,4 で答えてください！！") << QStringList { "    3" }
        << QStringLiteral("1,2,3,4 で答えてください！！。3");
    QTest::newRow("blank lines left out")
        << word << QStringList { "", "bad!!", "  " } << QStringLiteral("オレンジ。bad!!");
    // This row and "four choices" fix the limit between them: four lines are read out, five leave
    // the caption alone.
    QTest::newRow("five lines are a list, not read")
        << TForm1::testPrompt << QStringList { "a", "b", "c", "d", "e" } << TForm1::testPrompt;
}

void TestScreenReader::fieldDescription()
{
    QFETCH(QString, caption);
    QFETCH(QStringList, lines);
    QFETCH(QString, expected);
    QCOMPARE(a11y::fieldDescription(caption, lines), expected);
}

void TestScreenReader::controlsAreNamed()
{
    // Names and roles are expected to be in place once create() has returned, without start().
    Harness h;
    TForm1 &w = h.create();
    QCOMPARE(
        accessible(w.Edit1)->text(QAccessible::Name), QStringLiteral("答えの番号・学年の文字"));
    QCOMPARE(accessible(w.Edit1)->role(), QAccessible::EditableText);
    QCOMPARE(accessible(w.Memo1)->text(QAccessible::Name), QStringLiteral("選択肢と単語リスト"));
}

void TestScreenReader::clickableLabelsArePressable_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("name");
    QTest::newRow("display line") << "Label1" << TForm1::testPrompt;
    QTest::newRow("save") << "Label4" << QStringLiteral("保存");
    QTest::newRow("sort") << "Label5" << QStringLiteral("整列");
    QTest::newRow("search") << "label6" << QStringLiteral("検索");
}

// Each is a push button named by its caption, with a press action and a description.
void TestScreenReader::clickableLabelsArePressable()
{
    QFETCH(QString, label);
    QFETCH(QString, name);
    Harness h;
    TForm1 &w = h.start();
    // The data table can only name the labels, since the widgets do not exist until the harness
    // has made the window. The map turns a name into its widget, and at() throws on a name it does
    // not know.
    const std::map<QString, QLabel *> labels = { { "Label1", w.Label1 }, { "Label4", w.Label4 },
        { "Label5", w.Label5 }, { "label6", w.label6 } };
    QAccessibleInterface *iface = accessible(labels.at(label));
    QCOMPARE(iface->role(), QAccessible::Button);
    QCOMPARE(iface->text(QAccessible::Name), name);
    QVERIFY(!iface->text(QAccessible::Description).isEmpty());
    QVERIFY(iface->actionInterface());
    QVERIFY(iface->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::pressAction()));
}

// The press reaches the label as a click does: with speech on it speaks the caption,
// with speech off nothing is said.
void TestScreenReader::pressingTheDisplayLineSpeaksIt()
{
    Harness h;
    TForm1 &w = h.start();
    h.state().onseiFLG = true;
    press(w.Label1);
    QTRY_COMPARE(h.ui.entries("speak"), QStringList { "speak " + TForm1::testPrompt });

    h.state().onseiFLG = false;
    press(w.Label1);
    // Silence cannot be awaited with QTRY_COMPARE. The fixed wait gives a late press time to
    // speak; the count then has to stay at the one entry left by the first press.
    QTest::qWait(50);
    QCOMPARE(h.ui.entries("speak").size(), 1);
}

void TestScreenReader::pressingSortSortsTheList()
{
    Harness h;
    h.writeList(TForm1::listNames[0], { "b,x,0", "a,x,0" });
    TForm1 &w = h.start();
    // With TMDFLG false the window is in display mode, where Button1 shows the list and the sort
    // label becomes visible. A hidden label would ignore the press.
    h.state().TMDFLG = false;
    w.Button1->click();
    QVERIFY(w.Label5->isVisible());
    press(w.Label5);
    QTRY_COMPARE(w.Memo1->text(), QStringLiteral("a,x,0\r\nb,x,0\r\n"));
}

// In test mode 保存, 整列 and 検索 are hidden: a press on them does nothing.
void TestScreenReader::hiddenLabelsIgnoreAPress()
{
    Harness h;
    h.writeList(TForm1::listNames[0], { "b,x,0", "a,x,0" });
    TForm1 &w = h.start();
    // The lines are out of order on purpose, so a sort that did run would show as a, b.
    w.Memo1->replaceText(QStringLiteral("b\r\na\r\n"));
    press(w.Label5);
    press(w.Label4);
    QTest::qWait(50);
    QCOMPARE(w.Memo1->text(), QStringLiteral("b\r\na\r\n"));
    QVERIFY(h.ui.entries("info").isEmpty() && h.ui.entries("ask").isEmpty());
}

// A press made while a handler pauses is held, as a click is, until the handler is done.
void TestScreenReader::pressDuringAPauseWaits()
{
    Harness h;
    h.writeList(TForm1::listNames[0], Harness::words(12));
    TForm1 &w = h.start();
    PressCounter counter;
    w.Label1->installEventFilter(&counter);
    // -1 means that no pause has been seen yet. Later pauses return early, so only the first one
    // is measured.
    int duringPause = -1;
    h.ui.onPause = [&](int) {
        if (duringPause >= 0)
            return;
        press(w.Label1);
        // Delivers queued events other than user input. A press that was merely posted to the
        // label would arrive here and be counted.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        duringPause = counter.presses;
    };
    w.Button1->click();
    // Zero proves two things: a pause did happen, as -1 would fail, and the press had not arrived
    // by then. Afterwards exactly one must come through, neither lost nor doubled.
    QCOMPARE(duringPause, 0);
    QTRY_COMPARE(counter.presses, 1);
}

// The field that holds the focus in a test carries the prompt, the word asked with its
// choices, and the verdict.
void TestScreenReader::answerFieldFollowsTheTest()
{
    Harness h;
    h.writeList(TForm1::listNames[0], Harness::words(12));
    TForm1 &w = h.start();
    QTRY_COMPARE(description(w.Edit1), TForm1::testPrompt);

    QString duringVerdict;
    // The last pause before the next question is the verdict's.
    h.ui.onPause = [&](int) { duringVerdict = description(w.Edit1); };
    w.Button1->click();
    QStringList choices;
    for (int n = 0; n < 4; ++n)
        choices << w.Memo1->line(n);
    QCOMPARE(description(w.Edit1), w.Label1->text() + QStringLiteral("。") + choices.join("、"));

    // Kept before the answer is typed, because the label has moved on to the next word by the time
    // the verdict's description is compared.
    const QString word = w.Label1->text();
    QTest::keyClicks(w.Edit1, QString::number(h.rightLine()));
    QCOMPARE(duringVerdict, word + QStringLiteral("。Good!!"));
}

void TestScreenReader::settingsButtonsSayWhatTheyDo()
{
    Harness h;
    h.create();
    // Built directly on the harness's state, tables and ui, so the descriptions are checked
    // without opening the dialog from the main window.
    TForm2 dialog(h.state(), h.tables(), h.ui);
    const std::pair<QPushButton *, QLabel *> rows[] = {
        { dialog.Button1, dialog.Label1 },
        { dialog.Button2, dialog.Label2 },
        { dialog.Button3, dialog.Label3 },
        { dialog.Button4, dialog.Label4 },
        { dialog.Button5, dialog.Label5 },
    };
    for (const auto &[button, label] : rows) {
        QCOMPARE(accessible(button)->text(QAccessible::Name), button->text());
        QCOMPARE(description(button), label->text());
    }
}

QTEST_MAIN(TestScreenReader)
#include "tst_screenreader.moc"
