#include "voices/openjtalklibengine.h"

#include "speaker.h"
#include "voices/cepstrum.h"
#include "voices/mlsavocoder.h"
#include "voices/openjtalkanalysis.h"
#include "voices/openjtalkfiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <HTS_engine.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

namespace speech {

namespace {

// Kept of the silence the voice puts at each end of a text, in frames (5 ms).
constexpr std::size_t edgeFrames = 10;

// The rate the voice is heard at. Speech needs no more than 8 kHz of band to be made out,
// and the sound filter, which costs most of the synthesis, then runs a third as often as
// at the voice's own 48 kHz. The English voice speaks at this rate too.
constexpr std::size_t spokenRate = 16000;
// The all-pass constant that warps 16 kHz's band as the voice's 0.55 warps 48 kHz's: both
// follow the mel scale.
constexpr double spokenAlpha = 0.42;
// The order of the envelope at that rate, as 16 kHz voices have it.
constexpr std::size_t spokenOrder = 24;

std::vector<char *> pointers(QByteArrayList &labels)
{
    std::vector<char *> strings;
    strings.reserve(labels.size());
    for (QByteArray &label : labels)
        strings.push_back(label.data());
    return strings;
}

// The sound of the parameters generated last: by MlsaVocoder for a mel-cepstral voice,
// unless hts_engine API's own vocoder is asked for or the voice is of another kind.
std::vector<double> vocoded(HTS_Engine &engine, OpenJTalkLibEngine::Vocoder vocoder)
{
    std::vector<double> sound;
    if (engine.condition.stage != 0 || vocoder == OpenJTalkLibEngine::Vocoder::HtsEngine) {
        if (HTS_Engine_generate_sample_sequence(&engine) == TRUE) {
            sound.resize(HTS_Engine_get_nsamples(&engine));
            for (std::size_t i = 0; i < sound.size(); ++i)
                sound[i] = HTS_Engine_get_generated_speech(&engine, i);
        }
        return sound;
    }
    const HTS_PStreamSet &streams = engine.pss;
    const HTS_PStream &spectrum = streams.pstream[0];
    const HTS_PStream &pitch = streams.pstream[1];
    const HTS_PStream *mixing = streams.nstream > 2 ? &streams.pstream[2] : nullptr;
    const std::size_t period = HTS_Engine_get_fperiod(&engine);
    MlsaVocoder mlsa(spectrum.vector_length - 1, HTS_Engine_get_alpha(&engine), period,
        double(HTS_Engine_get_sampling_frequency(&engine)), engine.condition.volume);
    sound.resize(streams.total_frame * period);
    // The pitch stream holds values for the voiced frames only, in their order.
    std::size_t voiced = 0;
    for (std::size_t frame = 0; frame < streams.total_frame; ++frame) {
        std::optional<double> lf0;
        if (pitch.msd_flag == nullptr)
            lf0 = pitch.par[frame][0];
        else if (pitch.msd_flag[frame] == TRUE)
            lf0 = pitch.par[voiced++][0];
        std::span<const double> lowPass;
        if (mixing != nullptr)
            lowPass = { mixing->par[frame], mixing->vector_length };
        mlsa.frame(lf0, spectrum.par[frame], lowPass, &sound[frame * period]);
    }
    return sound;
}

// Synthesizes labels into sound. The voice pads a text with about half a second of silence
// at each end, which is trimmed afterwards, yet costs as much to make as speech: the
// phonemes' durations are predicted first, the two silences cut to edgeFrames, and the
// sound made to those times. Empty when the engine refused the labels.
std::vector<double> synthesizeTimed(HTS_Engine &engine, QByteArrayList &labels,
    const std::optional<CepstrumRate> &rate, OpenJTalkLibEngine::Vocoder vocoder)
{
    std::vector<char *> strings = pointers(labels);
    if (HTS_Engine_generate_state_sequence_from_strings(&engine, strings.data(), strings.size())
        != TRUE) {
        HTS_Engine_refresh(&engine);
        return {};
    }
    const std::size_t states = HTS_Engine_get_nstate(&engine);
    std::vector<std::size_t> frames(labels.size(), 0);
    for (std::size_t i = 0; i < HTS_Engine_get_total_state(&engine); ++i)
        frames[std::min(i / states, frames.size() - 1)]
            += HTS_Engine_get_state_duration(&engine, i);
    HTS_Engine_refresh(&engine);
    frames.front() = std::min(frames.front(), edgeFrames);
    frames.back() = std::min(frames.back(), edgeFrames);
    // Label times are in units of 100 ns.
    const qint64 unit = qint64(10'000'000) * qint64(HTS_Engine_get_fperiod(&engine))
        / qint64(HTS_Engine_get_sampling_frequency(&engine));
    QByteArrayList timed;
    qint64 at = 0;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const qint64 end = at + qint64(frames[std::size_t(i)]);
        timed.append(
            QByteArray::number(at * unit) + ' ' + QByteArray::number(end * unit) + ' ' + labels[i]);
        at = end;
    }
    strings = pointers(timed);
    HTS_Engine_set_phoneme_alignment_flag(&engine, TRUE);
    const bool timedOk
        = HTS_Engine_generate_state_sequence_from_strings(&engine, strings.data(), strings.size())
        == TRUE;
    HTS_Engine_set_phoneme_alignment_flag(&engine, FALSE);
    if (!timedOk || HTS_Engine_generate_parameter_sequence(&engine) != TRUE)
        return {};
    if (rate) {
        // The spectrum's stream: one mel-cepstrum a frame, of a lower order after.
        HTS_PStream &spectrum = engine.pss.pstream[0];
        for (std::size_t frame = 0; frame < spectrum.length; ++frame)
            rate->convert(spectrum.par[frame]);
        spectrum.vector_length = rate->toOrder() + 1;
        // The low-pass filter that mixes pulses and noise, where the voice has one.
        if (engine.pss.nstream > 2 && engine.pss.pstream[2].msd_flag == nullptr) {
            HTS_PStream &mixing = engine.pss.pstream[2];
            std::vector<double> taps;
            for (std::size_t frame = 0; frame < mixing.length; ++frame) {
                taps = lowPassAtRate(mixing.par[frame], mixing.vector_length, rate->ratio());
                std::copy(taps.begin(), taps.end(), mixing.par[frame]);
            }
            if (!taps.empty())
                mixing.vector_length = taps.size();
        }
    }
    return vocoded(engine, vocoder);
}

} // namespace

