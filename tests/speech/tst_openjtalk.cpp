// Open JTalk's libraries in this process: the sound against Debian's open_jtalk program
// speaking the same text, the reading of its analysis, and what it says of broken files.
#include "speaker.h"
#include "voices/openjtalkanalysis.h"
#include "voices/openjtalkfiles.h"
#include "voices/openjtalklibengine.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString prompt = u"どの学年の単語テストをしますか？"_s;

speech::OpenJTalkLibEngine::Files shippedFiles()
{
    return { speech::installedOpenJTalkDictionary(),
        QStringLiteral(VOKARU_PROGRAM_DIR "/nitech_jp_atr503_m001.htsvoice") };
}

// What Debian's open_jtalk program makes of text with the same files.
speech::Pcm debiansSound(const QString &text)
{
    QTemporaryDir dir;
    QFile in(dir.filePath(u"in.txt"_s));
    if (!in.open(QIODevice::WriteOnly))
        return {};
    in.write(text.toUtf8() + '\n');
    in.close();
    const speech::OpenJTalkLibEngine::Files files = shippedFiles();
    QProcess::execute(u"open_jtalk"_s,
        { u"-x"_s, files.dictionary, u"-m"_s, files.voice, u"-ow"_s, dir.filePath(u"out.wav"_s),
            in.fileName() });
    QFile out(dir.filePath(u"out.wav"_s));
    if (!out.open(QIODevice::ReadOnly))
        return {};
    return speech::pcmFromWav(out.readAll()).value_or(speech::Pcm {});
}

double likeness(const speech::Pcm &a, const speech::Pcm &b)
{
    double dot = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < a.samples.size() && i < b.samples.size(); ++i) {
        dot += double(a.samples[i]) * b.samples[i];
        aa += double(a.samples[i]) * a.samples[i];
        bb += double(b.samples[i]) * b.samples[i];
    }
    return aa > 0 && bb > 0 ? dot / std::sqrt(aa * bb) : 0;
}

// The loudness of pcm, 10 ms at a time.
speech::Pcm envelope(const speech::Pcm &pcm)
{
    speech::Pcm loudness { 100, {} };
    const std::size_t window = std::size_t(pcm.rate / 100);
    for (std::size_t at = 0; at + window <= pcm.samples.size(); at += window) {
        double sum = 0;
        for (std::size_t i = at; i < at + window; ++i)
            sum += double(pcm.samples[i]) * pcm.samples[i];
        loudness.samples.push_back(std::int16_t(std::sqrt(sum / double(window))));
    }
    return loudness;
}

QString errorOf(speech::OpenJTalkLibEngine &engine)
{
    try {
        engine.synthesize(prompt);
    } catch (const speech::SpeechError &error) {
        return error.message();
    }
    return QString();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestOpenJTalk : public QObject
{
    Q_OBJECT

private slots:
    void soundsAsDebiansProgram_data();
    void soundsAsDebiansProgram();
    void nothingToSay();
    void brokenFiles_data();
    void brokenFiles();
    void kanaReading_data();
    void kanaReading();
};

void TestOpenJTalk::soundsAsDebiansProgram_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("prompt") << prompt;
    QTest::newRow("numbers") << u"1,000人と3.5倍"_s;
    QTest::newRow("half-width Latin") << u"ABCとカタカナ"_s;
    QTest::newRow("counters and pauses") << u"1つ、4月、100人"_s;
}

void TestOpenJTalk::soundsAsDebiansProgram()
{
    QFETCH(QString, text);
    speech::OpenJTalkLibEngine engine(shippedFiles());
    const speech::Pcm whole = engine.synthesize(text);
    const speech::Pcm debians = debiansSound(text);
    QVERIFY2(!debians.samples.empty(), "open_jtalk made no sound: run scripts/deps.sh");
    QCOMPARE(whole.rate, debians.rate);
    // The same speech; only the silence at the ends is shorter, and the noise of
    // unvoiced sounds, drawn afresh, differs sample by sample.
    QVERIFY2(whole.samples.size() + 48000 / 2 < debians.samples.size(),
        qPrintable(
            u"%1 samples, Debian's %2"_s.arg(whole.samples.size()).arg(debians.samples.size())));
    // The engine leaves the voice 6 dB of headroom: brought back to the program's scale.
    speech::Pcm louder = whole;
    for (std::int16_t &sample : louder.samples)
        sample = std::int16_t(std::clamp(2 * int(sample), -32768, 32767));
    const speech::Pcm spoken = speech::trimmedSilence(louder, 200, 10);
    const speech::Pcm expected = speech::trimmedSilence(debians, 200, 10);
    QVERIFY2(std::abs(qint64(spoken.samples.size()) - qint64(expected.samples.size())) < 48000 / 50,
        qPrintable(
            u"%1 samples, Debian's %2"_s.arg(spoken.samples.size()).arg(expected.samples.size())));
    // Pulses start at another phase after another length of silence, so the loudness
    // over time is compared rather than the samples. Without the silence at the ends the
    // first and last sounds have other neighbours in the voice's model, which shifts a
    // text with pauses a little (0.92 for 1つ、4月、100人); a misread text is far apart.
    QVERIFY2(likeness(envelope(spoken), envelope(expected)) > 0.9,
        qPrintable(QString::number(likeness(envelope(spoken), envelope(expected)))));
}

void TestOpenJTalk::nothingToSay()
{
    speech::OpenJTalkLibEngine engine(shippedFiles());
    for (const QString &text : { u"、"_s, QString(), u"\n"_s }) {
        const speech::Pcm pcm = engine.synthesize(text);
        QVERIFY(pcm.samples.empty());
        QCOMPARE(pcm.rate, 48000);
    }
    // The engine is fine afterwards.
    QCOMPARE(engine.synthesize(prompt).samples.size(),
        speech::OpenJTalkLibEngine(shippedFiles()).synthesize(prompt).samples.size());
}

