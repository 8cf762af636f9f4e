// Display mode: saving, sorting and searching the list shown in the memo.
#include "tform1.h"

#include "fileerror.h"
#include "fileio.h"
#include "linesort.h"
#include "listfile.h"
#include "memo.h"
#include "savecheck.h"
#include "textcodec.h"
#include "textsearch.h"
#include "uiports.h"

#include <QDir>
#include <QLineEdit>
#include <QLocale>
#include <QTextCursor>

namespace {

// The memo's document counts a line break as one character, its text as CR LF.
int documentPosition(const QString &text, qsizetype position)
{
    return int(position - QStringView(text).first(position).count(u"\r\n"));
}

// Selects `length` characters from `start` (from 0, in the memo's CR LF text) and
// scrolls them into view.
void selectInMemo(Memo *memo, qsizetype start, qsizetype length)
{
    const QString text = memo->text();
    QTextCursor cursor(memo->document());
    cursor.setPosition(documentPosition(text, start));
    cursor.setPosition(documentPosition(text, start + length), QTextCursor::KeepAnchor);
    memo->setTextCursor(cursor);
    memo->ensureCursorVisible();
}

// Whether the list file holds other bytes than display mode loaded or last saved: another
// program (an editor, a sync tool) has written it since. A file that is gone or cannot be
// read has nothing a save could lose that the learner could be asked about.
bool changedSinceLoaded(const QString &path, const QByteArray &digest)
{
    try {
        return vocab::bytesDigest(vocab::readFileBytes(path)) != digest;
    } catch (const vocab::FileError &) {
        return false;
    }
}

} // namespace

void TForm1::Label4Click()
{
    const QString path = listPath(state_.Filename);
    const QString text = Memo1->text();
    if (changedSinceLoaded(path, state_.memoDigest)) {
        state_.YN = seams_.ui.askYesNo(QStringLiteral(
            "%1 は読み込んだ後にほかのプログラムで変更されています。上書きしますか？")
                                           .arg(QDir::toNativeSeparators(path)));
        if (state_.YN == UiPorts::No)
            return;
    }
    // The file would hold "?" for what it cannot store (or the reader would refuse) for
    // good: ask first.
    const bool loses = viewer::saveLosesCharacters(text, state_.memoEncoding);
    if (loses) {
        state_.YN = seams_.ui.askYesNo(
            QStringLiteral("保存できない文字は ? に置き換わります。保存しますか"));
        if (state_.YN == UiPorts::No)
            return;
    }
    state_.memoDigest = vocab::writeListText(path, text, state_.memoEncoding);
    // The memo shows the list as the file now holds it, "?" and all.
    if (loses)
        Memo1->replaceText(vocab::storableText(text, state_.memoEncoding));
    state_.memo1changed = false;
    seams_.ui.inform(QStringLiteral("保存しました。"));
}

void TForm1::Label5Click()
{
    // A text pasted past the lists' limit is not sorted: it would take seconds with the
    // window standing still.
    if (viewer::lineCount(Memo1->text()) > vocab::kMaxRows) {
        seams_.ui.inform(vocab::tooManyLines());
        return;
    }
    Memo1->replaceText(viewer::sortedText(Memo1->text(), QLocale()));
    Memo1->setFocus();
}

void TForm1::label6Click()
{
    const QString needle = Edit1->text();
    if (needle.isEmpty()) {
        seams_.ui.inform(QStringLiteral("Editに検索文字列を入れてください"));
        return;
    }
    const QString text = Memo1->text();
    for (;;) {
        state_.index = int(viewer::findAfter(text, needle, state_.index));
        if (state_.index > 0) {
            Memo1->setFocus();
            selectInMemo(Memo1, state_.index - 1, needle.size());
            return;
        }
        state_.YN
            = seams_.ui.askYesNo(QStringLiteral("文字列が見つかりません。最初から検索しますか？"));
        if (state_.YN == UiPorts::No)
            return;
        state_.index = 0;
    }
}
