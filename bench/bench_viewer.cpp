// Sorting a 10000-line list for display against a plain case-insensitive ordinal sort of
// the same lines (split and joined the same way), and a search that walks every match.

#include "linesort.h"
#include "textsearch.h"

#include <QLocale>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

namespace {

constexpr int kLines = 10000;

// Lines like a word list's: English words of mixed case, a Japanese meaning, a flag;
// in random order, as a list looks after the learner has added words at the end.
QString makeList()
{
    const char *const syllables[] = { "a", "ab", "ac", "al", "an", "ar", "ba", "be", "ble", "ca",
        "ce", "com", "con", "de", "di", "en", "er", "ex", "gen", "im", "in", "ic", "la", "li", "ly",
        "ma", "ment", "mo", "na", "ness", "o", "per", "pro", "ra", "re", "ri", "sion", "ta", "ter",
        "ti", "tion", "tu", "un", "ve", "vi" };
    const char *const meanings[] = { "能力", "受け入れる", "環境", "汚染", "到着する", "始める",
        "持ってくる", "抽象的な", "吸収する", "廃止する", "突然の", "欠席の", "不在の", "生じる",
        "起こる", "耐える", "国際的な", "経験", "説明する", "重要な", "社会", "歴史" };
    std::mt19937 random(1234);
    const auto pick = [&random](int n) { return int(random() % unsigned(n)); };

    QString text;
    for (int row = 0; row < kLines; ++row) {
        QString english;
        const int parts = 2 + pick(3);
        for (int i = 0; i < parts; ++i)
            english += QLatin1String(syllables[pick(int(std::size(syllables)))]);
        if (pick(5) == 0)
            english[0] = english[0].toUpper();
        text += english + u',' + QString::fromUtf8(meanings[pick(int(std::size(meanings)))]) + u','
            + (pick(3) == 0 ? u'1' : u'0');
        text += u"\r\n";
    }
    return text;
}

const QString &list()
{
    static const QString text = makeList();
    return text;
}

void BM_SortedText(benchmark::State &state)
{
    const QLocale locale(QLocale::Japanese, QLocale::Japan);
    for (auto _ : state)
        benchmark::DoNotOptimize(viewer::sortedText(list(), locale));
}
BENCHMARK(BM_SortedText)->Unit(benchmark::kMillisecond);

// The yardstick: the same split and join around a case-insensitive code-unit sort.
void BM_OrdinalSort(benchmark::State &state)
{
    for (auto _ : state) {
        QStringList lines = viewer::splitLines(list());
        std::sort(lines.begin(), lines.end(), [](const QString &a, const QString &b) {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        });
        QString out;
        out.reserve(list().size());
        for (const QString &line : lines) {
            out += line;
            out += u"\r\n";
        }
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_OrdinalSort)->Unit(benchmark::kMillisecond);

// Clicking 検索 through every occurrence of a text found on about every tenth line.
void BM_SearchWalk(benchmark::State &state)
{
    const QString needle = QStringLiteral("tion");
    qsizetype matches = 0;
    for (auto _ : state) {
        matches = 0;
        for (qsizetype at = viewer::findAfter(list(), needle, 0); at > 0;
             at = viewer::findAfter(list(), needle, at))
            ++matches;
        benchmark::DoNotOptimize(matches);
    }
    state.counters["matches"] = double(matches);
}
BENCHMARK(BM_SearchWalk)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
