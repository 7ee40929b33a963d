/*
 * Copies a user-profile XML file into the members of xfUserProfile. LoadXmlFile rebuilds the path
 * if asked, lets m_answer decode the file and walks two levels of its user data: the groups AODUSE
 * and AODAZI, then the elements inside them. fieldOf turns a group and an element name into the
 * member to fill. QVMODE is handled apart from the text fields, because it also sets a mode of the
 * shared environment.
 */
#include "environment/xfUserProfile.h"

#include "environment/xf400EnvironmentControl.h"

#include <libxml/tree.h>

namespace {

// The names accepted in each group. XODTIT, XODCDA and XODGRS stand in both lists but have one
// member each, so when both groups carry them the group that comes later in the file wins.
const char* const kUserFields[] = {"XODTIT", "XODCDA", "XODUSR", "XODUSD", "XODRAT", "XODGRS", "XODPRU"};
const char* const kCompanyFields[] = {"XODTIT", "XODCDA", "XODDSA", "XODCLI", "XODGRS", "XODUMA", "XODUJD",
                                      "XODPWV", "XODHTI", "XODHTP", "XODSSX", "XODBMX", "XODLWK", "XODSSL",
                                      "XODIPF", "XODIPT", "XODHIF", "XODHIT", "XODLPA", "XODNPA", "XODLPU",
                                      "XODNPU", "XODLMU", "XODNMU", "XODCPE", "XODCPT", "XODCTM", "XODCMM",
                                      "XODSIL", "XODSAM", "XODSLA", "XODSML"};

template <size_t N>
bool listed(const char* const (&list)[N], const QString& name)
{
    for (const char* item : list)
        if (name == QLatin1String(item))
            return true;
    return false;
}

bool isBlankNode(const xmlNode* node)
{
    return node->type == XML_TEXT_NODE && xmlIsBlankNode(const_cast<xmlNode*>(node));
}

} // namespace

void xfUserProfile::FormatLocalPathName()
{
    m_filePath = xfGetEnvironment()->GetUserProfilePath();
}

// The group's list is asked first and the table only then, so XODUSR inside AODAZI gives null
// although the member exists. A new field needs an entry in its list and one in the table; with
// either missing, its value is passed over silently.
QString* xfUserProfile::fieldOf(const QString& group, const QString& name)
{
    const bool user = group == QLatin1String("AODUSE");
    if (user ? !listed(kUserFields, name) : !listed(kCompanyFields, name))
        return nullptr;
    struct Entry { const char* name; QString* field; };
    // The table holds addresses inside this object, so it is built on each call and cannot be made
    // static.
    const Entry table[] = {
        {"XODTIT", &XODTIT}, {"XODCDA", &XODCDA}, {"XODUSR", &XODUSR}, {"XODUSD", &XODUSD},
        {"XODRAT", &XODRAT}, {"XODGRS", &XODGRS}, {"XODPRU", &XODPRU}, {"XODDSA", &XODDSA},
        {"XODCLI", &XODCLI}, {"XODUMA", &XODUMA}, {"XODUJD", &XODUJD}, {"XODPWV", &XODPWV},
        {"XODHTI", &XODHTI}, {"XODHTP", &XODHTP}, {"XODSSX", &XODSSX}, {"XODBMX", &XODBMX},
        {"XODLWK", &XODLWK}, {"XODSSL", &XODSSL}, {"XODIPF", &XODIPF}, {"XODIPT", &XODIPT},
        {"XODHIF", &XODHIF}, {"XODHIT", &XODHIT}, {"XODLPA", &XODLPA}, {"XODNPA", &XODNPA},
        {"XODLPU", &XODLPU}, {"XODNPU", &XODNPU}, {"XODLMU", &XODLMU}, {"XODNMU", &XODNMU},
        {"XODCPE", &XODCPE}, {"XODCPT", &XODCPT}, {"XODCTM", &XODCTM}, {"XODCMM", &XODCMM},
        {"XODSIL", &XODSIL}, {"XODSAM", &XODSAM}, {"XODSLA", &XODSLA}, {"XODSML", &XODSML},
    };
    for (const Entry& e : table)
        if (name == QLatin1String(e.name))
            return e.field;
    return nullptr;
}

// With `refresh` zero the path must have been set before; a non-zero `refresh` replaces a path
// given to SetFilePath.
xf400EnvironmentControl* xfUserProfile::LoadXmlFile(int refresh)
{
    xf400EnvironmentControl* environment = xfGetEnvironment();
    if (refresh)
        FormatLocalPathName();
    m_answer.DecodeHostResponse(m_filePath);

    bool usableMode = false;
    if (m_answer.m_userDataElement) {
        for (const xmlNode* group = m_answer.m_userDataElement->children; group; group = group->next) {
            if (group->type != XML_ELEMENT_NODE)
                continue;
            const QString groupName = QString::fromUtf8(reinterpret_cast<const char*>(group->name));
            if (groupName != QLatin1String("AODUSE") && groupName != QLatin1String("AODAZI"))
                continue;
            for (const xmlNode* field = group->children; field; field = field->next) {
                if (field->type != XML_ELEMENT_NODE || isBlankNode(field))
                    continue;
                const QString name = QString::fromUtf8(reinterpret_cast<const char*>(field->name));
                const QString value = xfResponseElementText(field);
                if (name == QLatin1String("QVMODE")) {
                    // The first usable QVMODE decides, in whichever group it stands, and later
                    // ones are skipped. "T1" gives 1 and "N" gives 0; an empty value or one that
                    // begins with a space leaves the search open.
                    if (usableMode)
                        continue;
                    m_mode = 0;
                    if (!value.isEmpty() && value.at(0) != QLatin1Char(' ')) {
                        m_mode = value.at(0) == QLatin1Char('T') ? 1 : 0;
                        usableMode = true;
                    }
                    continue;
                }
                if (QString* member = fieldOf(groupName, name))
                    *member = value;
            }
        }
    }
    // Without a usable QVMODE in this load the environment keeps the host-text mode it had.
    if (usableMode)
        environment->m_hostTextMode = m_mode;
    return environment;
}
