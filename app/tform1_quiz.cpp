// The steps of a test: set-up and countdown, questions, judging and the summary.
#include "tform1.h"

#include "inputhold.h"
#include "listfile.h"
#include "memo.h"
#include "questions.h"
#include "randomsource.h"
#include "speaker.h"
#include "uiports.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

void TForm1::Test0()
{
    if (tables_.Hmax < quiz::kQuestions) {
        Memo1->addLine(QStringLiteral("データが少なすぎます"));
        enableAllButtons();
        state_.TeststFLG = false;
        return;
    }

    Memo1->clearLines();
    seams_.ui.pump();
    state_.HTrue = 0;
    state_.HFalse = 0;
    seams_.random.randomize();
    quiz::drawQuestions(tables_, state_.GTMS, seams_.random);

    setPointSize(Label1, 14);
    setCaption(Label1, QStringLiteral("1,2,3,4 で答えてください！！"));
    seams_.ui.pump();
    setPointSize(Memo1, 49);
    for (const char digit : { '3', '2', '1' }) {
        Memo1->addLine(QStringLiteral("    ") + QLatin1Char(digit));
        pause(1000);
        Memo1->clearLines();
    }
    setPointSize(Memo1, 14);
    questionPoints_ = state_.EJSWFlg ? 25 : 18;
    setPointSize(Label1, questionPoints_);

    // From here on the arrow everywhere, over the memo and the answer field too.
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(Qt::ArrowCursor);
    else
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);

    state_.TK = 0;
    prefetchQuestion(1);
    Test1();
}

void TForm1::Test1()
{
    ++state_.TK;
    const int I = tables_.Htest[state_.TK][1];
    tables_.H[0] = I;
    Memo1->clearLines();
    state_.seigoFLG = quiz::markFor(tables_.Htango(I, 3));

    showQuestionWord(tables_.Htango(I, state_.EJSWFlg ? 1 : 2));

    if (!quiz::drawDistractors(tables_, state_.EJSWFlg, seams_.random)) {
        abandonTest();
        return;
    }
    state_.RH = quiz::drawRotation(seams_.random);
    setCaption(Label3, quiz::statusLine(state_.Filename, state_.TK, state_.seigoFLG));
    for (const QString &line : quiz::choiceLines(tables_, state_.EJSWFlg, state_.RH))
        Memo1->addLine(line);

    Edit1->setFocus();
    Edit1->setText(QString());
    state_.memo1changed = false;
    seams_.ui.pump();
    // Synthesized while this word, the verdict and the pause run: heard when the pause ends.
    prefetchQuestion(state_.TK + 1);
    if (state_.onseiFLG)
        speak(label1Caption());
}

void TForm1::pause(int ms)
{
    // As for speech: main() has pauses run the window's events, input held here.
    if (!inputHold_)
        inputHold_ = std::make_unique<InputHold>(windowHandle());
    seams_.ui.pause(ms);
}

void TForm1::prefetchQuestion(int TK)
{
    if (!state_.onseiFLG || TK > quiz::kQuestions)
        return;
    seams_.speaker.prefetch(tables_.Htango(tables_.Htest[TK][1], state_.EJSWFlg ? 1 : 2));
}

void TForm1::showQuestionWord(const QString &word)
{
    // questionPoints_ holds the rules' size, never a fitted one: a word of 30 or more keeps
    // the rules' size of the word before, whatever that word was shrunk to.
    if (state_.EJSWFlg) {
        if (const int points = quiz::englishWordPointSize(word))
            questionPoints_ = points;
    }
    // Laid out (measured here, then painted) is only as much as could ever be seen: a
    // meaning of a hundred thousand characters would hold the window up for seconds.
    const QString shown = quiz::shownWord(word);
    questionWord_ = word;
    shownQuestionWord_ = shown;
    QFont font = Label1->font();
    const int room = width() - 2 * Label1->x();
    const int points = quiz::fittedPointSize(questionPoints_, room, [&](int size) {
        font.setPointSize(size);
        return QFontMetrics(font).horizontalAdvance(shown);
    });
    setPointSize(Label1, points);
    setCaption(Label1, shown);
}

QString TForm1::label1Caption() const
{
    return Label1->text() == shownQuestionWord_ ? questionWord_ : Label1->text();
}

// No four different choices can be made from this list: end the test and wait for
// another list, leaving the file as the load wrote it.
void TForm1::abandonTest()
{
    Memo1->clearLines();
    setPointSize(Label1, 14);
    setCaption(Label1, testPrompt);
    enableAllButtons();
    state_.TeststFLG = false;
    Edit1->setFocus();
    Edit1->setText(QString());
    seams_.ui.inform(QStringLiteral("選択肢を作れる単語が足りません"));
}

void TForm1::Edit1Change()
{
    if (state_.stateFlg == 5)
        return;
    const QString s = Edit1->text();
    if (s.isEmpty())
        return;
    if (Label1->text() == testPrompt || Label1->text() == displayPrompt)
        Test3();
    if (Edit1->text().isEmpty())
        return;
    // Past this point the field still holds s: Test3 either emptied it or started a
    // test whose first question emptied it.
    const int j = quiz::typedChoice(s);
    if (j == 0) {
        Edit1->setText(QString());
        return;
    }
    judge(Memo1->line(j - 1), state_.EJSWFlg ? 1000 : 2000);
}

void TForm1::Memo1MouseDown(Qt::MouseButton button, int y)
{
    if (!state_.TMDFLG)
        return;
    if (Label1->text() == testPrompt)
        return;
    if (button != Qt::LeftButton)
        return;
    const int J = Memo1->lineAt(y);
    if (J < 0 || J > 3)
        return;
    judge(Memo1->line(J), 1000);
}

// Judges the chosen line against the word asked, shows and speaks the verdict, pauses,
// then shows the next question or, after the tenth, the summary.
void TForm1::judge(const QString &chosenLine, int pauseMs)
{
    const int r = tables_.Htest[state_.TK][1];
    const bool right = quiz::isRightAnswer(tables_, r, state_.EJSWFlg, chosenLine);
    quiz::recordVerdict(tables_, r, right, state_.HTrue, state_.HFalse);

    Memo1->clearLines();
    seams_.ui.pump();
    Memo1->addLine(right ? QStringLiteral("Good!!") : QStringLiteral("bad!!"));
    if (state_.onseiFLG) {
        // The answer is judged already: a verdict that cannot be spoken is reported,
        // and the test goes on as if it had been heard.
        try {
            speak(right ? QStringLiteral("Good!!") : QStringLiteral("Bad!!"));
        } catch (const speech::SpeechError &error) {
            seams_.ui.showError(error.message());
        }
    }
    pause(pauseMs);

    if (state_.TK == quiz::kQuestions)
        Test2();
    else
        Test1();
}

void TForm1::Test2()
{
    Memo1->clearLines();
    setPointSize(Label1, 14);
    setCaption(Label1, testPrompt);
    for (const QString &line : quiz::summaryLines(tables_, state_.HTrue, state_.HFalse, QLocale()))
        Memo1->addLine(line);
    vocab::TangoPut(tables_, listPath(state_.Filename));
    state_.memo1changed = false;
    seams_.ui.pump();
    enableAllButtons();
    state_.TeststFLG = false;
    Edit1->setFocus();
    Edit1->setText(QString());
    seams_.ui.pump();
    if (state_.onseiFLG)
        speak(label1Caption());
}
