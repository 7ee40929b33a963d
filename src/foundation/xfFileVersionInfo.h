#pragma once

#include <QString>

#include <cstdint>

// The fixed part of a version record, laid out as the system's fixed file
// information (52 bytes); all zero when absent.
struct xfFixedFileInfo {
    quint32 dwSignature = 0;
    quint32 dwStrucVersion = 0;
    quint32 dwFileVersionMS = 0;
    quint32 dwFileVersionLS = 0;
    quint32 dwProductVersionMS = 0;
    quint32 dwProductVersionLS = 0;
    quint32 dwFileFlagsMask = 0;
    quint32 dwFileFlags = 0;
    quint32 dwFileOS = 0;
    quint32 dwFileType = 0;
    quint32 dwFileSubtype = 0;
    quint32 dwFileDateMS = 0;
    quint32 dwFileDateLS = 0;
};
static_assert(sizeof(xfFixedFileInfo) == 52);

// The version record of a program file: fixed numbers and the twelve
// standard strings of the string table that best fits the user's language.
class xfFileVersionInfo {
public:
    xfFileVersionInfo();
    virtual ~xfFileVersionInfo();
    virtual void Reset();

    // 1 when the file has a version record, else 0 (object left reset).
    int Load(const QString& filePath);
    // Same, choosing the string table for `language` instead of the user's.
    int Load(const QString& filePath, quint16 language);
    // A module handle is any address inside a loaded program or library;
    // null stands for the program itself.
    int LoadFromModule(const void* module = nullptr);

    QString GetInternalName() const { return m_internalName; }
    QString GetProductVersion() const { return m_productVersion; }
    QString GetFileVersion() const { return m_fileVersion; }
    QString GetLegalNotice() const { return m_legalNotice; }
    QString GetCompanyName() const { return m_companyName; }
    QString GetProductName() const { return m_productName; }
    QString GetFileDescription() const { return m_fileDescription; }
    const xfFixedFileInfo& GetFixedInfo() const { return m_fixed; }
    // 3 the major part of the file version, 2 the minor, 1 the third, 0 the
    // fourth; 0 for any other index.
    int GetFileVersionPart(int index) const;

protected:
    xfFixedFileInfo m_fixed;
    QString m_companyName;
    QString m_fileDescription;
    QString m_fileVersion;
    QString m_internalName;
    QString m_legalNotice;
    QString m_originalFileName;
    QString m_productName;
    QString m_productVersion;
    QString m_comments;
    QString m_legalTrademarks;
    QString m_privateBuild;
    QString m_specialBuild;
};

// The library's twin of xfFileVersionInfo, used by the registration of the
// running program.
class ZFileVersionInfo : public xfFileVersionInfo {
};

// The file of the program or library that holds `address` (null: the
// running program).
QString xfModuleFilePath(const void* address);
