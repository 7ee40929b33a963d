#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// The version record built into each of our programs, in place of a version
// resource: a marker followed by string tables, one per language and code
// page, in a dedicated section of the binary. It is found again by scanning
// the file for the marker, so a file without one simply has none.
//
// Text after the marker, up to a NUL byte:
//   [LLLLCCCC]            start of a string table (language, code page, hex)
//   Name=Value            a version string ("\n" and "\\" escaped)
//   FixedVersion=a.b.c.d  (optional, outside any table) the numeric file version;
//   FixedProductVersion=a.b.c.d   without them the numbers come from the
//                         first table's FileVersion and ProductVersion.

namespace qv::platform {

struct VersionStringTable {
    quint16 language = 0;
    quint16 codePage = 0;
    QMap<QString, QString> strings;
};

struct VersionRecord {
    quint32 fileVersionMS = 0;
    quint32 fileVersionLS = 0;
    quint32 productVersionMS = 0;
    quint32 productVersionLS = 0;
    QList<VersionStringTable> tables;
};

// The marker's bytes (kept out of the reader's own text, so scanning a
// program that contains the reader does not find the reader's copy).
QByteArray versionRecordMarker();

std::optional<VersionRecord> parseVersionRecord(QByteArrayView text);
// The first record in the file; none when the file has none or cannot be read.
std::optional<VersionRecord> readVersionRecord(const QString& filePath);

// "5.0.12.3" → (5 << 16 | 0, 12 << 16 | 3); missing parts are 0.
void versionNumbers(const QString& dotted, quint32& ms, quint32& ls);

// The user's default language as a Windows-style language identifier
// (primary language in the low 10 bits), from the system locale.
quint16 userDefaultLanguage();

// Index of the table to use for `language`, by exact language, primary
// language, neutral, English, else the first; -1 for an empty list.
int chooseVersionTable(const QList<VersionStringTable>& tables, quint16 language);

} // namespace qv::platform

// Declares this program's version record. Use once per program, in a source
// file of the program itself.
#define QV_STRINGIFY_(x) #x
#define QV_VERSION_RECORD(internalName, description, fileName)                                              \
    [[gnu::used, gnu::section(".qv_version")]] static const char qv_version_record_[] =                  \
        "\x7fQVVERSIONRECORD\x01"                                                                          \
        "[000004B0]\n"                                                                                     \
        "CompanyName=ZQD Srl\n"                                                                            \
        "FileDescription=" description "\n"                                                                \
        "FileVersion=" QV_VERSION_STRING "\n"                                                              \
        "InternalName=" internalName "\n"                                                                  \
        "LegalCopyright=Copyright (C) ZQD Srl\n"                                                           \
        "OriginalFileName=" fileName "\n"                                                                  \
        "ProductName=Quovane400\n"                                                                         \
        "ProductVersion=" QV_VERSION_STRING "\n"
