#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWindow>

#include <memory>

class QEvent;

// Holds the learner's input to one window while it lives, and hands it to the window
// in its order when it goes, through the event queue: keys and clicks that arrive while
// a handler speaks reach the window once that handler has returned. A request to close
// the window is not held.
class InputHold : public QObject
{
public:
    explicit InputHold(QWindow *window);
    ~InputHold() override;
    InputHold(const InputHold &) = delete;
    InputHold &operator=(const InputHold &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWindow> window_;
    QList<std::shared_ptr<QEvent>> held_;
};
