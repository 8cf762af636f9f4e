// Trimming the engines' silence, the rate change and the WAVE reader.
#include "sound/pcm.h"

#include <QTest>
#include <QtEndian>

#include <QtEndian>
#include <algorithm>
#include <cmath>

using speech::Pcm;

Q_DECLARE_METATYPE(Pcm)

namespace {

Pcm pcmOf(int rate, std::vector<std::int16_t> samples)
{
    return Pcm { rate, std::move(samples) };
}

// A RIFF WAVE file with a chunk of its own (of extraSize bytes, padded to an even size as
// the format wants) between the format and the data.
QByteArray wavOf(int rate, int channels, int bits, const std::vector<std::int16_t> &samples,
    quint32 dataSize = 0xFFFFFFFF, quint32 extraSize = 2)
{
    QByteArray wav("RIFF\0\0\0\0WAVEfmt ", 16);
    const auto put16 = [&](quint16 v) { wav.append(reinterpret_cast<const char *>(&v), 2); };
    const auto put32 = [&](quint32 v) { wav.append(reinterpret_cast<const char *>(&v), 4); };
    put32(16);
    put16(1);
    put16(quint16(channels));
    put32(quint32(rate));
    put32(quint32(rate * channels * bits / 8));
    put16(quint16(channels * bits / 8));
    put16(quint16(bits));
    wav.append("LIST", 4);
    put32(extraSize);
    wav.append(QByteArray(qsizetype(extraSize + (extraSize & 1)), 'x'));
    wav.append("data", 4);
    put32(dataSize == 0xFFFFFFFF ? quint32(samples.size() * 2) : dataSize);
    for (const std::int16_t s : samples)
        put16(quint16(s));
    return wav;
}

} // namespace

class TestPcm : public QObject
{
    Q_OBJECT

private slots:
    void trimmedSilence_data();
    void trimmedSilence();
    void resampled_data();
    void resampled();
    void resampledKeepsTheEnds();
    void resampledLeavesOtherRates();
    void speechLevel();
    void levelled_data();
    void levelled();
    void levelledLeavesSilence();
    void wav_data();
    void wav();
};

void TestPcm::trimmedSilence_data()
{
    QTest::addColumn<std::vector<std::int16_t>>("samples");
    QTest::addColumn<int>("keepMs");
    QTest::addColumn<std::vector<std::int16_t>>("expected");
    // At 1000 samples a second, keepMs is a count of samples.
    QTest::newRow("silence both sides") << std::vector<std::int16_t> { 0, 5, -3, 900, -800, 2, 0 }
                                        << 0 << std::vector<std::int16_t> { 900, -800 };
    QTest::newRow("some silence kept") << std::vector<std::int16_t> { 0, 5, -3, 900, -800, 2, 0 }
                                       << 2 << std::vector<std::int16_t> { 5, -3, 900, -800, 2, 0 };
    QTest::newRow("keep beyond the ends")
        << std::vector<std::int16_t> { 0, 900, 0 } << 5 << std::vector<std::int16_t> { 0, 900, 0 };
    QTest::newRow("negative loud sample")
        << std::vector<std::int16_t> { 0, 0, -201, 0 } << 0 << std::vector<std::int16_t> { -201 };
    QTest::newRow("at the threshold is silence") << std::vector<std::int16_t> { 200, -200, 201,
        200 } << 0 << std::vector<std::int16_t> { 201 };
    QTest::newRow("all silence") << std::vector<std::int16_t> { 0, 100, -100 } << 1
                                 << std::vector<std::int16_t> {};
    QTest::newRow("empty") << std::vector<std::int16_t> {} << 10 << std::vector<std::int16_t> {};
    QTest::newRow("loud throughout") << std::vector<std::int16_t> { 300, -300, 300 } << 0
                                     << std::vector<std::int16_t> { 300, -300, 300 };
}

void TestPcm::trimmedSilence()
{
    QFETCH(std::vector<std::int16_t>, samples);
    QFETCH(int, keepMs);
    QFETCH(std::vector<std::int16_t>, expected);
    const Pcm trimmed = speech::trimmedSilence(pcmOf(1000, samples), 200, keepMs);
    QCOMPARE(trimmed.samples, expected);
    QCOMPARE(trimmed.rate, 1000);
}

namespace {

// A tone; beyond full scale it is clipped, as an engine clips.
Pcm sine(int rate, double hz, int count, double amplitude = 10000)
{
    Pcm pcm { rate, {} };
    for (int n = 0; n < count; ++n)
        pcm.samples.push_back(std::int16_t(std::clamp(
            std::lround(amplitude * std::sin(2 * M_PI * hz * n / rate)), -32768L, 32767L)));
    return pcm;
}

// The amplitude of the component at hz in the middle half of pcm (a single-bin DFT).
double amplitudeAt(const Pcm &pcm, double hz)
{
    const std::size_t from = pcm.samples.size() / 4, to = 3 * pcm.samples.size() / 4;
    double re = 0, im = 0;
    for (std::size_t n = from; n < to; ++n) {
        re += pcm.samples[n] * std::cos(2 * M_PI * hz * double(n) / pcm.rate);
        im += pcm.samples[n] * std::sin(2 * M_PI * hz * double(n) / pcm.rate);
    }
    return 2 * std::hypot(re, im) / double(to - from);
}

} // namespace

