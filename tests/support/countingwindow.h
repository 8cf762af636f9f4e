#pragma once

#include <QEvent>
#include <QWindow>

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
