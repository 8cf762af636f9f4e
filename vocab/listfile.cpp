#include "listfile.h"

#include "fileerror.h"
#include "fileio.h"
#include "textcodec.h"

#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <vector>

namespace vocab {

namespace {

// Hands put(i, field) the fields 1..v that splitting `line` followed by ", , " at commas
// gives: the line's own fields, then the rest of the line up to the first added comma,
// then the single space between the two added commas, then empty fields.
template<typename Put> void cutLine(QStringView line, int v, Put &&put)
{
    qsizetype pos = 0;
    int i = 1;
    // A plain loop: lines are short, and a search call per field costs more than the scan.
    for (qsizetype j = 0; j < line.size() && i <= v; ++j) {
        if (line[j] == u',') {
            put(i++, line.sliced(pos, j - pos));
            pos = j + 1;
        }
    }
    if (i <= v)
        put(i++, line.sliced(pos));
    if (i <= v)
        put(i++, QStringView(u" "));
    for (; i <= v; ++i)
        put(i, QStringView());
}

// Hands put(i, field) a row's three fields. A line of three fields or fewer is cut as
// cutLine cuts it. In a longer one the English field ends at the first comma, the flag is
// the field after the last one, and the meaning is everything between, commas and all: a
// meaning written with commas of its own stays whole, and the write-back gives the row as
// it was read with only its flag changed, never a row cut short.
template<typename Put> void cutRow(QStringView line, Put &&put)
{
    const qsizetype first = line.indexOf(u',');
    const qsizetype last = first < 0 ? -1 : line.lastIndexOf(u',');
    if (last <= first || line.sliced(first + 1, last - first - 1).indexOf(u',') < 0) {
        cutLine(line, 3, put);
        return;
    }
    put(1, line.first(first));
    put(2, line.sliced(first + 1, last - first - 1));
    put(3, line.sliced(last + 1));
}

// Copies text into cell, reusing the cell's buffer when it has one of its own, so that
// loading a list again allocates next to nothing.
void setCell(QString &cell, QStringView text)
{
    cell.setUnicode(text.data(), text.size());
}

// Copies from into cell: into the cell's own buffer when it has one that is big enough,
// else by sharing from's text, which costs no allocation either.
void copyCell(QString &cell, const QString &from)
{
    if (cell.isDetached() && cell.capacity() >= from.size())
        cell.setUnicode(from.constData(), from.size());
    else
        cell = from;
}

// n as decimal text, in the cell's own buffer where it has one.
void setNumberCell(QString &cell, int n)
{
    char digits[12];
    const char *end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    cell.resize(end - digits);
    QChar *out = cell.data();
    for (const char *digit = digits; digit != end; ++digit)
        *out++ = QLatin1Char(*digit);
}

// A line ends at LF; every CR in it is dropped (the one before the LF and lone ones).
QString withoutCr(QStringView line)
{
    QString text = line.toString();
    text.remove(u'\r');
    return text;
}

// The lines of a list: the part after a final LF is no line, but an empty text is one
// empty line. Throws FileError for more than kMaxRows lines.
std::vector<QStringView> splitLines(const QString &text)
{
    std::vector<QStringView> lines;
    const QStringView all(text);
    qsizetype start = 0;
    for (;;) {
        const qsizetype lf = all.indexOf(u'\n', start);
        if (lf < 0)
            break;
        lines.push_back(all.sliced(start, lf - start));
        start = lf + 1;
        if (lines.size() > std::size_t(kMaxRows))
            break;
    }
    if (start < all.size() || lines.empty())
        lines.push_back(all.sliced(start));
    if (lines.size() > std::size_t(kMaxRows))
        throw FileError(tooManyLines());
    return lines;
}

} // namespace

QString tooManyLines()
{
    return QStringLiteral("単語が多すぎます。%1 行までです。").arg(kMaxRows);
}

QStringList FileCut(int v, const QString &b)
{
    Q_ASSERT(v >= 0);
    QStringList fields(v + 1);
    cutLine(b, v, [&fields](int i, QStringView field) { fields[i] = field.toString(); });
    return fields;
}

void TangoGet(WordTables &tables, const QString &path)
{
    // Everything that can refuse the file happens before the tables change.
    const ListText list = decodeListBytes(readFileBytes(path), QFileInfo(path).fileName());
    const std::vector<QStringView> lines = splitLines(list.text);

    const QString zero = QStringLiteral("0");
    const QString one = QStringLiteral("1");
    tables.encoding = list.encoding;
    tables.Hmax = int(lines.size());
    tables.Hmax2 = 0;
    for (int r = 1; r <= tables.Hmax; ++r) {
        QStringView line = lines[r - 1];
        if (line.endsWith(u'\r'))
            line.chop(1);
        QString noCr;
        if (std::find(line.begin(), line.end(), u'\r') != line.end()) {
            noCr = withoutCr(line);
            line = noCr;
        }
        cutRow(line, [&](int c, QStringView field) {
            if (c == 3)
                tables.Htango(r, 3) = field == u"1" ? one : zero;
            else
                setCell(tables.Htango(r, c), field);
        });

        if (tables.Htango(r, 3) == one)
            continue;
        const int k = ++tables.Hmax2;
        copyCell(tables.Htango2(k, 1), tables.Htango(r, 1));
        copyCell(tables.Htango2(k, 2), tables.Htango(r, 2));
        tables.Htango2(k, 3) = zero;
        tables.Htango2(k, 4) = zero;
        setNumberCell(tables.Htango2(k, 5), r);
    }
    tables.CutF = FileCut(3, withoutCr(lines.back()));

    TangoPut(tables, path);
}

void TangoPut(const WordTables &tables, const QString &path)
{
    qsizetype size = 0;
    for (int r = 1; r <= tables.Hmax; ++r) {
        if (!tables.Htango(r, 1).isEmpty())
            size += tables.Htango(r, 1).size() + tables.Htango(r, 2).size()
                + tables.Htango(r, 3).size() + 4;
    }
    // Filled in place: appending piece by piece costs as much as the encoding.
    QString text(size, Qt::Uninitialized);
    QChar *out = text.data();
    const auto put = [&out](QStringView part) {
        std::copy(part.begin(), part.end(), out);
        out += part.size();
    };
    for (int r = 1; r <= tables.Hmax; ++r) {
        if (tables.Htango(r, 1).isEmpty())
            continue;
        put(tables.Htango(r, 1));
        put(u",");
        put(tables.Htango(r, 2));
        put(u",");
        put(tables.Htango(r, 3));
        put(u"\r\n");
    }
    writeFileBytes(path, encodeListBytes(text, tables.encoding));
}

} // namespace vocab
