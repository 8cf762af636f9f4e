// The viewer's sort and search on arbitrary text: the sort gives back the same lines, in
// order, empty ones first, each ending in CR LF; the search finds the first occurrence
// after the given position and nothing before it.

#include "fuzzsupport.h"
#include "linesort.h"
#include "textsearch.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <numeric>

namespace {

// Input: a byte for the locale and the search text's length, two for the search position,
// then the text as UTF-16 code units (any units: lone surrogates, NULs, line breaks).
struct Input
{
    QLocale locale;
    QString needle;
    QString text;
    qsizetype after = 0;
};

Input parse(const uint8_t *data, size_t size)
{
    static const QLocale locales[] = { QLocale(QLocale::Japanese, QLocale::Japan),
        QLocale(QLocale::English, QLocale::UnitedStates), QLocale::c(),
        QLocale(QLocale::German, QLocale::Germany) };
    Input in;
    in.locale = locales[data[0] & 3];
    const qsizetype needleSize = data[0] >> 4;
    in.after = data[1] | data[2] << 8;
    QString all(reinterpret_cast<const QChar *>(data + 3), qsizetype(size - 3) / 2);
    in.needle = all.left(needleSize);
    in.text = all.mid(needleSize);
    return in;
}

void checkSort(const Input &in)
{
    const QString sorted = viewer::sortedText(in.text, in.locale);
    QStringList before = viewer::splitLines(in.text);
    const QStringList after = viewer::splitLines(sorted);
    FUZZ_CHECK(sorted.isEmpty() == before.isEmpty());
    FUZZ_CHECK(sorted.isEmpty() || sorted.endsWith(u"\r\n"));
    FUZZ_CHECK(sorted.size()
        == std::accumulate(before.begin(), before.end(), qsizetype(0),
            [](qsizetype n, const QString &line) { return n + line.size() + 2; }));

    QStringList a = after;
    std::sort(before.begin(), before.end());
    std::sort(a.begin(), a.end());
    FUZZ_CHECK(a == before);

    QCollator collator(in.locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    for (qsizetype i = 1; i < after.size(); ++i) {
        FUZZ_CHECK(!(after[i].isEmpty() && !after[i - 1].isEmpty()));
        FUZZ_CHECK(collator.compare(after[i - 1], after[i]) <= 0);
    }
}

void checkSearch(const Input &in)
{
    const qsizetype n = in.needle.size();
    const auto occursAt = [&](qsizetype position) {
        return position >= 1 && position - 1 + n <= in.text.size()
            && QStringView(in.text).sliced(position - 1, n) == in.needle;
    };
    const qsizetype found = viewer::findAfter(in.text, in.needle, in.after);
    if (n == 0) {
        FUZZ_CHECK(found == 0);
        return;
    }
    const qsizetype end = found > 0 ? found : in.text.size() + 1;
    FUZZ_CHECK(found == 0 || (found > in.after && occursAt(found)));
    for (qsizetype p = in.after + 1; p < end; ++p)
        FUZZ_CHECK(!occursAt(p));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    const Input in = parse(data, size);
    checkSort(in);
    checkSearch(in);
    return 0;
}