void TestPcm::resampled_data()
{
    QTest::addColumn<double>("hz");
    // Images of a tone at f from 16 kHz to 48 kHz lie at 16000 - f and 16000 + f.
    QTest::newRow("1 kHz") << 1000.0;
    QTest::newRow("3 kHz") << 3000.0;
    QTest::newRow("6 kHz") << 6000.0;
}

void TestPcm::resampled()
{
    QFETCH(double, hz);
    const Pcm in = sine(16000, hz, 1600);
    const Pcm up = speech::resampled(in, 48000);
    QCOMPARE(up.rate, 48000);
    QCOMPARE(up.samples.size(), in.samples.size() * 3);
    QCOMPARE(up.duration(), in.duration());
    // The tone keeps its strength; the images stay 60 dB down.
    QVERIFY2(std::abs(amplitudeAt(up, hz) - 10000) < 200,
        qPrintable(QString::number(amplitudeAt(up, hz))));
    for (const double image : { 16000 - hz, 16000 + hz }) {
        QVERIFY2(amplitudeAt(up, image) < 10,
            qPrintable(QStringLiteral("%1 Hz: %2").arg(image).arg(amplitudeAt(up, image))));
    }
}

void TestPcm::resampledKeepsTheEnds()
{
    // The first and the last input samples are heard: an impulse at either end comes out
    // at its own height (the filter's gain at the impulse's own instant is its cutoff).
    std::vector<std::int16_t> impulses(64, 0);
    impulses.front() = 10000;
    impulses.back() = -10000;
    const Pcm up = speech::resampled(pcmOf(16000, impulses), 48000);
    QVERIFY2(up.samples.front() > 9000, qPrintable(QString::number(up.samples.front())));
    QVERIFY2(up.samples[up.samples.size() - 3] < -9000,
        qPrintable(QString::number(up.samples[up.samples.size() - 3])));
}

void TestPcm::resampledLeavesOtherRates()
{
    // The same rate, or one that is no whole multiple, is left as it is.
    QCOMPARE(speech::resampled(pcmOf(48000, { 1, 2 }), 48000).samples,
        (std::vector<std::int16_t> { 1, 2 }));
    QCOMPARE(speech::resampled(pcmOf(22050, { 1, 2 }), 48000).rate, 22050);
    // A full-scale step rings past full scale: the samples are held there, not wrapped
    // round to the other sign.
    std::vector<std::int16_t> edge(40, -32768);
    edge.resize(80, 32767);
    const Pcm step = speech::resampled(pcmOf(16000, edge), 48000);
    QVERIFY(std::all_of(step.samples.begin() + 126, step.samples.begin() + 150,
        [](std::int16_t s) { return s > 28000; }));
    QVERIFY(std::all_of(step.samples.begin() + 90, step.samples.begin() + 114,
        [](std::int16_t s) { return s < -28000; }));
}

void TestPcm::speechLevel()
{
    // A sine's power is half its peak's: at 10000 of 32768, -13.3 dBFS.
    const Pcm tone = sine(48000, 440, 48000);
    QVERIFY(std::abs(speech::speechLevel(tone) - -13.3) < 0.1);
    // Pauses and faint breaths between the words do not lower it.
    Pcm spoken = tone;
    spoken.samples.insert(spoken.samples.end(), 48000, 0);
    const Pcm breath = sine(48000, 300, 24000, 300);
    spoken.samples.insert(spoken.samples.end(), breath.samples.begin(), breath.samples.end());
    QVERIFY(std::abs(speech::speechLevel(spoken) - -13.3) < 0.1);
    QCOMPARE(speech::speechLevel(pcmOf(48000, std::vector<std::int16_t>(4800, 5))), -100.0);
    QCOMPARE(speech::speechLevel(pcmOf(48000, {})), -100.0);
}

