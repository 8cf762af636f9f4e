// readingcompare --voice <file.htsvoice> --choose <readings.tsv>
// For every line of the reading table, finds a text for Open JTalk that it says as the
// reading: the text itself as the program would send it without the table (keeps the
// dictionary's word accents), else that text with just the misread words written in
// hiragana. The one found is written into the table's third column; a line where
// neither is said right keeps two columns, and the program sends the reading in
// hiragana (or, where only that is said right, the reading itself goes into the third
// column). Lists the lines left to the hiragana reading.
//
// readingcompare --voice <file.htsvoice> --measure <readings.tsv> <list.txt>...
// Speaks nothing: runs Open JTalk's analysis of what the program sends for every
// Japanese text of the lists, and lists the texts whose pronunciation differs from
// the table's reading (or that have no reading), with a count.
//
// readingcompare --voice <file.htsvoice> --pauses <readings.tsv>
// Lists the lines whose reading pauses ("、") elsewhere than Open JTalk does with the text
// it is given for them (pauses at marks: 、, brackets, spaces), with a count. --choose
// moves the pauses of the text it chooses to the reading's where it can.
//
// readingcompare --voice <file.htsvoice> --analyses <readings.tsv>
// Speaks nothing: for every line of the reading table, how the program reads the text
// where it has no reviewed reading, each way given what the program gives it for the
// text: the kana sent to speech-dispatcher (kanaReading) and Open JTalk's own analysis.
// Lists the lines each reads otherwise than the table ("kana" or "openjtalk", the text,
// the reading and what was read), then how many differ for each.
//
// readingcompare --runs
// Prints, for each line of standard input, the runs the program speaks for it, one
// line each: "en<TAB>text" or "ja<TAB>text" (for a dictionary engine), then a blank line.
//
// Pronunciations are compared as heard: pauses, accents and marks left out, a long
// vowel written with ー or with its kana (キョー, キョウ) the same.

#include "said/readingtable.h"
#include "said/spokenform.h"
#include "speaker.h"
#include "voices/openjtalkanalysis.h"
#include "voices/openjtalkfiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;
using speech::SpokenRun;
using speech::Voice;

namespace {

struct Morpheme
{
    QString surface;
    QString pronunciation;
};

// Open JTalk's analysis of text, one sentence: its words and their pronunciations. One
// analysis for each thread.
QList<Morpheme> analyse(const QString &text)
{
    thread_local speech::OpenJTalkAnalysis analysis(speech::installedOpenJTalkDictionary());
    QList<Morpheme> words;
    try {
        for (const speech::OpenJTalkAnalysis::Word &word : analysis.words(text))
            words.append({ word.surface, word.pronunciation });
    } catch (const speech::SpeechError &error) {
        std::fprintf(stderr, "readingcompare: %s\n", qPrintable(error.message()));
        std::exit(1);
    }
    return words;
}

QChar vowelOf(QChar kana)
{
    static const QString a = u"アカサタナハマヤラワガザダバパァャヮ"_s;
    static const QString i = u"イキシチニヒミリギジヂビピィ"_s;
    static const QString u = u"ウクスツヌフムユルグズヅブプゥュヴ"_s;
    static const QString e = u"エケセテネヘメレゲゼデベペェ"_s;
    static const QString o = u"オコソトノホモヨロヲゴゾドボポォョ"_s;
    if (a.contains(kana))
        return u'ア';
    if (i.contains(kana))
        return u'イ';
    if (u.contains(kana))
        return u'ウ';
    if (e.contains(kana))
        return u'エ';
    if (o.contains(kana))
        return u'オ';
    return {};
}

// A pronunciation as heard, with, for each of its characters, the index in text it
// came from.
QString heard(const QString &text, QList<qsizetype> *origin = nullptr)
{
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text[i];
        if (c >= u'ぁ' && c <= u'ゖ')
            c = QChar(c.unicode() + 0x60);
        if (c == u'ヲ')
            c = u'オ';
        else if (c == u'ヂ')
            c = u'ジ';
        else if (c == u'ヅ')
            c = u'ズ';
        const bool kana = (c >= u'ァ' && c <= u'ヺ') || c == u'ー';
        // Marks, pauses, spaces and Latin letters are not compared; kanji are, so a word
        // left unread counts as different.
        if (!kana && (c.script() != QChar::Script_Han))
            continue;
        if (!result.isEmpty()) {
            const QChar before = vowelOf(result.back());
            if (c == u'ー' && !before.isNull())
                c = before;
            else if (c == u'ウ' && before == u'オ')
                c = u'オ';
            else if (c == u'イ' && before == u'エ')
                c = u'エ';
        }
        result += c;
        if (origin)
            origin->append(i);
    }
    return result;
}

