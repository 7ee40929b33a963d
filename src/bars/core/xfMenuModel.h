#pragma once

#include "bars/core/xfMenuNode.h"
#include "environment/xfMenuKitServices.h"
#include "environment/xfSessionConfig.h"
#include "model/xfModelObserver.h"

#include <QString>

class xfQuovane400Session;

// The host menu of the signed-on user: the header values the gateway sends
// first, the cached menu document under the user's XML folder (downloaded
// again only when the host's time stamp of the menu differs from the
// file's), and the tree of nodes parsed from it.
class xfMenuModel : public xfObservedModel
{
public:
    // The product's own initial-menu host program: an initial program of
    // that name loads the menu, as "*NONE" does.
    static constexpr const char* kInitialMenuProgram = "QVMNUPGM";

    xfMenuModel();
    ~xfMenuModel() override;

    void DeleteAllNodes();
    // The session's answer read as the menu header: 0 when it is not XML.
    int ReadMenuHeader(xfQuovane400Session& session);
    // Builds the cache path and compares the file's time with the host's;
    // 1 when current. Times are seconds since 1970 (0: none).
    int IsCacheCurrent(qint64& hostTime, qint64& fileTime);
    // Appends the root nodes of the document at `path`; 0 when the path is
    // empty or the file is not XML.
    int LoadMenuFile(const QString& path);
    // The local fallback "menu.xml"; with `pathOnly` -1 and nothing loaded.
    int LoadLocalMenu(bool pathOnly);
    int LoadUserMenuFromHost(xfQuovane400Session& session, const xfSessionConfig& config);
    int LoadUserMenuDefault(xfQuovane400Session& session, const xfSessionConfig& config);
    // Reloads with a gateway connection of its own.
    int LoadFromHost(const QString& company, const xfSessionConfig& config, bool force);
    // The start item: the one "D" node under the single root, else null.
    xfMenuNode* FindDefaultNode();

    const xfMenuNodeList& GetRootNodes() const { return m_rootNodes; }
    const QString& GetMenuFilePath() const { return m_menuFilePath; }
    bool UsesTree() const { return m_useTree; }

    QString m_menuLibrary;
    QString m_menuName;
    QString m_companyId;
    QString m_fileDate;
    QString m_fileTime;

private:
    void VisitDefaultNode(xfMenuNode* node);
    // Downloads the menu document into the cache and stamps it with the
    // host time; the cache is replaced only by a whole document.
    void downloadMenu(xfQuovane400Session& session, const QString& company, const xfSessionConfig& config,
                      qint64 hostTime);
    int loadFromSession(xfQuovane400Session& session, const QString& company, const xfSessionConfig& config,
                        bool takeCompany, bool force);

    QString m_menuFilePath;
    xfMenuNode* m_defaultNode = nullptr;
    bool m_moreThanOneDefault = false;
    bool m_useTree = true;
    xfMenuNodeList m_rootNodes;
};

// The path of the local fallback menu ("menu.xml" in the user's menu folder).
void xfGetLocalMenuPath(QString& path);
// The file's last-modification time (seconds since 1970); false when it
// cannot be opened.
bool xfGetFileModifiedTime(const QString& path, qint64& time);

// The sign-on steps after the session configuration is loaded: the user's
// start (one program or the menu) and the session's host lists. Both 1.
int xfLoadUserMenuFromConfig(xfQuovane400Session& session);
int xfLoadDictionaryFromConfig(xfQuovane400Session& session);

// The menu kit's answers to the environment: the user menu and the host
// lists of the sign-on.
class xfBarsMenuKitServices : public xfMenuKitServices
{
public:
    void LoadDictionary(xfQuovane400Session& session) override { xfLoadDictionaryFromConfig(session); }
    void LoadUserMenu(xfQuovane400Session& session) override { xfLoadUserMenuFromConfig(session); }
};
