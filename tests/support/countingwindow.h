#pragma once

#include <QEvent>
#include <QTest>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

// A window that counts the key presses and update requests that reach it, to tell
// whether a blocking call held the learner's input and still let the window repaint.
class CountingWindow : public QWindow
{
public:
    int keyPresses = 0;
    int updates = 0;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            ++keyPresses;
        else if (event->type() == QEvent::UpdateRequest)
            ++updates;
        return QWindow::event(event);
    }
};

// Shows the window, then queues a key press and an update request as the window system
// does for a learner's key while the program is busy. False when the window never showed.
inline bool showWithQueuedKey(CountingWindow &window)
{
    window.resize(200, 100);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    QCoreApplication::processEvents();
    window.keyPresses = 0;
    window.updates = 0;
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
        &window, QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
    window.requestUpdate();
    return true;
}
