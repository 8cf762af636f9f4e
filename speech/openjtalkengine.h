#pragma once

#include "voiceengine.h"

#include <chrono>

namespace speech {

// Japanese through the open_jtalk program with an HTS voice file. One run of the
// program a text; the program is ended when it takes longer than its limit, and 20 ms
// more for each character of the text.
class OpenJTalkEngine : public VoiceEngine
{
public:
    struct Files
    {
        QString program = QStringLiteral("open_jtalk");
        QString dictionary = QStringLiteral("/var/lib/mecab/dic/open-jtalk/naist-jdic");
        QString voice; // the .htsvoice file
    };

    // The voice file beside the program, Debian's dictionary and program.
    static Files installedFiles();

    explicit OpenJTalkEngine(
        Files files = installedFiles(), std::chrono::milliseconds limit = std::chrono::seconds(10));

    QString name() const override;
    // Checks that the voice file and the dictionary are there.
    void load() override;
    // At the rate of the voice (48 kHz).
    Pcm synthesize(const QString &text) override;

private:
    Files files_;
    std::chrono::milliseconds limit_;
};

} // namespace speech
