// The settings button: the dialog, the settings file and the window's refresh after it.
#include "tform1.h"

#include "memo.h"
#include "questions.h"
#include "speaker.h"
#include "tform2.h"
#include "uiports.h"

#include <QLabel>
#include <QLineEdit>

#include <memory>

void TForm1::Button7Click()
{
    if (state_.memo1changed) {
        state_.YN = seams_.ui.askYesNo(QStringLiteral("文書は保存されていません。移動しますか"));
        if (state_.YN == UiPorts::No)
            return;
    }
    {
        // A fresh dialog for every opening, gone once it has closed.
        const auto Form2 = std::make_unique<TForm2>(state_, tables_, seams_.ui, this);
        Form2->exec();
    }
    // Written whatever happened in the dialog; a failure skips the refresh.
    settingsPut();
    if (state_.setteiFlg == 0)
        return;
    if (state_.setteiFlg == 2)
        seams_.speaker.cancel(); // what was got ready for the other mode is not wanted

    setPointSize(Label1, 14);
    if (state_.TMDFLG) {
        Edit1->setText(QString());
        setCaption(Label1, testPrompt);
        setLabelsForDisplay(false);
        state_.stateFlg = 0;
        setCaption(Label3, quiz::statusLine(state_.Filename, state_.TK, state_.seigoFLG));
    } else {
        setCaption(Label1, displayPrompt);
        setCaption(Label3, QString());
        Edit1->setText(QString());
        Edit1->setFocus();
        state_.stateFlg = 3;
    }
    // A mode switch empties the memo: the edits it held are gone and cannot be saved, so
    // there is nothing left to ask about.
    if (state_.setteiFlg == 2) {
        Memo1->clearLines();
        state_.memo1changed = false;
    }
    seams_.ui.pump();
    if (state_.onseiFLG)
        speak(label1Caption());
}
