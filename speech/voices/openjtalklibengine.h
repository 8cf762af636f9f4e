#pragma once

#include "voices/voiceengine.h"

#include <memory>

namespace speech {

class OpenJTalkAnalysis;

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

    // The voice file beside the program and the system's dictionary (see
    // installedOpenJTalkDictionary).
    static Files installedFiles();

    // What turns the voice's parameters into sound: MlsaVocoder, or hts_engine API's own
    // vocoder, which gives the same sound with more work (kept to compare with).
    enum class Vocoder { Own, HtsEngine };

    explicit OpenJTalkLibEngine(Files files = installedFiles(), Vocoder vocoder = Vocoder::Own);
    ~OpenJTalkLibEngine() override;

    QString name() const override;
    // Throws SpeechError naming the voice file or the dictionary's file by its full path,
    // and the reason, when it is missing, unreadable or broken.
    void load() override;
    // At 16 kHz for a voice made at 48 kHz (or another whole multiple), else at the
    // voice's own rate. A text with nothing to say (only punctuation, say) gives no samples.
    Pcm synthesize(const QString &text) override;

private:
    struct Voice;
    Files files_;
    Vocoder vocoder_;
    std::unique_ptr<OpenJTalkAnalysis> analysis_;
    std::unique_ptr<Voice> voice_;
};

} // namespace speech
