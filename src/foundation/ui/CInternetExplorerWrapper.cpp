/*
 * Shows a web page in a text browser pane and decides where each link goes: into the pane, to a
 * place on the same page, or out to the desktop. Navigate and FollowLink both ask
 * OnBeforeNavigate2 first; a navigation that is not cancelled runs through loadInside, which gets
 * the HTML from LoadDocument and calls the handlers in a fixed order. The pictures and style
 * sheets a page names come back through LoadResource, which answers from the MHTML parts kept by
 * the last LoadDocument or from local files. The current URL ties the steps together: while it is
 * empty, the next navigation stays inside.
 */
#include "foundation/ui/CInternetExplorerWrapper.h"

#include "foundation/xfMhtmlReader.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QResizeEvent>
#include <QTextDocument>

namespace {

// A function-local static is built at its first use, so an opener can be installed even while
// other statics are still being set up. An empty function means the desktop is used.
xfBrowserLinkOpener& linkOpener()
{
    static xfBrowserLinkOpener opener;
    return opener;
}

// A page is never larger than this when read from a local file.
constexpr qint64 kMaxLocalPage = 16 * 1024 * 1024;

bool readLocal(const QUrl& url, QByteArray& bytes)
{
    const QString path = url.toLocalFile();
    QFile file(path);
    // The path must be a regular file before it is opened, so a folder or a pipe is never read. A
    // file of exactly 16777216 bytes still passes; on refusal `bytes` is left as it was.
    if (path.isEmpty() || !QFileInfo(path).isFile() || QFileInfo(path).size() > kMaxLocalPage
        || !file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    return true;
}

} // namespace

void xfSetBrowserLinkOpener(xfBrowserLinkOpener opener)
{
    linkOpener() = std::move(opener);
}

bool xfOpenBrowserLinkOutside(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    // The scheme is tested before the installed opener is looked at, so a replacement opener sees
    // only these three schemes as well.
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("mailto"))
        return false;
    if (linkOpener())
        return linkOpener()(url);
    return QDesktopServices::openUrl(url);
}

// --- the pane ----------------------------------------------------------------------------

xfBrowserPane::xfBrowserPane(CInternetExplorerWrapper& wrapper, QWidget* parent)
    : QTextBrowser(parent)
    , m_wrapper(wrapper)
{
    setObjectName(QStringLiteral("browserPane"));
    // Links are the wrapper's to follow; the pane never opens one itself.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextBrowserInteraction | Qt::TextSelectableByKeyboard);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { m_wrapper.FollowLink(url); });
}

QVariant xfBrowserPane::loadResource(int type, const QUrl& name)
{
    // A relative name such as "a.png" on the page /d/p.html becomes /d/a.png here; a name that is
    // already absolute stays unchanged.
    const QUrl url = document()->baseUrl().resolved(name);
    return m_wrapper.LoadResource(type, url);
}

void xfBrowserPane::focusInEvent(QFocusEvent* event)
{
    QTextBrowser::focusInEvent(event);
    m_wrapper.OnBrowserFocus();
}

// --- the wrapper -------------------------------------------------------------------------

CInternetExplorerWrapper::CInternetExplorerWrapper(QWidget* parent)
    : QWidget(parent)
{
}

// Defined here rather than in the header, where xfMhtmlDocument is only declared: deleting the
// unique_ptr's object needs the complete type.
CInternetExplorerWrapper::~CInternetExplorerWrapper() = default;

bool CInternetExplorerWrapper::Create(QWidget* parent, const QRect& rect, bool createBrowser)
{
    if (!parent)
        return false;
    m_rect = rect;
    setParent(parent);
    setGeometry(rect);
    // The pane's rectangle counts from this window's own corner, so it starts at 0,0 and takes
    // only the size from `rect`.
    if (createBrowser)
        CreateBrowser(QRect(QPoint(0, 0), rect.size()));
    show();
    return true;
}

bool CInternetExplorerWrapper::CreateBrowser(const QRect& rect)
{
    // A second call keeps the existing pane and ignores `rect`. The QPointer turns null if the
    // pane is destroyed elsewhere, and a later call then makes a new one.
    if (m_browser)
        return true;
    m_browser = new xfBrowserPane(*this, this);
    m_browser->setGeometry(rect);
    m_browser->show();
    m_browserReady = true;
    return true;
}

int CInternetExplorerWrapper::Navigate(const QString& url)
{
    m_startUrl = url;
    // Must be emptied before OnBeforeNavigate2 runs, or the default handler would send this page
    // to the desktop when open-links-outside is on.
    m_currentUrl.clear();
    if (!m_browser)
        return 0;
    // With no document completed since, this navigation stays inside.
    bool cancel = false;
    OnBeforeNavigate2(url, cancel);
    if (!cancel)
        loadInside(QUrl(url));
    return 0;
}

void CInternetExplorerWrapper::Copy()
{
    if (m_browser)
        m_browser->copy();
}

void CInternetExplorerWrapper::SelectAll()
{
    if (m_browser)
        m_browser->selectAll();
}

