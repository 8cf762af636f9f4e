// Loading a full list for a test (TangoGet with its write-back) against the floor: the
// same file read, decoded, encoded and written back through QSaveFile, with no splitting
// and no tables. Then a display-mode save of a full list, and the settings file read when
// its first line is 200 MB long.

#include "listfile.h"
#include "settingsfile.h"
#include "textcodec.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

// A list of kMaxRows words that look like the shipped ones: an English word or phrase,
// a Japanese meaning of a few kanji and kana, some of them with a second meaning, and
// about a third of them marked correct. Each English word is distinct.
QString makeList()
{
    const char *const syllables[] = { "a", "ab", "ac", "al", "an", "ar", "ba", "be", "ble", "ca",
        "ce", "com", "con", "de", "di", "en", "er", "ex", "gen", "im", "in", "ic", "la", "li", "ly",
        "ma", "ment", "mo", "na", "ness", "o", "per", "pro", "ra", "re", "ri", "sion", "ta", "ter",
        "ti", "tion", "tu", "un", "ve", "vi" };
    const char *const meanings[] = { "能力", "受け入れる", "環境", "汚染", "到着する", "始める",
        "持ってくる", "抽象的な", "吸収する", "廃止する", "突然の", "欠席の", "不在の", "生じる",
        "起こる", "耐える", "（子を）産む", "～を楽しみに待つ", "国際的な", "経験", "説明する",
        "重要な", "社会", "歴史" };
    std::mt19937 random(1234);
    const auto pick = [&random](int n) { return int(random() % unsigned(n)); };
    const int syllableCount = int(std::size(syllables));
    const int meaningCount = int(std::size(meanings));

    QString text;
    for (int row = 1; row <= vocab::kMaxRows; ++row) {
        QString english;
        const int parts = 2 + pick(3);
        for (int i = 0; i < parts; ++i)
            english += QLatin1String(syllables[pick(syllableCount)]);
        if (pick(8) == 0)
            english += QStringLiteral(" up");
        english += QString::number(row);
        QString japanese = QString::fromUtf8(meanings[pick(meaningCount)]);
        if (pick(3) == 0)
            japanese += u'、' + QString::fromUtf8(meanings[pick(meaningCount)]);
        text += english + u',' + japanese + u',' + (pick(3) == 0 ? u'1' : u'0');
        text += u"\r\n";
    }
    return text;
}

class ListFixture
{
public:
    ListFixture()
    {
        bytes_ = vocab::encodeCodePage(makeList());
        path_ = dir_.filePath(QStringLiteral("中学1年.dat"));
        QFile file(path_);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes_) != bytes_.size())
            qFatal("cannot write the list");
    }
    const QString &path() const { return path_; }
    qint64 size() const { return bytes_.size(); }

private:
    QTemporaryDir dir_;
    QString path_;
    QByteArray bytes_;
};

void BM_TangoGetRoundTrip(benchmark::State &state)
{
    ListFixture list;
    auto tables = std::make_unique<vocab::WordTables>();
    for (auto _ : state) {
        vocab::TangoGet(*tables, list.path());
        benchmark::DoNotOptimize(tables->Hmax2);
    }
    if (tables->Hmax != vocab::kMaxRows)
        state.SkipWithError("the list did not load whole");
    state.SetBytesProcessed(state.iterations() * list.size());
}

// The first load of a run, into empty tables.
void BM_TangoGetFirstLoad(benchmark::State &state)
{
    ListFixture list;
    for (auto _ : state) {
        state.PauseTiming();
        auto tables = std::make_unique<vocab::WordTables>();
        state.ResumeTiming();
        vocab::TangoGet(*tables, list.path());
        state.PauseTiming();
        tables.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * list.size());
}

void BM_Floor(benchmark::State &state)
{
    ListFixture list;
    const QByteArray codePage = vocab::codePageName();
    for (auto _ : state) {
        QFile in(list.path());
        if (!in.open(QIODevice::ReadOnly))
            state.SkipWithError("cannot read");
        const QByteArray bytes = in.readAll();
        in.close();
        QStringDecoder decoder(codePage.constData(), QStringConverter::Flag::Stateless);
        const QString text = decoder.decode(bytes);
        QStringEncoder encoder(codePage.constData(), QStringConverter::Flag::Stateless);
        const QByteArray out = encoder.encode(text);
        QSaveFile file(list.path());
        if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit())
            state.SkipWithError("cannot write");
    }
    state.SetBytesProcessed(state.iterations() * list.size());
}

// What display mode's 保存 does with a full list: the check for characters the file
// cannot keep, then the write (which makes the same check again).
void BM_DisplaySave(benchmark::State &state)
{
    ListFixture list;
    const QString text = makeList();
    for (auto _ : state) {
        const QString stored = vocab::storableText(text, vocab::FileEncoding::CodePage);
        benchmark::DoNotOptimize(stored.size());
        vocab::writeListText(list.path(), text, vocab::FileEncoding::CodePage);
    }
    state.SetBytesProcessed(state.iterations() * list.size());
}

// A settings file whose first line has no end for 200 MB (a sparse file): only the start
// of the line is read.
void BM_SettingsHugeLine(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("EJSW"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("True,True,True,1") != 16
        || !file.resize(200 * 1024 * 1024))
        state.SkipWithError("cannot make the file");
    file.close();
    vocab::Settings settings;
    for (auto _ : state) {
        vocab::EJSWGet(settings, path);
        benchmark::DoNotOptimize(settings.GTMS);
    }
}

} // namespace

BENCHMARK(BM_TangoGetRoundTrip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TangoGetFirstLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DisplaySave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SettingsHugeLine)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
