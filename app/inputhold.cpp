/*
 * Keeps input meant for one window from reaching it, by filtering events application-wide, cloning
 * those isInput() picks out and swallowing the originals. On destruction the filter comes off and
 * the clones are posted in arrival order, or dropped if the window is gone.
 */
#include "inputhold.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::ContextMenu:
    case QEvent::Enter:
    case QEvent::Leave:
        return true;
    default:
        return false;
    }
}

} // namespace

InputHold::InputHold(QWindow *window)
    : window_(window)
{
    if (window_)
        QCoreApplication::instance()->installEventFilter(this);
}

InputHold::~InputHold()
{
    QCoreApplication::instance()->removeEventFilter(this);
    if (!window_)
        return;
    // postEvent() takes ownership and deletes what it is given, so it gets a second clone; the
    // first stays with held_, which frees it.
    for (const std::shared_ptr<QEvent> &event : held_)
        QCoreApplication::postEvent(window_, event->clone());
}

bool InputHold::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != window_ || !isInput(event->type()))
        return false;
    held_ << std::shared_ptr<QEvent>(event->clone());
    return true;
}
