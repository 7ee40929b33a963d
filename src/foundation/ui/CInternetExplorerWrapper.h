#pragma once

#include <QByteArray>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTextBrowser>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

struct xfMhtmlDocument;

class CInternetExplorerWrapper;

// The pane of the browser wrapper: a read-only text browser that renders
// the page's HTML without scripts, refreshes or network access of its own.
// Every link it is asked to follow and every resource a page names goes
// through its wrapper.
class xfBrowserPane : public QTextBrowser
{
    Q_OBJECT
public:
    explicit xfBrowserPane(CInternetExplorerWrapper& wrapper, QWidget* parent);

    QVariant loadResource(int type, const QUrl& name) override;

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    CInternetExplorerWrapper& m_wrapper;
};

// A window that shows a web page: the pane fills it, starts at
// "about:blank", navigates without showing errors and offers copy and
// select-all. Its handlers receive the navigation's steps; the default
// handler of a navigation keeps the first one after Navigate inside and,
// with the open-links-outside flag, hands every later one to the desktop.
// A derived class supplies the page loader (LoadDocument, LoadResource).
class CInternetExplorerWrapper : public QWidget
{
    Q_OBJECT
public:
    explicit CInternetExplorerWrapper(QWidget* parent = nullptr);
    ~CInternetExplorerWrapper() override;

    // Keeps the rectangle, becomes a child of `parent` there and, with
    // `createBrowser`, makes the pane over the whole window; shows itself.
    // False without a parent.
    virtual bool Create(QWidget* parent, const QRect& rect, bool createBrowser);
    virtual bool CreateBrowser(const QRect& rect);
    // The start address becomes `url`, the current one is emptied and the
    // page is loaded into the pane. 0.
    virtual int Navigate(const QString& url);
    virtual void Copy();
    virtual void SelectAll();

    // --- handlers ---
    virtual void OnDownloadBegin() {}
    virtual void OnDownloadComplete() {}
    virtual void OnTitleChange(const QString& title) { (void)title; }
    virtual void SetCurrentUrl(const QString& text) { m_currentUrl = text; }
    virtual void OnNavigateComplete2(const QString& url) { (void)url; }
    // A navigation about to start: `cancel` stops it. Once a document has
    // completed and with open-links-outside on, the address goes to the
    // desktop and the navigation is cancelled.
    virtual void OnBeforeNavigate2(const QString& url, bool& cancel);
    virtual void OnDocumentComplete(const QString& url) { SetCurrentUrl(url); }
    virtual void OnNavigateError(const QString& url, int status) { (void)url; (void)status; }
    virtual void OnBrowserFocus() {}

    // --- the page loader ---
    // The HTML of a page address; false when it cannot be read.
    // "about:blank" is empty; an MHTML page (".mht") gives its HTML part
    // and keeps its other parts for the resources it names.
    virtual bool LoadDocument(const QUrl& url, QString& html);
    // A resource a page names (a picture, a style sheet), already resolved
    // against the page; null when none.
    virtual QVariant LoadResource(int type, const QUrl& url);
    // The bytes at an address; the base reads local files only.
    virtual bool FetchBytes(const QUrl& url, QByteArray& bytes);
    // True when the address names an MHTML page (".mht" in any case).
    static bool IsMhtmlAddress(const QString& address);

    xfBrowserPane* GetBrowser() const { return m_browser; }
    bool IsBrowserReady() const { return m_browserReady; }
    const QString& GetStartUrl() const { return m_startUrl; }
    const QString& GetCurrentUrl() const { return m_currentUrl; }
    void SetOpenLinksOutside(bool on) { m_openLinksOutside = on; }
    bool GetOpenLinksOutside() const { return m_openLinksOutside; }

    // A link the pane was asked to follow (a click, or Enter on a focused
    // link).
    void FollowLink(const QUrl& url);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Loads `url` into the pane and reports its completion.
    void loadInside(const QUrl& url);

    QRect m_rect;
    QPointer<xfBrowserPane> m_browser;
    // The MHTML page shown, with the parts its resources come from.
    std::unique_ptr<xfMhtmlDocument> m_mhtml;
    QUrl m_mhtmlUrl;
    QString m_startUrl = QStringLiteral("about:blank");
    QString m_currentUrl;
    bool m_openLinksOutside = false;
    bool m_browserReady = false;
};

// Where a link that leaves the pane goes: the desktop's browser (or mail
// program) for http, https and mailto addresses; any other scheme opens
// nothing. Tests install a recorder; null restores the desktop.
using xfBrowserLinkOpener = std::function<bool(const QUrl& url)>;
void xfSetBrowserLinkOpener(xfBrowserLinkOpener opener);
// True when the address was handed on: only http, https and mailto are.
bool xfOpenBrowserLinkOutside(const QUrl& url);
