/*
 * Converts between bytes and Base64 text through two buffers kept in the coder, one for each form.
 * Encoding copies the input into the decoded buffer and writes groups of four characters from it;
 * decoding first copies the text without white space into the encoded buffer, then turns each four
 * characters into up to three bytes. Each run resets both buffers and their lengths, so results
 * must be fetched before the next one. The two free functions wrap a temporary coder for strings
 * in the local 8-bit encoding.
 */
#include "foundation/CBase64Coder.h"

#include <array>
#include <cstring>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Both markers lie above 63, so a single "less than 64" test tells a digit from padding and from
// foreign characters.
constexpr unsigned char kInvalid = 254;
constexpr unsigned char kPad = 255;
constexpr qsizetype kStep = 4096;

// Decode table: a character is looked up on its low seven bits (the entry of
// c and of c with bit 7 set are the same); "=" is padding.
constexpr std::array<unsigned char, 256> makeDecodeTable()
{
    std::array<unsigned char, 256> t{};
    for (auto& e : t)
        e = kInvalid;
    for (int i = 0; i < 64; ++i) {
        const auto c = static_cast<unsigned char>(kAlphabet[i]);
        t[c] = static_cast<unsigned char>(i);
        t[c | 0x80] = static_cast<unsigned char>(i);
    }
    t['='] = kPad;
    t['=' | 0x80] = kPad;
    return t;
}

constexpr std::array<unsigned char, 256> kDecode = makeDecodeTable();

} // namespace

// Leaves the buffer zeroed and larger than `size`, so a zero byte follows the content. A size of
// 4095 fits a 4096-byte buffer, while 4096 calls for 8192. A buffer that is already large enough
// is cleared and reused, never shrunk.
void CBase64Coder::prepare(QByteArray& buffer, qsizetype size)
{
    if (size < 0)
        size = 0;
    if (size >= buffer.size())
        buffer = QByteArray((size / kStep + 1) * kStep, '\0');
    else
        buffer.fill('\0');
}

void CBase64Coder::AllocEncoded(qsizetype size)
{
    prepare(m_encoded, size);
    m_encodedLength = 0;
}

void CBase64Coder::AllocDecoded(qsizetype size)
{
    prepare(m_decoded, size);
    m_decodedLength = 0;
}

void CBase64Coder::SetEncodedData(const char* text, qsizetype length)
{
    // Sized for the unfiltered text, an upper bound for what remains once white space is skipped.
    AllocEncoded(length);
    char* out = m_encoded.data();
    for (qsizetype i = 0; i < length; ++i) {
        if (!IsWhiteSpace(static_cast<unsigned char>(text[i])))
            out[m_encodedLength++] = text[i];
    }
}

void CBase64Coder::SetDecodedData(const unsigned char* data, qsizetype length)
{
    AllocDecoded(length);
    if (length > 0)
        std::memcpy(m_decoded.data(), data, static_cast<size_t>(length));
    m_decodedLength = length;
}

const unsigned char* CBase64Coder::GetDecodedData() const
{
    return reinterpret_cast<const unsigned char*>(m_decoded.constData());
}

const char* CBase64Coder::GetEncodedData() const
{
    return m_encoded.constData();
}

// Cut to the counted length, so zero bytes inside the data survive, unlike when the pointer is
// read as text.
QByteArray CBase64Coder::DecodedBytes() const
{
    return m_decoded.left(m_decodedLength);
}

QByteArray CBase64Coder::EncodedText() const
{
    return m_encoded.left(m_encodedLength);
}

bool CBase64Coder::IsWhiteSpace(int character) const
{
    // Besides tab, line breaks and space this takes in the control codes 7 and 8.
    return (character >= 7 && character <= 13) || character == 32;
}

void CBase64Coder::Encode(const unsigned char* data, qsizetype length)
{
    if (data)
        EncodeData(data, length);
}

void CBase64Coder::EncodeString(const char* text)
{
    if (text)
        EncodeData(reinterpret_cast<const unsigned char*>(text), static_cast<qsizetype>(std::strlen(text)));
}

bool CBase64Coder::Decode(const char* text, qsizetype length)
{
    // Null counts as success and leaves the buffers of the previous run untouched.
    return text ? DecodeData(text, length) : true;
}

bool CBase64Coder::DecodeString(const char* text)
{
    return text ? DecodeData(text, static_cast<qsizetype>(std::strlen(text))) : true;
}

// Spreads 24 bits over four values of six bits: the bytes 77, 97, 110 ("Man") become 19, 22, 5,
// 46, which the alphabet turns into "TWFu".
void CBase64Coder::SplitGroup(Group& output, const Group& input) const
{
    output.data[0] = static_cast<unsigned char>(input.data[0] >> 2);
    output.data[1] = static_cast<unsigned char>(((input.data[0] & 0x03) << 4) | (input.data[1] >> 4));
    output.data[2] = static_cast<unsigned char>(((input.data[1] & 0x0F) << 2) | (input.data[2] >> 6));
    output.data[3] = static_cast<unsigned char>(input.data[2] & 0x3F);
    output.count = input.count;
}

