#pragma once

#include "controls/xfFieldViewport.h"
#include "foundation/ui/CInternetExplorerWrapper.h"

#include <QMenu>

#include <memory>

// A browser field (control type 57): the page or document whose address is
// the field's value, shown inside the form. A value starting with "/" is a
// path on the gateway. Each request arms one navigation, made when the
// field is shown and only when the address changed. An MHTML page (".mht")
// of a screen with a gateway session is downloaded first into a private
// temporary file and shown from there. After the page completed, a link the
// user clicks opens in the desktop's browser (http, https and mailto only)
// and the field keeps its page.
class xfStaticBrowserControl : public CInternetExplorerWrapper, public xfFieldViewport
{
    Q_OBJECT
public:
    // The commands of its context menu.
    enum { CmdCopy = 57634, CmdSelectAll = 57642 };

    xfStaticBrowserControl();
    ~xfStaticBrowserControl() override;

    bool CreateControl(xfFieldModel* field, xfFormatViewport* owner) override;
    // Starts the navigation when one is due; the navigated flag.
    int NavigateToAddress();
    int DoDataExchange(int save) override;
    void ShowViewport() override;
    void OnBrowserFocus() override;
    int ShowContextMenu(int x, int y) override;
    // The menu of the pane: copy, a separator, select all; each action's
    // data is its command.
    std::unique_ptr<QMenu> BuildBrowserMenu();
    int OnLButtonUp(int x, int y) override;
    void CopyToClipboard() override;
    void SetAddress(const QString& text) { m_address = text; }
    QWidget* GetSelfWidget() override { return this; }

    // Pages and their pictures come from local files and over HTTP (the
    // signed-on user's credentials only to the gateway's own scheme, host
    // and port).
    bool FetchBytes(const QUrl& url, QByteArray& bytes) override;

    const QString& GetAddress() const { return m_address; }
    bool IsNavigated() const { return m_navigated; }
    bool IsNavigationPending() const { return m_navigationPending; }
    // The local file the last MHTML download went to (empty when none).
    const QString& GetDownloadedFile() const { return m_downloadedFile; }

    // True when `url` has the gateway's scheme, host and port.
    static bool IsGatewayAddress(const QUrl& url);

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // The pane's keys reach the field's format as every field's do.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString downloadMhtml(const QString& address);

    bool m_created = false;
    bool m_navigated = false;
    bool m_navigationPending = true;
    QString m_address = QStringLiteral("about:blank");
    QString m_downloadedFile;
};
