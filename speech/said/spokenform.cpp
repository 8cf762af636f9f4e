#include "said/spokenform.h"

#include "said/readingtable.h"
#include "speechchoice.h"
#include "voices/openjtalkanalysis.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <optional>

using namespace Qt::StringLiterals;

namespace speech {

namespace {

const QString pause = u"、"_s;

bool isLatinLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isTilde(QChar c)
{
    return c == u'~' || c == u'～' || c == u'〜';
}

// Words that dictionary engines misread, written the way they are said. Found by
// comparing Open JTalk's and MeCab's analysis of the shipped lists with their
// reviewed readings.
struct Override
{
    QString written;
    QString said;
    QString before = {}; // the characters one of which must follow; empty: any
};

const QList<Override> &overrides()
{
    static const QList<Override> list {
        // …形 of grammar is ケイ, not カタチ or ガタ.
        { u"過去形"_s, u"かこけい"_s },
        { u"現在形"_s, u"げんざいけい"_s },
        { u"未来形"_s, u"みらいけい"_s },
        { u"複数形"_s, u"ふくすうけい"_s },
        { u"単数形"_s, u"たんすうけい"_s },
        { u"進行形"_s, u"しんこうけい"_s },
        { u"完了形"_s, u"かんりょうけい"_s },
        { u"命令形"_s, u"めいれいけい"_s },
        { u"否定形"_s, u"ひていけい"_s },
        { u"疑問形"_s, u"ぎもんけい"_s },
        { u"短縮形"_s, u"たんしゅくけい"_s },
        { u"省略形"_s, u"しょうりゃくけい"_s },
        { u"原形"_s, u"げんけい"_s },
        // 間 of time is アイダ after の and 長い (but 間違い, 間柄 stay).
        { u"長い間"_s, u"ながいあいだ"_s },
        { u"の間"_s, u"のあいだ"_s, u"にはでもをの、。"_s },
        { u"今日では"_s, u"こんにちでは"_s },
        { u"床につく"_s, u"とこにつく"_s },
        { u"床に就く"_s, u"とこにつく"_s },
        { u"後について"_s, u"あとについて"_s },
        { u"何でも"_s, u"なんでも"_s },
        { u"何百"_s, u"なんびゃく"_s },
        { u"何千"_s, u"なんぜん"_s },
        { u"一目で"_s, u"ひとめで"_s },
        { u"一歩"_s, u"いっぽ"_s },
        { u"入り口"_s, u"いりぐち"_s },
        { u"日ごとに"_s, u"ひごとに"_s },
        { u"疑問詞"_s, u"ぎもんし"_s },
        { u"癒や"_s, u"いや"_s },
        { u"癒す"_s, u"いやす"_s },
        { u"割る"_s, u"わる"_s },
        { u"灌漑"_s, u"かんがい"_s },
        { u"試着"_s, u"しちゃく"_s },
        // Read as a name, a rarer word, or without the voiced sound of a compound.
        { u"日本"_s, u"にほん"_s },
        { u"正義"_s, u"せいぎ"_s },
        { u"強いる"_s, u"しいる"_s },
        { u"怒り"_s, u"いかり"_s },
        { u"宝物"_s, u"たからもの"_s },
        { u"木の実"_s, u"きのみ"_s },
        { u"黄色"_s, u"きいろ"_s },
        { u"依頼人"_s, u"いらいにん"_s },
        { u"案内人"_s, u"あんないにん"_s },
        { u"目覚まし時計"_s, u"めざましどけい"_s },
        { u"忍耐強い"_s, u"にんたいづよい"_s },
        { u"嫉妬深い"_s, u"しっとぶかい"_s },
        { u"信心深い"_s, u"しんじんぶかい"_s },
        { u"悪名高い"_s, u"あくみょうだかい"_s },
        { u"飢え死に"_s, u"うえじに"_s },
        { u"おぼれ死"_s, u"おぼれじ"_s },
        { u"先見の明"_s, u"せんけんのめい"_s },
        { u"裏書き"_s, u"うらがき"_s },
        { u"独自性"_s, u"どくじせい"_s },
        { u"ぜいたく品"_s, u"ぜいたくひん"_s },
        { u"年1回"_s, u"ねんいっかい"_s },
    };
    return list;
}

const std::array<QString, 11> numberKana { QString(), u"いち"_s, u"に"_s, u"さん"_s, u"よん"_s,
    u"ご"_s, u"ろく"_s, u"なな"_s, u"はち"_s, u"きゅう"_s, u"じゅう"_s };

// 1, 6, 8 and 10 end in a doubled consonant before some counters.
std::optional<QString> shortNumber(int n)
{
    switch (n) {
    case 1:
        return u"いっ"_s;
    case 6:
        return u"ろっ"_s;
    case 8:
        return u"はっ"_s;
    case 10:
        return u"じゅっ"_s;
    default:
        return std::nullopt;
    }
}

// The reading of number n (1..10, or any for 分の) and the counter at the start of rest,
// with the length of the counter; nothing where the engine may be left to read it.
std::optional<std::pair<QString, qsizetype>> countedKana(int n, QStringView rest)
{
    if (rest.startsWith(u"分の"))
        return std::pair { (n <= 10 ? numberKana[n] : QString::number(n)) + u"ぶんの"_s, 2 };
    if (n < 1 || n > 24)
        return std::nullopt;
    if (rest.startsWith(u'日')) {
        static const QHash<int, QString> days { { 2, u"ふつか"_s }, { 3, u"みっか"_s },
            { 4, u"よっか"_s }, { 5, u"いつか"_s }, { 6, u"むいか"_s }, { 7, u"なのか"_s },
            { 8, u"ようか"_s }, { 9, u"ここのか"_s }, { 10, u"とおか"_s },
            { 14, u"じゅうよっか"_s }, { 20, u"はつか"_s }, { 24, u"にじゅうよっか"_s } };
        // 1日 is the first of a month or one day: the text alone cannot tell.
        if (days.contains(n))
            return std::pair { days[n], 1 };
        return std::nullopt;
    }
    if (n > 10)
        return std::nullopt;
    // Counters that begin with h: p after a doubled consonant, b after 3.
    static const std::array<std::array<QString, 4>, 3> hCounters { {
        { u"本"_s, u"ほん"_s, u"ぽん"_s, u"ぼん"_s },
        { u"杯"_s, u"はい"_s, u"ぱい"_s, u"ばい"_s },
        { u"匹"_s, u"ひき"_s, u"ぴき"_s, u"びき"_s },
    } };
    for (const auto &[counter, plain, afterShort, afterThree] : hCounters) {
        if (!rest.startsWith(counter))
            continue;
        if (const auto s = shortNumber(n))
            return std::pair { *s + afterShort, 1 };
        return std::pair { numberKana[n] + (n == 3 ? afterThree : plain), 1 };
    }
    for (const QString &months : { u"か月"_s, u"ヶ月"_s, u"カ月"_s, u"ヵ月"_s, u"ケ月"_s }) {
        if (rest.startsWith(months))
            return std::pair { shortNumber(n).value_or(numberKana[n]) + u"かげつ"_s, 2 };
    }
    for (const auto &[counter, said] :
        { std::pair { u"切れ"_s, u"きれ"_s }, std::pair { u"組"_s, u"くみ"_s } }) {
        if (rest.startsWith(counter)) {
            const QString number = n == 1 ? u"ひと"_s : n == 2 ? u"ふた"_s : numberKana[n];
            return std::pair { number + said, counter.size() };
        }
    }
    if (rest.startsWith(u'回'))
        return std::pair { shortNumber(n).value_or(numberKana[n]) + u"かい"_s, 1 };
    if (rest.startsWith(u'対'))
        return std::pair { (n == 1 ? u"いっ"_s : numberKana[n]) + u"つい"_s, 1 };
    return std::nullopt;
}

// text with the misread words and counted numbers written as they are said.
QString withOverrides(const QString &text)
{
    QString result;
    for (qsizetype i = 0; i < text.size();) {
        const QStringView rest = QStringView(text).mid(i);
        if (isDigit(text[i]) && (i == 0 || !isDigit(text[i - 1]))) {
            qsizetype n = 0;
            while (n < rest.size() && isDigit(rest[n]))
                ++n;
            if (n <= 4) {
                if (const auto counted = countedKana(rest.left(n).toInt(), rest.mid(n))) {
                    result += counted->first;
                    i += n + counted->second;
                    continue;
                }
            }
            result += rest.left(n);
            i += n;
            continue;
        }
        bool replaced = false;
        for (const Override &o : overrides()) {
            if (!rest.startsWith(o.written))
                continue;
            const qsizetype end = o.written.size();
            if (!o.before.isEmpty() && end < rest.size() && !o.before.contains(rest[end]))
                continue;
            result += o.said;
            i += end;
            replaced = true;
            break;
        }
        if (!replaced)
            result += text[i++];
    }
    return result;
}

// The nearest character before (step -1) or after (step 1) index that is not a space.
QChar neighbour(const QString &text, qsizetype index, int step)
{
    for (qsizetype i = index + step; i >= 0 && i < text.size(); i += step) {
        if (text[i] != u' ')
            return text[i];
    }
    return {};
}

// Pauses: one "、" for any run of them, none at either end.
QString tidyPauses(const QString &text)
{
    static const QRegularExpression runs(u"\\s*(、\\s*)+"_s);
    QString result = text;
    result.replace(runs, pause);
    while (result.startsWith(pause) || result.startsWith(u' '))
        result.remove(0, 1);
    while (result.endsWith(pause) || result.endsWith(u' '))
        result.chop(1);
    return result;
}

} // namespace

QString japaneseEngineText(QStringView text)
{
    // "1/2" is 2分の1, said the way the reader says it.
    static const QRegularExpression fraction(u"(?<![\\d/])(\\d+)\\s*/\\s*(\\d+)(?![\\d/])"_s);
    const QString normal = withOverrides(text.toString()
                                             .normalized(QString::NormalizationForm_KC)
                                             .replace(fraction, u"\\2分の\\1"_s));
    static const QString pauseMarks = u"()[]{}<>「」『』【】〔〕〈〉《》・;:…‥\""_s;
    QString result;
    for (qsizetype i = 0; i < normal.size(); ++i) {
        const QChar c = normal[i];
        const bool latinBefore = isLatinLetter(neighbour(normal, i, -1));
        const bool latinAfter = isLatinLetter(neighbour(normal, i, 1));
        if (isTilde(c)) {
            // "~ing" belongs to the English words; a placeholder is read ナニナニ.
            result
                += i + 1 < normal.size() && isLatinLetter(normal[i + 1]) ? u"~"_s : u"なになに"_s;
        } else if (c == u'/') {
            result += latinBefore && latinAfter ? u"/"_s : u"または"_s;
        } else if (pauseMarks.contains(c)) {
            result += pause;
        } else if (c == u',') {
            // Between English words, or thousands in a number, a comma is no pause.
            const bool inNumber = i > 0 && isDigit(normal[i - 1]) && i + 1 < normal.size()
                && isDigit(normal[i + 1]);
            result += (latinBefore && latinAfter) || inNumber ? u","_s : pause;
        } else if (c == u'?' || c == u'!' || c == u'.') {
            // After English words these end an English sentence, and a decimal point
            // stays; dots elsewhere are an ellipsis ("…" becomes "..." above), a pause.
            if (latinBefore || (c == u'.' && i > 0 && isDigit(normal[i - 1])))
                result += c;
            else
                result += c == u'.' ? pause : QString(QChar(c.unicode() - u'!' + u'！'));
        } else {
            result += c;
        }
    }
    return tidyPauses(result);
}

QList<SpokenRun> splitRuns(QStringView text)
{
    static const QString joiners = u" '-.,?!~/"_s;
    const auto latinStartsAt = [&](qsizetype i) {
        return isLatinLetter(text[i])
            || (isTilde(text[i]) && i + 1 < text.size() && isLatinLetter(text[i + 1]));
    };
    QList<SpokenRun> runs;
    const auto add = [&](Voice voice, const QString &said) {
        if (said.isEmpty())
            return;
        if (!runs.isEmpty() && runs.back().voice == voice)
            runs.back().text += (voice == Voice::English ? u", "_s : pause) + said;
        else
            runs.append({ voice, said });
    };
    for (qsizetype i = 0; i < text.size();) {
        qsizetype end = i;
        if (latinStartsAt(i)) {
            while (end < text.size() && (isLatinLetter(text[end]) || joiners.contains(text[end])))
                ++end;
            // Joiners after the last word belong to the text that follows, except a
            // sentence's end.
            while (end > i && !isLatinLetter(text[end - 1])
                && !QStringView(u".?!").contains(text[end - 1]))
                --end;
            add(Voice::English, spokenEnglish(text.mid(i, end - i)));
        } else {
            while (end < text.size() && !latinStartsAt(end))
                ++end;
            const QString part = tidyPauses(text.mid(i, end - i).toString());
            // Marks alone say nothing.
            if (std::any_of(
                    part.cbegin(), part.cend(), [](QChar c) { return c.isLetterOrNumber(); }))
                add(Voice::Japanese, part);
        }
        i = end;
    }
    return runs;
}

QList<SpokenRun> tabledRuns(const TabledReading &tabled, JapaneseInput input)
{
    if (input == JapaneseInput::Kana)
        return splitRuns(tabled.reading);
    // Hiragana rather than katakana: the engine analyses a katakana word it does not know
    // as a name and may say it differently (ミツケル as ミッケル).
    return splitRuns(tabled.engineText.isEmpty() ? toHiragana(tabled.reading) : tabled.engineText);
}

QList<SpokenRun> spokenRuns(QStringView text, JapaneseInput input)
{
    if (!isJapaneseText(text)) {
        const QString said = spokenEnglish(text);
        if (said.isEmpty())
            return {};
        return { SpokenRun { Voice::English, said } };
    }
    if (const std::optional<TabledReading> tabled = tabledReading(text))
        return tabledRuns(*tabled, input);
    QList<SpokenRun> runs = splitRuns(japaneseEngineText(text));
    if (input == JapaneseInput::Kana) {
        for (SpokenRun &run : runs) {
            if (run.voice == Voice::Japanese)
                run.text = kanaReading(run.text);
        }
    }
    return runs;
}

} // namespace speech
