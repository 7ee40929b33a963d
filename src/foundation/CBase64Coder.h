#pragma once

#include <QByteArray>
#include <QString>

// Base64 with the standard alphabet and "=" padding, never broken into lines.
//
// The coder keeps two buffers (bytes and text) that it reuses from call to
// call and grows in 4096-byte steps. Every preparation clears the whole buffer,
// so the text of an encoding, and decoded text shorter than its input, can be
// read as a zero-terminated string. The buffers belong to the coder and stay
// valid until its next call or its destruction.
class CBase64Coder
{
public:
    CBase64Coder() = default;
    virtual ~CBase64Coder() = default;

    CBase64Coder(const CBase64Coder&) = delete;
    CBase64Coder& operator=(const CBase64Coder&) = delete;

    // Encoding: null input does nothing.
    virtual void Encode(const unsigned char* data, qsizetype length);
    virtual void EncodeString(const char* text);
    virtual void EncodeData(const unsigned char* data, qsizetype length);

    // Decoding: null input does nothing and reports success. White space
    // (codes 7 to 13 and 32) is skipped wherever it stands. The result is
    // false when the text is not whole Base64: a character outside the
    // alphabet, "=" anywhere but at the end of the last group, or a last
    // group of fewer than four characters. The bytes of the groups before
    // the fault are kept; nothing is made up for the rest.
    virtual bool Decode(const char* text, qsizetype length);
    virtual bool DecodeString(const char* text);
    virtual bool DecodeData(const char* text, qsizetype length);
    // Whether the last decoding read its whole text.
    bool DecodedWhole() const { return m_decodedWhole; }

    virtual const unsigned char* GetDecodedData() const;
    virtual const char* GetEncodedData() const;

    virtual void AllocEncoded(qsizetype size);
    virtual void AllocDecoded(qsizetype size);
    virtual void SetEncodedData(const char* text, qsizetype length);
    virtual void SetDecodedData(const unsigned char* data, qsizetype length);

    virtual qsizetype GetDecodedLength() const { return m_decodedLength; }
    virtual qsizetype GetEncodedLength() const { return m_encodedLength; }

    // A group is four data bytes and a count.
    struct Group
    {
        unsigned char data[4] = {0, 0, 0, 0};
        unsigned char count = 0;
    };
    virtual void EncodeGroup(const Group& group, char* output) const;
    virtual void DecodeGroup(const Group& group, unsigned char* output) const;
    virtual void SplitGroup(Group& output, const Group& input) const;
    virtual void JoinGroup(Group& output, const Group& input) const;

    virtual bool IsWhiteSpace(int character) const;

    // Conveniences for Qt callers: copies of the used part of each buffer.
    QByteArray DecodedBytes() const;
    QByteArray EncodedText() const;

    // Current capacities (what the buffers have grown to).
    qsizetype DecodedCapacity() const { return m_decoded.size(); }
    qsizetype EncodedCapacity() const { return m_encoded.size(); }

private:
    static void prepare(QByteArray& buffer, qsizetype size);

    QByteArray m_decoded;  // byte buffer (its size is the capacity)
    QByteArray m_encoded;  // text buffer (its size is the capacity)
    qsizetype m_decodedLength = 0;
    qsizetype m_encodedLength = 0;
    bool m_decodedWhole = true;
};

// Base64 of a string's characters in the local 8-bit encoding, and back.
// The decoded bytes are read as text up to their first zero byte; false
// when the input is not whole Base64 (the output then holds what the valid
// groups gave).
void xfBase64EncodeString(QString& output, const QString& input);
bool xfBase64DecodeString(QString& output, const QString& input);
