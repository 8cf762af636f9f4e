#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace speech {

// The voice a run of text is spoken in.
enum class Voice { English, Japanese };

// What the Japanese voice's engine can read: written Japanese, which it analyses with a
// dictionary of its own (Open JTalk), or kana only (espeak-ng).
enum class JapaneseInput { Written, Kana };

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
// A Japanese text of the reading table is spoken from its reviewed reading; other
// Japanese text goes through japaneseEngineText. English words inside a Japanese text
// are runs of their own for the English voice.
QList<SpokenRun> spokenRuns(QStringView text, JapaneseInput input = JapaneseInput::Written);

struct TabledReading;

// The runs of a text of the reading table: its reading for a kana-only engine, else
// the engine text chosen for it (or, where none was chosen, the reading in hiragana).
QList<SpokenRun> tabledRuns(const TabledReading &tabled, JapaneseInput input);

// English text as it should be said: "~ing" is "doing", any other "~" a short pause,
// "A/B" is "A or B", a spaced " - " and brackets are pauses (a bracketed hint is said
// as an aside). The placeholders of a pattern ("between A and B") are said as letters,
// "1,000" as one number, "1/2" as a fraction.
QString spokenEnglish(QStringView text);

// A Japanese text without a reviewed reading as a dictionary engine should get it:
// "～" is ナニナニ, "A/B" is "A または B", "1/2" is 2分の1, brackets and separators are pauses, and
// the words that engines misread (counters, 間, …形 and others) are written in kana. English words
// stay as they are.
QString japaneseEngineText(QStringView text);

// The runs of a text for the Japanese voice: stretches of Latin words are English
// runs (said by spokenEnglish), the rest Japanese runs; pauses alone make no run.
QList<SpokenRun> splitRuns(QStringView text);

} // namespace speech
