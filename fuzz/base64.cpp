// Base64: any bytes encode to canonical text that decodes back to the same
// bytes (white space anywhere in the text changes nothing), and any text at
// all decodes without reading or writing out of bounds and without yielding
// more bytes than its groups can carry.
#include "FuzzSupport.h"

#include "foundation/CBase64Coder.h"

#include <QString>

using qv::fuzz::check;

namespace {

bool isCanonical(const QByteArray& text)
{
    static const QByteArray alphabet =
        QByteArrayLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    const qsizetype pad = text.endsWith("==") ? 2 : (text.endsWith('=') ? 1 : 0);
    for (qsizetype i = 0; i < text.size() - pad; ++i)
        if (!alphabet.contains(text[i]))
            return false;
    return text.size() % 4 == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = qv::fuzz::bytes(data, size);

    // Bytes -> text -> bytes.
    CBase64Coder coder;
    coder.Encode(data, qsizetype(size));
    const QByteArray text = coder.EncodedText();
    check(text.size() == qsizetype((size + 2) / 3 * 4), "encoded length is four per started group of three");
    check(isCanonical(text), "encoding uses the alphabet and trailing padding only", QString::fromLatin1(text));
    CBase64Coder back;
    back.Decode(text.constData(), text.size());
    check(back.DecodedBytes() == input, "decoding an encoding gives the bytes back", QString::fromLatin1(text));

    // White space (tab to CR, blank) is skipped wherever it stands.
    QByteArray spaced;
    for (qsizetype i = 0; i < text.size(); ++i) {
        spaced += text[i];
        if (i < qsizetype(size))
            spaced += " \t\r\n\v\f\a"[data[i] % 7];
    }
    CBase64Coder spacedBack;
    spacedBack.Decode(spaced.constData(), spaced.size());
    check(spacedBack.DecodedBytes() == input, "white space in the text changes nothing", QString::fromLatin1(spaced));

    // Any text: never more than three bytes per started group of four.
    CBase64Coder any;
    any.Decode(input.constData(), input.size());
    check(any.GetDecodedLength() >= 0 && any.GetDecodedLength() <= (input.size() + 3) / 4 * 3,
          "decoded length fits the text");
    (void)any.DecodedBytes();

    // The string conveniences: text up to its first zero character survives.
    const QString string = QString::fromUtf8(input.left(input.indexOf('\0') < 0 ? input.size() : input.indexOf('\0')));
    QString encoded, decoded;
    xfBase64EncodeString(encoded, string);
    xfBase64DecodeString(decoded, encoded);
    check(decoded == string, "string round trip", string);
    QString garbage;
    xfBase64DecodeString(garbage, QString::fromUtf8(input));
    return 0;
}