struct OpenJTalkLibEngine::Voice
{
    HTS_Engine engine;
    std::optional<CepstrumRate> rate; // set where the voice is heard at spokenRate

    Voice() { HTS_Engine_initialize(&engine); }
    ~Voice() { HTS_Engine_clear(&engine); }
    Voice(const Voice &) = delete;
    Voice &operator=(const Voice &) = delete;
};

OpenJTalkLibEngine::Files OpenJTalkLibEngine::installedFiles()
{
    return { installedOpenJTalkDictionary(),
        QCoreApplication::applicationDirPath()
            + QStringLiteral("/nitech_jp_atr503_m001.htsvoice") };
}

OpenJTalkLibEngine::OpenJTalkLibEngine(Files files, Vocoder vocoder)
    : files_(std::move(files))
    , vocoder_(vocoder)
    , analysis_(std::make_unique<OpenJTalkAnalysis>(files_.dictionary))
{ }

OpenJTalkLibEngine::~OpenJTalkLibEngine() = default;

QString OpenJTalkLibEngine::name() const
{
    return QStringLiteral("Open JTalk (%1)").arg(QFileInfo(files_.voice).completeBaseName());
}

void OpenJTalkLibEngine::load()
{
    if (voice_) {
        analysis_->load();
        return;
    }
    const QString path = QFileInfo(files_.voice).absoluteFilePath();
    const QFileInfo info(path);
    if (!info.exists())
        throw SpeechError(QStringLiteral("音声ファイル %1 がありません").arg(path));
    if (!info.isFile())
        throw SpeechError(
            QStringLiteral("音声ファイル %1 は通常のファイルではありません").arg(path));
    {
        QFile file(path);
        errno = 0;
        if (!file.open(QIODevice::ReadOnly)) {
            throw SpeechError(
                QStringLiteral("音声ファイル %1 を読めません（%2）")
                    .arg(path,
                        errno ? QString::fromLocal8Bit(std::strerror(errno)) : file.errorString()));
        }
    }
    QByteArray narrow = openJTalkPath(path);
    if (narrow.isEmpty())
        throw SpeechError(QStringLiteral("音声ファイル %1 のパスを開けません").arg(path));
    analysis_->load();
    auto voice = std::make_unique<Voice>();
    char *voices[] = { narrow.data() };
    if (HTS_Engine_load(&voice->engine, voices, 1) != TRUE) {
        throw SpeechError(
            QStringLiteral("音声ファイル %1 を読み込めません（HTS の音声ではないか、壊れています）")
                .arg(path));
    }
    if (qstrcmp(HTS_Engine_get_fullcontext_label_format(&voice->engine), "HTS_TTS_JPN") != 0) {
        throw SpeechError(
            QStringLiteral("音声ファイル %1 を読み込めません（日本語の音声ではありません）")
                .arg(path));
    }
    // A mel-cepstral voice (gamma 0) made at a whole multiple of spokenRate is heard at
    // spokenRate; any other at its own rate.
    HTS_Engine &engine = voice->engine;
    const std::size_t voiceRate = HTS_Engine_get_sampling_frequency(&engine);
    const std::size_t fperiod = HTS_Engine_get_fperiod(&engine);
    const std::size_t ratio = voiceRate / spokenRate;
    if (ratio > 1 && voiceRate % spokenRate == 0 && fperiod % ratio == 0
        && engine.condition.stage == 0 && engine.ms.num_streams > 0) {
        const std::size_t order = engine.ms.stream[0][0].vector_length - 1;
        voice->rate.emplace(
            order, HTS_Engine_get_alpha(&engine), ratio, std::min(order, spokenOrder), spokenAlpha);
        HTS_Engine_set_sampling_frequency(&engine, spokenRate);
        HTS_Engine_set_fperiod(&engine, fperiod / ratio);
        HTS_Engine_set_alpha(&engine, spokenAlpha);
    }
    voice_ = std::move(voice);
}

Pcm OpenJTalkLibEngine::synthesize(const QString &text)
{
    load();
    HTS_Engine &engine = voice_->engine;
    Pcm pcm { int(HTS_Engine_get_sampling_frequency(&engine)), {} };
    QByteArrayList labels = analysis_->labels(text);
    // Two labels are the silences at the ends alone: nothing to say.
    if (labels.size() <= 2)
        return pcm;
    const std::vector<double> sound = synthesizeTimed(engine, labels, voice_->rate, vocoder_);
    HTS_Engine_refresh(&engine);
    if (sound.empty())
        throw SpeechError(QStringLiteral("音を作れません"));
    pcm.samples.reserve(sound.size());
    // The voice drives some texts past full scale (難民, 浮かぶ): taken 6 dB down before
    // the 16 bits, and further where that is not enough, so no wave is cut flat; the level
    // stage after synthesis brings every piece to the speech level.
    double peak = 0;
    for (const double x : sound)
        peak = std::max(peak, std::abs(x));
    const double scale = peak > 0 ? std::min(0.5, 32000.0 / peak) : 0.5;
    for (const double x : sound)
        pcm.samples.push_back(std::int16_t(std::clamp(scale * x, -32768.0, 32767.0)));
    return pcm;
}

} // namespace speech