void CInternetExplorerWrapper::OnBeforeNavigate2(const QString& url, bool& cancel)
{
    if (!m_currentUrl.isEmpty() && m_openLinksOutside) {
        // The result is not used: a link whose scheme is refused opens nothing and is still
        // cancelled, so the pane keeps its page.
        xfOpenBrowserLinkOutside(QUrl(url));
        cancel = true;
    }
}

void CInternetExplorerWrapper::FollowLink(const QUrl& link)
{
    if (!m_browser)
        return;
    // On the page /d/p.html the link "#top" resolves to /d/p.html#top. Without its fragment that
    // equals the base URL, so the pane only scrolls, and neither the handlers nor the current URL
    // are touched.
    const QUrl url = m_browser->document()->baseUrl().resolved(link);
    // A link to a place of the same page scrolls there.
    if (url.hasFragment() && url.adjusted(QUrl::RemoveFragment) == m_browser->document()->baseUrl().adjusted(QUrl::RemoveFragment)) {
        m_browser->scrollToAnchor(url.fragment());
        return;
    }
    bool cancel = false;
    OnBeforeNavigate2(url.toString(), cancel);
    if (cancel)
        return;
    // A page that leaves for another scheme than the page loader reads
    // stays where it is: the pane fetches nothing from the network itself.
    loadInside(url);
}

bool CInternetExplorerWrapper::IsMhtmlAddress(const QString& address)
{
    const QUrl url(address);
    // Testing the path alone keeps a query or fragment from hiding the suffix: /d/a.MHT#x still
    // counts. An address without a path is tested as a whole.
    const QString path = url.path().isEmpty() ? address : url.path();
    return path.endsWith(QLatin1String(".mht"), Qt::CaseInsensitive);
}

bool CInternetExplorerWrapper::FetchBytes(const QUrl& url, QByteArray& bytes)
{
    return url.isLocalFile() && readLocal(url, bytes);
}

bool CInternetExplorerWrapper::LoadDocument(const QUrl& url, QString& html)
{
    // Dropped first, because LoadResource prefers these parts whenever they are present and would
    // otherwise look up an ordinary page's pictures in the previous archive.
    m_mhtml.reset();
    if (url.toString() == QLatin1String("about:blank")) {
        html.clear();
        return true;
    }
    QByteArray bytes;
    if (!FetchBytes(url, bytes))
        return false;
    if (IsMhtmlAddress(url.toString())) {
        // Parsed into a local object, so m_mhtml is set only when the whole read succeeded.
        auto document = std::make_unique<xfMhtmlDocument>();
        if (!xfReadMhtml(bytes, *document))
            return false;
        html = document->html;
        m_mhtml = std::move(document);
        m_mhtmlUrl = url;
        return true;
    }
    html = QString::fromUtf8(bytes);
    return true;
}

QVariant CInternetExplorerWrapper::LoadResource(int type, const QUrl& url)
{
    QByteArray bytes;
    if (m_mhtml) {
        // The parts are named against the page's address inside the file,
        // not against the file the page was read from.
        QString name = url.toString();
        // For an archive at /t/m.mht the picture "a.png" arrives as /t/a.png. Its file name is
        // taken off again and resolved against the base location, which gives the name the part is
        // looked up by.
        if (url.isLocalFile() && !m_mhtml->baseLocation.isEmpty())
            name = QUrl(m_mhtml->baseLocation).resolved(QUrl(m_mhtmlUrl.resolved(url).fileName())).toString();
        const QByteArray* part = xfFindMhtmlResource(*m_mhtml, name);
        if (!part)
            return {};
        bytes = *part;
    } else if ((type != QTextDocument::ImageResource && type != QTextDocument::StyleSheetResource)
               || !FetchBytes(url, bytes)) {
        // Without an archive only pictures and style sheets are fetched; for another type the test
        // fails before FetchBytes is called.
        return {};
    }
    // Pictures are handed over decoded, and bytes that are no readable image give a null variant.
    // Other resources go back as raw bytes.
    if (type == QTextDocument::ImageResource) {
        QImage image;
        return image.loadFromData(bytes) ? QVariant(image) : QVariant();
    }
    return bytes;
}

void CInternetExplorerWrapper::loadInside(const QUrl& url)
{
    QString html;
    OnDownloadBegin();
    const bool loaded = LoadDocument(url, html);
    // Reported after a failed load too, so each OnDownloadBegin is matched.
    OnDownloadComplete();
    if (!loaded) {
        // The status is 404 whatever the cause. Returning here leaves the pane's earlier text and
        // the current URL untouched.
        OnNavigateError(url.toString(), 404);
        return;
    }
    // Set before setHtml so that names asked for during parsing resolve against this page and not
    // the one before.
    m_browser->document()->setBaseUrl(url);
    m_browser->setHtml(html);
    // The pictures the page names are asked for against its address.
    m_browser->document()->setBaseUrl(url);
    OnNavigateComplete2(url.toString());
    OnTitleChange(m_browser->documentTitle());
    // Comes last because its default stores the current URL, and from then on open-links-outside
    // takes effect. The handlers called earlier still see the old value.
    OnDocumentComplete(url.toString());
}

void CInternetExplorerWrapper::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_browser)
        m_browser->setGeometry(QRect(QPoint(0, 0), event->size()));
}
