#pragma once

#include "environment/xfHostListCache.h"

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

class xfQuovane400Session;

// One saved set of field default values.
struct xfQvDft
{
    QString m_id;          // XDFTID
    QString m_description; // XDFTDS
    QString m_user;        // XFUSER
    QString m_company;     // XFCOMP
    QString m_group;       // XFGRP
    QString m_language;    // XFLANG
    int m_standard = 0;    // XDFTS: 1 unless it begins with "N"
};

// The default-value sets of a format (answer of GETDFTLST), fetched at
// every load into a temporary "@DF" file; nothing is cached. Loading
// appends; the map holds the last set of each identifier.
class xfQvDftMap
{
public:
    // Fetches into a new temporary file with the prefix "@DF" and reads it.
    // 1 when the answer was read, 0 otherwise.
    int LoadFromHost(const xfHostListFetch& fetch);
    // A session of its own and the current configuration's values; the
    // caller sets the selection key first.
    int Load();
    int LoadFromHost(xfQuovane400Session& session, const QString& library, const QString& user,
                     const QString& language, const QString& group, const QString& company);
    int LoadXmlFile(const QString& path);
    const xfQvDft* Lookup(const QString& id) const { return m_map.value(id, nullptr); }

    QString m_name;
    QString m_selectionKey; // set by the caller before loading
    QString m_lastFile;     // the temporary file of the last load
    std::vector<std::unique_ptr<xfQvDft>> m_list;
    QHash<QString, xfQvDft*> m_map;
};
