/*
 * Runs the main window: builds its controls at fixed positions, turns clicks, keys and typing into
 * handler calls, and either starts a test or loads a list into the memo, depending on TMDFLG.
 * Buttons arrive as signals, while labels and the memo's mouse presses arrive through
 * eventFilter(). Handlers that may speak or fail run inside guarded(), which counts nesting, shows
 * exceptions as messages and ends the input hold that speak() began. closeEvent() reads the same
 * count to tell whether a handler is still under way.
 */
#include "tform1.h"

#include "fileerror.h"
#include "inputhold.h"
#include "linesort.h"
#include "listfile.h"
#include "memo.h"
#include "randomsource.h"
#include "screenreadersupport.h"
#include "settingsfile.h"
#include "speaker.h"
#include "textcodec.h"
#include "uiports.h"

#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

#include <exception>
#include <utility>

const QString TForm1::testPrompt = QStringLiteral("どの学年の単語テストをしますか？");
const QString TForm1::displayPrompt = QStringLiteral("どの学年の単語を表示しますか？");
// The order is fixed by position: the grade buttons and the letters in Test3() index this list, so
// "c" and Button3 both open entry 2, 中学3年.
const QStringList TForm1::listNames = {
    QStringLiteral("中学1年"),
    QStringLiteral("中学2年"),
    QStringLiteral("中学3年"),
    QStringLiteral("高校1年"),
    QStringLiteral("高校2年"),
    QStringLiteral("高校3年"),
    QStringLiteral("特別1"),
    QStringLiteral("特別2"),
};

namespace {

// The designer's faces, then what a Linux desktop has in their place.
QFont uiFont(int points)
{
    QFont font;
    font.setFamilies({ QStringLiteral("Tahoma"), QStringLiteral("Noto Sans CJK JP"),
        QStringLiteral("DejaVu Sans") });
    font.setPointSize(points);
    return font;
}

QFont memoFont()
{
    QFont font;
    font.setFamilies({ QStringLiteral("ＭＳ 明朝"), QStringLiteral("MS Mincho"),
        QStringLiteral("Noto Serif CJK JP"), QStringLiteral("Noto Serif") });
    font.setPointSize(14);
    font.setBold(true);
    return font;
}

} // namespace

TForm1::TForm1(const QString &programDir, Program &program, Seams seams, QWidget *parent)
    : QWidget(parent)
    , state_(program.state)
    , tables_(program.tables)
    , seams_(seams)
{
    setWindowTitle(QStringLiteral("Vokaru"));
    setFont(uiFont(8));
    resize(422, 361);
    createControls();
    new ScreenReaderSupport(*this);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // The trailing slash is required, as listPath() and the settings calls append file names
    // directly. It has to be set before FormCreate(), which reads the settings from this folder.
    state_.DrtPath = QDir(programDir).absolutePath() + QLatin1Char('/');
    // Run through guarded(), so a std::exception from reading or writing the settings becomes a
    // message and the window is still constructed.
    guarded([this] { FormCreate(); });
}

TForm1::~TForm1() = default;

