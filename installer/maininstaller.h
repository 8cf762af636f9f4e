#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// Shows an error box with one OK button. The window's default shows a real modal box;
// tests hand in a recorder.
using ErrorBox = std::function<void(QWidget *parent, const QString &caption, const QString &text)>;

// The installer's window: asks for a target folder, copies every file of the installer's
// own folder there, puts a launcher for the main program on the desktop and closes.
class TForm1 : public QWidget
{
public:
    explicit TForm1(ErrorBox showError = {}, QWidget *parent = nullptr);

    // Sets SrcPath and offers the default target folder.
    void OnCreate(QObject *Sender);
    // Install: creates the target folder's last level, copies the files, makes the launcher
    // and closes the window. A folder that cannot be created gets an error box and nothing
    // is copied; a launcher that cannot be made stops here quietly, the window stays open.
    // Blocks while copying.
    void Button1Click(QObject *Sender);
    // Close: closes the window, copying nothing.
    void Button2Click(QObject *Sender);
    // The user's desktop folder, without trailing separator.
    QString GetDesktopDir();
    // Puts a launcher for FileName, starting in its folder, into SavePath, replacing an earlier
    // one. False when it could not be saved.
    bool CreateShortCut(const QString &FileName, const QString &SavePath);

    QString SrcPath; // the installer's own folder, with trailing separator

    QLabel *LabeledEdit1Label = nullptr;
    QLineEdit *LabeledEdit1 = nullptr;
    QLabel *Label1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    QLabel *Label2 = nullptr;

private:
    ErrorBox errorBox;
};
