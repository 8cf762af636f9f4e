#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class Memo;
class QLabel;
class QLineEdit;
class TForm1;
class TForm2;

namespace a11y {

// The answer field's description: the display line, then the text area's lines when it
// holds a few of them (a question's choices, a verdict, a countdown digit), so a screen
// reader on the field hears what the window shows.
QString fieldDescription(const QString &caption, const QStringList &lines);

} // namespace a11y

// Names the main window's controls for a screen reader, makes its clickable labels
// pressable, and keeps the answer field's description in step with the display line
// and the text area.
class ScreenReaderSupport : public QObject
{
public:
    explicit ScreenReaderSupport(TForm1 &form);

    // Gives each settings button the text beside it as its description.
    static void describe(TForm2 &dialog);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();

    // Held apart from the window: events and changes still arrive while the window is
    // being destroyed, when its own members may no longer be read.
    QPointer<QLabel> label1_;
    QPointer<QLineEdit> edit1_;
    QPointer<Memo> memo1_;
};
