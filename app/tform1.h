#pragma once

#include "programstate.h"

#include <QWidget>

#include <memory>

class InputHold;
class QLabel;
class QLineEdit;
class QPushButton;
class Memo;
class UiPorts;
namespace speech {
class Speaker;
}
namespace quiz {
class RandomSource;
}

// What the main window needs from outside: the window system, speech and randomness.
struct Seams
{
    UiPorts &ui;
    speech::Speaker &speaker;
    quiz::RandomSource &random;
};

// The main window. Its handlers are split by subsystem: the window and list dispatch
// here and in tform1.cpp, the test's steps in tform1_quiz.cpp, display mode in
// tform1_viewer.cpp, the settings button in tform1_settings.cpp.
class TForm1 : public QWidget
{
public:
    // programDir is the folder of the program and its lists. Runs FormCreate.
    TForm1(const QString &programDir, Program &program, Seams seams, QWidget *parent = nullptr);
    ~TForm1() override;

    static const QString testPrompt;
    static const QString displayPrompt;
    // The eight list names, in the order of the grade buttons and the letters a to h.
    static const QStringList listNames;

    // Window and dispatch.
    void FormCreate();
    void FormActivate();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void button5Click();
    void Button6Click();
    void Button8Click();
    void Button9Click();
    void Test3();
    void Tangotesuto(const QString &listName);
    void Label1MouseDown();
    void Memo1Change();

    // The test.
    void Test0();
    void Test1();
    // Shows the word asked in Label1: at the size its length gives (English shown) or the
    // size the countdown set (Japanese shown), lowered a point at a time where the word
    // would not fit the window with Label1's left margin on both sides, down to 8 points.
    void showQuestionWord(const QString &word);
    void Edit1Change();
    void Memo1MouseDown(Qt::MouseButton button, int y);
    void Test2();

    // Display mode.
    void Label4Click();
    void Label5Click();
    void label6Click();

    // The settings dialog (blocks while it is open).
    void Button7Click();

    // The controls, named as in the designer.
    QPushButton *Button1, *Button2, *Button3, *Button4, *button5, *Button6, *Button8, *Button9;
    QPushButton *Button7;
    QLabel *Label1, *Label3, *Label4, *Label5, *label6, *label2;
    Memo *Memo1;
    QLineEdit *Edit1;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createControls();
    QString listPath(const QString &listName) const;
    QList<QPushButton *> gradeButtons() const;
    void enableAllButtons();
    // Labels size themselves to their text, as in the designer.
    static void setCaption(QLabel *label, const QString &caption);
    static void setPointSize(QWidget *widget, int points);
    void setLabelsForDisplay(bool visible);
    void speak(const QString &text);
    // Waits ms milliseconds with the learner's input held until the handler has returned;
    // the window's other events run, so a close request ends the program at once.
    void pause(int ms);
    // What Label1 says: the whole question word where Label1 shows it cut short.
    QString label1Caption() const;
    void settingsGet();
    void settingsPut();
    void judge(const QString &chosenLine, int pauseMs);
    // Has the word of question TK synthesized ahead, with speech on.
    void prefetchQuestion(int TK);
    void abandonTest();
    // Runs one event's handler: an error ends it there and is shown in the error box.
    template<typename Handler> void guarded(Handler &&handler);

    ProgramState &state_;
    vocab::WordTables &tables_;
    Seams seams_;
    // The size the question rules give Label1, before a long word is fitted to the window.
    int questionPoints_ = 25;
    // The question word last shown, whole, and as Label1 shows it.
    QString questionWord_;
    QString shownQuestionWord_;
    bool activated_ = false;
    int handlerDepth_ = 0;
    // The label (保存, 整列, 検索) a left press started a click on, until its release.
    QObject *pressedLabel_ = nullptr;
    // Holds input that arrives while speech lets the window's events run, until the
    // handler that speaks has returned.
    std::unique_ptr<InputHold> inputHold_;
};
