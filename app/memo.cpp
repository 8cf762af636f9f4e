#include "memo.h"

#include <QMimeData>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

Memo::Memo(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the next control: a tab typed into a choice line would change the
    // text that is judged.
    setTabChangesFocus(true);
}

void Memo::addLine(const QString &line)
{
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    // An empty last block is the place after a final line break: fill it, as a line
    // list would, instead of leaving a blank line above the new one.
    if (!cursor.block().text().isEmpty())
        cursor.insertBlock();
    cursor.insertText(line);
}

void Memo::clearLines()
{
    const QSignalBlocker blocker(this);
    clear();
}

void Memo::replaceText(const QString &text)
{
    if (text == this->text())
        return;
    QString plain = text;
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    setPlainText(plain);
}

QString Memo::text() const
{
    QString raw = document()->toRawText();
    raw.replace(QChar::ParagraphSeparator, QLatin1String("\r\n"));
    return raw;
}

int Memo::lineCount() const
{
    const QTextBlock last = document()->lastBlock();
    return last.text().isEmpty() ? document()->blockCount() - 1 : document()->blockCount();
}

QString Memo::line(int n) const
{
    if (n < 0 || n >= lineCount())
        return {};
    return document()->findBlockByNumber(n).text();
}

int Memo::lineAt(int y) const
{
    const QPointF offset = contentOffset();
    QTextBlock block = document()->firstBlock();
    const QRectF first = blockBoundingGeometry(block).translated(offset);
    if (y < first.top())
        return -1;
    QRectF rect = first;
    for (; block.isValid(); block = block.next()) {
        rect = blockBoundingGeometry(block).translated(offset);
        if (y < rect.bottom())
            return block.blockNumber();
    }
    const int last = document()->blockCount() - 1;
    const double height = rect.height() > 0 ? rect.height() : fontMetrics().lineSpacing();
    return last + 1 + int(std::floor((y - rect.bottom()) / height));
}

bool Memo::canInsertFromMimeData(const QMimeData *source) const
{
    return source && !source->formats().isEmpty() && QPlainTextEdit::canInsertFromMimeData(source);
}

void Memo::insertFromMimeData(const QMimeData *source)
{
    if (source && !source->formats().isEmpty())
        QPlainTextEdit::insertFromMimeData(source);
}
