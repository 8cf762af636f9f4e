#include "pressablelabel.h"

#include <QLabel>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace {

const char pressableProperty[] = "pressableLabel";

} // namespace

PressableLabel::PressableLabel(QLabel *label)
    : QAccessibleWidget(label, QAccessible::Button)
{ }

QAccessibleInterface *PressableLabel::factory(const QString &, QObject *object)
{
    auto *label = qobject_cast<QLabel *>(object);
    if (label && label->property(pressableProperty).toBool())
        return new PressableLabel(label);
    return nullptr;
}

void PressableLabel::mark(QLabel *label, const QString &description)
{
    static const bool installed = [] {
        QAccessible::installFactory(&PressableLabel::factory);
        return true;
    }();
    Q_UNUSED(installed);
    label->setProperty(pressableProperty, true);
    label->setAccessibleDescription(description);
    // With a screen reader running, the label may already have its plain interface.
    QAccessibleInterface *current = QAccessible::queryAccessibleInterface(label);
    if (current && current->role() != QAccessible::Button)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(current));
}

QString PressableLabel::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
        return static_cast<const QLabel *>(widget())->text();
    return QAccessibleWidget::text(t);
}

QStringList PressableLabel::actionNames() const
{
    return QStringList { pressAction() } + QAccessibleWidget::actionNames();
}

void PressableLabel::doAction(const QString &actionName)
{
    if (actionName != pressAction()) {
        QAccessibleWidget::doAction(actionName);
        return;
    }
    const QWidget *label = widget();
    QWindow *window = label->window()->windowHandle();
    if (!window || !label->isVisible())
        return;
    // Through the window system, like a real click: a press made while a handler pauses
    // waits for it, and a modal dialog keeps it from the window behind. Near the top left
    // corner, which stays put when a new caption resizes the label meanwhile.
    const QPoint inside(qMin(2, label->width() - 1), qMin(2, label->height() - 1));
    const QPointF local = label->mapTo(label->window(), inside);
    const QPointF global = label->mapToGlobal(inside);
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
        window, local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
        window, local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
}
