// The settings reader: any file gives the four settings that its first line's fields spell
// exactly, and writing them and reading them back gives the same four.

#include "fuzzsupport.h"
#include "settingsfile.h"

#include <QByteArrayView>
#include <QList>

namespace {

using vocab::Settings;

bool same(const Settings &a, const Settings &b)
{
    return a.EJSWFlg == b.EJSWFlg && a.TMDFLG == b.TMDFLG && a.onseiFLG == b.onseiFLG
        && a.GTMS == b.GTMS;
}

// The settings read straight from the bytes: the first line up to LF, every CR dropped,
// fields at commas. A comma is never part of a two-byte character in the code page.
Settings expectedSettings(QByteArrayView bytes)
{
    const qsizetype lf = bytes.indexOf('\n');
    QByteArray line = (lf < 0 ? bytes : bytes.first(lf)).toByteArray();
    line.replace('\r', QByteArray());
    const QList<QByteArray> fields = line.split(',');
    const auto field = [&](int i) { return i < fields.size() ? fields[i] : QByteArray(); };
    Settings s;
    s.EJSWFlg = field(0) == "True";
    s.TMDFLG = field(1) == "True";
    s.onseiFLG = field(2) == "True";
    s.GTMS = field(3) == "1" ? 1 : 10;
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString path = fuzzDir().filePath(QStringLiteral("EJSW"));
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    writeBytes(path, input);

    Settings read;
    read.GTMS = 7; // a value no file gives, so that a field left unset shows
    vocab::EJSWGet(read, path);
    FUZZ_CHECK(same(read, expectedSettings(input)));

    vocab::EJSWPut(read, path);
    const qsizetype written = readBytes(path).size();
    FUZZ_CHECK(written >= 18 && written <= 22);
    Settings back;
    vocab::EJSWGet(back, path);
    FUZZ_CHECK(same(back, read));
    return 0;
}