void TestPcm::levelled_data()
{
    QTest::addColumn<Pcm>("pcm");
    QTest::addColumn<double>("level"); // expected
    QTest::addColumn<double>("within"); // dB
    QTest::addColumn<int>("atCeiling"); // samples at most
    // Soft and loud speech come out at the level asked for.
    QTest::newRow("soft") << sine(48000, 440, 24000, 1500) << -20.0 << 0.1 << 0;
    QTest::newRow("loud") << sine(48000, 440, 24000, 30000) << -20.0 << 0.1 << 0;
    // Beyond the boost allowed, a faint piece is raised by that much only.
    QTest::newRow("faint") << sine(48000, 440, 24000, 100) << -53.3 + speech::Loudness().maxBoostDb
                           << 0.1 << 0;
    // Speech with peaks far above its level (2 ms bursts): the peaks are held below
    // -1 dBFS (each of the 4 crests of a burst touching the ceiling at a few samples), the
    // level hardly moves.
    Pcm peaky = sine(48000, 440, 48000, 3000);
    for (std::size_t i = 4000; i + 96 < peaky.samples.size(); i += 9000) {
        for (std::size_t j = 0; j < 96; ++j)
            peaky.samples[i + j]
                = std::int16_t(32767 * std::sin(2 * M_PI * 1000 * double(j) / 48000));
    }
    QTest::newRow("peaks") << peaky << -20.0 << 1.5 << 5 * 4 * 3;
    // Clipped at full scale by the engine: brought down whole.
    QTest::newRow("clipped") << sine(48000, 200, 24000, 60000) << -20.0 << 0.1 << 0;
}

void TestPcm::levelled()
{
    QFETCH(Pcm, pcm);
    QFETCH(double, level);
    QFETCH(double, within);
    QFETCH(int, atCeiling);
    const speech::Loudness loudness;
    const Pcm out = speech::levelled(pcm, loudness);
    QCOMPARE(out.samples.size(), pcm.samples.size());
    QCOMPARE(out.rate, pcm.rate);
    const int peak = std::abs(int(*std::max_element(out.samples.begin(), out.samples.end(),
        [](std::int16_t a, std::int16_t b) { return std::abs(int(a)) < std::abs(int(b)); })));
    QVERIFY2(
        peak <= 32768 * std::pow(10.0, loudness.peakDb / 20), qPrintable(QString::number(peak)));
    QVERIFY2(std::abs(speech::speechLevel(out) - level) < within,
        qPrintable(QString::number(speech::speechLevel(out))));
    // Held, not clipped: no more than a few samples at each crest of a wave sit at the
    // ceiling, where clipping flattens the top of every wave above it.
    const auto held = std::count_if(out.samples.begin(), out.samples.end(), [&](std::int16_t s) {
        return std::abs(int(s)) >= 32768 * std::pow(10.0, loudness.peakDb / 20) - 2;
    });
    QVERIFY2(held <= atCeiling, qPrintable(QString::number(held)));
}

void TestPcm::levelledLeavesSilence()
{
    const Pcm quiet = pcmOf(48000, std::vector<std::int16_t>(4800, 3));
    QCOMPARE(speech::levelled(quiet, {}).samples, quiet.samples);
    QCOMPARE(speech::levelled(pcmOf(48000, {}), {}).samples, std::vector<std::int16_t> {});
    // Left alone when asked.
    const Pcm loud = sine(48000, 440, 4800, 32767);
    QCOMPARE(speech::levelled(loud, { .adjust = false }).samples, loud.samples);
}

void TestPcm::wav_data()
{
    QTest::addColumn<QByteArray>("wav");
    QTest::addColumn<int>("rate"); // 0: not readable
    QTest::addColumn<std::vector<std::int16_t>>("samples");
    const std::vector<std::int16_t> some { 1, -2, 32767, -32768 };
    QTest::newRow("mono 16-bit") << wavOf(48000, 1, 16, some) << 48000 << some;
    // A writer on a pipe cannot go back to fill in the size.
    QTest::newRow("size unset") << wavOf(16000, 1, 16, some, 0xFFFFFFF0) << 16000 << some;
    // Half a sample at the end is dropped.
    QTest::newRow("cut short") << wavOf(16000, 1, 16, some).chopped(3) << 16000
                               << std::vector<std::int16_t> { 1, -2 };
    // A chunk of odd size is followed by a pad byte that is no part of the next chunk.
    QTest::newRow("odd chunk padded") << wavOf(16000, 1, 16, some, 0xFFFFFFFF, 3) << 16000 << some;
    QTest::newRow("stereo") << wavOf(48000, 2, 16, some) << 0 << std::vector<std::int16_t> {};
    QTest::newRow("8-bit") << wavOf(48000, 1, 8, some) << 0 << std::vector<std::int16_t> {};
    QTest::newRow("no data chunk")
        << wavOf(48000, 1, 16, some).left(44) << 0 << std::vector<std::int16_t> {};
    QTest::newRow("not a wave") << QByteArray("open_jtalk: error\n") << 0
                                << std::vector<std::int16_t> {};
    QTest::newRow("empty") << QByteArray() << 0 << std::vector<std::int16_t> {};
}

void TestPcm::wav()
{
    QFETCH(QByteArray, wav);
    QFETCH(int, rate);
    QFETCH(std::vector<std::int16_t>, samples);
    const std::optional<Pcm> pcm = speech::pcmFromWav(wav);
    QCOMPARE(pcm.has_value(), rate != 0);
    if (pcm) {
        QCOMPARE(pcm->rate, rate);
        QCOMPARE(pcm->samples, samples);
    }
}

QTEST_GUILESS_MAIN(TestPcm)
#include "tst_pcm.moc"
