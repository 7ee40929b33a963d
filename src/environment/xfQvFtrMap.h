#pragma once

#include "environment/xfHostListCache.h"

#include <QString>

#include <memory>
#include <vector>

class xfQuovane400Session;

// One saved subfile filter of the host.
struct xfQvFtr
{
    QString m_id;          // XFTRID
    QString m_description; // XFTRDS
    QString m_user;        // XFUSER
    QString m_company;     // XFCOMP
    QString m_group;       // XFGRP
    QString m_language;    // XFLANG
    int m_standard = 0;    // STDRD: 1 unless it begins with "N"
};

// The saved filters of one library ("qvftr.xml", answer of GETQVFTR),
// fetched at every load. Loading appends.
class xfQvFtrMap
{
public:
    explicit xfQvFtrMap(const QString& name = QString()) : m_name(name) {}

    // Sets the name, builds the cache path, fetches and reads. 1 when a file
    // was read, 0 otherwise.
    int LoadFromHost(const xfHostListFetch& fetch, const QString& library);
    // A session of its own, the current configuration's library, language
    // and group, the signed-on user and the current information system.
    int Load();
    int LoadFromHost(xfQuovane400Session& session, const QString& library, const QString& user,
                     const QString& language, const QString& group, const QString& company, bool force);
    static void FormatLocalPathName(QString& path, const QString& library);
    int LoadXmlFile(const QString& path);

    QString m_name;
    QString m_cachePath;
    std::vector<std::unique_ptr<xfQvFtr>> m_list;
};
