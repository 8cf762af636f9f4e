// Japanese synthesis in this process (Open JTalk's libraries): CPU time for a text of
// 1, 4, 16 and 64 characters, the voice and dictionary loaded once beforehand. The fixed
// part of a text's cost and its cost a character follow from the line through them. Then
// the loading itself, which the program does once, in the background.
// Run from the program folder's parent: the voice is looked for in build/bin/, else
// beside this program's folder (VOKARU_JTALK_VOICE names another).

#include "voices/openjtalklibengine.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <benchmark/benchmark.h>

namespace {

speech::OpenJTalkLibEngine::Files files()
{
    speech::OpenJTalkLibEngine::Files files = speech::OpenJTalkLibEngine::installedFiles();
    files.voice = qEnvironmentVariable("VOKARU_JTALK_VOICE");
    if (files.voice.isEmpty())
        files.voice = QStringLiteral(VOKARU_PROGRAM_DIR "/nitech_jp_atr503_m001.htsvoice");
    return files;
}

// Ordinary meanings of the lists, joined: kanji, kana and a pause or two.
const QString sample = QStringLiteral("受け入れる、環境を汚染する。到着して始める持ってくる"
                                      "抽象的な説明を吸収する。突然の欠席で国際的な経験を生じる"
                                      "重要な社会と歴史を楽しみに待つ。");

void synthesis(benchmark::State &state)
{
    static speech::OpenJTalkLibEngine engine(files());
    engine.load();
    const QString text = sample.left(state.range(0));
    double seconds = 0;
    for (auto _ : state) {
        const speech::Pcm pcm = engine.synthesize(text);
        seconds = double(pcm.samples.size()) / pcm.rate;
        benchmark::DoNotOptimize(pcm.samples.data());
    }
    state.counters["sound_s"] = seconds;
}
BENCHMARK(synthesis)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

void loading(benchmark::State &state)
{
    for (auto _ : state) {
        speech::OpenJTalkLibEngine engine(files());
        engine.load();
    }
}
BENCHMARK(loading)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
