#include "uiports.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>

#include <cstdlib>

void QtUiPorts::pump()
{
    // Excluded user input is not dropped: the window system keeps it queued and
    // delivers it once the running handler has returned to the event loop.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtUiPorts::pause(int ms)
{
    QEventLoop loop;
    // A precise timer: Qt's default for two seconds or more may end up to 5 % early.
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec(pauseFlags_);
}

int QtUiPorts::askYesNo(const QString &text)
{
    const auto answer = QMessageBox::question(
        window_, QStringLiteral("確認"), text, QMessageBox::Yes | QMessageBox::No);
    return answer == QMessageBox::Yes ? Yes : No;
}

void QtUiPorts::inform(const QString &text)
{
    QMessageBox::information(window_, QStringLiteral("Vokaru"), text);
}

void QtUiPorts::showError(const QString &text)
{
    QMessageBox::critical(window_, QStringLiteral("Vokaru"), text);
}

void QtUiPorts::terminate()
{
    // A handler is still on the stack (a pause, speech); nothing of it may run on.
    std::_Exit(0);
}
