#pragma once

#include "voiceengine.h"

#include <memory>

namespace speech {

// Japanese through Open JTalk's libraries in this process, with an HTS voice file and
// Open JTalk's MeCab dictionary. The dictionary and the voice are loaded once, at the
// first text or at load().
class OpenJTalkLibEngine : public VoiceEngine
{
public:
    struct Files
    {
        QString dictionary; // the folder of sys.dic, matrix.bin, char.bin, unk.dic
        QString voice; // the .htsvoice file
    };

    // The voice file and the dictionary's files beside the program.
    static Files installedFiles();

    explicit OpenJTalkLibEngine(Files files = installedFiles());
    ~OpenJTalkLibEngine() override;

    QString name() const override;
    // Throws SpeechError when the voice or the dictionary is missing or unreadable.
    void load() override;
    // At the rate of the voice (48 kHz). A text with nothing to say (only punctuation,
    // say) gives no samples.
    Pcm synthesize(const QString &text) override;

private:
    struct Library;
    Files files_;
    std::unique_ptr<Library> library_;
};

} // namespace speech
