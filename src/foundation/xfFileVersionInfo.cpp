/*
 * Reads the version record of a program file into fixed numbers and strings. Every load that has a
 * file path ends in the two-argument Load, which clears the object, asks the platform layer for
 * the record, copies the version words and then takes the strings from one language table. Loading
 * from a module first turns an address into such a path. The getters describe the last load.
 */
#include "foundation/xfFileVersionInfo.h"

#include "platform/VersionRecord.h"

#include <QCoreApplication>
#include <QFile>

#include <dlfcn.h>

xfFileVersionInfo::xfFileVersionInfo()
{
    // Named with its class because a virtual call made in a constructor could not reach a derived
    // override anyway.
    xfFileVersionInfo::Reset();
}

xfFileVersionInfo::~xfFileVersionInfo() = default;

void xfFileVersionInfo::Reset()
{
    m_fixed = {};
    for (QString* s : {&m_companyName, &m_fileDescription, &m_fileVersion, &m_internalName, &m_legalNotice,
                       &m_originalFileName, &m_productName, &m_productVersion, &m_comments, &m_legalTrademarks,
                       &m_privateBuild, &m_specialBuild})
        s->clear();
}

int xfFileVersionInfo::Load(const QString& filePath)
{
    return Load(filePath, qv::platform::userDefaultLanguage());
}

int xfFileVersionInfo::Load(const QString& filePath, quint16 language)
{
    Reset();
    const auto record = qv::platform::readVersionRecord(filePath);
    if (!record)
        return 0;
    // Set only once a record was found, so a zero signature marks a reset object; the flag, type
    // and date fields stay zero.
    m_fixed.dwSignature = 0xFEEF04BD;
    m_fixed.dwStrucVersion = 0x00010000;
    m_fixed.dwFileVersionMS = record->fileVersionMS;
    m_fixed.dwFileVersionLS = record->fileVersionLS;
    m_fixed.dwProductVersionMS = record->productVersionMS;
    m_fixed.dwProductVersionLS = record->productVersionLS;

    const int i = qv::platform::chooseVersionTable(record->tables, language);
    if (i < 0)
        return 1; // a record without string tables has no strings
    const auto& t = record->tables[i].strings;
    const std::pair<const char*, QString*> names[] = {
        {"CompanyName", &m_companyName},       {"FileDescription", &m_fileDescription},
        {"FileVersion", &m_fileVersion},       {"InternalName", &m_internalName},
        {"LegalCopyright", &m_legalNotice},    {"OriginalFileName", &m_originalFileName},
        {"ProductName", &m_productName},       {"ProductVersion", &m_productVersion},
        {"Comments", &m_comments},             {"LegalTrademarks", &m_legalTrademarks},
        {"PrivateBuild", &m_privateBuild},     {"SpecialBuild", &m_specialBuild},
    };
    for (const auto& [name, member] : names)
        *member = t.value(QLatin1String(name));
    return 1;
}

QString xfModuleFilePath(const void* address)
{
    if (address) {
        Dl_info info {};
        if (::dladdr(address, &info) && info.dli_fname && *info.dli_fname)
            return QFile::decodeName(info.dli_fname);
        // An address outside every loaded object gives an empty path, never the program's own.
        return {};
    }
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    // Before the application object exists Qt cannot give the path, so the kernel's link to the
    // running program is read.
    return QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
}

int xfFileVersionInfo::LoadFromModule(const void* module)
{
    const QString path = xfModuleFilePath(module);
    if (path.isEmpty()) {
        Reset();
        return 0;
    }
    return Load(path);
}

int xfFileVersionInfo::GetFileVersionPart(int index) const
{
    switch (index) {
    case 3: return int(m_fixed.dwFileVersionMS >> 16);
    case 2: return int(m_fixed.dwFileVersionMS & 0xFFFF);
    case 1: return int(m_fixed.dwFileVersionLS >> 16);
    case 0: return int(m_fixed.dwFileVersionLS & 0xFFFF);
    default: return 0;
    }
}
