#include "reading.h"

#include "speechchoice.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <array>
#include <optional>
#include <utility>

#ifdef VOKARU_HAVE_MECAB
#include <mecab.h>
#endif

using namespace Qt::StringLiterals;

namespace speech {

namespace {

const std::array<QString, 10> digitNames { u"ゼロ"_s, u"イチ"_s, u"ニ"_s, u"サン"_s, u"ヨン"_s,
    u"ゴ"_s, u"ロク"_s, u"ナナ"_s, u"ハチ"_s, u"キュウ"_s };

const QString pause = QStringLiteral("、");

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isLatinLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Marks that stand for a break in a Japanese text rather than for a sound.
bool isPauseMark(QChar c)
{
    static const QString marks = QStringLiteral("~〜()[]{}「」『』【】〔〕〈〉《》・/\"…‥:;");
    return marks.contains(c);
}

// Marks that end or divide a sentence; the engine pauses at them by itself.
bool isSentenceMark(QChar c)
{
    return c == u'、' || c == u'。' || c == u'?' || c == u'!' || c == u',' || c == u'.';
}

// The reading of one group of up to four digits (0..9999); empty for 0.
QString groupReading(int value)
{
    static const std::array<QString, 10> thousands { QString(), u"セン"_s, u"ニセン"_s,
        u"サンゼン"_s, u"ヨンセン"_s, u"ゴセン"_s, u"ロクセン"_s, u"ナナセン"_s, u"ハッセン"_s,
        u"キュウセン"_s };
    static const std::array<QString, 10> hundreds { QString(), u"ヒャク"_s, u"ニヒャク"_s,
        u"サンビャク"_s, u"ヨンヒャク"_s, u"ゴヒャク"_s, u"ロッピャク"_s, u"ナナヒャク"_s,
        u"ハッピャク"_s, u"キュウヒャク"_s };
    QString reading = thousands[value / 1000] + hundreds[value / 100 % 10];
    const int tens = value / 10 % 10;
    if (tens == 1)
        reading += u"ジュウ"_s;
    else if (tens > 1)
        reading += digitNames[tens] + u"ジュウ"_s;
    if (value % 10)
        reading += digitNames[value % 10];
    return reading;
}

QString digitByDigit(QStringView digits)
{
    QString reading;
    for (const QChar c : digits)
        reading += digitNames[c.unicode() - u'0'];
    return reading;
}

QString integerReading(QStringView digits)
{
    if (digits.size() > 16 || (digits.size() > 1 && digits.startsWith(u'0')))
        return digitByDigit(digits);
    const qint64 value = digits.toLongLong();
    if (value == 0)
        return digitNames[0];
    static const std::array<QString, 4> units { QString(), u"マン"_s, u"オク"_s, u"チョウ"_s };
    QString reading;
    for (int unit = 3; unit >= 0; --unit) {
        qint64 scale = 1;
        for (int i = 0; i < unit; ++i)
            scale *= 10000;
        const int group = static_cast<int>(value / scale % 10000);
        if (group == 0)
            continue;
        QString part = groupReading(group);
        // 一兆, 八兆, 十兆 are said with a double consonant.
        if (unit == 3 && (part.endsWith(u"イチ") || part.endsWith(u"ハチ")))
            part = part.chopped(1) + u"ッ"_s;
        else if (unit == 3 && part.endsWith(u"ジュウ"))
            part = part.chopped(1) + u"ッ"_s;
        reading += part + units[unit];
    }
    return reading;
}

// Readings of small numbers with the counters whose sound changes with the number.
std::optional<QString> countedReading(qint64 value, QChar counter)
{
    if (counter == u'つ' && value >= 1 && value <= 10) {
        static const std::array<QString, 10> native { u"ヒトツ"_s, u"フタツ"_s, u"ミッツ"_s,
            u"ヨッツ"_s, u"イツツ"_s, u"ムッツ"_s, u"ナナツ"_s, u"ヤッツ"_s, u"ココノツ"_s,
            u"トオ"_s };
        return native[value - 1];
    }
    if (counter == u'月' && value >= 1 && value <= 12) {
        if (value == 4)
            return u"シガツ"_s;
        if (value == 7)
            return u"シチガツ"_s;
        if (value == 9)
            return u"クガツ"_s;
        return integerReading(QString::number(value)) + u"ガツ"_s;
    }
    if (counter == u'人' && (value == 1 || value == 2 || value == 4))
        return value == 1 ? u"ヒトリ"_s : value == 2 ? u"フタリ"_s : u"ヨニン"_s;
    if (counter == u'時' && (value == 4 || value == 7 || value == 9))
        return value == 4 ? u"ヨジ"_s : value == 7 ? u"シチジ"_s : u"クジ"_s;
    if (counter == u'年' && value == 4)
        return u"ヨネン"_s;
    if (counter == u'分' && value >= 1) {
        const int last = static_cast<int>(value % 10);
        if (last == 0 && value % 100 != 0)
            return integerReading(QString::number(value)).chopped(1) + u"ップン"_s;
        if (last == 1 || last == 6 || last == 8)
            return integerReading(QString::number(value)).chopped(1) + u"ップン"_s;
        if (last == 3 || last == 4)
            return integerReading(QString::number(value)) + u"プン"_s;
        return integerReading(QString::number(value)) + u"フン"_s;
    }
    return std::nullopt;
}

// Length of the number at the start of text: digits, thousands groups ",ddd", and one
// decimal part ".d…".
qsizetype numberLength(QStringView text)
{
    qsizetype n = 0;
    while (n < text.size() && isAsciiDigit(text[n]))
        ++n;
    while (n + 3 < text.size() && text[n] == u',' && isAsciiDigit(text[n + 1])
        && isAsciiDigit(text[n + 2]) && isAsciiDigit(text[n + 3])
        && (n + 4 == text.size() || !isAsciiDigit(text[n + 4])))
        n += 4;
    if (n + 1 < text.size() && text[n] == u'.' && isAsciiDigit(text[n + 1])) {
        n += 2;
        while (n < text.size() && isAsciiDigit(text[n]))
            ++n;
    }
    return n;
}

#ifdef VOKARU_HAVE_MECAB
// MeCab's tagger is not safe to use from two threads at once; one serves the program.
class Tagger
{
public:
    Tagger()
        : tagger_(mecab_new2(""))
    { }
    ~Tagger()
    {
        if (tagger_)
            mecab_destroy(tagger_);
    }
    Tagger(const Tagger &) = delete;
    Tagger &operator=(const Tagger &) = delete;

