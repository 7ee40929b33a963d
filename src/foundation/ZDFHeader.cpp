/*
 * Reads, checks and writes the block of data in front of a container's payload, and provides the
 * byte substitution for the payload itself. The name block holds the stored file's name and the
 * flag that says whether the payload is substituted; the key block holds the password as a chain
 * of linked positions. For a new container, MakeNewPassword and SetFileName fill the blocks in
 * memory and Write then puts them in the file. For an existing one, Read loads the blocks that the
 * getters decode.
 */
#include "foundation/ZDFHeader.h"

#include <QFile>
#include <QIODevice>
#include <QRandomGenerator>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>

namespace {

constexpr char kMagic[4] = {'X', 'F', 'Q', 'F'};
constexpr int kScrambleFlagOffset = 260;

// Key block chain: the first byte gives the position of the first password
// character; each character is stored with kCharOffset added and is
// followed by the position of the next one. The positions come from a
// generator of our own with a fixed seed, so every writer lays the chain out
// the same way and no process-wide generator is touched.
constexpr unsigned kChainSeed = 0x51460F2Du;
constexpr int kFirstMin = 2;
constexpr int kFirstMax = 40;
constexpr int kStepMin = 1;
constexpr int kStepMax = 18;
constexpr unsigned char kCharOffset = 0x35;

// Payload substitution: b -> 167*b + 0x5A (mod 256), a permutation since 167
// is odd; the inverse table is derived from it.
struct ScrambleTables
{
    std::array<unsigned char, 256> forward{};
    std::array<unsigned char, 256> inverse{};
    ScrambleTables()
    {
        for (int b = 0; b < 256; ++b) {
            // For example 0 becomes 0x5A (90), and 1 becomes 167 + 90 = 257, which wraps to 1. The
            // inverse table then maps 90 back to 0 and 1 to itself.
            forward[b] = static_cast<unsigned char>((b * 167 + 0x5A) & 0xFF);
            inverse[forward[b]] = static_cast<unsigned char>(b);
        }
    }
};

const ScrambleTables& scrambleTables()
{
    // Built on the first call and only read afterwards; C++ makes the initialisation of a local
    // static happen once even with several threads.
    static const ScrambleTables tables;
    return tables;
}

quint16 le16(const char* p)
{
    return qFromLittleEndian<quint16>(p);
}

quint32 le32(const char* p)
{
    return qFromLittleEndian<quint32>(p);
}

} // namespace

ZDFHeader::ZDFHeader()
    : m_payloadOffsetField(kPayloadOffset)
    , m_version(kVersion)
    , m_reserved(0)
    , m_nameBlockOffset(0)
    , m_nameBlockSize(kNameBlockSize)
    , m_keyBlockOffset(0)
    , m_keyBlockSize(kKeyBlockSize)
    , m_payloadOffset(kPayloadOffset)
    , m_nameBlock(kNameBlockSize, '\0')
    , m_keyBlock(kKeyBlockSize, '\0')
{
    std::memcpy(m_magic, kMagic, 4);
    // A new header has the flag set, so containers written from it get a substituted payload.
    // After Read the flag is whatever the file holds.
    qToLittleEndian<quint32>(1, m_nameBlock.data() + kScrambleFlagOffset);
}

QByteArray ZDFHeader::fixedBytes() const
{
    // Bytes 10 to 15 and 22 to 23 are not assigned below and stay zero.
    QByteArray b(kFixedSize, '\0');
    char* p = b.data();
    std::memcpy(p, m_magic, 4);
    qToLittleEndian<quint16>(m_payloadOffsetField, p + 4);
    qToLittleEndian<quint16>(m_version, p + 6);
    qToLittleEndian<quint16>(m_reserved, p + 8);
    qToLittleEndian<quint32>(m_nameBlockOffset, p + 16);
    qToLittleEndian<quint16>(m_nameBlockSize, p + 20);
    qToLittleEndian<quint32>(m_keyBlockOffset, p + 24);
    return b;
}

bool ZDFHeader::Read(QIODevice& file)
{
    if (!file.seek(0))
        return false;
    const QByteArray fixed = file.read(kFixedSize);
    if (fixed.size() < kFixedSize)
        return false;
    const char* p = fixed.constData();
    if (std::memcmp(p, kMagic, 4) != 0)
        return false;
    const quint16 version = le16(p + 6);
    const quint16 reserved = le16(p + 8);
    if (version > kVersion || reserved > 0)
        return false;
    const quint32 nameOffset = le32(p + 16);
    const quint16 nameSize = le16(p + 20);
    const quint32 keyOffset = le32(p + 24);

    if (!file.seek(nameOffset))
        return false;
    QByteArray name = file.read(nameSize);
    if (name.size() < nameSize)
        return false;
    if (!file.seek(keyOffset))
        return false;
    QByteArray key = file.read(kKeyBlockSize);
    if (key.size() < kKeyBlockSize)
        return false;

    // Members change only from here on, after every check has passed, so a failed Read leaves the
    // header as it was.
    std::memcpy(m_magic, p, 4);
    m_payloadOffsetField = le16(p + 4);
    m_version = version;
    m_reserved = reserved;
    m_nameBlockOffset = nameOffset;
    m_nameBlockSize = nameSize;
    m_keyBlockOffset = keyOffset;
    m_nameBlock = name;
    m_keyBlock = key;
    // The key block's size and the payload offset are always our own.
    m_keyBlockSize = kKeyBlockSize;
    m_payloadOffset = kPayloadOffset;
    return true;
}