// Whether Open JTalk pauses at a word: a mark it reads as a pause (、 。 ？ ！ brackets,
// spaces).
bool isPause(const Morpheme &m)
{
    return heard(m.pronunciation).isEmpty()
        && (m.pronunciation.contains(u'、') || m.pronunciation.contains(u'？')
            || m.pronunciation.contains(u'！'));
}

// Where the words pause: the number of sounds heard before each pause, without pauses at
// the start or the end.
QList<qsizetype> pausesOf(const QList<Morpheme> &words)
{
    QString said;
    QList<qsizetype> at;
    for (const Morpheme &m : words) {
        if (isPause(m)) {
            const qsizetype h = heard(said).size();
            if (h > 0 && (at.isEmpty() || at.back() != h))
                at.append(h);
        } else {
            said += m.pronunciation;
        }
    }
    const qsizetype total = heard(said).size();
    while (!at.isEmpty() && at.back() >= total)
        at.removeLast();
    return at;
}

// Where a reading's Japanese pauses, counted as pausesOf counts: its runs are joined by
// pauses, as they are spoken apart.
QList<qsizetype> readingPauses(const QString &readingJapanese)
{
    QList<qsizetype> at;
    QString said;
    for (const QChar c : readingJapanese) {
        if (c == u'、') {
            const qsizetype h = heard(said).size();
            if (h > 0 && (at.isEmpty() || at.back() != h))
                at.append(h);
        } else {
            said += c;
        }
    }
    const qsizetype total = heard(said).size();
    while (!at.isEmpty() && at.back() >= total)
        at.removeLast();
    return at;
}

// The Japanese runs of a text, one after another with a pause between them.
QString japaneseOf(const QList<SpokenRun> &runs)
{
    QStringList parts;
    for (const SpokenRun &run : runs) {
        if (run.voice == Voice::Japanese)
            parts << run.text;
    }
    return parts.join(u"、");
}

// The Japanese part of a table reading, as heard.
QString readingHeard(const QString &reading)
{
    QString japanese;
    for (const SpokenRun &run : speech::splitRuns(reading)) {
        if (run.voice == Voice::Japanese)
            japanese += run.text;
    }
    return heard(japanese);
}

// The English words of runs, lower case, without marks.
QString englishWords(const QList<SpokenRun> &runs)
{
    QStringList words;
    for (const SpokenRun &run : runs) {
        if (run.voice != Voice::English)
            continue;
        for (const QString &word :
            run.text.toLower().split(QRegularExpression(u"[^a-z']+"_s), Qt::SkipEmptyParts))
            words << word;
    }
    return words.join(u' ');
}

QString heardOf(const QList<SpokenRun> &runs)
{
    QString result;
    for (const SpokenRun &run : runs) {
        if (run.voice != Voice::Japanese)
            continue;
        for (const Morpheme &m : analyse(run.text))
            result += m.pronunciation;
    }
    return heard(result);
}

// Whether runs are heard as reading: the same English words, and Japanese heard as its
// kana.
bool saysReading(const QList<SpokenRun> &runs, const QString &reading)
{
    return englishWords(runs) == englishWords(speech::splitRuns(reading))
        && heardOf(runs) == readingHeard(reading);
}

