/*
 * Keeps settings in memory as sections of name and value pairs, read from and written to an XML
 * file. Construction maps the file name, optionally converts an INI file to XML, then loads the
 * XML. Lookups go through FindSection and FindParm, and writes through PutString, which raises the
 * changed flag. Save does nothing unless that flag is set, so an untouched profile does not
 * rewrite its file.
 */
#include "foundation/ZXMLProfile.h"

#include "foundation/ZXMLDocument.h"
#include "foundation/xfFileUtils.h"
#include "foundation/xfPathUtils.h"
#include "foundation/xfProductFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>

namespace {

long toLong(const QString& text)
{
    // Reads the leading number only: "12px" gives 12, while empty or non-numeric text gives 0.
    return std::strtol(text.toLatin1().constData(), nullptr, 10);
}

QString withSlash(QString folder)
{
    // An empty folder stays empty; a slash alone would point at the root directory.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace

ZProfileParm* ZProfileSection::FindParm(const QString& name) const
{
    // With duplicate names the first one wins, and later ones are kept but not reached.
    for (const auto& p : m_parms)
        if (p->m_name.compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    return nullptr;
}

QString ZXMLProfile::MapFileName(const QString& fileName)
{
    QString name = fileName;
    // The match is exact and case-sensitive, so a name with a folder in front is not redirected.
    if (name == QLatin1String("ZQDPGM.INI"))
        name = QStringLiteral("ZQDSECP.INI");

    QString defaultFolder;
    xfGetMainProfileFolder(defaultFolder);
    defaultFolder = withSlash(defaultFolder);
    const QString defaultFile = xfGetFileName(xfChangeFileExtension(xfGetModuleFolder(true), QStringLiteral(".xml")));

    QString folder = xfGetFileFolder(name);
    // A folder that does not exist is replaced by the main profile folder, not created.
    if (folder.isEmpty() || !xfFileExists(folder))
        folder = defaultFolder;
    folder = withSlash(folder);

    // Three cases: no file part takes the default file name, no title takes the default's title
    // with the given extension, and anything else keeps its title, so "settings.ini" becomes
    // "settings.xml".
    const QString filePart = xfGetFileName(name);
    QString result;
    if (filePart.isEmpty())
        result = defaultFile;
    else if (xfGetFileTitle(name).isEmpty())
        result = xfGetFileTitle(defaultFile) + xfGetFileExtension(name);
    else
        result = xfGetFileTitle(name) + QStringLiteral(".xml");
    return folder + result;
}

ZXMLProfile::ZXMLProfile(const QString& fileName, int import)
{
    if (fileName.isEmpty())
        return;
    m_fileName = MapFileName(fileName);
    // The import must come first: it writes the XML file that Load then reads back.
    if (import)
        ImportIniTwin();
    Load();
}

ZXMLProfile::~ZXMLProfile()
{
    if (m_saveOnDestroy)
        Save(QStringLiteral("UTF-8"));
}

void ZXMLProfile::Clear()
{
    m_sections.clear();
}

int ZXMLProfile::Load()
{
    if (m_fileName.isEmpty())
        return -1;
    // Cleared before the checks below, so a failed load does not leave old sections behind.
    m_sections.clear();
    if (!QFileInfo(m_fileName).isFile())
        return -1;
    ZXMLDocument doc;
    if (doc.Load(m_fileName) != 0)
        return -1;
    // These handles die with the local document, so names and values are copied into the sections.
    ZXMLNode root = doc.GetRootNode();
    QString rootName;
    root.GetName(rootName);
    if (root.IsNull() || rootName.compare(QLatin1String("PROFILE"), Qt::CaseInsensitive) != 0)
        return -1;
    for (ZXMLNode s = root.FirstChild(); !s.IsNull(); s = s.NextSibling()) {
        // Comments and stray text are skipped. Any element counts as a section whatever its tag,
        // while a key must be spelled exactly PARM.
        if (s.GetHandle()->type != XML_ELEMENT_NODE)
            continue;
        auto section = std::make_unique<ZProfileSection>();
        section->m_name = s.GetAttributeValue(QStringLiteral("Name"));
        for (ZXMLNode p = s.FirstChild(); !p.IsNull(); p = p.NextSibling()) {
            if (p.GetHandle()->type != XML_ELEMENT_NODE)
                continue;
            QString pname;
            p.GetName(pname);
            if (pname != QLatin1String("PARM"))
                continue;
            auto parm = std::make_unique<ZProfileParm>();
            parm->m_name = p.GetAttributeValue(QStringLiteral("Name"));
            parm->m_value = p.GetAttributeValue(QStringLiteral("Value"));
            // A missing attribute is stored as an empty string, so readers of the key get an empty
            // value and not a null one.
            if (parm->m_name.isNull())
                parm->m_name = QLatin1String("");
            if (parm->m_value.isNull())
                parm->m_value = QLatin1String("");
            section->m_parms.push_back(std::move(parm));
        }
        m_sections.push_back(std::move(section));
    }
    return 0;
}

int ZXMLProfile::Save(const QString& encoding)
{
    if (!m_changed)
        return 0;
    m_changed = 0;
    if (m_fileName.isEmpty())
        return 0;
    ZXMLDocument doc;
    if (!doc.Create())
        return 0;
    ZXMLNode root = doc.CreateNode("PROFILE");
    // The root must be linked before saving, since only nodes in the tree are written.
    doc.SetRootNode(root);
    for (const auto& section : m_sections) {
        ZXMLNode s = root.AppendChild("SECTION");
        // SetAttribute ignores null values, so null becomes empty here to keep the attribute in
        // the file.
        s.SetAttribute(QStringLiteral("Name"), section->m_name.isNull() ? QLatin1String("") : section->m_name);
        for (const auto& parm : section->m_parms) {
            ZXMLNode p = s.AppendChild("PARM");
            p.SetAttribute(QStringLiteral("Name"), parm->m_name.isNull() ? QLatin1String("") : parm->m_name);
            p.SetAttribute(QStringLiteral("Value"), parm->m_value.isNull() ? QLatin1String("") : parm->m_value);
        }
    }
    // QSaveFile does not create missing folders.
    xfCreateDirectoryTree(xfGetFileFolder(m_fileName));
    doc.Save(m_fileName, encoding);
    return 0;
}

ZProfileSection* ZXMLProfile::FindSection(const QString& name) const
{
    for (const auto& s : m_sections)
        if (s->m_name.compare(name, Qt::CaseInsensitive) == 0)
            return s.get();
    return nullptr;
}

void ZXMLProfile::GetString(const QString& section, const QString& key, QString& value, const QString& def)
{
    value = def;
    if (ZProfileSection* s = FindSection(section)) {
        if (ZProfileParm* p = s->FindParm(key)) {
            value = p->m_value;
            return;
        }
    }
    // Reading a missing key adds it and marks the profile changed. On an empty profile,
    // GetInt("s", "k", 5) creates section s with k="5" and returns 5.
    PutString(section, key, def);
}

void ZXMLProfile::PutString(const QString& section, const QString& key, const QString& value)
{
    // Set even when the new value equals the old one.
    m_changed = 1;
    ZProfileSection* s = FindSection(section);
    if (!s) {
        auto created = std::make_unique<ZProfileSection>();
        created->m_name = section;
        // The raw pointer stays good after the move, because only ownership of the heap object
        // changes hands.
        s = created.get();
        m_sections.push_back(std::move(created));
    }
    if (ZProfileParm* p = s->FindParm(key)) {
        // An existing key keeps its place and the spelling of its name.
        p->m_value = value;
        return;
    }
    auto parm = std::make_unique<ZProfileParm>();
    parm->m_name = key;
    parm->m_value = value;
    s->m_parms.push_back(std::move(parm));
}

long ZXMLProfile::GetInt(const QString& section, const QString& key, long def)
{
    QString text;
    GetString(section, key, text, QString::number(def));
    // The default applies only to a missing key; a stored text that is not a number gives 0.
    return toLong(text);
}

void ZXMLProfile::PutInt(const QString& section, const QString& key, long value)
{
    PutString(section, key, QString::number(value));
}

void ZXMLProfile::ImportIniTwin()
{
    // An existing XML file takes precedence, so the import cannot overwrite it.
    if (m_fileName.isEmpty() || xfFileExists(m_fileName))
        return;
    QString title = xfGetFileTitle(m_fileName);
    // Undoes the renaming in MapFileName, so that the INI file is sought under its own name.
    if (title == QLatin1String("ZQDSECP"))
        title = QStringLiteral("ZQDPGM");
    QString twin = withSlash(xfGetFileFolder(m_fileName)) + title + QStringLiteral(".ini");
    // The folder of the XML file is tried first, then the Windows folder.
    if (!xfFileExists(twin)) {
        twin = withSlash(xfGetWindowsFolder()) + title + QStringLiteral(".ini");
        if (!xfFileExists(twin))
            return;
    }
    QFile f(twin);
    if (!f.open(QIODevice::ReadOnly))
        return;
    bool inSection = false;
    QString section;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine(4096);
        if (line.startsWith('[')) {
            const int close = line.indexOf(']');
            // For "[Main]" the bracket is at 5, so four characters from position 1 give "Main".
            // Without a closing bracket the rest of the line is the name, and its line end is
            // stripped below.
            section = QString::fromLocal8Bit(close < 0 ? line.mid(1) : line.mid(1, close - 1));
            if (close < 0) {
                while (section.endsWith(QLatin1Char('\n')) || section.endsWith(QLatin1Char('\r')))
                    section.chop(1);
            }
            inSection = true;
            continue;
        }
        // The size includes the line end, so a bare CR LF is skipped here, as are comments and
        // lines before the first section.
        if (!inSection || line.size() <= 2 || line.startsWith('#') || line.startsWith(';'))
            continue;
        // The first equals sign splits the line: "k=a=b" gives key k and value "a=b". Blanks
        // around either part are kept.
        const int eq = line.indexOf('=');
        if (eq < 0)
            continue;
        QByteArray value = line.mid(eq + 1);
        int cut = value.size();
        for (int i = 0; i < value.size(); ++i) {
            if (value[i] == '\r' || value[i] == '\n') {
                cut = i;
                break;
            }
        }
        value.truncate(cut);
        PutString(section, QString::fromLocal8Bit(line.left(eq)), QString::fromLocal8Bit(value));
    }
    f.close();
    // Written at once so that the Load in the constructor finds the imported keys.
    Save(QStringLiteral("UTF-8"));
    m_imported = 1;
}
