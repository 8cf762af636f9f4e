/*
 * Turns a text into sound by running an external program once for it and waiting until it ends.
 * synthesize checks the files through load, feeds the text to standard input, collects a WAV from
 * standard output and has pcmFromWav decode it. Nothing is kept between texts but the paths and
 * the time limit. Failures on the way leave as SpeechError.
 */
#include "openjtalkengine.h"

#include "speaker.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

namespace speech {

OpenJTalkEngine::Files OpenJTalkEngine::installedFiles()
{
    Files files;
    files.voice = QCoreApplication::applicationDirPath()
        + QStringLiteral("/nitech_jp_atr503_m001.htsvoice");
    return files;
}

OpenJTalkEngine::OpenJTalkEngine(Files files, std::chrono::milliseconds limit)
    : files_(std::move(files))
    , limit_(limit)
{ }

QString OpenJTalkEngine::name() const
{
    return QStringLiteral("Open JTalk (%1)").arg(QFileInfo(files_.voice).completeBaseName());
}

void OpenJTalkEngine::load()
{
    if (!QFileInfo(files_.voice).isFile())
        throw SpeechError(QStringLiteral("音声ファイル %1 がありません").arg(files_.voice));
    if (!QFileInfo(files_.dictionary).isDir())
        throw SpeechError(QStringLiteral("辞書 %1 がありません").arg(files_.dictionary));
}

Pcm OpenJTalkEngine::synthesize(const QString &text)
{
    // Checked again for each text, so a file that has since gone is reported by its path and not
    // as a failed run.
    load();
    // A long text takes longer: about 3 ms a character on an idle machine.
    const std::chrono::milliseconds limit = limit_ + std::chrono::milliseconds(20) * text.size();
    QProcess process;
    // The sound comes back on standard output, so no file is left behind by a failed run.
    process.start(files_.program,
        { QStringLiteral("-x"), files_.dictionary, QStringLiteral("-m"), files_.voice,
            QStringLiteral("-ow"), QStringLiteral("/dev/stdout") });
    // Starting and finishing are each given the full limit, so a call may block for longer than
    // one limit.
    if (!process.waitForStarted(int(limit.count()))) {
        throw SpeechError(
            QStringLiteral("%1 を起動できません（%2）").arg(files_.program, process.errorString()));
    }
    // Closing the channel gives the program end of input once the buffered text is written.
    process.write(text.toUtf8() + '\n');
    process.closeWriteChannel();
    if (!process.waitForFinished(int(limit.count()))) {
        process.kill();
        // Lets the killed process be collected before its QProcess goes out of scope.
        process.waitForFinished();
        // Rounded up to whole seconds: with the default limit, 5 characters allow 10.1 s and the
        // message says 11.
        throw SpeechError(QStringLiteral("%1 が %2 秒たっても終わりません")
                              .arg(files_.program)
                              .arg(std::chrono::ceil<std::chrono::seconds>(limit).count()));
    }
    const QByteArray wav = process.readAllStandardOutput();
    // The exit code means nothing after a crash, so the status is tested as well.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString detail = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        throw SpeechError(QStringLiteral("%1 が失敗しました（終了コード %2%3）")
                              .arg(files_.program)
                              .arg(process.exitCode())
                              .arg(detail.isEmpty() ? QString() : QStringLiteral(": ") + detail));
    }
    std::optional<Pcm> pcm = pcmFromWav(wav);
    if (!pcm)
        throw SpeechError(QStringLiteral("%1 の出力が音になっていません").arg(files_.program));
    // The move matters: returning *pcm from inside the optional would copy the samples.
    return std::move(*pcm);
}

} // namespace speech
