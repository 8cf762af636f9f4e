// Return on a focused button and clicks on the labels 保存, 整列 and 検索: one click for one
// press, and only a press released over the label it started on.
#include "harness.h"
#include "settingsdriver.h"

#include <QSignalSpy>
#include <QStandardPaths>

namespace {

// Display mode through the settings dialog.
TForm1 &startInDisplayMode(Harness &h)
{
    TForm1 &w = h.start();
    pressInSettings(w, &TForm2::Button3);
    return w;
}

void pressReturn(QWidget *widget, bool autoRepeat)
{
    QKeyEvent press(
        QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), autoRepeat);
    QApplication::sendEvent(widget, &press);
}

} // namespace

class TestKeysAndClicks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void heldReturnClicksOnce();
    void labelClicksOnlyWhereReleased_data();
    void labelClicksOnlyWhereReleased();
};

// A held Return repeats its key press; only the first clicks the focused button. Here the
// button keeps the focus: the learner declines to drop the edits shown, once.
void TestKeysAndClicks::heldReturnClicksOnce()
{
    Harness h;
    h.writeList(TForm1::listNames[0], { QStringLiteral("apple,りんご,1") });
    h.writeList(TForm1::listNames[1], { QStringLiteral("book,本,1") });
    TForm1 &w = startInDisplayMode(h);
    w.Button1->click();
    w.Memo1->insertPlainText(QStringLiteral("x"));
    h.ui.log.clear();
    h.ui.answers = { UiPorts::No, UiPorts::No, UiPorts::No, UiPorts::No, UiPorts::No };
    QSignalSpy clicks(w.Button2, &QPushButton::clicked);
    w.Button2->setFocus();

    pressReturn(w.Button2, false);
    for (int i = 0; i < 4; ++i)
        pressReturn(w.Button2, true);

    QCOMPARE(clicks.size(), 1);
    QCOMPARE(h.ui.entries("ask"), QStringList { "ask 文書は保存されていません。読み込みますか" });
    QCOMPARE(h.state().Filename, TForm1::listNames[0]);
    QCOMPARE(w.focusWidget(), w.Button2);
}

void TestKeysAndClicks::labelClicksOnlyWhereReleased_data()
{
    QTest::addColumn<QPoint>("release"); // from the label's top left
    QTest::addColumn<bool>("sorted");
    QTest::newRow("released over it") << QPoint(3, 3) << true;
    QTest::newRow("released left of it") << QPoint(-30, 3) << false;
    QTest::newRow("released below it") << QPoint(3, 60) << false;
}

// 整列 sorts on a left press released over it; a press dragged off it clicks nothing.
void TestKeysAndClicks::labelClicksOnlyWhereReleased()
{
    QFETCH(QPoint, release);
    QFETCH(bool, sorted);
    Harness h;
    h.writeList(
        TForm1::listNames[0], { QStringLiteral("cat,猫,1"), QStringLiteral("apple,りんご,1") });
    TForm1 &w = startInDisplayMode(h);
    w.Button1->click();
    const QString shown = w.Memo1->text();

    QTest::mousePress(w.Label5, Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseRelease(w.Label5, Qt::LeftButton, {}, release);

    QCOMPARE(w.Memo1->text() != shown, sorted);
    QCOMPARE(h.state().memo1changed, sorted);
}

QTEST_MAIN(TestKeysAndClicks)
#include "tst_keysandclicks.moc"
