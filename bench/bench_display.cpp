// Display mode at the largest list it takes (10000 lines), through the real main window
// offscreen: loading it into the memo and sorting it with 整列; and laying out a question
// word of a hundred thousand characters.
#include "listfile.h"
#include "memo.h"
#include "randomsource.h"
#include "speaker.h"
#include "textcodec.h"
#include "tform1.h"
#include "uiports.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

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

// A window over a folder whose first list holds kMaxRows lines in shuffled order, in
// display mode.
struct DisplayWindow
{
    DisplayWindow()
    {
        QString text;
        for (int r = 1; r <= vocab::kMaxRows; ++r)
            text += QStringLiteral("word%1,意味%2,%3\r\n").arg(r * 7919 % 10007).arg(r).arg(r % 2);
        QFile file(dir.filePath(QStringLiteral("中学1年.dat")));
        file.open(QIODevice::WriteOnly);
        file.write(vocab::encodeCodePage(text));
        file.close();
        form = std::make_unique<TForm1>(dir.path(), *program, Seams { ui, speaker, random });
        form->FormActivate();
        program->state.TMDFLG = false;
    }

    QTemporaryDir dir;
    QuietUi ui;
    SilentSpeaker speaker;
    quiz::ClockRandom random;
    std::unique_ptr<Program> program = std::make_unique<Program>();
    std::unique_ptr<TForm1> form;
};

void loadLargestList(benchmark::State &state)
{
    DisplayWindow w;
    for (auto _ : state) {
        w.program->state.memo1changed = false;
        w.form->Button1Click();
        state.PauseTiming();
        w.form->Memo1->clearLines(); // so that each load replaces the text
        state.ResumeTiming();
    }
}
BENCHMARK(loadLargestList)->Unit(benchmark::kMillisecond);

void sortLargestList(benchmark::State &state)
{
    DisplayWindow w;
    w.form->Button1Click();
    const QString shuffled = w.form->Memo1->text();
    for (auto _ : state) {
        w.form->Label5Click();
        state.PauseTiming();
        w.form->Memo1->replaceText(shuffled);
        state.ResumeTiming();
    }
}
BENCHMARK(sortLargestList)->Unit(benchmark::kMillisecond);

void showLongQuestionWord(benchmark::State &state)
{
    DisplayWindow w;
    const QString word = QString(100000, u'語');
    for (auto _ : state) {
        w.form->showQuestionWord(word);
        w.form->Label1->repaint();
    }
}
BENCHMARK(showLongQuestionWord)->Unit(benchmark::kMillisecond);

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
