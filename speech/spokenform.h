#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace speech {

// The voice a run of text is spoken in.
enum class Voice { English, Japanese };

// One stretch of speech: text ready for one voice's engine (symbols resolved,
// Japanese given as the reading to be heard).
struct SpokenRun
{
    Voice voice = Voice::English;
    QString text;

    friend bool operator==(const SpokenRun &, const SpokenRun &) = default;
};

// What a listener should hear for text, as runs in order, each for its own voice.
// A text without Japanese characters is one English run; an empty text gives no run.
QList<SpokenRun> spokenRuns(QStringView text);

} // namespace speech
