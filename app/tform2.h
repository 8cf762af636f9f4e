#pragma once

#include "programstate.h"

#include <QDialog>

class QLabel;
class QPushButton;
class UiPorts;

// The settings dialog: five buttons, each changes one setting (or resets the correct
// flags of the loaded list), confirms it in a box and closes the dialog. Each opening
// uses a fresh instance.
class TForm2 : public QDialog
{
public:
    TForm2(ProgramState &state, vocab::WordTables &tables, UiPorts &ui, QWidget *parent = nullptr);

    // Runs once, when the dialog is first shown: sets setteiFlg to 0 and enables the
    // buttons for a running test or for none.
    void FormActivate();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();

    QPushButton *Button1, *Button2, *Button3, *Button4, *Button5;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void confirmAndClose(const QString &message);

    ProgramState &state_;
    vocab::WordTables &tables_;
    UiPorts &ui_;
    bool activated_ = false;
};
