#pragma once

#include <QEventLoop>
#include <QString>

class QWidget;

// The window system as the handlers use it: pump points, pauses and message boxes.
// Tests replace it to see every pause and box and to answer the questions.
class UiPorts
{
public:
    static constexpr int Yes = 6;
    static constexpr int No = 7;

    virtual ~UiPorts() = default;
    // Lets pending window messages run: the window repaints, user input stays held.
    virtual void pump() = 0;
    // Blocks for ms milliseconds; the window repaints, user input stays held.
    virtual void pause(int ms) = 0;
    // A yes/no box captioned "確認"; returns Yes (6) or No (7).
    virtual int askYesNo(const QString &text) = 0;
    // An information box captioned "Vokaru" with one OK button.
    virtual void inform(const QString &text) = 0;
    // An error box captioned "Vokaru" with one OK button.
    virtual void showError(const QString &text) = 0;
    // Ends the program at once, from inside a running handler.
    virtual void terminate() = 0;
};

// The real window system.
class QtUiPorts : public UiPorts
{
public:
    explicit QtUiPorts(QWidget *window = nullptr)
        : window_(window)
    { }
    void setWindow(QWidget *window) { window_ = window; }
    // The events a pause lets run: by default none of the learner's input (held by the
    // window system). A window that holds its input itself may let everything run, so
    // that a close request is heard during a pause.
    void setPauseFlags(QEventLoop::ProcessEventsFlags flags) { pauseFlags_ = flags; }

    void pump() override;
    void pause(int ms) override;
    int askYesNo(const QString &text) override;
    void inform(const QString &text) override;
    void showError(const QString &text) override;
    void terminate() override;

private:
    QWidget *window_ = nullptr;
    QEventLoop::ProcessEventsFlags pauseFlags_ = QEventLoop::ExcludeUserInputEvents;
};
