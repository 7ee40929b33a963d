// The per-user grid settings of a subfile: one INI (or XML profile) file per
// user and library, one section per subfile. Reads write missing keys back
// with their defaults; every write goes through the profile layer, which
// replaces the file atomically.
#include "model/xfSubfileModel.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfProfileSettings.h"
#include "model/xfFieldModel.h"

namespace {

const QString kFieldsOrder = QStringLiteral("FieldsOrder");
const QString kHiddenFields = QStringLiteral("HiddenFields");
const QString kCustomHeight = QStringLiteral("CustomHieghtFields"); // spelled so in every file
const QString kZoom = QStringLiteral("ZoomFactor");
const QString kFrozen = QStringLiteral("FrozenCols");
const QString kEasyReading = QStringLiteral("EasyReading");
const QString kFlat = QStringLiteral("FlatColumnArrangement");

// A library name from the host shapes a local folder only when it is a
// plain IBM i name.
bool isHostObjectName(const QString& name)
{
    // IBM i object names have at most ten characters and do not start with a digit. Lower-case
    // letters fail the test below, so the caller passes the name in capitals.
    if (name.isEmpty() || name.size() > 10 || name.at(0).isDigit())
        return false;
    for (QChar c : name) {
        const bool ok = (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c.isDigit() || c == QLatin1Char('$')
                        || c == QLatin1Char('#') || c == QLatin1Char('@') || c == QLatin1Char('_')
                        || c == QLatin1Char('.');
        if (!ok)
            return false;
    }
    // Both pass the character test but would name a directory relative to the settings folder and
    // not a library.
    return name != QLatin1String(".") && name != QLatin1String("..");
}

// Empty text stays empty, so callers can still tell "nothing stored" from a list; "A:10;B:5"
// becomes "A:10;B:5;".
QString endWithSemicolon(QString text)
{
    if (!text.isEmpty() && !text.endsWith(QLatin1Char(';')))
        text += QLatin1Char(';');
    return text;
}

} // namespace

// File and section are cleared first and set only at the end, so each early return leaves both
// empty. The getters and setters below take that as "no settings": they answer defaults or cached
// values and write nothing.
void xfSubfileModel::BuildSettingsPath()
{
    m_settingsFile.clear();
    m_settingsSection.clear();
    const xfFormatModel* root = GetParentFormat();
    if (!root)
        return;
    const QString library = root->GetDisplayFileIdentity().library.trimmed().toUpper();
    if (!isHostObjectName(library))
        return;
    xf400EnvironmentControl* environment = xfGetEnvironment();
    const QString xml = environment->GetUserXmlDirectory();
    if (xml.isEmpty())
        return;
    const QString folder = xml + QLatin1Char('/') + library + QLatin1String("/Settings");
    environment->EnsureDirectory(xml + QLatin1Char('/') + library);
    environment->EnsureDirectory(folder);
    m_settingsFile = folder + QLatin1String("/xf400GridSettings.ini");
    // The parent format's name is part of the section, so subfiles of the same name in different
    // formats keep separate settings.
    m_settingsSection = root->m_Name + m_Name;
}

bool xfSubfileModel::IsHostLayoutPreferred() const
{
    const xfAttribute* a = FindAttribute(708);
    if (!a)
        return false;
    // The rule is parsed on a copy, which leaves the model's own attribute untouched in this const
    // method.
    xfAttribute copy;
    copy.Copy(*a);
    copy.ParseRule();
    return copy.m_value == QLatin1String("1");
}

// Reads a layout value sent by the host. With valuePartOnly an empty value counts as not sent;
// without it a non-empty rule is enough, so the answer can be true with an empty value, which then
// replaces a stored list.
bool xfSubfileModel::hostValue(int id, QString& value, bool valuePartOnly) const
{
    const xfAttribute* a = FindAttribute(id);
    if (!a)
        return false;
    if (valuePartOnly) {
        value = valueOf(*a);
        return !value.isEmpty();
    }
    if (a->m_rule.isEmpty())
        return false;
    value = valueOf(*a);
    return true;
}

// Answers the stored column order, with the host's order (attribute 701) taking its place on the
// first read if nothing is stored, or on each read if the host layout is preferred. With nothing
// stored and "A:10" from the host, the result is "A:10;", which is also saved. Returns 0 only when
// there are no settings to read.
int xfSubfileModel::GetFieldsOrder(QString& out)
{
    out.clear();
    if (!m_useGridSettings || m_settingsFile.isEmpty() || m_settingsSection.isEmpty())
        return 0;
    out = endWithSemicolon(xfGetProfileStringFromFile(m_settingsFile, m_settingsSection, kFieldsOrder, QString()));
    const bool hostFirst = IsHostLayoutPreferred();
    // After the first read the stored order stands, even when it is empty, unless the host layout
    // is preferred.
    if (!m_firstFieldsOrderRead && !hostFirst)
        return 1;
    m_firstFieldsOrderRead = 0;
    QString host;
    if ((out.isEmpty() || hostFirst) && hostValue(701, host, false)) {
        out = endWithSemicolon(host);
        SaveFieldsOrder(out);
        m_fieldsOrderFromHost = 1;
    }
    m_fieldsOrderPresent = out.isEmpty() ? 0 : 1;
    return 1;
}

void xfSubfileModel::SaveFieldsOrder(const QString& text)
{
    if (m_noSaving || m_settingsFile.isEmpty() || m_settingsSection.isEmpty())
        return;
    xfWriteProfileStringToFile(m_settingsFile, m_settingsSection, kFieldsOrder, text);
}

// A stored list wins unless the host layout is preferred; otherwise the host's list (attribute
// 702) replaces it and is saved.
int xfSubfileModel::GetHiddenFields(QString& out)
{
    out.clear();
    if (!m_useGridSettings || m_settingsFile.isEmpty() || m_settingsSection.isEmpty())
        return 0;
    out = xfGetProfileStringFromFile(m_settingsFile, m_settingsSection, kHiddenFields, QString());
    if (!out.isEmpty() && !IsHostLayoutPreferred())
        return 1;
    QString host;
    if (hostValue(702, host, false)) {
        // At this point out still holds the old list. Its columns are shown again first, because
        // the host's list may no longer name them.
        for (const QString& name : out.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (xfFieldModel* f = FindColumnCell(name))
                f->DefW().m_Hidden = 0;
        out = endWithSemicolon(host);
        SaveHiddenFields(out);
    }
    return 1;
}

void xfSubfileModel::SaveHiddenFields(const QString& text)
{
    if (m_noSaving || m_settingsFile.isEmpty() || m_settingsSection.isEmpty())
        return;
    xfWriteProfileStringToFile(m_settingsFile, m_settingsSection, kHiddenFields, text);
}

// The file is read once and later calls answer from m_customHeightFields. The result tells whether
// the list has entries, not whether the file could be read.
int xfSubfileModel::GetCustomHeightFields(QString& out)
{
    if (m_useGridSettings && !m_customHeightRead && !m_settingsFile.isEmpty() && !m_settingsSection.isEmpty()) {
        m_customHeightFields = xfGetProfileStringFromFile(m_settingsFile, m_settingsSection, kCustomHeight, QString());
        m_customHeightRead = 1;
    }
    out = m_customHeightFields;
    return out.isEmpty() ? 0 : 1;
}

// Writes the file but not the cached list, which is why AddCustomHeightField updates
// m_customHeightFields itself.
void xfSubfileModel::SaveCustomHeightFields(const QString& text)
{
    if (m_settingsFile.isEmpty() || m_settingsSection.isEmpty())
        return;
    xfWriteProfileStringToFile(m_settingsFile, m_settingsSection, kCustomHeight, text);
}

// Compares whole entries, so "AB" is not found in "ABC;".
int xfSubfileModel::ParseCustomHeightFields(const QString& name)
{
    QString list;
    GetCustomHeightFields(list);
    return list.split(QLatin1Char(';'), Qt::SkipEmptyParts).contains(name) ? 1 : 0;
}

// Adds a name once: "A;" with B gives "A;B;", and adding B again leaves the list as it is.
void xfSubfileModel::AddCustomHeightField(const QString& name)
{
    QString list;
    GetCustomHeightFields(list);
    if (list.isEmpty())
        list = name + QLatin1Char(';');
    else if (!list.split(QLatin1Char(';'), Qt::SkipEmptyParts).contains(name))
        list = endWithSemicolon(list) + name + QLatin1Char(';');
    // Later reads see the list as added to.
    m_customHeightFields = list;
    SaveCustomHeightFields(list);
}

int xfSubfileModel::GetZoomFactor()
{
    if (m_settingsFile.isEmpty() || m_settingsSection.isEmpty())
        return 100;
    // 100 is also the answer for a missing key, so a stored 100 counts as no choice and lets the
    // host's factor (attribute 703) apply. The host's factor is kept in memory and not written to
    // the file.
    m_zoomFactor = xfGetProfileIntFromFile(m_settingsFile, m_settingsSection, kZoom, 100);
    if (m_zoomFactor != 100 && !IsHostLayoutPreferred())
        return m_zoomFactor;
    QString host;
    if (hostValue(703, host, true))
        m_zoomFactor = leadingNumber(host);
    return m_zoomFactor;
}

void xfSubfileModel::SetZoomFactor(int percent)
{
    m_zoomFactor = percent;
    if (!m_settingsFile.isEmpty() && !m_settingsSection.isEmpty())
        xfWriteProfileIntToFile(m_settingsFile, m_settingsSection, kZoom, percent);
}

int xfSubfileModel::GetFrozenCols()
{
    if (m_settingsFile.isEmpty() || m_settingsSection.isEmpty())
        return -1;
    // Works as GetZoomFactor does, with -1 as the mark for "not set" and attribute 704 as the
    // host's value. A stored 0 is a real choice and keeps the host's value out unless the host
    // layout is preferred.
    m_frozenCols = xfGetProfileIntFromFile(m_settingsFile, m_settingsSection, kFrozen, -1);
    if (m_frozenCols != -1 && !IsHostLayoutPreferred())
        return m_frozenCols;
    QString host;
    if (hostValue(704, host, true))
        m_frozenCols = leadingNumber(host);
    return m_frozenCols;
}

void xfSubfileModel::SetFrozenCols(int count)
{
    m_frozenCols = count;
    if (!m_settingsFile.isEmpty() && !m_settingsSection.isEmpty())
        xfWriteProfileIntToFile(m_settingsFile, m_settingsSection, kFrozen, count);
}

int xfSubfileModel::GetEasyReading()
{
    // An override of 0 or more beats the stored setting: 1 means on, any other such value off. It
    // is not copied into m_easyReading.
    if (m_easyReadingOverride >= 0)
        return m_easyReadingOverride == 1 ? 1 : 0;
    if (m_settingsFile.isEmpty() || m_settingsSection.isEmpty())
        return 1;
    m_easyReading = xfGetProfileBoolFromFile(m_settingsFile, m_settingsSection, kEasyReading, true) ? 1 : 0;
    return m_easyReading;
}

void xfSubfileModel::SetEasyReading(int on)
{
    m_easyReading = on ? 1 : 0;
    if (!m_settingsFile.isEmpty() && !m_settingsSection.isEmpty())
        xfWriteProfileBoolToFile(m_settingsFile, m_settingsSection, kEasyReading, on != 0);
}

// The first source that has a say decides: active grouping forces 0, then the override, then the
// answer's value, then the stored setting, which defaults to 1. In the override and the answer's
// value -1 means not set, and their sense is reversed: an override of 1 gives 0, and an answer
// value of 0 gives 1. Without a settings file the answer is 1 and m_flatArrangement keeps its old
// value.
int xfSubfileModel::GetFlatColumnArrangement()
{
    int flat;
    if (IsGroupingActive())
        flat = 0;
    else if (m_flatOverride != -1)
        flat = m_flatOverride == 1 ? 0 : 1;
    else if (m_answerFlat != -1)
        flat = m_answerFlat == 0 ? 1 : 0;
    else if (m_settingsFile.isEmpty() || m_settingsSection.isEmpty())
        return 1;
    else
        flat = xfGetProfileBoolFromFile(m_settingsFile, m_settingsSection, kFlat, true) ? 1 : 0;
    m_flatArrangement = flat;
    return flat;
}

void xfSubfileModel::SetFlatColumnArrangement(int on)
{
    m_flatArrangement = on ? 1 : 0;
    if (!m_settingsFile.isEmpty() && !m_settingsSection.isEmpty())
        xfWriteProfileBoolToFile(m_settingsFile, m_settingsSection, kFlat, on != 0);
}
