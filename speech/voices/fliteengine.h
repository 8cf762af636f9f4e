#pragma once

#include "voices/voiceengine.h"

#include <QList>
#include <QStringList>

struct cst_voice_struct;

namespace speech {

// English through flite's cmu_us_rms voice, in this process.
class FliteEngine : public VoiceEngine
{
public:
    QString name() const override;
    void load() override;
    // At the rate of the voice (16 kHz).
    Pcm synthesize(const QString &text) override;

    // A word as the voice says it: its name (as the voice spells it) and its phones.
    struct SaidWord
    {
        QString word;
        QStringList phones;
    };
    // The words of text with the phones the voice gives them, pauses left out.
    QList<SaidWord> saidWords(const QString &text);

private:
    cst_voice_struct *voice_ = nullptr;
};

} // namespace speech
