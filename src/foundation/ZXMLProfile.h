#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <vector>

// One key of a profile section.
class ZProfileParm
{
public:
    QString m_name;
    QString m_value;
};

// One section: a name and its keys in file order.
class ZProfileSection
{
public:
    QString m_name;
    std::vector<std::unique_ptr<ZProfileParm>> m_parms;

    // First key whose name matches without regard to case, or null.
    ZProfileParm* FindParm(const QString& name) const;
};

// INI-style settings kept as a small XML file:
//   <PROFILE><SECTION Name="s"><PARM Name="k" Value="v"/></SECTION></PROFILE>
// The file is loaded whole; reads of missing keys store their defaults;
// the file is saved in UTF-8 on destruction when anything changed. Section
// and key names compare without regard to case. On first use the profile
// can import its INI twin.
class ZXMLProfile
{
public:
    // Maps `fileName` (see MapFileName), imports the INI twin when `import`
    // is set and no XML file exists yet, then loads the file. Without a file
    // name the profile stays empty and is never saved.
    explicit ZXMLProfile(const QString& fileName = QString(), int import = 0);
    virtual ~ZXMLProfile();
    ZXMLProfile(const ZXMLProfile&) = delete;
    ZXMLProfile& operator=(const ZXMLProfile&) = delete;

    // 0 when a profile was read, -1 otherwise (the profile is then empty).
    int Load();
    // Saves when changed, creating the folders; 0.
    int Save(const QString& encoding = QStringLiteral("UTF-8"));
    void GetString(const QString& section, const QString& key, QString& value, const QString& def);
    void PutString(const QString& section, const QString& key, const QString& value);
    long GetInt(const QString& section, const QString& key, long def);
    void PutInt(const QString& section, const QString& key, long value);
    ZProfileSection* FindSection(const QString& name) const;
    void Clear();

    // The XML file a profile name maps to: the name's folder when it exists
    // (else the main profile folder) and the name's title with ".xml";
    // "ZQDPGM.INI" maps to "ZQDSECP.xml".
    static QString MapFileName(const QString& fileName);

    const QString& GetFileName() const { return m_fileName; }
    bool IsChanged() const { return m_changed != 0; }
    bool IsImported() const { return m_imported != 0; }
    void SetSaveOnDestroy(int save) { m_saveOnDestroy = save; }

protected:
    void ImportIniTwin();

    QString m_fileName;
    std::vector<std::unique_ptr<ZProfileSection>> m_sections;
    int m_saveOnDestroy = 1;
    int m_changed = 0;
    int m_imported = 0;
};
