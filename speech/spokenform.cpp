/*
 * Makes the whole text one run, whose voice is Japanese if any character is.
 */
#include "spokenform.h"

#include "speechchoice.h"

namespace speech {

QList<SpokenRun> spokenRuns(QStringView text)
{
    if (text.isEmpty())
        return {};
    return { SpokenRun {
        isJapaneseText(text) ? Voice::Japanese : Voice::English, text.toString() } };
}

} // namespace speech