// For each character of a, the index in b it is aligned to (least edits); a character
// dropped is aligned to the index in b where it would stand.
QList<qsizetype> align(const QString &a, const QString &b)
{
    const qsizetype n = a.size();
    const qsizetype m = b.size();
    std::vector<std::vector<int>> cost(n + 1, std::vector<int>(m + 1));
    for (qsizetype i = 0; i <= n; ++i)
        cost[i][0] = static_cast<int>(i);
    for (qsizetype j = 0; j <= m; ++j)
        cost[0][j] = static_cast<int>(j);
    for (qsizetype i = 1; i <= n; ++i) {
        for (qsizetype j = 1; j <= m; ++j) {
            cost[i][j] = std::min({ cost[i - 1][j] + 1, cost[i][j - 1] + 1,
                cost[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1) });
        }
    }
    QList<qsizetype> at(n);
    qsizetype i = n;
    qsizetype j = m;
    // Exact matches anchor the alignment; reading sounds left over go to the word
    // before the next anchor, which is the misread one.
    while (i > 0) {
        const bool same = j > 0 && a[i - 1] == b[j - 1];
        if (same && cost[i][j] == cost[i - 1][j - 1]) {
            at[--i] = --j;
        } else if (j > 0 && cost[i][j] == cost[i][j - 1] + 1) {
            --j;
        } else if (j > 0 && cost[i][j] == cost[i - 1][j - 1] + 1) {
            at[--i] = --j;
        } else {
            at[--i] = j;
        }
    }
    return at;
}

// The Japanese text of one run with the words that Open JTalk says differently from
// the reading (the Japanese part of the table's reading aligned to it) written in
// hiragana from the reading.
QString repaired(const QString &run, const QString &reading)
{
    const QList<Morpheme> words = analyse(run);
    QString said;
    QList<qsizetype> wordOf;
    for (qsizetype w = 0; w < words.size(); ++w) {
        const QString h = heard(words[w].pronunciation);
        said += h;
        for (qsizetype k = 0; k < h.size(); ++k)
            wordOf.append(w);
    }
    QList<qsizetype> origin;
    const QString target = heard(reading, &origin);
    const QList<qsizetype> at = align(said, target);
    // Each word's stretch of the reading: from where its first sound aligns to where
    // the next word's does.
    QList<qsizetype> start(words.size() + 1, -1);
    start[words.size()] = target.size();
    for (qsizetype k = said.size() - 1; k >= 0; --k)
        start[wordOf[k]] = at[k];
    for (qsizetype w = words.size() - 1; w >= 0; --w) {
        if (start[w] < 0)
            start[w] = start[w + 1];
    }
    start[0] = 0;
    const auto originalAt
        = [&](qsizetype index) { return index < origin.size() ? origin[index] : reading.size(); };
    QString result;
    for (qsizetype w = 0; w < words.size();) {
        const QString h = heard(words[w].pronunciation);
        if (h.isEmpty() || target.mid(start[w], start[w + 1] - start[w]) == h) {
            result += words[w].surface;
            ++w;
            continue;
        }
        // A run of words said wrongly is replaced as one.
        qsizetype end = w + 1;
        while (end < words.size() && !heard(words[end].pronunciation).isEmpty()
            && target.mid(start[end], start[end + 1] - start[end])
                != heard(words[end].pronunciation))
            ++end;
        QString kana
            = reading.mid(originalAt(start[w]), originalAt(start[end]) - originalAt(start[w]));
        kana.remove(u'、');
        result += speech::toHiragana(kana);
        w = end;
    }
    return result;
}

QString joined(const QList<SpokenRun> &runs)
{
    QStringList parts;
    for (const SpokenRun &run : runs)
        parts << run.text;
    return parts.join(u"、");
}

// The runs with the Japanese runs' pauses moved to where the reading pauses: Open JTalk's
// pause marks (brackets, spaces, 、) left out where the reading goes on, "、" put between
// words where it pauses. Where the words as written are then said otherwise, the words
// beside a mark left out go in hiragana ("２，３の" is said ニ、サンノ, "にさんの" ニサンノ).
// Empty when neither is said as the reading with its pauses (a pause inside a word).
QList<SpokenRun> withReadingPauses(const QList<SpokenRun> &runs, const QString &reading)
{
    const QList<qsizetype> wanted = readingPauses(japaneseOf(speech::splitRuns(reading)));
    for (const bool kanaBesideMark : { false, true }) {
        QList<SpokenRun> result = runs;
        // What the Japanese runs before say: the runs are spoken apart, as if paused.
        QString said;
        for (SpokenRun &run : result) {
            if (run.voice != Voice::Japanese)
                continue;
            const QList<Morpheme> words = analyse(run.text);
            QString text;
            bool paused = true;
            bool markLeftOut = false;
            for (qsizetype w = 0; w < words.size(); ++w) {
                const Morpheme &m = words[w];
                const bool pauseHere = wanted.contains(heard(said).size());
                if (isPause(m)) {
                    if (pauseHere && !paused) {
                        text += u'、';
                        paused = true;
                    } else if (!paused) {
                        markLeftOut = true;
                    }
                    continue;
                }
                if (pauseHere && !paused)
                    text += u'、';
                const bool markAfter = w + 1 < words.size() && isPause(words[w + 1])
                    && !wanted.contains(heard(said + m.pronunciation).size());
                text += kanaBesideMark && (markLeftOut || markAfter)
                    ? speech::toHiragana(m.pronunciation)
                    : m.surface;
                said += m.pronunciation;
                paused = false;
                markLeftOut = false;
            }
            run.text = text;
        }
        // A run of marks alone (a blank "＿") says nothing.
        result.removeIf([](const SpokenRun &run) { return run.text.isEmpty(); });
        if (result == runs)
            return runs;
        if (saysReading(result, reading) && pausesOf(analyse(japaneseOf(result))) == wanted)
            return result;
    }
    return {};
}

