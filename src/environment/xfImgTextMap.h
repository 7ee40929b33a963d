#pragma once

#include "environment/xfHostListCache.h"

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

class xfQuovane400Session;

// One image text: the image name as display fields carry it (normalised),
// its file extension and its text.
struct xfImgText
{
    QString m_name;
    QString m_extension;
    QString m_text;
};

// The image texts of one library ("imgtext.xml", answer of GETIMGTEXT),
// fetched when the file is not from today. Loading appends; the map holds
// the last entry of each name.
class xfImgTextMap
{
public:
    explicit xfImgTextMap(const QString& name = QString()) : m_name(name) {}

    int Load(const xfHostListFetch& fetch, const QString& library);
    // GETIMGTEXT with the library, user, application and the current
    // configuration's language.
    int Load(xfQuovane400Session& session, const QString& library, const QString& user, const QString& application);
    static void FormatLocalPathName(QString& path, const QString& library);
    int LoadXmlFile(const QString& path);

    // A leading "%" turns every "%" into "#"; then a leading "£" every "£";
    // then upper case.
    static QString NormaliseName(const QString& name);
    // The entry of that name (normalised before the look-up), or none.
    const xfImgText* Lookup(const QString& name) const { return m_map.value(NormaliseName(name), nullptr); }

    QString m_name;
    QString m_path;
    std::vector<std::unique_ptr<xfImgText>> m_list;
    QHash<QString, xfImgText*> m_map;
};