    // The pronunciation of each word of text, or its written form where the
    // dictionary has none; nothing when MeCab is missing. A text that follows a number
    // is read with the number's last digit before it, since its first word is a
    // counter (年 read as ネン, not トシ) only there.
    std::optional<QString> read(const QString &text, const QString &numberBefore = QString())
    {
        QMutexLocker lock(&mutex_);
        if (!tagger_)
            return std::nullopt;
        if (!numberBefore.isEmpty()) {
            if (const auto reading = parse(numberBefore + text, numberBefore))
                return reading;
        }
        return parse(text, QString());
    }

private:
    // Reads text; with a prefix, nothing when MeCab did not read the prefix as a word
    // of its own.
    std::optional<QString> parse(const QString &text, const QString &prefix)
    {
        const QByteArray utf8 = text.toUtf8();
        QString reading;
        bool first = true;
        for (const mecab_node_t *node
             = mecab_sparse_tonode2(tagger_, utf8.constData(), utf8.size());
             node; node = node->next) {
            if (node->stat != MECAB_NOR_NODE && node->stat != MECAB_UNK_NODE)
                continue;
            const QString surface = QString::fromUtf8(node->surface, node->length);
            if (std::exchange(first, false) && !prefix.isEmpty()) {
                if (surface != prefix)
                    return std::nullopt;
                continue;
            }
            if (node->rlength > node->length)
                reading += u' ';
            const QStringList fields = QString::fromUtf8(node->feature).split(u',');
            // ipadic: part of speech (four fields), conjugation (two), base form,
            // reading, pronunciation. The pronunciation says は as ワ, を as オ.
            QString word = fields.value(8);
            if (word.isEmpty() || word == u"*")
                word = fields.value(7);
            if (word.isEmpty() || word == u"*")
                word = surface;
            // The particle を is said オ; the engine would say ヲ as wo.
            if (surface == u"を")
                word = u"オ"_s;
            reading += word;
        }
        return reading;
    }

