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

QTEST_MAIN(TestUiPorts)
#include "tst_uiports.moc"
