// Trimming the engines' silence, the rate change and the WAVE reader.
#include "pcm.h"

#include <QTest>
#include <QtEndian>

using speech::Pcm;

namespace {

Pcm pcmOf(int rate, std::vector<std::int16_t> samples)
{
    return Pcm { rate, std::move(samples) };
}

QByteArray wavOf(int rate, int channels, int bits, const std::vector<std::int16_t> &samples,
    quint32 dataSize = 0xFFFFFFFF)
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
    put32(2);
    wav.append("ab", 2);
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
    void resampledInterpolates();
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

void TestPcm::resampledInterpolates()
{
    const Pcm up = speech::resampled(pcmOf(16000, { 0, 300, -300 }), 48000);
    QCOMPARE(up.rate, 48000);
    QCOMPARE(
        up.samples, (std::vector<std::int16_t> { 0, 100, 200, 300, 100, -100, -300, -300, -300 }));
    QCOMPARE(up.duration(), pcmOf(16000, { 0, 300, -300 }).duration());
    // The same rate, or one that is no whole multiple, is left as it is.
    QCOMPARE(speech::resampled(pcmOf(48000, { 1, 2 }), 48000).samples,
        (std::vector<std::int16_t> { 1, 2 }));
    QCOMPARE(speech::resampled(pcmOf(22050, { 1, 2 }), 48000).rate, 22050);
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
