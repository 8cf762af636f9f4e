// Open JTalk's libraries in this process: the sound against Debian's open_jtalk program
// speaking the same text, the reading of its analysis, and what it says of broken files.
#include "debiansvoice.h"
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

// The sound tests, errorOf() and the first row of kanaReading_data() share this text, so a change
// of wording also needs the katakana expected there changed.
const QString prompt = u"どの学年の単語テストをしますか？"_s;

// The dictionary is looked up where it is installed, while the voice comes from a folder fixed at
// build time. brokenFiles() copies from these paths and does its damage to the copies.
speech::OpenJTalkLibEngine::Files shippedFiles()
{
    return { speech::installedOpenJTalkDictionary(),
        QStringLiteral(VOKARU_PROGRAM_DIR "/nitech_jp_atr503_m001.htsvoice") };
}

// What Debian's open_jtalk program makes of text with the same files.
speech::Pcm debiansSound(const QString &text)
{
    // Holds both the text and the sound, and is deleted on return, so the WAV is read whole before
    // that.
    QTemporaryDir dir;
    QFile in(dir.filePath(u"in.txt"_s));
    if (!in.open(QIODevice::WriteOnly))
        return {};
    in.write(text.toUtf8() + '\n');
    // Closing flushes the buffered text to disk; the other process could otherwise find the file
    // still empty.
    in.close();
    const speech::OpenJTalkLibEngine::Files files = shippedFiles();
    // Blocks until the program has ended. If it cannot be started or fails, no out.wav appears and
    // the function returns an empty sound, which the caller checks for.
    QProcess::execute(u"open_jtalk"_s,
        { u"-x"_s, files.dictionary, u"-m"_s, files.voice, u"-ow"_s, dir.filePath(u"out.wav"_s),
            in.fileName() });
    QFile out(dir.filePath(u"out.wav"_s));
    if (!out.open(QIODevice::ReadOnly))
        return {};
    return speech::pcmFromWav(out.readAll()).value_or(speech::Pcm {});
}

// An empty result means that synthesis ended without a SpeechError. The engine is taken by
// reference so that a caller can ask the same object twice.
QString errorOf(speech::OpenJTalkLibEngine &engine)
{
    try {
        engine.synthesize(prompt);
    } catch (const speech::SpeechError &error) {
        return error.message();
    }
    return QString();
}

// An existing file is replaced, not appended to. True only if the file opened and took every byte.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// Each test that needs sound builds its own engines, so nothing loaded for one row can affect the
// next.
class TestOpenJTalk : public QObject
{
    Q_OBJECT

private slots:
    void soundsAsDebiansProgram_data();
    void soundsAsDebiansProgram();
    void vocoderAsHtsEngines_data();
    void vocoderAsHtsEngines();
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
    // A hint in brackets: the least periodic of the texts measured.
    QTest::newRow("hint") << u"（組織の）長、最高の"_s;
}

void TestOpenJTalk::soundsAsDebiansProgram()
{
    QFETCH(QString, text);
    speech::OpenJTalkLibEngine engine(shippedFiles());
    const speech::Pcm whole = engine.synthesize(text);
    const speech::Pcm debians = debiansSound(text);
    // Checked before the durations: an empty sound lasts 0 ms, and the comparison below would then
    // fail with a message that hides the cause.
    QVERIFY2(!debians.samples.empty(), "open_jtalk made no sound: run scripts/deps.sh");
    // The same speech; only the silence at the ends is shorter.
    QVERIFY2(whole.duration() + std::chrono::milliseconds(500) < debians.duration(),
        qPrintable(u"%1 ms, Debian's %2 ms"_s.arg(whole.duration().count())
                       .arg(debians.duration().count())));
    // An empty string means the same speech; otherwise the text says what differs and becomes the
    // failure message.
    const QString other = debiansvoice::otherSpeech(whole, debians);
    QVERIFY2(other.isEmpty(), qPrintable(other));
}

void TestOpenJTalk::vocoderAsHtsEngines_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("prompt") << prompt;
    // Unvoiced stretches (し, つ, ふ) and a pause: the noise, drawn from the same seed.
    QTest::newRow("unvoiced") << u"ふつうに、しずかにすすむ"_s;
    QTest::newRow("one mora") << u"へ"_s;
}

