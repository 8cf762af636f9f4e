#include "memo.h"
#include "toolkittranslation.h"
#include "uiports.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

class TestUiPorts : public QObject
{
    Q_OBJECT

private slots:
    void pumpAndPauseHoldInput();
    void longPauseIsNeverShort();
    void toolkitTextsAreJapanese();
};

// Pump points and pauses let timers and painting run but keep the learner's keys
// queued until the running handler has returned.
void TestUiPorts::pumpAndPauseHoldInput()
{
    QLineEdit edit;
    edit.show();
    edit.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&edit));
    QtUiPorts ui;

    const auto typeLater = [&](const QString &text) {
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
            edit.windowHandle(), QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, text);
    };

    typeLater(QStringLiteral("a"));
    ui.pump();
    QVERIFY(edit.text().isEmpty());

    bool timerRan = false;
    QTimer::singleShot(10, [&] {
        timerRan = true;
        typeLater(QStringLiteral("b"));
    });
    QElapsedTimer clock;
    clock.start();
    ui.pause(60);
    QVERIFY(clock.elapsed() >= 55);
    QVERIFY(timerRan);
    QVERIFY(edit.text().isEmpty());

    QCoreApplication::processEvents();
    QCOMPARE(edit.text(), QStringLiteral("ab"));
}

// A pause of two seconds ends no earlier than asked. It starts 50 to 60 ms past a whole second
// of the monotonic clock: a coarse timer, allowed 5 % either way, would round its end down
// to the whole second and end that much early.
void TestUiPorts::longPauseIsNeverShort()
{
    QtUiPorts ui;
    QElapsedTimer clock;
    do {
        QTest::qSleep(1);
        clock.start();
    } while (clock.msecsSinceReference() % 1000 / 10 != 5);
    ui.pause(2000);
    QVERIFY2(clock.elapsed() >= 2000, qPrintable(QString::number(clock.elapsed())));
}

// After the start-up's loading of Qt's translation, the question box's buttons and the
// memo's context menu are Japanese.
void TestUiPorts::toolkitTextsAreJapanese()
{
    QVERIFY(installToolkitTranslation());
    QtUiPorts ui;
    QString yes;
    QString no;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        yes = box->button(QMessageBox::Yes)->text();
        no = box->button(QMessageBox::No)->text();
        box->button(QMessageBox::No)->click();
    });
    answer.start(10);
    QCOMPARE(ui.askYesNo(QStringLiteral("保存しますか")), UiPorts::No);
    QVERIFY2(yes.startsWith(QStringLiteral("はい")), qPrintable(yes));
    QVERIFY2(no.startsWith(QStringLiteral("いいえ")), qPrintable(no));

    Memo memo;
    const std::unique_ptr<QMenu> menu(memo.createStandardContextMenu());
    const QString undo = menu->actions().value(0)->text();
    QVERIFY2(undo.startsWith(QStringLiteral("元に戻す")), qPrintable(undo));
}

QTEST_MAIN(TestUiPorts)
#include "tst_uiports.moc"
