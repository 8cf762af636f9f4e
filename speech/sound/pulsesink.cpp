/*
 * Plays mono 16-bit sound through a blocking PulseAudio stream that is kept open from one text to
 * the next. play hands its sound to playPieces as a single piece; playPieces opens a stream if
 * none is left, passes each piece to write, and ends with drain, or with a flush on cancel. A null
 * stream_ means no connection, so failures close the stream before they throw and the next text
 * starts with a new one.
 */
#include "sound/pulsesink.h"

#include "speaker.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <csignal>
#include <mutex>

namespace speech {

namespace {

// The stream format, the piece size and the buffer length all follow from this: 960 samples (20
// ms) a piece, 4800 bytes of buffer.
constexpr int rate = 48000;
// Written a piece at a time, so that a cancel is noticed within one piece.
constexpr std::size_t pieceSamples = rate / 50;

QString reasonOf(int error)
{
    return QString::fromUtf8(pa_strerror(error));
}

} // namespace

QString soundServerProblem()
{
    try {
        PulseSink probe;
        probe.open();
    } catch (const SpeechError &error) {
        return error.message();
    }
    return QString();
}

PulseSink::~PulseSink()
{
    close();
}

QString PulseSink::name() const
{
    return QStringLiteral("PulseAudio");
}

pa_buffer_attr playbackBuffer()
{
    pa_buffer_attr attr;
    attr.maxlength = std::uint32_t(-1);
    attr.tlength = std::uint32_t(rate / 20 * 2); // 50 ms of 16-bit samples
    attr.prebuf = std::uint32_t(-1); // as much as tlength
    attr.minreq = std::uint32_t(-1);
    attr.fragsize = std::uint32_t(-1);
    return attr;
}

void PulseSink::open()
{
    // A server that goes away mid-write must give an error, not end the program.
    static std::once_flag ignorePipe;
    std::call_once(ignorePipe, [] { std::signal(SIGPIPE, SIG_IGN); });
    const pa_sample_spec format { PA_SAMPLE_S16LE, rate, 1 };
    const pa_buffer_attr attr = playbackBuffer();
    int error = 0;
    stream_ = pa_simple_new(
        nullptr, "Vokaru", PA_STREAM_PLAYBACK, nullptr, "speech", &format, nullptr, &attr, &error);
    if (!stream_)
        throw SpeechError(
            QStringLiteral("サウンドサーバーにつながりません（%1）").arg(reasonOf(error)));
}

void PulseSink::close()
{
    if (stream_)
        pa_simple_free(stream_);
    // Null lets close run twice, as after a failure and then in the destructor, without freeing
    // the stream again.
    stream_ = nullptr;
}

bool PulseSink::write(const Pcm &pcm, const std::function<void()> &started,
    const std::atomic<bool> &cancel, bool &begun, int &error)
{
    for (std::size_t at = 0; at < pcm.samples.size(); at += pieceSamples) {
        if (cancel)
            return true;
        const std::size_t n = std::min(pieceSamples, pcm.samples.size() - at);
        // The length is in bytes, two a sample: a full piece is 1920.
        if (pa_simple_write(stream_, pcm.samples.data() + at, n * 2, &error) < 0)
            return false;
        if (!begun) {
            begun = true;
            started();
        }
    }
    return true;
}

void PulseSink::drain()
{
    int error = 0;
    if (pa_simple_drain(stream_, &error) < 0) {
        close();
        throw SpeechError(
            QStringLiteral("サウンドサーバーとの接続が切れました（%1）").arg(reasonOf(error)));
    }
}

void PulseSink::play(
    const Pcm &pcm, const std::function<void()> &started, const std::atomic<bool> &cancel)
{
    bool first = true;
    playPieces(
        [&]() -> std::optional<Pcm> {
            if (!first)
                return std::nullopt;
            first = false;
            return pcm;
        },
        started, cancel);
}

void PulseSink::playPieces(const std::function<std::optional<Pcm>()> &next,
    const std::function<void()> &started, const std::atomic<bool> &cancel)
{
    // A stream left open since the last text may have lost its server meanwhile (a
    // restart): one new stream is tried before the text counts as failed.
    bool reused = stream_ != nullptr;
    if (!stream_)
        open();
    bool begun = false;
    int error = 0;
    while (!cancel) {
        const std::optional<Pcm> pcm = next();
        if (!pcm)
            break;
        // A retry writes this piece again from its first sample. That repeats nothing, because it
        // happens only while begun is false, when no block of the text has been accepted.
        while (!write(*pcm, started, cancel, begun, error)) {
            close();
            if (!reused || begun)
                throw SpeechError(QStringLiteral("サウンドサーバーとの接続が切れました（%1）")
                                      .arg(reasonOf(error)));
            // Cleared so that a second failure throws instead of reconnecting forever.
            reused = false;
            open();
        }
    }
    if (cancel) {
        // Drops what the server has not yet played; the stream stays open for the next text.
        pa_simple_flush(stream_, &error);
        return;
    }
    // Without any samples write never calls started, so it is called here.
    if (!begun)
        started();
    drain();
}

} // namespace speech
