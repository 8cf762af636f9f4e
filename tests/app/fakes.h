#pragma once

#include "speaker.h"
#include "uiports.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>

#include <functional>

// Records every pump point, pause, box and spoken text in one log, in order.
// Pump points let the window repaint and hold user input, as the real ones do.
class FakeUi : public UiPorts
{
public:
    void pump() override
    {
        log << QStringLiteral("pump");
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    void pause(int ms) override
    {
        log << QStringLiteral("pause %1").arg(ms);
        if (onPause)
            onPause(ms);
    }
    int askYesNo(const QString &text) override
    {
        log << QStringLiteral("ask ") + text;
        return answers.isEmpty() ? Yes : answers.takeFirst();
    }
    void inform(const QString &text) override { log << QStringLiteral("info ") + text; }
    void showError(const QString &text) override { log << QStringLiteral("error ") + text; }
    void terminate() override { log << QStringLiteral("terminate"); }

    QStringList entries(const QString &prefix) const
    {
        QStringList found;
        for (const QString &entry : log)
            if (entry.startsWith(prefix))
                found << entry;
        return found;
    }

    QStringList log;
    QList<int> answers; // answers to the yes/no boxes; Yes when none is left
    std::function<void(int ms)> onPause;
};

class FakeSpeaker : public speech::Speaker
{
public:
    explicit FakeSpeaker(QStringList &log)
        : log_(log)
    { }
    void SpeakToMe(const QString &WD) override
    {
        log_ << QStringLiteral("speak ") + WD;
        if (onSpeak)
            onSpeak(WD);
        if (speakMs > 0) {
            // As long as speech would take, the event loop running as the real ones run it.
            QEventLoop loop;
            QTimer::singleShot(speakMs, &loop, &QEventLoop::quit);
            loop.exec(waitFlags());
        }
        if (failOn == WD)
            throw speech::SpeechError(
                QStringLiteral("音声エンジン fake で読み上げられません: test"));
    }
    void prefetch(const QString &text) override { log_ << QStringLiteral("prefetch ") + text; }
    void cancel() override { log_ << QStringLiteral("cancel"); }

    QString failOn;
    int speakMs = 0;
    std::function<void(const QString &WD)> onSpeak; // runs while WD is being spoken

private:
    QStringList &log_;
};
