#include "foundation/CBase64Coder.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cstring>

namespace {

QByteArray encode(const QByteArray& bytes)
{
    CBase64Coder c;
    c.EncodeData(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size());
    return c.EncodedText();
}

QByteArray decode(const QByteArray& text)
{
    CBase64Coder c;
    c.DecodeData(text.constData(), text.size());
    return c.DecodedBytes();
}

struct Vector
{
    const char* plain;
    const char* base64;
};

// The test vectors of RFC 4648, section 10.
const Vector kRfcVectors[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
};

} // namespace

TEST(Base64Coder, Rfc4648Vectors)
{
    for (const Vector& v : kRfcVectors) {
        SCOPED_TRACE(v.plain);
        EXPECT_EQ(encode(v.plain), QByteArray(v.base64));
        EXPECT_EQ(decode(v.base64), QByteArray(v.plain));
        CBase64Coder c;
        EXPECT_TRUE(c.DecodeString(v.base64));
    }
}

TEST(Base64Coder, RoundTripsRandomDataOfManyLengths)
{
    QRandomGenerator rng(4648);
    for (int length : {1, 2, 3, 4, 5, 63, 64, 65, 1000, 3071, 3072, 3073, 4095, 4096, 4097, 5000, 70001}) {
        QByteArray data(length, '\0');
        for (char& b : data)
            b = static_cast<char>(rng.bounded(256));
        const QByteArray text = encode(data);
        EXPECT_EQ(text.size(), (length + 2) / 3 * 4) << length;
        EXPECT_EQ(text, data.toBase64()) << length;
        EXPECT_EQ(decode(text), data) << length;
    }
}

TEST(Base64Coder, EncodedTextIsZeroTerminatedWithoutLineBreaks)
{
    CBase64Coder c;
    c.EncodeData(reinterpret_cast<const unsigned char*>("x"), 0);
    EXPECT_EQ(c.GetEncodedLength(), 0);
    EXPECT_STREQ(c.GetEncodedData(), "");

    c.EncodeString("A");
    EXPECT_EQ(c.GetEncodedLength(), 4);
    EXPECT_STREQ(c.GetEncodedData(), "QQ==");

    const QByteArray big(5000, 'z');
    c.EncodeData(reinterpret_cast<const unsigned char*>(big.constData()), big.size());
    EXPECT_EQ(std::strlen(c.GetEncodedData()), size_t(c.GetEncodedLength()));
    EXPECT_FALSE(QByteArray(c.GetEncodedData()).contains('\n'));
}

TEST(Base64Coder, BuffersGrowInStepsAndAreReused)
{
    CBase64Coder c;
    const QByteArray big(5000, '\x5a');
    c.EncodeData(reinterpret_cast<const unsigned char*>(big.constData()), big.size());
    EXPECT_EQ(c.DecodedCapacity(), 8192);  // 5000 bytes
    EXPECT_EQ(c.EncodedCapacity(), 12288); // prepared for 2 x 5000
    const QByteArray text = c.EncodedText();
    c.DecodeData(text.constData(), text.size());
    EXPECT_EQ(c.GetDecodedLength(), 5000);
    EXPECT_EQ(c.DecodedBytes(), big);

    // A smaller job later keeps the grown buffers and clears them.
    c.DecodeString("QQ==");
    EXPECT_EQ(c.GetDecodedLength(), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(c.GetDecodedData()), "A");
    EXPECT_GE(c.DecodedCapacity(), 8192);
}

TEST(Base64Coder, DecodingSkipsWhiteSpace)
{
    EXPECT_EQ(decode("Zm9v\nYmFy"), QByteArray("foobar"));
    EXPECT_EQ(decode(" Zm9v\r\n Ym\tE= \n"), QByteArray("fooba"));
    // A byte with bit 7 set is read on its low seven bits.
    EXPECT_EQ(decode(QByteArray("Zm9\xf6")), QByteArray("foo"));
}

// Text that is not whole Base64 is an error the caller sees; the groups
// before the fault decode, and nothing is made up for the rest.
TEST(Base64Coder, MalformedTextIsAnErrorAndAddsNoBytes)
{
    struct Case
    {
        const char* text;
        const char* valid; // what the groups before the fault give
    };
    const Case cases[] = {
        {"Zg=", ""},          // incomplete last group with padding
        {"Z", ""},            // one leftover character
        {"Zg", ""},           // unpadded last group
        {"Zm8", ""},
        {"Zg=a", ""},         // "=" in a data position
        {"=Zg=", ""},
        {"Z=g=", ""},
        {"Zg==Zg==", ""},     // padding before the end
        {"Zm9vZg=", "foo"},
        {"Zm9vYg", "foo"},
        {"Zm9vY", "foo"},
        {"Zm9v=", "foo"},
        {"Zm9v!mFy", "foo"},  // a character outside the alphabet
        {"Zm9vYmFy====", "foobar"},
        {"Zm9vYmFyZg==Zg==", "foobar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CBase64Coder coder;
        EXPECT_FALSE(coder.DecodeString(c.text));
        EXPECT_FALSE(coder.DecodedWhole());
        EXPECT_EQ(coder.DecodedBytes(), QByteArray(c.valid));
        EXPECT_EQ(coder.GetDecodedLength(), qsizetype(std::strlen(c.valid)));
        EXPECT_EQ(coder.GetDecodedData()[coder.GetDecodedLength()], 0); // no spurious byte behind
    }

    // A coder that failed decodes the next whole text normally.
    CBase64Coder coder;
    EXPECT_FALSE(coder.DecodeString("Zg="));
    EXPECT_TRUE(coder.DecodeString("Zg=="));
    EXPECT_TRUE(coder.DecodedWhole());
    EXPECT_EQ(coder.DecodedBytes(), QByteArray("f"));
    EXPECT_TRUE(coder.DecodeString(""));
    EXPECT_EQ(coder.GetDecodedLength(), 0);
}

TEST(Base64Coder, NullInputLeavesTheBuffersAlone)
{
    CBase64Coder c;
    c.EncodeString("foo");
    c.Encode(nullptr, 10);
    c.EncodeString(nullptr);
    c.Decode(nullptr, 10);
    c.DecodeString(nullptr);
    EXPECT_STREQ(c.GetEncodedData(), "Zm9v");
}

TEST(Base64Coder, StringWrappers)
{
    QString text;
    xfBase64EncodeString(text, QStringLiteral("password: città"));
    QString back;
    xfBase64DecodeString(back, text);
    EXPECT_EQ(back, QStringLiteral("password: città"));

    // Decoded text ends at its first zero byte.
    EXPECT_TRUE(xfBase64DecodeString(back, QStringLiteral("YQBi")));
    EXPECT_EQ(back, QStringLiteral("a"));
    EXPECT_FALSE(xfBase64DecodeString(back, QStringLiteral("Zm9vZg=")));
    EXPECT_EQ(back, QStringLiteral("foo"));
}
