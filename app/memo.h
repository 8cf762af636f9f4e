#pragma once

#include <QPlainTextEdit>

// The main window's text area, seen as lines of text joined by CR LF. Adding a line or
// replacing the text by a different one reports a change (textChanged); clearing it
// and replacing it by the same text report nothing.
class Memo : public QPlainTextEdit
{
public:
    explicit Memo(QWidget *parent = nullptr);

    void addLine(const QString &line);
    void clearLines();
    // Replaces the whole text; `text` has CR LF line breaks.
    void replaceText(const QString &text);
    // The whole text with CR LF line breaks.
    QString text() const;
    int lineCount() const;
    // Line n (from 0); a line that does not exist reads as empty.
    QString line(int n) const;
    // The line (from 0) under a point y pixels from the top of the text area, from the
    // real layout; below the last line the lines are counted on at the last line's
    // height. -1 above the first line.
    int lineAt(int y) const;

protected:
    // A paste (Ctrl+V, Shift+Insert, a middle click, the menu) or a drop inserts only what
    // carries a format: with no program owning the clipboard the window system hands over an
    // empty source, which the toolkit's own insertion would take for one with text.
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
};