void TForm1::createControls()
{
    const auto button = [this](const QString &caption, int x, int y, int w) {
        auto *b = new QPushButton(caption, this);
        b->setGeometry(x, y, w, 25);
        return b;
    };
    const auto label = [this](const QString &caption, int x, int y, const QFont &font) {
        auto *l = new QLabel(caption, this);
        // Words come from list files: "<b>" in one is text, not markup.
        l->setTextFormat(Qt::PlainText);
        l->setFont(font);
        l->move(x, y);
        l->adjustSize();
        return l;
    };

    Button1 = button(QStringLiteral("中学1年(a)"), 24, 16, 77);
    Button2 = button(QStringLiteral("中学2年(b)"), 119, 16, 75);
    Button3 = button(QStringLiteral("中学3年(c)"), 214, 16, 75);
    Button4 = button(QStringLiteral("高校1年(d)"), 310, 16, 75);
    button5 = button(QStringLiteral("高校2年(e)"), 24, 47, 77);
    Button6 = button(QStringLiteral("高校3年(f)"), 119, 47, 75);
    Button8 = button(QStringLiteral("特別1(ｇ)"), 214, 47, 75);
    Button9 = button(QStringLiteral("特別2(ｈ)"), 310, 47, 75);
    Button7 = button(QStringLiteral("設定"), 368, 300, 46);

    Label1 = label(QStringLiteral("Label1"), 24, 88, uiFont(20));
    Label3 = label(QStringLiteral("0/10"), 24, 300, uiFont(12));
    label6 = label(QStringLiteral("検索"), 277, 305, uiFont(8));
    Label5 = label(QStringLiteral("整列"), 309, 305, uiFont(8));
    Label4 = label(QStringLiteral("保存"), 339, 305, uiFont(8));
    label2 = label(QStringLiteral("Sorakumo"), 152, 337, uiFont(10));
    for (QLabel *l : { Label1, Label4, Label5, label6 })
        l->installEventFilter(this);

    Memo1 = new Memo(this);
    Memo1->setGeometry(24, 127, 390, 162);
    Memo1->setFont(memoFont());
    Memo1->setPlainText(QStringLiteral("Memo1"));
    // Mouse events in a scroll area go to its viewport, so a filter on Memo1 itself would not see
    // the presses.
    Memo1->viewport()->installEventFilter(this);

    Edit1 = new QLineEdit(this);
    Edit1->setGeometry(152, 300, 109, 26);
    Edit1->setFont(uiFont(11));

    QWidget *const tabOrder[] = { Button1, Button2, Button3, Memo1, Edit1, Button4, button5,
        Button6, Button7, Button8, Button9 };
    // setTabOrder() links two widgets at a time, so eleven controls take ten calls, each starting
    // from the widget the last one ended with.
    for (std::size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    const std::pair<QPushButton *, void (TForm1::*)()> clicks[] = {
        { Button1, &TForm1::Button1Click },
        { Button2, &TForm1::Button2Click },
        { Button3, &TForm1::Button3Click },
        { Button4, &TForm1::Button4Click },
        { button5, &TForm1::button5Click },
        { Button6, &TForm1::Button6Click },
        { Button8, &TForm1::Button8Click },
        { Button9, &TForm1::Button9Click },
    };
    for (const auto &[b, handler] : clicks)
        connect(b, &QPushButton::clicked, this,
            [this, handler = handler] { guarded([this, handler] { (this->*handler)(); }); });
    connect(Button7, &QPushButton::clicked, this, [this] { guarded([this] { Button7Click(); }); });
    connect(Edit1, &QLineEdit::textChanged, this, [this] { guarded([this] { Edit1Change(); }); });
    // Connected only after the placeholder text was set above, so that text does not mark the memo
    // as changed. It needs no guarded(), because the handler just sets a flag.
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] { Memo1Change(); });
}

// Handlers nest: a handler that sets Edit1's text makes Edit1Change() run inside it, taking the
// depth from 1 to 2 and back to 1. The hold on input is dropped only at 0, so keys and clicks wait
// for the outermost handler, not the inner one. Exceptions stop at the level that raised them, and
// the caller then carries on.
template<typename Handler> void TForm1::guarded(Handler &&handler)
{
    ++handlerDepth_;
    try {
        handler();
    } catch (const std::exception &error) {
        seams_.ui.showError(QString::fromUtf8(error.what()));
    }
    if (--handlerDepth_ == 0)
        inputHold_.reset();
}

