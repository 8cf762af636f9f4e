#include "localshared.h"

#include "speaker.h"

#include <QMetaObject>

namespace speech {

namespace {

// Quieter than this (about -44 dB) is the engines' silence, not speech.
constexpr int silenceThreshold = 200;
// Kept of the silence on each side, so that soft starts and ends are not cut.
constexpr int keptSilenceMs = 10;
// Between the pieces of a text: runs in two voices, sentences, phrases.
constexpr int pieceGapMs = 120;

} // namespace

void LocalShared::report()
{
    if (relay) {
        // The relay belongs to the speaker, which holds this state: while the call can
        // reach the relay, this is alive.
        QMetaObject::invokeMethod(
            relay, [this] { onReport(); }, Qt::QueuedConnection);
    }
}

std::shared_ptr<LocalJob> LocalShared::nextJob() const
{
    for (const std::shared_ptr<LocalJob> &job : queue) {
        if (!job->done && (!job->streamed || qsizetype(job->sound.size()) - job->taken < ahead))
            return job;
    }
    return nullptr;
}

void LocalShared::synthesizePiece(LocalJob &job, std::unique_lock<std::mutex> &lock)
{
    const SpokenPiece piece = job.pieces[qsizetype(job.sound.size())];
    VoiceEngine &engine = piece.voice == Voice::Japanese ? *japanese : *english;
    job.engine = engine.name();
    const Loudness level = loudness;
    lock.unlock();
    QString error;
    Pcm pcm;
    try {
        pcm = levelled(resampled(trimmedSilence(engine.synthesize(piece.text), silenceThreshold,
                                     keptSilenceMs),
                           outputRate),
            level);
        if (pcm.rate != outputRate)
            error = QStringLiteral("%1 Hz の音は再生できません").arg(pcm.rate);
    } catch (const SpeechError &failure) {
        error = failure.message();
    }
    lock.lock();
    if (!error.isEmpty()) {
        job.error = error;
        job.done = true;
        return;
    }
    if (job.length.count() > 0 && !pcm.samples.empty())
        pcm.samples.insert(pcm.samples.begin(), outputRate * pieceGapMs / 1000, 0);
    job.length += pcm.duration();
    job.sound.push_back(std::make_shared<const Pcm>(std::move(pcm)));
    job.done = job.sound.size() == std::size_t(job.pieces.size()) || job.length >= longest;
}

void LocalShared::synthesisLoop()
{
    std::unique_lock lock(mutex);
    // Each voice loads when its first text needs it, so the first prompt is made before
    // the other voice is loaded; a voice still unloaded loads as soon as no text waits.
    // A voice that does not load fails again, with its reason, at its first text.
    bool loaded = false;
    while (true) {
        std::shared_ptr<LocalJob> job;
        if (!loaded && !stopping && !(job = nextJob())) {
            lock.unlock();
            for (VoiceEngine *engine : { japanese.get(), english.get() }) {
                try {
                    engine->load();
                } catch (const SpeechError &) { }
            }
            lock.lock();
            loaded = true;
        }
        work.wait(lock, [&] { return stopping || job || (job = nextJob()); });
        if (stopping)
            break;
        job->running = true;
        synthesizePiece(*job, lock);
        job->running = false;
        if (job->done)
            std::erase(queue, job);
        if (stuckJob == job)
            stuckJob = nullptr;
        work.notify_all();
        report();
    }
    --running;
    exited.notify_all();
}

std::optional<Pcm> LocalShared::nextPiece(LocalPlay &play)
{
    std::unique_lock lock(mutex);
    LocalJob &job = *play.job;
    while (true) {
        work.wait(lock, [&] {
            return stopping || play.cancel || qsizetype(job.sound.size()) > play.next || job.done;
        });
        if (stopping || play.cancel || qsizetype(job.sound.size()) <= play.next)
            return std::nullopt;
        const std::shared_ptr<const Pcm> piece = job.sound[std::size_t(play.next)];
        if (job.streamed) {
            job.sound[std::size_t(play.next)] = nullptr;
            job.taken = play.next + 1;
            work.notify_all(); // room for the next piece
        }
        ++play.next;
        if (!piece || piece->samples.empty())
            continue;
        play.handed += piece->duration();
        report();
        return *piece;
    }
}

void LocalShared::playbackLoop()
{
    std::unique_lock lock(mutex);
    while (true) {
        work.wait(lock, [this] { return stopping || nextPlay; });
        if (stopping)
            break;
        const std::shared_ptr<LocalPlay> play = std::move(nextPlay);
        nextPlay = nullptr;
        lock.unlock();
        QString error;
        try {
            sink->playPieces([this, play] { return nextPiece(*play); },
                [this, play] {
                    const std::lock_guard started(mutex);
                    play->started = true;
                    report();
                },
                play->cancel);
        } catch (const SpeechError &failure) {
            error = failure.message();
        }
        lock.lock();
        play->error = error;
        play->done = true;
        if (stuckPlay == play)
            stuckPlay = nullptr;
        report();
    }
    --running;
    exited.notify_all();
}

} // namespace speech
