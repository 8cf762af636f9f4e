#include "uiports.h"

#include <QElapsedTimer>
#include <QLineEdit>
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

QTEST_MAIN(TestUiPorts)
#include "tst_uiports.moc"
