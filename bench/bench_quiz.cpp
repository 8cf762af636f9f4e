// The work a test does between the learner's inputs: drawing the ten questions on a
// 10000-word list, and one question (judging an answer, then showing the next one)
// through the real main window with no pauses and speech off.
#include "listfile.h"
#include "questions.h"
#include "randomsource.h"
#include "speaker.h"
#include "textcodec.h"
#include "tform1.h"
#include "uiports.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kWords = 10000;

QByteArray generatedList()
{
    QString text;
    for (int r = 1; r <= kWords; ++r)
        text += QStringLiteral("word%1,意味%1,%2\r\n").arg(r).arg(r % 3 == 0 ? 1 : 0);
    return vocab::encodeCodePage(text);
}

class QuietUi : public UiPorts
{
public:
    void pump() override { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }
    void pause(int) override { }
    int askYesNo(const QString &) override { return Yes; }
    void inform(const QString &) override { }
    void showError(const QString &) override { }
    void terminate() override { }
};

class SilentSpeaker : public speech::Speaker
{
public:
    void SpeakToMe(const QString &) override { }
};

void drawQuestions(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.dat"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(generatedList());
    file.close();
    auto tables = std::make_unique<vocab::WordTables>();
    vocab::TangoGet(*tables, path);
    quiz::ClockRandom random;
    for (auto _ : state) {
        // Each test starts from a fresh load, where no missed row is drawn yet.
        for (int k = 1; k <= tables->Hmax2; ++k)
            tables->Htango2(k, 4) = QStringLiteral("0");
        quiz::drawQuestions(*tables, 10, random);
        benchmark::DoNotOptimize(tables->Htest);
    }
}
BENCHMARK(drawQuestions)->Unit(benchmark::kMicrosecond);

void oneQuestion(benchmark::State &state)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("中学1年.dat")));
    file.open(QIODevice::WriteOnly);
    file.write(generatedList());
    file.close();

    QuietUi ui;
    SilentSpeaker speaker;
    quiz::ClockRandom random;
    auto program = std::make_unique<Program>();
    TForm1 form(dir.path(), *program, Seams { ui, speaker, random });
    form.FormActivate();
    form.Tangotesuto(QStringLiteral("中学1年"));
    ProgramState &s = program->state;

    for (auto _ : state) {
        if (s.TK >= 9) {
            state.PauseTiming();
            s.TK = 0;
            form.Test1();
            state.ResumeTiming();
        }
        form.Edit1->setText(QStringLiteral("1")); // judged, then the next question is shown
    }
}
BENCHMARK(oneQuestion)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
