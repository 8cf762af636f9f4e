/*
 * Gives the window's controls the names and descriptions a screen reader announces. The
 * constructor sets the fixed texts once, then two triggers lead to refresh(): a repaint of the
 * display line and a change of the text area's document. refresh() rebuilds the answer field's
 * description from both through fieldDescription().
 */
#include "screenreadersupport.h"

#include "memo.h"
#include "pressablelabel.h"
#include "tform1.h"
#include "tform2.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace a11y {

QString fieldDescription(const QString &caption, const QStringList &lines)
{
    // Blank lines do not count towards the limit. Caption "apple" with lines "1 a", "" and " 2 b "
    // gives "apple。1 a、2 b"; with five filled lines the caption stands alone.
    constexpr qsizetype fewLines = 4;
    QStringList shown;
    for (const QString &line : lines)
        if (!line.trimmed().isEmpty())
            shown << line.trimmed();
    if (shown.isEmpty() || shown.size() > fewLines)
        return caption;
    return caption + QStringLiteral("。") + shown.join(QStringLiteral("、"));
}

} // namespace a11y

ScreenReaderSupport::ScreenReaderSupport(TForm1 &form)
    : QObject(&form)
    , label1_(form.Label1)
    , edit1_(form.Edit1)
    , memo1_(form.Memo1)
{
    form.Edit1->setAccessibleName(QStringLiteral("答えの番号・学年の文字"));
    form.Memo1->setAccessibleName(QStringLiteral("選択肢と単語リスト"));
    PressableLabel::mark(form.Label1, QStringLiteral("押すと読み上げます"));
    PressableLabel::mark(form.Label4, QStringLiteral("単語リストをファイルに保存します"));
    PressableLabel::mark(form.Label5, QStringLiteral("行を辞書の順に並べ替えます"));
    PressableLabel::mark(form.label6, QStringLiteral("入力欄の文字を探します"));

    // The display line has no change signal; a new caption is always painted.
    form.Label1->installEventFilter(this);
    connect(form.Memo1->document(), &QTextDocument::contentsChanged, this,
        &ScreenReaderSupport::refresh);
    refresh();
}

// The texts are copied at the time of the call, so a label that changes later needs another call.
void ScreenReaderSupport::describe(TForm2 &dialog)
{
    const std::pair<QPushButton *, QLabel *> rows[] = {
        { dialog.Button1, dialog.Label1 },
        { dialog.Button2, dialog.Label2 },
        { dialog.Button3, dialog.Label3 },
        { dialog.Button4, dialog.Label4 },
        { dialog.Button5, dialog.Label5 },
    };
    for (const auto &[button, label] : rows)
        button->setAccessibleDescription(label->text());
}

bool ScreenReaderSupport::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && watched == label1_)
        refresh();
    return QObject::eventFilter(watched, event);
}

void ScreenReaderSupport::refresh()
{
    // QPointer turns null once its control is destroyed, so a late paint or document change ends
    // here.
    if (!label1_ || !edit1_ || !memo1_)
        return;
    const Memo &memo = *memo1_;
    QStringList lines;
    // A list shown for editing is far longer than a question; it is not read out.
    if (memo.document()->blockCount() <= 5)
        for (int n = 0; n < memo.lineCount(); ++n)
            lines << memo.line(n);
    const QString description = a11y::fieldDescription(label1_->text(), lines);
    // Setting it announces a change, so only a real change is set.
    if (edit1_->accessibleDescription() != description)
        edit1_->setAccessibleDescription(description);
}
