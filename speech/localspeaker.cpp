#include "localspeaker.h"

#include "localshared.h"
#include "said/spokenform.h"
#include "speechchoice.h"

#include <QEventLoop>
#include <QTimer>

#include <thread>

namespace speech {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

namespace {

// How long the destructor lets the threads finish before leaving them to the process.
constexpr milliseconds stopWait = std::chrono::seconds(1);
// Of a longer text only the start is worked out: more than a minute of speech at any pace.
constexpr qsizetype spokenTextLength = 2000;
// A text of more pieces than this is long: spoken as a stream, not kept.
constexpr qsizetype keptPieces = 4;

QString seconds(milliseconds limit)
{
    return QString::number(std::chrono::ceil<std::chrono::seconds>(limit).count());
}

// The sound server failed, not the engine: the message names the server.
[[noreturn]] void failSound(const QString &server, const QString &reason)
{
    throw SpeechError(
        QStringLiteral("サウンドサーバー %1 で再生できません: %2").arg(server, reason));
}

} // namespace

LocalSpeaker::LocalSpeaker(std::unique_ptr<VoiceEngine> english,
    std::unique_ptr<VoiceEngine> japanese, std::unique_ptr<SoundSink> sink, QStringList fixedTexts,
    SpeakingLimits limits, Loudness loudness)
    : shared_(std::make_shared<LocalShared>())
    , fixedTexts_(std::move(fixedTexts))
    , limits_(limits)
{
    shared_->english = std::move(english);
    shared_->japanese = std::move(japanese);
    shared_->sink = std::move(sink);
    shared_->loudness = loudness;
    shared_->longest = limits.longest;
    shared_->relay = &relay_;
    shared_->onReport = [this] {
        if (wake_)
            wake_();
    };
}

LocalSpeaker::~LocalSpeaker()
{
    std::unique_lock lock(shared_->mutex);
    shared_->relay = nullptr;
    shared_->stopping = true;
    for (const auto &play : { current_, shared_->nextPlay, shared_->stuckPlay }) {
        if (play)
            play->cancel = true;
    }
    shared_->work.notify_all();
    // A thread stuck in an engine or the sound server keeps the shared state alive and
    // ends on its own; the others are waited for, so that none runs on past the program.
    shared_->exited.wait_for(lock, stopWait, [this] { return shared_->running == 0; });
}

void LocalSpeaker::prepare()
{
    {
        const std::lock_guard lock(shared_->mutex);
        if (shared_->started)
            return;
        shared_->started = true;
        shared_->running = 2;
    }
    // Queued before the threads start, so the first of them is the first text made.
    for (const QString &text : fixedTexts_)
        jobFor(text, false);
    std::thread([shared = shared_] { shared->synthesisLoop(); }).detach();
    std::thread([shared = shared_] { shared->playbackLoop(); }).detach();
}

void LocalSpeaker::prefetch(const QString &text)
{
    prepare();
    jobFor(text, false);
}

std::shared_ptr<LocalJob> LocalSpeaker::jobFor(const QString &text, bool urgent)
{
    const std::lock_guard lock(shared_->mutex);
    for (qsizetype i = 0; i < cache_.size(); ++i) {
        if (cache_[i]->text != text)
            continue;
        std::shared_ptr<LocalJob> job = cache_.takeAt(i);
        // One that failed is tried afresh: the engine may work again.
        if (job->done && !job->error.isEmpty())
            break;
        cache_.append(job);
        if (urgent && !job->done) {
            std::erase(shared_->queue, job);
            shared_->queue.push_front(job);
        }
        return job;
    }
    auto job = std::make_shared<LocalJob>();
    job->text = text;
    job->pieces = spokenPieces(spokenRuns(QStringView(text).left(spokenTextLength)));
    job->streamed = job->pieces.size() > keptPieces;
    job->done = job->pieces.isEmpty();
    if (!job->done) {
        if (urgent)
            shared_->queue.push_front(job);
        else
            shared_->queue.push_back(job);
        shared_->work.notify_all();
    }
    cache_.append(job);
    // Few texts are worth keeping: the fixed ones, the next word, the word just asked.
    // A long one waiting with its first pieces made is let go too.
    constexpr qsizetype kept = 24;
    for (qsizetype i = 0; cache_.size() > kept && i < cache_.size() - 1;) {
        const std::shared_ptr<LocalJob> &old = cache_[i];
        if ((old->done || old->streamed) && !fixedTexts_.contains(old->text)) {
            std::erase(shared_->queue, old);
            cache_.removeAt(i);
        } else {
            ++i;
        }
    }
    return job;
}

bool LocalSpeaker::waitUntil(const std::function<bool()> &done, Clock::time_point until)
{
    const auto check = [&] {
        const std::lock_guard lock(shared_->mutex);
        return done();
    };
    if (check())
        return true;
    const auto left = std::chrono::ceil<milliseconds>(until - Clock::now());
    if (left <= milliseconds(0))
        return false;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(left);
    wake_ = [&] {
        if (check())
            loop.quit();
    };
    // Excluding user input keeps clicks and keys queued until the caller's handler has
    // returned, while timers, repaints and the threads' reports still run.
    loop.exec(waitFlags());
    wake_ = nullptr;
    return check();
}

void LocalSpeaker::SpeakToMe(const QString &WD)
{
    prepare();
    const Clock::time_point start = Clock::now();
    cancelled_ = false;
    QString engine = engineName(WD);
    const QString sink = shared_->sink->name();
    {
        const std::lock_guard lock(shared_->mutex);
        if (shared_->stuckPlay) {
            failSound(
                sink, QStringLiteral("サウンドサーバーが応答しません（前の音がまだ止まりません）"));
        }
    }
    const std::shared_ptr<LocalJob> job = jobFor(WD, true);
    {
        const std::lock_guard lock(shared_->mutex);
        if (job->sound.empty() && !job->done && shared_->stuckJob) {
            fail(shared_->stuckJob->engine,
                QStringLiteral("エンジンが応答しません（前の合成がまだ終わりません）"));
        }
    }
    const bool synthesized = waitUntil(
        [&] { return !job->sound.empty() || job->done || cancelled_; }, start + limits_.begin);
    if (cancelled_)
        return;
    const auto play = std::make_shared<LocalPlay>();
    {
        const std::lock_guard lock(shared_->mutex);
        if (!job->engine.isEmpty())
            engine = job->engine;
        if (!synthesized) {
            if (job->running)
                shared_->stuckJob = job;
            cache_.removeAll(job);
            fail(engine,
                QStringLiteral("%1 秒たっても読み上げが始まりません（合成が終わりません）")
                    .arg(seconds(limits_.begin)));
        }
        if (job->sound.empty() && !job->error.isEmpty()) {
            cache_.removeAll(job);
            fail(engine, job->error);
        }
        if (job->done && job->length.count() == 0)
            return;
        // A stream is heard once: its pieces are let go as they are played.
        if (job->streamed)
            cache_.removeAll(job);
        play->job = job;
        shared_->nextPlay = play;
        shared_->work.notify_all();
    }
    current_ = play;
    const bool started = waitUntil([&] { return play->started || play->done || cancelled_; },
        std::max(start + limits_.begin, Clock::now() + milliseconds(500)));
    milliseconds limit {};
    const bool ended = started && waitForEnd(*play, limit);
    current_ = nullptr;
    const std::lock_guard lock(shared_->mutex);
    if (job->streamed)
        std::erase(shared_->queue, job); // what is left of it is not wanted
    if (cancelled_)
        return;
    if (!ended) {
        play->cancel = true;
        shared_->work.notify_all();
        // The sound stopped for want of a piece the engine owes: the engine hangs.
        if (started && job->running && !job->done && play->next >= qsizetype(job->sound.size())) {
            shared_->stuckJob = job;
            fail(engine,
                QStringLiteral("%1 秒たっても読み上げが終わりません（合成が終わりません）")
                    .arg(seconds(limit)));
        }
        if (!play->done)
            shared_->stuckPlay = play;
        if (!started) {
            failSound(sink,
                QStringLiteral("%1 秒たっても再生が始まりません（サウンドサーバーが応答しません）")
                    .arg(seconds(limits_.begin)));
        }
        failSound(sink,
            QStringLiteral("%1 秒たっても再生が終わりません（サウンドサーバーが応答しません）")
                .arg(seconds(limit)));
    }
    if (!play->error.isEmpty())
        failSound(sink, play->error);
    if (!job->error.isEmpty()) {
        cache_.removeAll(job);
        fail(engine, job->error);
    }
}

bool LocalSpeaker::waitForEnd(LocalPlay &play, milliseconds &limit)
{
    // The sound may take as long as what was handed to the sink, and the margin beyond;
    // while the engine still owes pieces, it has as long as for a first one beyond that.
    const Clock::time_point startedAt = Clock::now();
    while (true) {
        milliseconds handed;
        bool owing;
        {
            const std::lock_guard lock(shared_->mutex);
            handed = play.handed;
            owing = !play.job->done;
        }
        limit = handed + limits_.finishMargin + (owing ? limits_.begin : milliseconds(0));
        const Clock::time_point until = startedAt + limit;
        if (!waitUntil(
                [&] {
                    return play.done || cancelled_ || play.handed != handed
                        || play.job->done == owing;
                },
                until))
            return false;
        if (play.done || cancelled_)
            return true;
    }
}

void LocalSpeaker::cancel()
{
    cancelled_ = true;
    if (current_)
        current_->cancel = true;
    if (wake_)
        wake_();
    const std::lock_guard lock(shared_->mutex);
    shared_->work.notify_all(); // a playback waiting for a piece stops
    cache_.removeIf([this](const std::shared_ptr<LocalJob> &job) {
        const bool drop = !fixedTexts_.contains(job->text);
        if (drop)
            std::erase(shared_->queue, job);
        return drop;
    });
}

QString LocalSpeaker::engineName(const QString &text) const
{
    // Before synthesis has named the engine at work: the text's main voice.
    return (isJapaneseText(text) ? shared_->japanese : shared_->english)->name();
}

void LocalSpeaker::fail(const QString &engine, const QString &reason)
{
    throw SpeechError(
        QStringLiteral("音声エンジン %1 で読み上げられません: %2").arg(engine, reason));
}

} // namespace speech
