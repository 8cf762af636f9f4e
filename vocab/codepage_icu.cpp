#include "codepage.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace vocab {

// Converters are made in place and never moved: Qt hands ICU the converter's address for
// counting bad characters, so a moved converter stops reporting errors.

bool codePageKnown(const QByteArray &name)
{
    return QStringDecoder(name.constData()).isValid();
}

CodePageText decodeWithCodePage(const QByteArray &name, QByteArrayView bytes)
{
    QStringDecoder decoder(name.constData(), QStringConverter::Flag::Stateless);
    CodePageText out;
    out.text = decoder.decode(bytes);
    out.clean = !decoder.hasError();
    return out;
}

std::optional<QByteArray> encodeWithCodePage(const QByteArray &name, QStringView text)
{
    QStringEncoder encoder(name.constData(), QStringConverter::Flag::Stateless);
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        return std::nullopt;
    return bytes;
}

} // namespace vocab