// Runs work over the items on two threads.
template<typename Work> void forEach(qsizetype count, Work work)
{
    std::atomic<qsizetype> next = 0;
    const auto worker = [&] {
        for (qsizetype i = next++; i < count; i = next++)
            work(i);
    };
    std::thread other(worker);
    worker();
    other.join();
}

QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(
            stderr, "readingcompare: %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
        std::exit(1);
    }
    QStringList lines = QString::fromUtf8(file.readAll()).remove(u'\r').split(u'\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

int choose(const QString &tablePath)
{
    QStringList lines = readLines(tablePath);
    std::atomic<int> asWritten = 0;
    std::atomic<int> wordsReplaced = 0;
    std::atomic<int> asKatakana = 0;
    QStringList unsolved(lines.size());
    forEach(lines.size(), [&](qsizetype i) {
        QStringList fields = lines[i].split(u'\t');
        if (lines[i].startsWith(u'#') || fields.size() < 2)
            return;
        const QString &text = fields[0];
        const QString &reading = fields[1];
        const QList<SpokenRun> plain = speech::splitRuns(speech::japaneseEngineText(text));
        QString chosen;
        if (saysReading(plain, reading)) {
            chosen = joined(plain);
            ++asWritten;
        } else {
            QString readingJapanese;
            for (const SpokenRun &run : speech::splitRuns(reading)) {
                if (run.voice == Voice::Japanese)
                    readingJapanese += (readingJapanese.isEmpty() ? QString() : u"、"_s) + run.text;
            }
            // The reading's Japanese is aligned with all Japanese runs at once, so a
            // text of one Japanese run (nearly all) is repaired exactly.
            QList<SpokenRun> fixed = plain;
            const qsizetype japaneseRuns = std::count_if(fixed.cbegin(), fixed.cend(),
                [](const SpokenRun &r) { return r.voice == Voice::Japanese; });
            if (japaneseRuns == 1) {
                for (SpokenRun &run : fixed) {
                    if (run.voice == Voice::Japanese)
                        run.text = repaired(run.text, readingJapanese);
                }
                if (saysReading(fixed, reading)) {
                    chosen = joined(fixed);
                    ++wordsReplaced;
                }
            }
        }
        if (!chosen.isEmpty()) {
            const QList<SpokenRun> paused = withReadingPauses(speech::splitRuns(chosen), reading);
            if (!paused.isEmpty())
                chosen = joined(paused);
        }
        // Without a chosen text the reading goes in hiragana; where even that is heard
        // otherwise, the katakana reading may still be.
        if (chosen.isEmpty()
            && !saysReading(speech::splitRuns(speech::toHiragana(reading)), reading)
            && saysReading(speech::splitRuns(reading), reading)) {
            chosen = reading;
            ++asKatakana;
        }
        fields = fields.mid(0, 2);
        if (!chosen.isEmpty())
            fields << chosen;
        else
            unsolved[i] = text;
        lines[i] = fields.join(u'\t');
    });
    QSaveFile out(tablePath);
    if (!out.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "readingcompare: %s: %s\n", qPrintable(tablePath),
            qPrintable(out.errorString()));
        return 1;
    }
    out.write(lines.join(u'\n').toUtf8() + '\n');
    if (!out.commit()) {
        std::fprintf(stderr, "readingcompare: %s: %s\n", qPrintable(tablePath),
            qPrintable(out.errorString()));
        return 1;
    }
    int left = 0;
    for (const QString &text : unsolved) {
        if (!text.isEmpty()) {
            std::printf("hiragana reading: %s\n", qPrintable(text));
            ++left;
        }
    }
    std::printf("as written: %d, misread words replaced: %d, reading in katakana: %d, reading in "
                "hiragana: %d\n",
        asWritten.load(), wordsReplaced.load(), asKatakana.load(), left);
    return 0;
}

