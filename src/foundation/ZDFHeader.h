#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

class QIODevice;

// Header of a resource container (".zdf"): 28 fixed bytes, a 512-byte name
// block and a 256-byte key block; the payload starts at byte 796.
// All integers are little-endian.
class ZDFHeader
{
public:
    static constexpr int kFixedSize = 28;
    static constexpr quint16 kNameBlockSize = 512;
    static constexpr quint16 kKeyBlockSize = 256;
    static constexpr quint16 kPayloadOffset = kFixedSize + kNameBlockSize + kKeyBlockSize; // 796
    static constexpr quint16 kVersion = 1;
    static constexpr int kPasswordLength = 10;

    ZDFHeader();

    // Reads and checks the header from the start of `file`: the magic
    // "XFQF", a version of at most 1, a reserved field of 0, and whole name
    // and key blocks. False when any of that fails.
    bool Read(QIODevice& file);

    // Writes the fixed bytes and both blocks at the start of `file` and
    // leaves the position at the payload. False on a short write.
    bool Write(QIODevice& file);

    // The stored file's name (bytes 0-255 of the name block): the part of
    // `path` after its last "/" or "\", the whole path when it has neither.
    void SetFileName(const QString& path);
    QString GetFileName() const;

    bool IsScrambled() const;
    quint16 GetPayloadOffset() const { return m_payloadOffset; }
    quint16 GetFormatVersion() const { return m_version; }

    // Makes a new password of ten upper-case hexadecimal digits and hides it
    // in a fresh key block.
    QString MakeNewPassword();
    // Takes the password out of the key block; empty when the chain of
    // positions leaves the block.
    QString GetPassword() const;

    // The fixed substitution used on the payload, and its inverse.
    static void Scramble(char* data, qint64 length);
    static void Unscramble(char* data, qint64 length);

private:
    QByteArray fixedBytes() const;

    char m_magic[4];
    quint16 m_payloadOffsetField;
    quint16 m_version;
    quint16 m_reserved;
    quint32 m_nameBlockOffset;
    quint16 m_nameBlockSize;
    quint32 m_keyBlockOffset;
    quint16 m_keyBlockSize;
    quint16 m_payloadOffset;
    QByteArray m_nameBlock;
    QByteArray m_keyBlock;
};
