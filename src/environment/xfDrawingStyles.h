#pragma once

#include "environment/xfDrawingStyle.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class xfQuovane400Session;

// The environment's drawing styles. In the classic look one style per
// display-file library, built on first use from the user's local style
// files; in the integrated look the styles the host keeps in
// "/quovane400/styles", downloaded into the user's styles folder (host
// default "IP", information systems, user, user and information system).
// User-interface thread only.
class xfDrawingStyles
{
public:
    static inline const QString kHostFolder = QStringLiteral("/quovane400/styles");

    // A user or information-system code that may become part of a style
    // file name: the characters of an IBM i name (a leading digit let
    // through, since information-system codes are often numbers), never a
    // separator, a blank or a dot.
    static bool IsStyleNamePart(const QString& part);

    // The style of that name ("DEFAULT" when empty), built when missing.
    xfDrawingStyle* GetStyle(const QString& name);
    // The most specific host style for the active session; null when none.
    xfDrawingStyle* GetIntegratedStyle();
    // The style of that name, or null (exact, case-sensitive).
    xfDrawingStyle* FindStyle(const QString& name) const;
    // Builds the style from "userstyles.xml", then its library's
    // "styles.xml" and "userlibstyles.xml" (unless it exists). 1.
    int AddStyle(const QString& name);
    void AddDefaultStyle() { AddStyle(QStringLiteral("DEFAULT")); }

    // Downloads the host's style files whose time changed and loads the
    // host styles from the styles folder.
    void DownloadHostStyles();
    // The same over a connected session.
    void DownloadHostStyles(xfQuovane400Session& session);
    // Asks the gateway for the large icon set; sets the environment's
    // large-icon flag and the "UseVistaIcons-" setting when it is there.
    void CheckLargeIcons();

    // Steps of the host download.
    void LoadHostDefaultStyle(xfQuovane400Session& session);
    void LoadSystemStyles(xfQuovane400Session& session);
    void LoadUserStyle(xfQuovane400Session& session);
    void LoadUserSystemStyles(xfQuovane400Session& session);
    // Brings the host's copy of `fileName` into `folder` when the local file
    // is missing or its modification time differs from the host's.
    void DownloadStyleFile(const QString& folder, const QString& fileName, xfQuovane400Session& session);
    // Loads an XFGSTYLE file into `style` (after "userstyles.xml"); false
    // when the file does not parse.
    bool LoadHostStyleFile(const QString& path, xfDrawingStyle& style);
    void ApplyUserStyles(xfDrawingStyle& style);
    void ApplyLibraryStyles(xfDrawingStyle& style);
    void ApplyUserLibraryStyles(xfDrawingStyle& style);

    // The information-system codes the host styles are named after: the
    // server environments, else the nine "NumeroDitta" settings.
    QStringList SystemCodes() const;

    qsizetype GetSize() const { return qsizetype(m_styles.size()); }
    xfDrawingStyle* GetAt(qsizetype i) const { return m_styles.at(size_t(i)).get(); }

    QStringList m_listing;
    bool m_listingFetched = false;

private:
    // Loads host style `name` from `fileName` (downloaded first); a new
    // style is kept only when its file loaded.
    void loadNamedHostStyle(xfQuovane400Session& session, const QString& name, const QString& fileName);
    std::vector<std::unique_ptr<xfDrawingStyle>> m_styles;
};