// Open JTalk's analysis of many texts, each one sentence, in few runs of the program: the
// texts are joined by a mark it reads as a pause and that no text holds, a line at a time.
QList<QList<Morpheme>> analyseAll(const QStringList &texts)
{
    const QString separator = u"〓"_s;
    QList<QList<Morpheme>> result(texts.size());
    QList<std::pair<qsizetype, qsizetype>> batches;
    for (qsizetype i = 0; i < texts.size();) {
        qsizetype end = i;
        qsizetype bytes = 0;
        // Open JTalk reads one line of at most 1023 bytes.
        while (end < texts.size() && (end == i || bytes + texts[end].toUtf8().size() < 900)) {
            bytes += texts[end].toUtf8().size() + 3;
            ++end;
        }
        batches.append({ i, end });
        i = end;
    }
    forEach(batches.size(), [&](qsizetype b) {
        const auto [begin, end] = batches[b];
        const QList<Morpheme> words = analyse(texts.mid(begin, end - begin).join(separator));
        QList<QList<Morpheme>> parts(1);
        for (const Morpheme &m : words) {
            if (m.surface == separator)
                parts.append(QList<Morpheme>());
            else
                parts.back().append(m);
        }
        if (parts.size() == end - begin) {
            for (qsizetype k = begin; k < end; ++k)
                result[k] = parts[k - begin];
        } else {
            for (qsizetype k = begin; k < end; ++k)
                result[k] = analyse(texts[k]);
        }
    });
    return result;
}

// Lists the lines of the table whose reading pauses elsewhere than Open JTalk does with the
// text it is given (the third column, else the text as the program would send it).
int comparePauses(const QString &tablePath)
{
    struct Line
    {
        QString text;
        QString reading;
        QString japanese;
    };
    QList<Line> lines;
    for (const QString &line : readLines(tablePath)) {
        const QStringList fields = line.split(u'\t');
        if (line.startsWith(u'#') || fields.size() < 2)
            continue;
        const QString engine
            = fields.size() > 2 ? fields[2] : speech::japaneseEngineText(fields[0]);
        const QString japanese = japaneseOf(speech::splitRuns(engine));
        if (!japanese.isEmpty())
            lines.append({ fields[0], fields[1], japanese });
    }
    QStringList texts;
    for (const Line &line : lines)
        texts << line.japanese;
    const QList<QList<Morpheme>> analyses = analyseAll(texts);
    int differing = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString readingJapanese = japaneseOf(speech::splitRuns(lines[i].reading));
        const QString target = heard(readingJapanese);
        QString said;
        for (const Morpheme &m : analyses[i])
            said += m.pronunciation;
        // Open JTalk's pauses, moved onto the reading's sounds.
        const QList<qsizetype> at = align(heard(said), target);
        QList<qsizetype> engine;
        for (const qsizetype h : pausesOf(analyses[i])) {
            const qsizetype mapped = h < at.size() ? at[h] : target.size();
            if (engine.isEmpty() || engine.back() != mapped)
                engine.append(mapped);
        }
        const QList<qsizetype> wanted = readingPauses(readingJapanese);
        if (engine == wanted)
            continue;
        QString shown = target;
        for (qsizetype k = engine.size() - 1; k >= 0; --k)
            shown.insert(engine[k], u'、');
        std::printf("pauses differ: %s\treading %s\tOpen JTalk %s\n", qPrintable(lines[i].text),
            qPrintable(readingJapanese), qPrintable(shown));
        ++differing;
    }
    std::printf(
        "lines: %lld, pauses differ: %d\n", static_cast<long long>(lines.size()), differing);
    return 0;
}