void TestOpenJTalk::brokenFiles_data()
{
    QTest::addColumn<QString>("broken");
    QTest::addColumn<QString>("expected"); // %1: the temporary folder

    QTest::newRow("voice missing")
        << u"voice missing"_s << u"音声ファイル %1/voice.htsvoice がありません"_s;
    QTest::newRow("a folder as the voice")
        << u"voice folder"_s << u"音声ファイル %1/voice.htsvoice は通常のファイルではありません"_s;
    QTest::newRow("voice of junk")
        << u"voice junk"_s
        << u"音声ファイル %1/voice.htsvoice を読み込めません（HTS の音声ではないか、壊れています）"_s;
    QTest::newRow("voice cut short")
        << u"voice cut"_s
        << u"音声ファイル %1/voice.htsvoice を読み込めません（HTS の音声ではないか、壊れています）"_s;
    QTest::newRow("dictionary missing") << u"dictionary missing"_s << u"辞書 %1/dic がありません"_s;
    QTest::newRow("a file as the dictionary")
        << u"dictionary file"_s << u"辞書 %1/dic はフォルダーではありません"_s;
    QTest::newRow("dictionary without sys.dic")
        << u"sys.dic missing"_s << u"辞書のファイル %1/dic/sys.dic がありません"_s;
    QTest::newRow("sys.dic of junk")
        << u"sys.dic junk"_s << u"辞書 %1/dic を読み込めません（辞書のファイルが壊れています）"_s;
    QTest::newRow("matrix.bin cut short")
        << u"matrix.bin cut"_s << u"辞書 %1/dic を読み込めません（辞書のファイルが壊れています）"_s;
}

void TestOpenJTalk::brokenFiles()
{
    QFETCH(QString, broken);
    QFETCH(QString, expected);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const speech::OpenJTalkLibEngine::Files shipped = shippedFiles();
    const speech::OpenJTalkLibEngine::Files files { temp.filePath(u"dic"_s),
        temp.filePath(u"voice.htsvoice"_s) };
    QVERIFY(QDir().mkdir(files.dictionary));
    for (const char *name : { "sys.dic", "matrix.bin", "char.bin", "unk.dic" }) {
        const QString file = QString::fromLatin1(name);
        QVERIFY(QFile::copy(shipped.dictionary + u'/' + file, files.dictionary + u'/' + file));
    }
    QVERIFY(QFile::copy(shipped.voice, files.voice));
    const auto cut = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadWrite) && file.resize(file.size() / 2);
    };
    if (broken == u"voice missing")
        QVERIFY(QFile::remove(files.voice));
    else if (broken == u"voice folder")
        QVERIFY(QFile::remove(files.voice) && QDir().mkdir(files.voice));
    else if (broken == u"voice junk")
        QVERIFY(writeFile(files.voice, "not a voice\n"));
    else if (broken == u"voice cut")
        QVERIFY(cut(files.voice));
    else if (broken == u"dictionary missing")
        QVERIFY(QDir(files.dictionary).removeRecursively());
    else if (broken == u"dictionary file")
        QVERIFY(QDir(files.dictionary).removeRecursively() && writeFile(files.dictionary, "x"));
    else if (broken == u"sys.dic missing")
        QVERIFY(QFile::remove(files.dictionary + u"/sys.dic"_s));
    else if (broken == u"sys.dic junk")
        QVERIFY(writeFile(files.dictionary + u"/sys.dic"_s, QByteArray(4096, 'x')));
    else if (broken == u"matrix.bin cut")
        QVERIFY(cut(files.dictionary + u"/matrix.bin"_s));
    speech::OpenJTalkLibEngine engine(files);
    const QString message = expected.arg(temp.path());
    QCOMPARE(errorOf(engine), message);
    // The same again: nothing half loaded is kept.
    QCOMPARE(errorOf(engine), message);
}

void TestOpenJTalk::kanaReading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reading");

    QTest::newRow("test prompt") << prompt << u"ドノガクネンノタンゴテストオシマスカ？"_s;
    QTest::newRow("okurigana") << u"取り替える"_s << u"トリカエル"_s;
    QTest::newRow("two meanings") << u"見つける、発見する"_s << u"ミツケル、ハッケンスル"_s;
    QTest::newRow("one year long") << u"1年間"_s << u"イチネンカン"_s;
    QTest::newRow("a million") << u"100万"_s << u"ヒャクマン"_s;
    QTest::newRow("thousands comma") << u"1,000人"_s << u"センニン"_s;
    QTest::newRow("full-width digits") << u"２０２４年"_s << u"ニセンニジューヨネン"_s;
    QTest::newRow("Latin words stay") << u"be willing to、進んで"_s << u"be willing to、ススンデ"_s;
    QTest::newRow("full-width Latin, half-width kana") << u"ＡＢＣとｶﾀｶﾅ"_s << u"ABCトカタカナ"_s;
    QTest::newRow("marks are one pause")
        << u"取引・「対処」する"_s << u"トリヒキ、タイショ、スル"_s;
    QTest::newRow("English word") << u"abandon"_s << u"abandon"_s;
    QTest::newRow("number alone") << u"007"_s << u"007"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestOpenJTalk::kanaReading()
{
    QFETCH(QString, text);
    QFETCH(QString, reading);
    QCOMPARE(speech::kanaReading(text), reading);
}

QTEST_GUILESS_MAIN(TestOpenJTalk)
#include "tst_openjtalk.moc"
