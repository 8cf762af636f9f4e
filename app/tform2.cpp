/*
 * Builds the fixed-size settings dialog; its button handlers write straight into the program state
 * and word tables it shares with the main window, so there is nothing to cancel or apply. The
 * first show runs FormActivate, which clears setteiFlg and enables the buttons that suit a running
 * test or none. After exec returns, Button7Click reads setteiFlg: 0 skips the refresh, 1 renews
 * the prompts, 2 also drops prefetched speech and empties the memo.
 */
#include "tform2.h"

#include "screenreadersupport.h"
#include "uiports.h"

#include <QLabel>
#include <QPushButton>

#include <iterator>

TForm2::TForm2(ProgramState &state, vocab::WordTables &tables, UiPorts &ui, QWidget *parent)
    : QDialog(parent)
    , state_(state)
    , tables_(tables)
    , ui_(ui)
{
    setWindowTitle(QStringLiteral("設定"));
    QFont font;
    font.setFamilies({ QStringLiteral("Tahoma"), QStringLiteral("Noto Sans CJK JP"),
        QStringLiteral("DejaVu Sans") });
    font.setPointSize(8);
    setFont(font);
    setFixedSize(447, 227);

    const auto button = [this](const QString &caption, int y) {
        auto *b = new QPushButton(caption, this);
        b->setGeometry(16, y, 75, 25);
        return b;
    };
    const auto label = [this](const QString &caption, int y) {
        auto *l = new QLabel(caption, this);
        l->setTextFormat(Qt::PlainText);
        l->move(112, y);
        // No layout manages the children, so each label has to take its text's size itself.
        l->adjustSize();
        return l;
    };
    Button1 = button(QStringLiteral("正答初期化"), 16);
    Label1 = label(QStringLiteral("正答のデータを全部「正答でない」にします。"), 21);
    Button2 = button(QStringLiteral("英日切替"), 59);
    Label2 = label(QStringLiteral("英→日\u3000日→英を切り替えます。"), 64);
    Button3 = button(QStringLiteral("試験or表示"), 104);
    Label3 = label(QStringLiteral("テストモードと表示モードに切り替えます。"), 112);
    Button5 = button(QStringLiteral("1 or10"), 148);
    Label5 = label(QStringLiteral("誤答問題数を切り替えます"), 153);
    Button4 = button(QStringLiteral("音声切替"), 194);
    Label4 = label(QStringLiteral("音声のon/offを切り替えます。"), 199);

    // 音声切替 at the bottom comes before "1 or10" above it.
    QWidget *const tabOrder[] = { Button1, Button2, Button3, Button4, Button5 };
    for (std::size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm2::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm2::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm2::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TForm2::Button5Click);
    ScreenReaderSupport::describe(*this);
}

void TForm2::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Once per instance: a confirmation box must not reset what its button just set.
    if (!activated_) {
        activated_ = true;
        // Qt places a dialog before it knows the dialog's own frame; on Windows that leaves
        // it off the main window's centre by half a title bar.
        if (const QWidget *main = parentWidget()) {
            QRect frame = frameGeometry();
            frame.moveCenter(main->window()->frameGeometry().center());
            move(frame.topLeft());
        }
        FormActivate();
    }
}

void TForm2::FormActivate()
{
    // A dialog closed without a click must leave 0: a 2 kept from an earlier opening would empty
    // the memo again.
    state_.setteiFlg = 0;
    Button4->setEnabled(true);
    // The direction and mode buttons are off during a test because judge and Test1 read EJSWFlg
    // for each question.
    Button1->setEnabled(state_.TeststFLG);
    Button2->setEnabled(!state_.TeststFLG);
    Button3->setEnabled(!state_.TeststFLG);
}

void TForm2::confirmAndClose(const QString &message)
{
    ui_.inform(message);
    close();
}

void TForm2::Button1Click()
{
    state_.setteiFlg = 0;
    // Rows count from 1, so an empty list (Hmax 0) changes nothing.
    for (int i = 1; i <= tables_.Hmax; ++i)
        tables_.Htango(i, 3) = QStringLiteral("0");
    confirmAndClose(QStringLiteral("初期化完了しました"));
}

void TForm2::Button2Click()
{
    state_.setteiFlg = 1;
    state_.EJSWFlg = !state_.EJSWFlg;
    confirmAndClose(QStringLiteral("切り替えました"));
}

void TForm2::Button3Click()
{
    state_.setteiFlg = 2;
    // Flipped before the dialog closes, since Button7Click picks the test or display prompt by the
    // new value.
    state_.TMDFLG = !state_.TMDFLG;
    confirmAndClose(QStringLiteral("切り替えました"));
}

void TForm2::Button4Click()
{
    // Leaves setteiFlg at 0; the test steps read onseiFLG afresh each time they might speak.
    state_.onseiFLG = !state_.onseiFLG;
    confirmAndClose(QStringLiteral("切り替えました"));
}

void TForm2::Button5Click()
{
    // Any value but 1 becomes 1. Test0 passes GTMS to the draw, so a running test keeps its
    // questions.
    state_.GTMS = state_.GTMS == 1 ? 10 : 1;
    confirmAndClose(QStringLiteral("誤答問数を%1に替えました").arg(state_.GTMS));
}