int measure(const QString &tablePath, const QStringList &lists)
{
    const QHash<QString, speech::TabledReading> table = [&] {
        QFile file(tablePath);
        return file.open(QIODevice::ReadOnly) ? speech::parseReadingTable(file.readAll())
                                              : QHash<QString, speech::TabledReading>();
    }();
    QStringList texts;
    for (const QString &list : lists) {
        for (const QString &line : readLines(list)) {
            const QString japanese = line.section(u',', 1, -2);
            if (!japanese.isEmpty() && !texts.contains(japanese))
                texts << japanese;
        }
    }
    QStringList report(texts.size());
    forEach(texts.size(), [&](qsizetype i) {
        const auto found = table.constFind(texts[i]);
        if (found == table.cend()) {
            report[i] = u"no reading: %1"_s.arg(texts[i]);
            return;
        }
        const QList<SpokenRun> runs = speech::spokenRuns(texts[i]);
        if (!saysReading(runs, found->reading)) {
            report[i] = u"differs: %1\treading %2 %3\tsaid %4 %5"_s.arg(texts[i],
                englishWords(speech::splitRuns(found->reading)), readingHeard(found->reading),
                englishWords(runs), heardOf(runs));
        }
    });
    int differing = 0;
    for (const QString &line : report) {
        if (!line.isEmpty()) {
            std::printf("%s\n", qPrintable(line));
            ++differing;
        }
    }
    std::printf("texts: %lld, spoken reading differs from the table: %d\n",
        static_cast<long long>(texts.size()), differing);
    return 0;
}

int analyses(const QString &tablePath)
{
    QList<QStringList> rows;
    for (const QString &line : readLines(tablePath)) {
        const QStringList fields = line.split(u'\t');
        if (!line.startsWith(u'#') && fields.size() >= 2)
            rows << fields;
    }
    QStringList report(rows.size());
    std::atomic<int> kanaDiffers = 0;
    std::atomic<int> openJTalkDiffers = 0;
    forEach(rows.size(), [&](qsizetype i) {
        const QString &text = rows[i][0];
        const QString target = readingHeard(rows[i][1]);
        const QList<SpokenRun> runs = speech::splitRuns(speech::japaneseEngineText(text));
        QString kana;
        for (const SpokenRun &run : runs) {
            if (run.voice == Voice::Japanese)
                kana += speech::kanaReading(run.text);
        }
        const QString byKana = heard(kana);
        const QString byOpenJTalk = heardOf(runs);
        if (byKana != target) {
            ++kanaDiffers;
            report[i] += u"kana\t%1\t%2\t%3\n"_s.arg(text, target, byKana);
        }
        if (byOpenJTalk != target) {
            ++openJTalkDiffers;
            report[i] += u"openjtalk\t%1\t%2\t%3\n"_s.arg(text, target, byOpenJTalk);
        }
    });
    for (const QString &lines : report)
        std::printf("%s", qPrintable(lines));
    std::printf("readings: %lld, differing from the table: kana %d, Open JTalk %d\n",
        static_cast<long long>(rows.size()), kanaDiffers.load(), openJTalkDiffers.load());
    return 0;
}

} // namespace

int printRuns()
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return 1;
    while (!in.atEnd()) {
        const QString line = QString::fromUtf8(in.readLine()).remove(u'\n').remove(u'\r');
        for (const SpokenRun &run : speech::spokenRuns(line))
            std::printf(
                "%s\t%s\n", run.voice == Voice::English ? "en" : "ja", qPrintable(run.text));
        std::printf("\n");
    }
    return 0;
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 2 && args[1] == u"--runs")
        return printRuns();
    if (args.size() >= 5 && args[1] == u"--voice") {
        // The analysis needs no voice; --voice stays for the command lines in use.
        if (args[3] == u"--choose" && args.size() == 5)
            return choose(args[4]);
        if (args[3] == u"--pauses" && args.size() == 5)
            return comparePauses(args[4]);
        if (args[3] == u"--analyses" && args.size() == 5)
            return analyses(args[4]);
        if (args[3] == u"--measure")
            return measure(args[4], args.mid(5));
    }
    std::fprintf(stderr,
        "usage: readingcompare --voice <file.htsvoice> --choose <readings.tsv>\n"
        "       readingcompare --voice <file.htsvoice> --measure <readings.tsv> <list.txt>...\n"
        "       readingcompare --voice <file.htsvoice> --pauses <readings.tsv>\n"
        "       readingcompare --voice <file.htsvoice> --analyses <readings.tsv>\n"
        "       readingcompare --runs\n");
    return 1;
}
