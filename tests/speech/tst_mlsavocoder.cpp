// The vocoder on frames whose sound can be worked out by hand: with a flat envelope the
// filter passes its input, so what comes out is the excitation times the frame's gain.
#include "voices/mlsavocoder.h"

#include <QTest>

#include <cmath>
#include <vector>

namespace {

constexpr std::size_t order = 24;
constexpr std::size_t period = 80; // 5 ms at 16 kHz

// A flat envelope of gain exp(logGain).
std::vector<double> flat(double logGain)
{
    std::vector<double> mcep(order + 1, 0.0);
    mcep[0] = logGain;
    return mcep;
}

std::vector<double> run(speech::MlsaVocoder &vocoder, std::optional<double> lf0,
    const std::vector<double> &mcep, std::span<const double> lowPass = {})
{
    std::vector<double> out(period);
    vocoder.frame(lf0, mcep.data(), lowPass, out.data());
    return out;
}

} // namespace

class TestMlsaVocoder : public QObject
{
    Q_OBJECT

private slots:
    void pulsesAtThePitch();
    void gainMovesThroughTheFrame();
    void noiseWhereUnvoiced();
    void mixingFilterSplitsPulsesAndNoise_data();
    void mixingFilterSplitsPulsesAndNoise();
};

void TestMlsaVocoder::pulsesAtThePitch()
{
    // 100 Hz at 16 kHz: a pulse every 160 samples, of height sqrt(160), times gain and volume.
    speech::MlsaVocoder vocoder(order, 0.42, period, 16000, 0.5);
    std::vector<double> sound;
    for (int frame = 0; frame < 10; ++frame) {
        const std::vector<double> out = run(vocoder, std::log(100.0), flat(std::log(2.0)));
        sound.insert(sound.end(), out.begin(), out.end());
    }
    std::vector<std::size_t> pulses;
    for (std::size_t i = 0; i < sound.size(); ++i) {
        if (sound[i] == 0.0)
            continue;
        QVERIFY2(std::abs(sound[i] - std::sqrt(160.0)) < 1e-9, qPrintable(QString::number(i)));
        pulses.push_back(i);
    }
    QCOMPARE(pulses.size(), std::size_t(6));
    QCOMPARE(pulses.front(), std::size_t(0));
    for (std::size_t k = 2; k < pulses.size(); ++k)
        QCOMPARE(pulses[k] - pulses[k - 1], std::size_t(160));
}

void TestMlsaVocoder::gainMovesThroughTheFrame()
{
    // A pulse every 2 samples; the gain rises from 1 to 4 across the second frame, by the
    // same factor each sample, and is 4 through the third.
    speech::MlsaVocoder vocoder(order, 0.42, period, 16000, 1.0);
    const double lf0 = std::log(8000.0);
    run(vocoder, lf0, flat(0.0));
    const std::vector<double> rising = run(vocoder, lf0, flat(std::log(4.0)));
    const std::vector<double> steady = run(vocoder, lf0, flat(std::log(4.0)));
    for (std::size_t j = 0; j < period; ++j) {
        if (rising[j] != 0.0) {
            const double expected = std::sqrt(2.0) * std::pow(4.0, double(j) / period);
            QVERIFY2(std::abs(rising[j] - expected) < 1e-9, qPrintable(QString::number(j)));
        }
        if (steady[j] != 0.0)
            QVERIFY(std::abs(steady[j] - 4 * std::sqrt(2.0)) < 1e-9);
    }
}

void TestMlsaVocoder::noiseWhereUnvoiced()
{
    // Gaussian noise of power 1, the same every time (the generator starts from its seed).
    speech::MlsaVocoder one(order, 0.42, period, 16000, 1.0);
    speech::MlsaVocoder two(order, 0.42, period, 16000, 1.0);
    double sum = 0, power = 0;
    const int frames = 200;
    for (int frame = 0; frame < frames; ++frame) {
        const std::vector<double> a = run(one, std::nullopt, flat(0.0));
        QCOMPARE(run(two, std::nullopt, flat(0.0)), a);
        for (const double x : a) {
            sum += x;
            power += x * x;
        }
    }
    const double n = double(frames * period);
    QVERIFY2(std::abs(sum / n) < 0.03, qPrintable(QString::number(sum / n)));
    QVERIFY2(std::abs(power / n - 1) < 0.05, qPrintable(QString::number(power / n)));
}

void TestMlsaVocoder::mixingFilterSplitsPulsesAndNoise_data()
{
    QTest::addColumn<bool>("passesPulses"); // the filter's taps: a unit at the centre, or none
    QTest::newRow("all pulses") << true;
    QTest::newRow("all noise") << false;
}

void TestMlsaVocoder::mixingFilterSplitsPulsesAndNoise()
{
    // Pulses go through the mixing filter and noise through its complement, delayed by
    // its centre: a unit filter leaves the pulses alone, no filter at all the noise alone.
    QFETCH(bool, passesPulses);
    std::vector<double> taps(5, 0.0);
    if (passesPulses)
        taps[2] = 1.0;
    speech::MlsaVocoder vocoder(order, 0.42, period, 16000, 1.0);
    std::vector<double> sound;
    for (int frame = 0; frame < 4; ++frame) {
        const std::vector<double> out = run(vocoder, std::log(100.0), flat(0.0), taps);
        sound.insert(sound.end(), out.begin(), out.end());
    }
    std::size_t nonzero = 0;
    for (std::size_t i = 0; i < sound.size(); ++i) {
        if (sound[i] == 0.0)
            continue;
        ++nonzero;
        if (passesPulses)
            QVERIFY2(std::abs(sound[i] - std::sqrt(160.0)) < 1e-9, qPrintable(QString::number(i)));
    }
    if (passesPulses) {
        QCOMPARE(sound[2], std::sqrt(160.0)); // the first pulse, two samples late
        QCOMPARE(nonzero, std::size_t(2));
    } else {
        QCOMPARE(nonzero, sound.size() - 2); // noise from the centre of the filter on
    }
}

QTEST_APPLESS_MAIN(TestMlsaVocoder)
#include "tst_mlsavocoder.moc"
