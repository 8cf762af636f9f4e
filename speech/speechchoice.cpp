#include "speechchoice.h"

namespace speech {

namespace {

bool isJapaneseCodePoint(char32_t c)
{
    return (c >= 0x3000 && c <= 0x30FF) // Japanese punctuation, hiragana, katakana
        || (c >= 0x31F0 && c <= 0x31FF) // katakana for Ainu
        || (c >= 0x3400 && c <= 0x4DBF) // kanji, extension A
        || (c >= 0x4E00 && c <= 0x9FFF) // kanji
        || (c >= 0xF900 && c <= 0xFAFF) // compatibility kanji
        || (c >= 0xFF00 && c <= 0xFFEF) // fullwidth Latin and halfwidth katakana
        || (c >= 0x20000 && c <= 0x3134F); // rarer kanji beyond the basic plane
}

} // namespace

bool isJapaneseText(QStringView text)
{
    for (const char32_t c : text.toUcs4()) {
        if (isJapaneseCodePoint(c))
            return true;
    }
    return false;
}

std::chrono::milliseconds speakingTimeLimit(QStringView text)
{
    // Generous: espeak-ng spells out each kanji it cannot read, close to a second each.
    return std::chrono::seconds(10) + std::chrono::seconds(1) * text.size();
}

} // namespace speech
