#include "said/readingtable.h"

#include <QFile>

namespace speech {

QHash<QString, TabledReading> parseReadingTable(const QByteArray &tsv)
{
    QHash<QString, TabledReading> table;
    for (const QByteArray &line : tsv.split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QStringList fields = QString::fromUtf8(line).remove(u'\r').split(u'\t');
        if (fields.size() < 2 || fields[0].isEmpty() || fields[1].trimmed().isEmpty())
            continue;
        table.insert(fields[0], TabledReading { fields[1].trimmed(), fields.value(2).trimmed() });
    }
    return table;
}

std::optional<TabledReading> tabledReading(QStringView text)
{
    // Read once, on first use; a static local is initialised safely across threads.
    static const QHash<QString, TabledReading> table = [] {
        QFile file(QStringLiteral(":/vokaru/readings.tsv"));
        return file.open(QIODevice::ReadOnly) ? parseReadingTable(file.readAll())
                                              : QHash<QString, TabledReading>();
    }();
    const auto found = table.constFind(text.toString());
    if (found == table.cend())
        return std::nullopt;
    return *found;
}

QString toHiragana(QStringView text)
{
    QString result = text.toString();
    for (QChar &c : result) {
        // ァ..ヶ map onto ぁ..ゖ; ヷ..ヺ and ー have no hiragana of their own.
        if (c >= u'ァ' && c <= u'ヶ')
            c = QChar(c.unicode() - 0x60);
    }
    return result;
}

} // namespace speech