void TestOpenJTalk::vocoderAsHtsEngines()
{
    QFETCH(QString, text);
    using Engine = speech::OpenJTalkLibEngine;
    // Both engines are fresh and speak only this text, so neither vocoder starts from a state left
    // by earlier speech.
    const speech::Pcm own = Engine(shippedFiles(), Engine::Vocoder::Own).synthesize(text);
    const speech::Pcm hts = Engine(shippedFiles(), Engine::Vocoder::HtsEngine).synthesize(text);
    QCOMPARE(own.rate, hts.rate);
    // Ends the test on a mismatch, which also keeps the loop below, bounded by the first sound's
    // length, inside the second.
    QCOMPARE(own.samples.size(), hts.samples.size());
    // The same samples, up to the rounding of another order of sums.
    int apart = 0;
    // Keeps the largest gap over the whole text: gaps of 0, 1 and 2 pass, a single 3 fails and is
    // the number reported.
    for (std::size_t i = 0; i < own.samples.size(); ++i)
        apart = std::max(apart, std::abs(int(own.samples[i]) - int(hts.samples[i])));
    QVERIFY2(apart <= 2, qPrintable(u"samples up to %1 apart"_s.arg(apart)));
}

void TestOpenJTalk::nothingToSay()
{
    // One engine takes all three texts and then the prompt, so anything an empty text left behind
    // could show as a length different from a new engine's.
    speech::OpenJTalkLibEngine engine(shippedFiles());
    for (const QString &text : { u"、"_s, QString(), u"\n"_s }) {
        const speech::Pcm pcm = engine.synthesize(text);
        QVERIFY(pcm.samples.empty());
        QCOMPARE(pcm.rate, 16000);
    }
    // The engine is fine afterwards.
    QCOMPARE(engine.synthesize(prompt).samples.size(),
        speech::OpenJTalkLibEngine(shippedFiles()).synthesize(prompt).samples.size());
}

// The first column is a key that brokenFiles() compares literally. A key without a branch there
// leaves the copies whole, and the row fails for want of the expected error.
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
    // These two names also stand in the expected messages, so they must be changed together.
    const speech::OpenJTalkLibEngine::Files files { temp.filePath(u"dic"_s),
        temp.filePath(u"voice.htsvoice"_s) };
    // A complete set is copied first and then one thing in it is damaged, so the error can be put
    // down to that. The folder has to exist before the copying, as QFile::copy() does not create
    // it.
    QVERIFY(QDir().mkdir(files.dictionary));
    for (const char *name : { "sys.dic", "matrix.bin", "char.bin", "unk.dic" }) {
        const QString file = QString::fromLatin1(name);
        QVERIFY(QFile::copy(shipped.dictionary + u'/' + file, files.dictionary + u'/' + file));
    }
    QVERIFY(QFile::copy(shipped.voice, files.voice));
    // ReadWrite keeps the contents, where WriteOnly would empty the file and make size() 0. A file
    // of 1,000 bytes is left with its first 500.
    const auto cut = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadWrite) && file.resize(file.size() / 2);
    };
    // Where a file and a folder change places, the old one is removed first because the name is
    // still taken; && stops at the first step that fails.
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
    // Made only after the damage, so the files are already broken whether they are read here or at
    // the first synthesis.
    speech::OpenJTalkLibEngine engine(files);
    const QString message = expected.arg(temp.path());
    QCOMPARE(errorOf(engine), message);
    // The same again: nothing half loaded is kept.
    QCOMPARE(errorOf(engine), message);
}

// Readings follow the sound, not the spelling: を becomes オ, and 20 is ニジュー with a long mark.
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
    // Neighbouring marks merge: ・「 gives one 、 and the closing 」 gives another.
    QTest::newRow("marks are one pause")
        << u"取引・「対処」する"_s << u"トリヒキ、タイショ、スル"_s;
    QTest::newRow("English word") << u"abandon"_s << u"abandon"_s;
    // Digits with nothing Japanese beside them come back as written, zeros included, whereas the 1
    // of 1年間 is read イチ.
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