void CBase64Coder::JoinGroup(Group& output, const Group& input) const
{
    // The inverse of SplitGroup: 19 and 22 give 76 | 1 = 77. The casts cut off the bits shifted
    // beyond the byte, which the neighbouring byte already holds.
    output.data[0] = static_cast<unsigned char>((input.data[0] << 2) | ((input.data[1] >> 4) & 0x03));
    output.data[1] = static_cast<unsigned char>((input.data[1] << 4) | ((input.data[2] >> 2) & 0x0F));
    output.data[2] = static_cast<unsigned char>((input.data[2] << 6) | (input.data[3] & 0x3F));
    output.data[3] = 0;
    output.count = input.count;
}

void CBase64Coder::EncodeGroup(const Group& group, char* output) const
{
    Group six;
    SplitGroup(six, group);
    for (int i = 0; i < 4; ++i)
        output[i] = kAlphabet[six.data[i] & 0x3F];
    // Characters that carry no input bits are overwritten: one byte "M" gives "TQ==", two bytes
    // "Ma" give "TWE=".
    if (group.count == 1) {
        output[2] = '=';
        output[3] = '=';
    } else if (group.count == 2) {
        output[3] = '=';
    }
}

void CBase64Coder::DecodeGroup(const Group& group, unsigned char* output) const
{
    Group joined;
    JoinGroup(joined, group);
    std::memcpy(output, joined.data, 3);
}

void CBase64Coder::EncodeData(const unsigned char* data, qsizetype length)
{
    if (length < 0)
        length = 0;
    SetDecodedData(data, length);
    // Four characters per three bytes begun stay within twice the length from two bytes on; a
    // single byte needs four, which the minimum buffer of one step covers.
    AllocEncoded(2 * length);
    const unsigned char* in = GetDecodedData();
    char* out = m_encoded.data();
    qsizetype i = 0;
    for (; i + 3 <= length; i += 3) {
        Group g;
        std::memcpy(g.data, in + i, 3);
        g.count = 3;
        EncodeGroup(g, out + m_encodedLength);
        m_encodedLength += 4;
    }
    // One or two bytes are left over, and the group's count tells EncodeGroup how much padding to
    // write.
    if (i < length) {
        Group g;
        g.count = static_cast<unsigned char>(length - i);
        std::memcpy(g.data, in + i, g.count);
        EncodeGroup(g, out + m_encodedLength);
        m_encodedLength += 4;
    }
}

bool CBase64Coder::DecodeData(const char* text, qsizetype length)
{
    if (length < 0)
        length = 0;
    SetEncodedData(text, length);
    // The bytes never outnumber the characters, so there is room even though DecodeGroup writes
    // three bytes for a padded group.
    AllocDecoded(length);
    const char* in = m_encoded.constData();
    unsigned char* out = reinterpret_cast<unsigned char*>(m_decoded.data());
    const qsizetype n = m_encodedLength;
    bool whole = true;
    for (qsizetype i = 0; i < n; i += 4) {
        if (i + 4 > n) {
            whole = false; // a last group cut short: its bits are not all there
            break;
        }
        unsigned char v[4];
        for (int k = 0; k < 4; ++k)
            v[k] = kDecode[static_cast<unsigned char>(in[i + k])];
        // Padding may only close the last group: "xx==" or "xxx=".
        const int pads = v[3] != kPad ? 0 : (v[2] == kPad ? 2 : 1);
        // In "TQ==" the last two places are excused as padding; in "TQ=x" the last is no padding,
        // so the "=" before it makes the group invalid.
        bool valid = v[0] < 64 && v[1] < 64 && (pads == 2 || v[2] < 64) && (pads > 0 || v[3] < 64);
        // "TQ==TWFu" fails at its first group, because four more characters follow the padding.
        if (pads > 0 && i + 4 != n)
            valid = false;
        // Decoding stops here, but the bytes of earlier groups stay available.
        if (!valid) {
            whole = false;
            break;
        }
        Group g;
        // Padding contributes zero bits: "TQ==" joins 19, 16, 0, 0 into 77, 0, 0, of which only
        // the first byte is counted below.
        for (int k = 0; k < 4; ++k)
            g.data[k] = v[k] < 64 ? v[k] : 0;
        g.count = 4;
        DecodeGroup(g, out + m_decodedLength);
        m_decodedLength += 3 - pads;
    }
    // Bytes written past the length by a padded group are cleared, so the
    // decoded data always reads as zero-terminated text.
    std::memset(out + m_decodedLength, 0, static_cast<size_t>(m_decoded.size() - m_decodedLength));
    m_decodedWhole = whole;
    return whole;
}

void xfBase64EncodeString(QString& output, const QString& input)
{
    const QByteArray ansi = input.toLocal8Bit();
    // The input is measured up to its first zero byte.
    CBase64Coder coder;
    coder.EncodeString(ansi.constData());
    output = QString::fromLocal8Bit(coder.GetEncodedData());
}

bool xfBase64DecodeString(QString& output, const QString& input)
{
    const QByteArray ansi = input.toLocal8Bit();
    CBase64Coder coder;
    const bool whole = coder.DecodeString(ansi.constData());
    // Assigned even on failure: the output then holds what was decoded before the faulty group,
    // read up to the first zero byte.
    output = QString::fromLocal8Bit(reinterpret_cast<const char*>(coder.GetDecodedData()));
    return whole;
}