    QMutex mutex_;
    mecab_t *tagger_ = nullptr;
};

Tagger &tagger()
{
    // Never destroyed: a thread may still be reading when the program ends.
    static Tagger *const instance = new Tagger;
    return *instance;
}
#endif

// numberBefore: the last digit of a number just before words, as a kanji numeral.
QString wordsReading(const QString &words, const QString &numberBefore)
{
#ifdef VOKARU_HAVE_MECAB
    if (const std::optional<QString> reading = tagger().read(words, numberBefore))
        return *reading;
#else
    Q_UNUSED(numberBefore);
#endif
    return words;
}

QString lastDigitAsKanji(QStringView number)
{
    static const QString numerals = QStringLiteral("十一二三四五六七八九");
    return numerals.at(number.back().unicode() - u'0');
}

bool isBreak(QChar c)
{
    return isPauseMark(c) || isSentenceMark(c) || c == u' ';
}

// One run of marks and spaces is one break: a sentence's end where the run holds one,
// else a pause, else (spaces only) a space.
QString breakMark(QStringView run)
{
    QString mark = u" "_s;
    for (const QChar c : run) {
        if (c == u'。')
            mark = c;
        else if (c == u'?' || c == u'!')
            mark = QChar(c.unicode() - u'!' + u'！'); // the full-width form
        else if (c != u' ' && mark == u" ")
            mark = pause;
    }
    return mark;
}

} // namespace

QString numberReading(QStringView number)
{
    const qsizetype point = number.indexOf(u'.');
    QString integer = number.left(point < 0 ? number.size() : point).toString();
    integer.remove(u',');
    QString reading = integerReading(integer);
    if (point >= 0)
        reading += u"テン"_s + digitByDigit(number.mid(point + 1));
    return reading;
}

QString kanaReading(QStringView text)
{
    if (!isJapaneseText(text))
        return text.toString();
    const QString normal = text.toString().normalized(QString::NormalizationForm_KC);

    QString reading;
    QString words; // Japanese words not yet read
    QString numberBefore; // the number just before them, if any
    const auto flushWords = [&] {
        if (!words.isEmpty())
            reading += wordsReading(words, numberBefore);
        words.clear();
        numberBefore.clear();
    };
    for (qsizetype i = 0; i < normal.size();) {
        const QChar c = normal[i];
        if (isAsciiDigit(c)) {
            flushWords();
            const qsizetype n = numberLength(QStringView(normal).mid(i));
            const QStringView number = QStringView(normal).mid(i, n);
            i += n;
            const bool whole = !number.contains(u'.') && !number.contains(u',');
            if (whole && i < normal.size()) {
                if (const auto counted = countedReading(number.toLongLong(), normal[i])) {
                    reading += *counted;
                    ++i;
                    continue;
                }
            }
            reading += numberReading(number);
            numberBefore = lastDigitAsKanji(number);
        } else if (isLatinLetter(c)) {
            flushWords();
            // English words with the spaces, apostrophes and hyphens between them.
            qsizetype n = i + 1;
            while (n < normal.size()
                && (isLatinLetter(normal[n])
                    || ((normal[n] == u' ' || normal[n] == u'\'' || normal[n] == u'-')
                        && n + 1 < normal.size() && isLatinLetter(normal[n + 1]))))
                ++n;
            reading += normal.mid(i, n - i);
            i = n;
        } else if (isBreak(c)) {
            flushWords();
            qsizetype n = i;
            while (n < normal.size() && isBreak(normal[n]))
                ++n;
            const QString mark = breakMark(QStringView(normal).mid(i, n - i));
            // A break says nothing at the start, nor at the end unless it ends a sentence.
            const bool atEnd = n == normal.size();
            if (!reading.isEmpty() && !(atEnd && (mark == pause || mark == u" ")))
                reading += mark;
            i = n;
        } else {
            words += c;
            ++i;
        }
    }
    flushWords();
    return reading.trimmed();
}

QString japaneseSsml(QStringView text)
{
    QString ssml = QStringLiteral("<speak>");
    for (qsizetype i = 0; i < text.size();) {
        qsizetype n = i;
        const bool latin = isLatinLetter(text[i]);
        while (n < text.size()
            && (isLatinLetter(text[n]) == latin
                || (latin && (text[n] == u' ' || text[n] == u'\'' || text[n] == u'-')
                    && n + 1 < text.size() && isLatinLetter(text[n + 1]))))
            ++n;
        const QString run = text.mid(i, n - i).toString().toHtmlEscaped();
        if (latin)
            ssml += QStringLiteral("<voice xml:lang=\"en\">%1</voice>").arg(run);
        else
            ssml += run;
        i = n;
    }
    return ssml + QStringLiteral("</speak>");
}

QString plainSsml(QStringView text)
{
    return QStringLiteral("<speak>%1</speak>").arg(text.toString().toHtmlEscaped());
}

void prepareReading()
{
#ifdef VOKARU_HAVE_MECAB
    tagger().read(QStringLiteral("準備"));
#endif
}

} // namespace speech
