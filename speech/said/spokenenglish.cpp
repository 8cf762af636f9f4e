#include "said/spokenform.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace speech {

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// English text with its slashes said: "A/B" is "A or B", but a slash between digits is
// a fraction or a date ("1/2" is "a half"), which the engine says itself.
QString withSlashesSaid(const QString &text)
{
    static const QRegularExpression slash(u"\\s*/\\s*"_s);
    QString result;
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator it = slash.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const bool betweenDigits = match.capturedStart() > 0
            && isDigit(text[match.capturedStart() - 1]) && match.capturedEnd() < text.size()
            && isDigit(text[match.capturedEnd()]);
        result += QStringView(text).mid(from, match.capturedStart() - from);
        result += betweenDigits ? u"/"_s : u" or "_s;
        from = match.capturedEnd();
    }
    return result + text.mid(from);
}

// English text with the placeholders of a pattern ("between A and B", "A enough to B")
// said as the letters they are. A letter standing alone, other than "I", is a placeholder,
// but for an "A" that begins a sentence before a word in lower case when no other
// placeholder is in the text ("A lot of"). The engine says every placeholder as its
// letter but A, which it takes for the article ("uh"): A is written "Ay" for it.
QString withPlaceholdersSaid(const QString &text)
{
    // Alone: no letter, digit, apostrophe, hyphen or abbreviation's dot on either side.
    static const QRegularExpression letter(u"(?<![\\w'’\\-.])([A-HJ-Z])(?![\\w'’\\-]|\\.\\w)"_s);
    QList<qsizetype> as;
    bool another = false;
    for (QRegularExpressionMatchIterator it = letter.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.captured(1) == u"A")
            as.append(match.capturedStart(1));
        else
            another = true;
    }
    const auto isArticle = [&](qsizetype at) {
        const QString before = text.left(at).trimmed();
        if (!before.isEmpty() && !QStringView(u".?!").contains(before.back()))
            return false;
        qsizetype next = at + 1;
        while (next < text.size() && text[next].isSpace())
            ++next;
        return next > at + 1 && next < text.size() && text[next].isLower();
    };
    QString result = text;
    for (auto it = as.crbegin(); it != as.crend(); ++it) {
        if (another || !isArticle(*it))
            result.replace(*it, 1, u"Ay"_s);
    }
    return result;
}

} // namespace

QString spokenEnglish(QStringView text)
{
    static const QRegularExpression doing(u"[~～〜]\\s*ing\\b"_s);
    static const QRegularExpression groupComma(u"(?<=\\d),(?=\\d{3}(?!\\d))"_s);
    static const QRegularExpression dash(u"\\s+[-–—]\\s+"_s);
    static const QRegularExpression breaks(u"[~～〜()\\[\\]{}（）]"_s);
    static const QRegularExpression commas(u"\\s*,[\\s,]*"_s);
    static const QRegularExpression commaBeforeEnd(u",\\s*([?.!])"_s);
    static const QRegularExpression spaces(u"\\s+"_s);

    QString said = text.toString();
    said.replace(doing, u"doing"_s);
    // "1,000" is one number, not "one, zero zero zero".
    said.replace(groupComma, QString());
    said = withSlashesSaid(said);
    said = withPlaceholdersSaid(said);
    said.replace(dash, u", "_s);
    said.replace(breaks, u","_s);
    said.replace(commas, u", "_s);
    said.replace(commaBeforeEnd, u"\\1"_s);
    said.replace(spaces, u" "_s);
    while (!said.isEmpty() && (said.front() == u',' || said.front() == u' '))
        said.remove(0, 1);
    while (!said.isEmpty() && (said.back() == u',' || said.back() == u' '))
        said.chop(1);
    return said;
}

} // namespace speech
