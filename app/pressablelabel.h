#pragma once

#include <QAccessibleWidget>

class QLabel;

// How a screen reader sees a label that acts on a click: a push button named by its text,
// with a press action that clicks it as the mouse would.
class PressableLabel : public QAccessibleWidget
{
public:
    explicit PressableLabel(QLabel *label);

    // Marks `label` as pressable, with `description` saying what a press does.
    static void mark(QLabel *label, const QString &description);

    QString text(QAccessible::Text t) const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;

private:
    static QAccessibleInterface *factory(const QString &className, QObject *object);
};
