#pragma once

#include "environment/xfHostListCache.h"

#include <QString>

#include <memory>
#include <vector>

struct _xmlNode;
class xfQuovane400Session;

// One information system of the host: its code (at most 10 characters,
// without blanks) and its description.
class xfServerEnv
{
public:
    // Fills the entry from an ENV element; false when its code is "ERROR".
    bool LoadFromNode(const _xmlNode* element);

    QString m_code;
    QString m_text;
};

// The information systems the user may work in ("serverenv.xml", answer of
// GETENVS). Loaded once per process; later loads neither fetch nor read.
class xfServerEnvs
{
public:
    // The cache path for `library` (its subfolder when not empty); empty
    // when the library is not an IBM i name.
    static void FormatLocalPathName(QString& path, const QString& library);
    // Fetches through `fetch` (unless entries exist), then reads. 1 when the
    // list is loaded, 0 when the file cannot be parsed.
    int Load(const xfHostListFetch& fetch, const QString& library);
    // GETENVS with the library, the user, the current configuration's
    // language and the group.
    int Load(xfQuovane400Session& session, const QString& user, const QString& language, const QString& group,
             const QString& library);
    int LoadXmlFile(const QString& path);

    qsizetype GetSize() const { return qsizetype(m_entries.size()); }
    const xfServerEnv* GetAt(qsizetype i) const { return m_entries.at(size_t(i)).get(); }

    QString m_cachePath;
    std::vector<std::unique_ptr<xfServerEnv>> m_entries;
};
