#include "ttsspeaker.h"

#include "speechchoice.h"
#include "spokenform.h"

#include <QEventLoop>
#include <QLocale>
#include <QTextToSpeech>
#include <QTimer>
#include <QVoice>

#include <chrono>
#include <optional>

namespace speech {

namespace {

SpeechError failure(const QString &engine, const QString &reason)
{
    const QString name = engine.isEmpty() ? QStringLiteral("（既定）") : engine;
    return SpeechError(
        QStringLiteral("音声エンジン %1 で読み上げられません: %2").arg(name, reason));
}

QString errorText(const QTextToSpeech &tts)
{
    const QString reason = tts.errorString();
    return reason.isEmpty() ? QStringLiteral("エンジンがエラー状態です") : reason;
}

// The first locale of the language, preferring the given territory.
std::optional<QLocale> pickLocale(
    const QList<QLocale> &locales, QLocale::Language language, QLocale::Territory territory)
{
    std::optional<QLocale> found;
    for (const QLocale &locale : locales) {
        if (locale.language() != language)
            continue;
        if (locale.territory() == territory)
            return locale;
        if (!found)
            found = locale;
    }
    return found;
}

// How long an engine that ran out of time gets to stop before it counts as hung.
constexpr std::chrono::milliseconds settleTime = std::chrono::seconds(3);

// Waits, user input held, until tts leaves the speaking state or the limit has passed.
// True when it has left it.
bool waitWhileSpeaking(QTextToSpeech &tts, std::chrono::milliseconds limit,
    QEventLoop::ProcessEventsFlags flags = QEventLoop::ExcludeUserInputEvents)
{
    QEventLoop loop;
    QObject::connect(&tts, &QTextToSpeech::stateChanged, &loop, [&](QTextToSpeech::State state) {
        if (state != QTextToSpeech::Speaking)
            loop.quit();
    });
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    if (tts.state() == QTextToSpeech::Speaking)
        loop.exec(flags);
    return tts.state() != QTextToSpeech::Speaking;
}

} // namespace

TtsSpeaker::TtsSpeaker(const QString &engine)
    : requested_(engine.isEmpty() ? qEnvironmentVariable("VOKARU_SPEECH") : engine)
{ }

TtsSpeaker::~TtsSpeaker()
{
    // Destroying an engine that is still speaking would crash; the process's end takes it.
    if (tts_ && tts_->state() == QTextToSpeech::Speaking)
        static_cast<void>(tts_.release());
}

QString TtsSpeaker::engineName() const
{
    return tts_ ? tts_->engine() : QString();
}

void TtsSpeaker::SpeakToMe(const QString &WD)
{
    if (!tts_)
        tts_ = createEngine();
    try {
        // The same words and readings as every speaker; an empty text still goes to the
        // engine, which shows whether it works.
        const QList<SpokenRun> runs = spokenRuns(WD);
        if (runs.isEmpty())
            speak(QString());
        for (const SpokenRun &run : runs)
            speak(run.text);
    } catch (...) {
        dropEngine();
        throw;
    }
}

void TtsSpeaker::dropEngine()
{
    // flite must not be stopped: after stop() every later flite engine of the process
    // fails or crashes.
    if (tts_->state() == QTextToSpeech::Speaking && tts_->engine() != u"flite") {
        tts_->stop();
        waitWhileSpeaking(*tts_, settleTime, waitFlags());
    }
    // An engine still speaking (it ran out of time) is kept, since flite crashes when
    // destroyed while speaking; the next call waits for it to finish.
    if (tts_->state() == QTextToSpeech::Speaking)
        return;
    // An engine may go on with the failed text for a moment; flite does, for a few
    // milliseconds, and crashes when destroyed meanwhile.
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds(500), &loop, &QEventLoop::quit);
    loop.exec(waitFlags());
    tts_.reset();
}