bool TForm1::event(QEvent *event)
{
    // Only the first activation counts: later ones (after a message box, the settings
    // dialog or another program) would reset the question on screen.
    if (event->type() == QEvent::WindowActivate && !activated_) {
        // Set before FormActivate() runs, so that another activation arriving while it speaks does
        // not start it a second time.
        activated_ = true;
        const bool result = QWidget::event(event);
        guarded([this] { FormActivate(); });
        return result;
    }
    return QWidget::event(event);
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    // Both kinds of press count for Label1 and the memo, so a double-click there acts twice,
    // unlike on the labels handled further down.
    const bool press
        = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (press && watched == Label1) {
        guarded([this] { Label1MouseDown(); });
    } else if (press && watched == Memo1->viewport()) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const Qt::MouseButton button = mouse->button();
        const int y = int(mouse->position().y());
        guarded([this, button, y] { Memo1MouseDown(button, y); });
    } else if (event->type() == QEvent::MouseButtonPress) {
        // Only a single press starts a label's click: the second press of a double-click
        // (MouseButtonDblClick) does not, so a double-click searches or sorts once.
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            pressedLabel_ = watched;
    } else if (event->type() == QEvent::MouseButtonRelease) {
        // A label's click: the left button pressed on it and released over it.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const auto *label = qobject_cast<QLabel *>(watched);
        // The button is tested first, so releasing another button leaves pressedLabel_ alone. A
        // left release clears it whether or not the click counts: press on Label4, drag off and
        // let go, and nothing is saved, nor does a stale press remain for the next release.
        const bool pressedHere
            = mouse->button() == Qt::LeftButton && std::exchange(pressedLabel_, nullptr) == watched;
        if (label && pressedHere && label->rect().contains(mouse->position().toPoint())) {
            if (label == Label4)
                guarded([this] { Label4Click(); });
            else if (label == Label5)
                guarded([this] { Label5Click(); });
            else if (label == label6)
                guarded([this] { label6Click(); });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::keyPressEvent(QKeyEvent *event)
{
    // A push button outside a dialog takes only Space; Return and Enter it leaves to its
    // window, which clicks it here, as the settings dialog's buttons are clicked.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    auto *button = qobject_cast<QPushButton *>(focusWidget());
    if (enter && button && button->isEnabled() && !event->isAutoRepeat()) {
        button->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // Display mode keeps a list with its edits on screen whatever stateFlg says (a direction
    // switch leaves it there); in test mode the memo holds only the program's own lines.
    if (!state_.TMDFLG && state_.memo1changed) {
        state_.YN = seams_.ui.askYesNo(QStringLiteral("文書は保存されていません。終了しますか"));
        if (state_.YN == UiPorts::No) {
            event->ignore();
            return;
        }
    }
    event->accept();
    // Speech is cancelled before terminate(), and only once the close is certain: answering No
    // above returns with the speech still running.
    seams_.speaker.cancel();
    // Closed from inside a pause or speech: the rest of that handler must not run.
    if (handlerDepth_ > 0)
        seams_.ui.terminate();
}

QString TForm1::listPath(const QString &listName) const
{
    return state_.DrtPath + listName + QStringLiteral(".dat");
}

// Button7, the settings button, is left out, since this list is what Tangotesuto() disables when a
// test starts.
QList<QPushButton *> TForm1::gradeButtons() const
{
    return { Button1, Button2, Button3, Button4, button5, Button6, Button8, Button9 };
}

void TForm1::enableAllButtons()
{
    for (QPushButton *b :
        { Button1, Button2, Button3, Button4, button5, Button6, Button7, Button8, Button9 })
        b->setEnabled(true);
}

// No layout manages these labels, so without adjustSize() a longer caption would be cut off at the
// old width.
void TForm1::setCaption(QLabel *label, const QString &caption)
{
    label->setText(caption);
    label->adjustSize();
}

void TForm1::setPointSize(QWidget *widget, int points)
{
    QFont font = widget->font();
    font.setPointSize(points);
    widget->setFont(font);
    if (auto *label = qobject_cast<QLabel *>(widget))
        label->adjustSize();
}

void TForm1::setLabelsForDisplay(bool visible)
{
    for (QLabel *l : { Label4, Label5, label6 })
        l->setVisible(visible);
}

// Call this from within guarded(): the hold made here is released when the outermost guarded()
// ends, not when the speech does. Several calls in one handler share one hold, so input cannot
// slip in between two spoken texts.
void TForm1::speak(const QString &text)
{
    // The speaker may let the window's events run (main() has it do so, so that a close
    // request is heard); the learner's keys and clicks still wait for this handler.
    if (!inputHold_)
        inputHold_ = std::make_unique<InputHold>(windowHandle());
    seams_.speaker.SpeakToMe(text);
}

void TForm1::settingsGet()
{
    vocab::EJSWGet(state_, state_.DrtPath + QStringLiteral("EJSW"));
}

void TForm1::settingsPut()
{
    vocab::EJSWPut(state_, state_.DrtPath + QStringLiteral("EJSW"));
}

// The order matters: the defaults come first, then the stored settings are read. TMDFLG is one of
// those settings, so it is forced to true only after the read, and settingsPut() then stores it so
// that the read in FormActivate() finds test mode too.
void TForm1::FormCreate()
{
    Memo1->clearLines();
    state_.setteiFlg = 0;
    state_.GTMS = 1;
    state_.TeststFLG = false;
    state_.onseiFLG = false;
    setLabelsForDisplay(false);
    // Qt keeps override cursors on a stack, so one restore removes only the topmost; the loop
    // empties it.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    state_.stateFlg = 0;
    settingsGet();
    state_.TMDFLG = true; // every run starts in test mode
    settingsPut();
}

void TForm1::FormActivate()
{
    setPointSize(Label1, 14);
    setCaption(Label1, state_.TMDFLG ? testPrompt : displayPrompt);
    seams_.random.randomize();
    Edit1->setText(QString());
    Edit1->setFocus();
    settingsGet();
    settingsPut();
    seams_.ui.pump();
    // Tested after settingsGet(), so the value just read decides whether the prompt is spoken.
    if (state_.onseiFLG)
        speak(label1Caption());
}

void TForm1::Button1Click()
{
    Tangotesuto(listNames[0]);
}
void TForm1::Button2Click()
{
    Tangotesuto(listNames[1]);
}
void TForm1::Button3Click()
{
    Tangotesuto(listNames[2]);
}
void TForm1::Button4Click()
{
    Tangotesuto(listNames[3]);
}
void TForm1::button5Click()
{
    Tangotesuto(listNames[4]);
}
void TForm1::Button6Click()
{
    Tangotesuto(listNames[5]);
}
void TForm1::Button8Click()
{
    Tangotesuto(listNames[6]);
}
void TForm1::Button9Click()
{
    Tangotesuto(listNames[7]);
}

void TForm1::Test3()
{
    static const QStringList letters = {
        QStringLiteral("a"),
        QStringLiteral("b"),
        QStringLiteral("c"),
        QStringLiteral("d"),
        QStringLiteral("e"),
        QStringLiteral("f"),
        QStringLiteral("g"),
        QStringLiteral("h"),
    };
    // The whole text has to equal one lower-case letter: "c" gives 2 and opens listNames[2], while
    // "C", "ab" and an empty field give -1.
    const qsizetype n = letters.indexOf(Edit1->text());
    if (n >= 0) {
        Tangotesuto(listNames[n]);
        return;
    }
    // Clearing the field emits textChanged, so Edit1Change() runs again, nested. A field that is
    // already empty emits nothing, which keeps this from repeating without end.
    Edit1->setText(QString());
}

// In test mode this loads the word tables from the list and starts the questions with Test0(). In
// display mode it puts the list's text in the memo for editing, after asking about unsaved
// changes; No leaves everything on screen as it was.
void TForm1::Tangotesuto(const QString &listName)
{
    if (state_.TMDFLG) {
        state_.Filename = listName;
        // Another list cannot be picked by button while a test runs; the settings stay reachable
        // through Button7.
        for (QPushButton *b : gradeButtons())
            b->setEnabled(false);
        Button7->setEnabled(true);
        state_.stateFlg = 0;
        vocab::TangoGet(tables_, listPath(state_.Filename));
        state_.TeststFLG = true;
        Test0();
        setLabelsForDisplay(false);
        Edit1->setFocus();
        return;
    }

    if (state_.memo1changed) {
        state_.YN = seams_.ui.askYesNo(QStringLiteral("文書は保存されていません。読み込みますか"));
        if (state_.YN == UiPorts::No)
            return;
    }
    // Whatever can fail on account of the file, the read and the line limit, comes before the
    // first change to the memo. An exception therefore leaves the list on screen with its own
    // name, encoding, digest and changed flag.
    const vocab::ListText loaded = vocab::readListText(listPath(listName));
    // Test mode's limit: a drill list is never longer, and a text area of a million lines
    // takes seconds to lay out with the window standing still.
    if (viewer::lineCount(loaded.text) > vocab::kMaxRows)
        throw vocab::FileError(vocab::tooManyLines());
    Memo1->replaceText(loaded.text);
    state_.memoEncoding = loaded.encoding;
    state_.memoDigest = loaded.digest;
    state_.Filename = listName;
    // Has to follow replaceText(): a different text emits textChanged, and Memo1Change() sets this
    // flag. Reset any earlier, a freshly loaded list would count as edited and the next load would
    // ask about saving.
    state_.memo1changed = false;
    setLabelsForDisplay(true);
    setCaption(Label3, state_.Filename);
    state_.stateFlg = 5;
    Edit1->setFocus();
}

void TForm1::Label1MouseDown()
{
    if (state_.onseiFLG)
        speak(label1Caption());
}

void TForm1::Memo1Change()
{
    // Lines the program adds itself set this as well as typing does, so the flag means unsaved
    // edits only in display mode; closeEvent() and Tangotesuto() consult it only there.
    state_.memo1changed = true;
}
