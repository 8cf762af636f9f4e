// An envelope made at 48 kHz heard at 16 kHz: the same log amplitude at the same
// frequency in hertz, less the gain that keeps the sound level; and the filter that mixes
// pulses and noise, with the same cut-off in hertz.
#include "voices/cepstrum.h"

#include <QTest>

#include <cmath>
#include <numbers>
#include <vector>

class TestCepstrum : public QObject
{
    Q_OBJECT

private slots:
    void sameEnvelopeInHertz_data();
    void sameEnvelopeInHertz();
    void warpTurnsBack();
    void lowPassKeepsItsCutOff_data();
    void lowPassKeepsItsCutOff();
};

void TestCepstrum::sameEnvelopeInHertz_data()
{
    QTest::addColumn<std::vector<double>>("envelope"); // order 34, alpha 0.55, 48 kHz
    std::vector<double> flat(35, 0.0);
    flat[0] = 3.0;
    // Falling by 12 dB an octave or so, as voiced speech does.
    std::vector<double> tilt(35, 0.0);
    tilt[0] = 5.0;
    tilt[1] = 1.5;
    tilt[2] = 0.3;
    // A voice-like envelope: coefficients that alternate and fall off.
    std::vector<double> voiced(35, 0.0);
    voiced[0] = 6.0;
    for (std::size_t k = 1; k < voiced.size(); ++k)
        voiced[k] = (k % 2 ? 1.0 : -0.7) * std::pow(0.75, double(k)) * (1 + 0.3 * std::sin(k));
    QTest::newRow("flat") << flat;
    QTest::newRow("tilt") << tilt;
    QTest::newRow("voiced") << voiced;
}

void TestCepstrum::sameEnvelopeInHertz()
{
    QFETCH(std::vector<double>, envelope);
    const speech::CepstrumRate rate(34, 0.55, 3, 24, 0.42);
    QCOMPARE(rate.toOrder(), std::size_t(24));
    std::vector<double> converted = envelope;
    rate.convert(converted.data());
    const double gain = -0.5 * std::log(3.0);
    const double pi = std::numbers::pi;
    // From 50 Hz to 7.9 kHz, every 50 Hz.
    for (int hertz = 50; hertz < 8000; hertz += 50) {
        const double at16 = pi * hertz / 8000.0;
        const double at48 = pi * hertz / 24000.0;
        const double expected = speech::logAmplitude(envelope.data(), 34, 0.55, at48) + gain;
        // All of c is read: nothing of the 48 kHz envelope may stay beyond order 24.
        const double heard = speech::logAmplitude(converted.data(), 34, 0.42, at16);
        // 0.05 neper: under half a decibel.
        QVERIFY2(std::abs(heard - expected) < 0.05,
            qPrintable(
                QStringLiteral("%1 Hz: %2, expected %3").arg(hertz).arg(heard).arg(expected)));
    }
}

void TestCepstrum::warpTurnsBack()
{
    for (double omega = 0.1; omega < 3.1; omega += 0.3) {
        const double warped = speech::warpedFrequency(omega, 0.42);
        QVERIFY(warped > omega);
        QVERIFY(std::abs(speech::warpedFrequency(warped, -0.42) - omega) < 1e-12);
    }
}

namespace {

// The gain of an odd, centred filter at frequency omega (radians from 0 to pi).
double gainAt(const std::vector<double> &taps, double omega)
{
    const double centre = double(taps.size() / 2);
    double sum = 0;
    for (std::size_t n = 0; n < taps.size(); ++n)
        sum += taps[n] * std::cos(omega * (double(n) - centre));
    return sum;
}

} // namespace

void TestCepstrum::lowPassKeepsItsCutOff_data()
{
    QTest::addColumn<int>("cutOff"); // Hz, at 48 kHz
    QTest::addColumn<int>("taps");
    // The voice's own: 31 taps, pulses below 6 kHz.
    QTest::newRow("6 kHz, 31 taps") << 6000 << 31;
    QTest::newRow("4 kHz, 49 taps") << 4000 << 49;
}

void TestCepstrum::lowPassKeepsItsCutOff()
{
    QFETCH(int, cutOff);
    QFETCH(int, taps);
    const double pi = std::numbers::pi;
    const double fc = cutOff / 48000.0;
    std::vector<double> at48;
    const int half = taps / 2;
    for (int n = -half; n <= half; ++n) {
        const double ideal = n == 0 ? 2 * fc : std::sin(2 * pi * fc * n) / (pi * n);
        at48.push_back(ideal * (0.5 + 0.5 * std::cos(pi * n / (half + 1))));
    }
    const std::vector<double> at16 = speech::lowPassAtRate(at48.data(), at48.size(), 3);
    QCOMPARE(at16.size(), std::size_t(2 * (half / 3) + 1));
    // The same gain at the same frequency in hertz, up to 7.5 kHz.
    for (int hertz = 0; hertz <= 7500; hertz += 250) {
        const double expected = gainAt(at48, pi * hertz / 24000.0);
        const double heard = gainAt(at16, pi * hertz / 8000.0);
        QVERIFY2(std::abs(heard - expected) < 0.03,
            qPrintable(
                QStringLiteral("%1 Hz: %2, expected %3").arg(hertz).arg(heard).arg(expected)));
    }
}

QTEST_APPLESS_MAIN(TestCepstrum)
#include "tst_cepstrum.moc"
