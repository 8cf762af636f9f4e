// The test-mode list reader with its write-back: whatever the bytes, loading either refuses
// the file and leaves it as it was, or gives tables that the written file loads back to.

#include "fileerror.h"
#include "fuzzsupport.h"
#include "listfile.h"

#include <memory>

namespace {

using vocab::WordTables;

// The rows that the write-back keeps: those with an English word.
QList<QStringList> keptRows(const WordTables &t)
{
    QList<QStringList> rows;
    for (int r = 1; r <= t.Hmax; ++r)
        if (!t.Htango(r, 1).isEmpty())
            rows.append({ t.Htango(r, 1), t.Htango(r, 2), t.Htango(r, 3) });
    return rows;
}

// Every flag is "0" or "1", and Htango2 holds exactly the rows flagged "0", in order.
void checkMissedTable(const WordTables &t)
{
    FUZZ_CHECK(t.Hmax >= 1 && t.Hmax <= vocab::kMaxRows);
    int k = 0;
    for (int r = 1; r <= t.Hmax; ++r) {
        const QString &flag = t.Htango(r, 3);
        FUZZ_CHECK(flag == u"0" || flag == u"1");
        if (flag == u"1")
            continue;
        ++k;
        FUZZ_CHECK(k <= t.Hmax2);
        FUZZ_CHECK(t.Htango2(k, 1) == t.Htango(r, 1) && t.Htango2(k, 2) == t.Htango(r, 2));
        FUZZ_CHECK(t.Htango2(k, 3) == u"0" && t.Htango2(k, 4) == u"0");
        FUZZ_CHECK(t.Htango2(k, 5) == QString::number(r));
    }
    FUZZ_CHECK(k == t.Hmax2);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString path = fuzzDir().filePath(QStringLiteral("中学1年.dat"));
    static auto first = std::make_unique<WordTables>();
    static auto second = std::make_unique<WordTables>();

    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    writeBytes(path, input);
    try {
        vocab::TangoGet(*first, path);
    } catch (const vocab::FileError &) {
        FUZZ_CHECK(readBytes(path) == input);
        return 0;
    }
    checkMissedTable(*first);

    const QByteArray written = readBytes(path);
    try {
        vocab::TangoGet(*second, path);
    } catch (const vocab::FileError &) {
        FUZZ_CHECK(!"the written list is refused");
    }
    checkMissedTable(*second);
    FUZZ_CHECK(keptRows(*second) == keptRows(*first));
    FUZZ_CHECK(second->encoding == first->encoding);
    FUZZ_CHECK(readBytes(path) == written);
    return 0;
}