bool ZDFHeader::Write(QIODevice& file)
{
    if (!file.seek(0) || file.write(fixedBytes()) != kFixedSize)
        return false;
    // The block offsets are known only once the blocks are being written, so the fixed bytes go
    // out twice: first to take up their room, then with the final values. With the default sizes
    // the name block lands at 28, the key block at 28 + 512 = 540 and the payload at 540 + 256 =
    // 796.
    m_nameBlockOffset = static_cast<quint32>(file.pos());
    if (file.write(m_nameBlock) != m_nameBlock.size())
        return false;
    m_keyBlockOffset = static_cast<quint32>(file.pos());
    if (file.write(m_keyBlock) != m_keyBlock.size())
        return false;
    m_payloadOffset = static_cast<quint16>(kFixedSize + m_nameBlockSize + m_keyBlockSize);
    m_payloadOffsetField = m_payloadOffset;
    if (!file.seek(0) || file.write(fixedBytes()) != kFixedSize)
        return false;
    return file.seek(m_payloadOffset);
}

void ZDFHeader::SetFileName(const QString& path)
{
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    QByteArray name = QFile::encodeName(cut >= 0 ? path.mid(cut + 1) : path);
    // Bytes 0-255; keep a terminating zero and never split a character.
    if (name.size() > 255) {
        // A byte of the form 10xxxxxx continues a UTF-8 character, so the cut moves back to the
        // character's first byte. If a two-byte character occupies bytes 254 and 255, n goes from
        // 255 to 254 and the whole character is dropped.
        qsizetype n = 255;
        while (n > 0 && (static_cast<unsigned char>(name.at(n)) & 0xC0) == 0x80)
            --n;
        name.truncate(n);
    }
    // Clears the remains of a longer earlier name and stops short of the flag at byte 260. With at
    // most 255 bytes copied, byte 255 remains as the terminating zero.
    std::memset(m_nameBlock.data(), 0, 256);
    std::memcpy(m_nameBlock.data(), name.constData(), static_cast<size_t>(name.size()));
}

QString ZDFHeader::GetFileName() const
{
    const QByteArray head = m_nameBlock.left(256);
    const qsizetype end = head.indexOf('\0');
    return QFile::decodeName(end >= 0 ? head.left(end) : head);
}

bool ZDFHeader::IsScrambled() const
{
    // A name block too short to contain the four flag bytes counts as not substituted.
    if (m_nameBlock.size() < kScrambleFlagOffset + 4)
        return false;
    return le32(m_nameBlock.constData() + kScrambleFlagOffset) == 1;
}

QString ZDFHeader::MakeNewPassword()
{
    static const char hex[] = "0123456789ABCDEF";
    QRandomGenerator* random = QRandomGenerator::system();
    QString password;
    for (int i = 0; i < kPasswordLength; ++i)
        password += QLatin1Char(hex[random->bounded(16)]);

    m_keyBlock.resize(kKeyBlockSize);
    // Fills the whole block with random bytes, counted in 32-bit units (256 / 4 = 64). It must
    // precede the chain, which overwrites just its own bytes and leaves the rest as filler.
    random->fillRange(reinterpret_cast<quint32*>(m_keyBlock.data()), kKeyBlockSize / 4);

    std::minstd_rand chain(kChainSeed);
    std::uniform_int_distribution<int> first(kFirstMin, kFirstMax);
    std::uniform_int_distribution<int> step(kStepMin, kStepMax);
    auto* key = reinterpret_cast<unsigned char*>(m_keyBlock.data());
    int pos = first(chain);
    key[0] = static_cast<unsigned char>(pos);
    for (int i = 0; i < kPasswordLength; ++i) {
        // Each link moves 3 to 20 bytes on, so a character and its link byte never overlap the
        // next pair. The furthest tenth position is 40 + 9 * 20 = 220, with its link at 221, well
        // inside the 256 bytes. The last link is 0.
        const int next = (i + 1 < kPasswordLength) ? pos + 2 + step(chain) : 0;
        // Hexadecimal digits cannot overflow the byte: '0' is stored as 0x65 and 'F' as 0x7B.
        key[pos] = static_cast<unsigned char>(password.at(i).toLatin1() + kCharOffset);
        key[pos + 1] = static_cast<unsigned char>(next);
        pos = next;
    }
    return password;
}

QString ZDFHeader::GetPassword() const
{
    if (m_keyBlock.size() < kKeyBlockSize)
        return QString();
    const auto* key = reinterpret_cast<const unsigned char*>(m_keyBlock.constData());
    QString password;
    int pos = key[0];
    for (int i = 0; i < kPasswordLength; ++i) {
        // Positions come from the file and are checked before use, because both the character and
        // the link after it must lie in the block; 254 is the highest position accepted. The
        // reader follows the stored links and does not need the chain seed.
        if (pos < 1 || pos + 1 >= kKeyBlockSize)
            return QString();
        password += QLatin1Char(static_cast<char>(key[pos] - kCharOffset));
        pos = key[pos + 1];
    }
    return password;
}

void ZDFHeader::Scramble(char* data, qint64 length)
{
    const auto& t = scrambleTables().forward;
    for (qint64 i = 0; i < length; ++i)
        data[i] = static_cast<char>(t[static_cast<unsigned char>(data[i])]);
}

void ZDFHeader::Unscramble(char* data, qint64 length)
{
    const auto& t = scrambleTables().inverse;
    for (qint64 i = 0; i < length; ++i)
        data[i] = static_cast<char>(t[static_cast<unsigned char>(data[i])]);
}