std::unique_ptr<QTextToSpeech> TtsSpeaker::createEngine() const
{
    const QStringList available = QTextToSpeech::availableEngines();
    const QStringList candidates = enginesToTry(requested_, available);
    if (candidates.isEmpty())
        throw failure(QStringLiteral("（なし）"), QStringLiteral("音声エンジンが入っていません"));

    QString name;
    QString reason;
    for (const QString &candidate : candidates) {
        name = candidate;
        if (!candidate.isEmpty() && !available.contains(candidate)) {
            reason = QStringLiteral("この環境にはありません（使えるもの: %1）")
                         .arg(available.join(QStringLiteral(", ")));
            continue;
        }
        auto tts = candidate.isEmpty() ? std::make_unique<QTextToSpeech>()
                                       : std::make_unique<QTextToSpeech>(candidate);
        // An engine that cannot reach its service (speech-dispatcher not running) is in
        // the error state right away; the next candidate gets its turn.
        if (tts->state() != QTextToSpeech::Error)
            return tts;
        name = tts->engine();
        reason = errorText(*tts);
    }
    throw failure(name, reason);
}

void TtsSpeaker::chooseVoice(const QString &text)
{
    const bool japanese = isJapaneseText(text);
    const QLocale::Language language = japanese ? QLocale::Japanese : QLocale::English;
    if (tts_->locale().language() == language && tts_->voice().locale().language() == language)
        return;
    const std::optional<QLocale> locale = pickLocale(
        tts_->availableLocales(), language, japanese ? QLocale::Japan : QLocale::UnitedStates);
    if (!locale)
        return; // the engine speaks the text with the voice it has
    tts_->setLocale(*locale);
    // Not every engine switches the voice along with the locale.
    if (tts_->voice().locale().language() == language)
        return;
    for (const QVoice &voice : tts_->availableVoices()) {
        if (voice.locale().language() == language) {
            tts_->setVoice(voice);
            return;
        }
    }
}

void TtsSpeaker::speak(const QString &text)
{
    const QString name = tts_->engine();
    if (!waitWhileSpeaking(*tts_, settleTime, waitFlags()))
        throw failure(name, QStringLiteral("前の読み上げがまだ終わりません"));
    if (tts_->state() == QTextToSpeech::Error)
        throw failure(name, errorText(*tts_));
    chooseVoice(text);
    if (text.isEmpty()) {
        // Engines say nothing for an empty text and may never report a start or end.
        tts_->say(text);
        waitWhileSpeaking(*tts_, settleTime, waitFlags());
        if (tts_->state() == QTextToSpeech::Error)
            throw failure(name, errorText(*tts_));
        return;
    }

    QEventLoop loop;
    bool started = false;
    bool finished = false;
    bool failed = false;
    bool timedOut = false;
    QString stateMessage; // the engine's message when it turned to the error state
    QString message; // the first error it reported
    const auto finish = [&] {
        finished = true;
        loop.quit();
    };
    QObject::connect(
        tts_.get(), &QTextToSpeech::stateChanged, &loop, [&](QTextToSpeech::State state) {
            if (state == QTextToSpeech::Speaking) {
                started = true;
            } else if (state == QTextToSpeech::Error && !failed) {
                failed = true;
                stateMessage = tts_->errorString();
                // The engine's own message may follow the change of state.
                QTimer::singleShot(std::chrono::milliseconds(200), &loop, finish);
            } else if (state == QTextToSpeech::Ready && started) {
                finish();
            }
        });
    QObject::connect(tts_.get(), &QTextToSpeech::errorOccurred, &loop,
        [&](QTextToSpeech::ErrorReason, const QString &error) {
            if (message.isEmpty())
                message = error;
            failed = true;
            finish();
        });
    const std::chrono::milliseconds timeLimit = speakingTimeLimit(text);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        finish();
    });
    limit.start(timeLimit);

    tts_->say(text);
    // Excluding user input keeps clicks and keys queued until the caller's handler has
    // returned, while timers and repaints still run.
    if (!finished)
        loop.exec(waitFlags());

    if (failed) {
        QString reason = stateMessage.isEmpty() ? message : stateMessage;
        if (reason.isEmpty())
            reason = errorText(*tts_);
        throw failure(name, reason);
    }
    if (timedOut) {
        const auto seconds = std::chrono::ceil<std::chrono::seconds>(timeLimit).count();
        throw failure(name, QStringLiteral("%1 秒たっても読み上げが終わりません").arg(seconds));
    }
}

} // namespace speech
