/*
 * Shows the page a field points to in an embedded browser pane. DoDataExchange(0) works out the
 * address and clears m_navigated when it changed, DoDataExchange(1) arms m_navigationPending, and
 * NavigateToAddress, called from ShowViewport and after a painting, loads the page once both flags
 * allow it. MHTML pages are first downloaded to a temporary file that the control keeps until the
 * next such download or its own end. IsGatewayAddress decides which downloads carry the user's
 * name and password.
 */
#include "controls/xfStaticBrowserControl.h"

#include "controls/xfButtonControl.h"
#include "controls/xfStaticImageControl.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfTrace.h"
#include "foundation/xfFileHelpers.h"
#include "foundation/xfResourceStrings.h"
#include "host/xfUserProfileRequest.h"
#include "model/xfAttribute.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QPaintEvent>
#include <QTimer>

#include <sys/stat.h>

namespace {

// A page or picture fetched from an address is never larger than this.
constexpr qint64 kMaxFetched = 16 * 1024 * 1024;

QString linkText(const xfFieldModel& field)
{
    const xfAttribute* link = field.FindAttribute(2202);
    if (!link)
        return {};
    QString text;
    link->GetValuePart(text);
    // The attribute's value part comes first, its trimmed rule when that is empty; a field without
    // the attribute gives an empty text.
    return text.isEmpty() ? link->m_rule.trimmed() : text;
}

bool readFile(const QString& path, QByteArray& bytes)
{
    QFile file(path);
    // The size is checked before reading, so a file above the limit is never loaded into memory.
    // On failure `bytes` is left as it was.
    if (!QFileInfo(path).isFile() || QFileInfo(path).size() > kMaxFetched || !file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    return true;
}


} // namespace

xfStaticBrowserControl::xfStaticBrowserControl()
{
    SetOpenLinksOutside(true);
}

xfStaticBrowserControl::~xfStaticBrowserControl()
{
    if (!m_downloadedFile.isEmpty())
        QFile::remove(m_downloadedFile);
}

bool xfStaticBrowserControl::IsGatewayAddress(const QUrl& url)
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    if (!env)
        return false;
    const QUrl gateway(QStringLiteral("%1://%2").arg(env->IsSSL() ? QStringLiteral("https") : QStringLiteral("http"),
                                                     env->GetHostAndPort()));
    const int defaultPort = env->IsSSL() ? 443 : 80;
    return url.scheme().compare(gateway.scheme(), Qt::CaseInsensitive) == 0
           && url.host().compare(gateway.host(), Qt::CaseInsensitive) == 0
           && url.port(defaultPort) == gateway.port(defaultPort);
}

bool xfStaticBrowserControl::CreateControl(xfFieldModel* field, xfFormatViewport* owner)
{
    if (!field)
        return false;
    SetModel(field);
    // The field's rectangle is sized as a picture's.
    const xfPixelRect rect = xfApplyImageSize(*field);
    if (!placeControlWindow(*this, *field, owner, rect))
        return false;
    // Made after the window has been placed, because the pane takes its size from it.
    CreateBrowser(QRect(QPoint(0, 0), size()));
    if (xfBrowserPane* pane = GetBrowser()) {
        pane->setContextMenuPolicy(Qt::NoContextMenu); // the field's own menu
        // Keys and focus go to the pane and not to this widget, so eventFilter has to pick them up
        // there.
        pane->installEventFilter(this);
    }
    setFocusProxy(GetBrowser());
    show();
    // NavigateToAddress does nothing until this is set, so it follows the making of the pane.
    m_created = true;
    return true;
}

int xfStaticBrowserControl::DoDataExchange(int save)
{
    xfFieldModel* field = GetFieldModel();
    // There is nothing to store from a browser; the save pass arms the next navigation instead.
    if (save) {
        m_navigationPending = true;
        return 1;
    }
    if (!field)
        return 1;
    // The address is the field's value, else its link attribute, else an empty page.
    QString text = field->GetValue().trimmed();
    if (text.isEmpty())
        text = linkText(*field);
    if (text.isEmpty())
        text = QStringLiteral("about:blank");
    if (text.startsWith(QLatin1Char('/'))) {
        xf400EnvironmentControl* env = xfGetEnvironment();
        const QString hostAndPort = env ? env->GetHostAndPort() : QString();
        text = QStringLiteral("%1://%2%3")
                   .arg(env && env->IsSSL() ? QStringLiteral("https") : QStringLiteral("http"), hostAndPort, text);
    }
    // A page already loaded from the same address is not loaded again; for a different one
    // m_navigated is cleared, so that the next armed navigation goes through.
    if (!m_navigated || m_address.isEmpty() || m_address != text) {
        m_address = text;
        m_navigated = false;
    }
    return 1;
}

void xfStaticBrowserControl::ShowViewport()
{
    xfFieldModel* field = GetFieldModel();
    if (!field)
        return;
    if (xfIsRecordWritten(GetOwningFormat()) && field->IsDisplayed()) {
        // A field shown again by a later answer comes back.
        show();
        NavigateToAddress();
    } else {
        hide();
    }
}

QString xfStaticBrowserControl::downloadMhtml(const QString& address)
{
    QString temp;
    xfGetTempFileName(temp, QStringLiteral("@QV"));
    if (temp.isEmpty())
        return {};
    // The page keeps its extension: "@QV<number>.tmp.mht", made anew and
    // private (0600) in the client's private temporary folder (0700).
    const QString path = temp + QStringLiteral(".mht");
    // Just the name is needed, since the page is written to the longer path.
    QFile::remove(temp);
    xf400EnvironmentControl* env = xfGetEnvironment();
    const QUrl url(address);
    // The user's credentials go to the gateway alone.
    const bool own = IsGatewayAddress(url);
    const qint64 written = xfDownloadURLToFile(address, path, own && env ? env->GetUser() : QString(),
                                               own && env ? env->GetPassword() : QString(), env ? env->IsSSL() : 0);
    // An empty page counts as a failure too, and whatever was written is removed. On success the
    // caller owns the file.
    if (written <= 0) {
        QFile::remove(path);
        return {};
    }
    ::chmod(QFile::encodeName(path).constData(), 0600);
    return path;
}

int xfStaticBrowserControl::NavigateToAddress()
{
    // When any condition is missing, the answer is the present state and nothing changes.
    if (!m_navigationPending || !m_created || m_navigated || m_address.isEmpty())
        return m_navigated;
    // One arming gives one navigation; another needs DoDataExchange(1) again.
    m_navigationPending = false;
    QString target = m_address;
    xfFormatModel* format = GetOwningFormat();
    if (IsMhtmlAddress(m_address) && format && format->GetSession()) {
        // The earlier page is removed before its path is overwritten, because the destructor knows
        // the latest path alone.
        if (!m_downloadedFile.isEmpty())
            QFile::remove(m_downloadedFile);
        m_downloadedFile = downloadMhtml(m_address);
        // A failed download shows an empty page, never a temporary path.
        target = m_downloadedFile.isEmpty() ? QStringLiteral("about:blank")
                                            : QUrl::fromLocalFile(m_downloadedFile).toString();
        xfTrace(QStringLiteral("xfStaticBrowserControl: %1 downloaded: %2")
                    .arg(m_address, m_downloadedFile.isEmpty() ? QStringLiteral("no") : QStringLiteral("yes")));
    }
    Navigate(target);
    m_navigated = true;
    m_shown = true;
    return m_navigated;
}

bool xfStaticBrowserControl::FetchBytes(const QUrl& url, QByteArray& bytes)
{
    if (url.isLocalFile())
        return CInternetExplorerWrapper::FetchBytes(url, bytes);
    const QString scheme = url.scheme().toLower();
    // Other schemes are refused, and local files have already gone to the base class.
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    // Downloaded to a private temporary file, read and removed.
    QString temp;
    xfGetTempFileName(temp, QStringLiteral("@QV"));
    if (temp.isEmpty())
        return false;
    xf400EnvironmentControl* env = xfGetEnvironment();
    const bool own = IsGatewayAddress(url);
    const qint64 written = xfDownloadURLToFile(url.toString(), temp, own && env ? env->GetUser() : QString(),
                                               own && env ? env->GetPassword() : QString(), env ? env->IsSSL() : 0);
    // The size limit is applied by readFile, after the download has finished.
    const bool read = written > 0 && readFile(temp, bytes);
    // Removed whether or not the reading succeeded.
    QFile::remove(temp);
    return read;
}

void xfStaticBrowserControl::OnBrowserFocus()
{
    if (GetOwningFormat())
        NotifyCurrentControl();
}

std::unique_ptr<QMenu> xfStaticBrowserControl::BuildBrowserMenu()
{
    auto menu = std::make_unique<QMenu>(this);
    menu->setObjectName(QStringLiteral("BrowserContextMenu"));
    QString copy = xfLoadResourceString(59221);
    if (copy.isEmpty())
        copy = QStringLiteral("&Copia\tCtrl+C");
    QString all = xfLoadResourceString(58078);
    if (all.isEmpty())
        all = QStringLiteral("Seleziona Tutto");
    QAction* a = menu->addAction(copy, this, [this] { Copy(); });
    // The command number identifies the entry whatever text the resources give it.
    a->setData(int(CmdCopy));
    menu->addSeparator();
    a = menu->addAction(all, this, [this] { SelectAll(); });
    a->setData(int(CmdSelectAll));
    return menu;
}

int xfStaticBrowserControl::ShowContextMenu(int x, int y)
{
    (void)x;
    (void)y;
    // popup() returns while the menu is still open, so a unique_ptr would destroy it at the end of
    // this method. Ownership is released and the menu deletes itself on closing.
    QMenu* menu = BuildBrowserMenu().release();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(QCursor::pos());
    return 1;
}

void xfStaticBrowserControl::contextMenuEvent(QContextMenuEvent* event)
{
    ShowContextMenu(event->globalPos().x(), event->globalPos().y());
    event->accept();
}

int xfStaticBrowserControl::OnLButtonUp(int x, int y)
{
    (void)x;
    (void)y;
    return 0;
}

bool xfStaticBrowserControl::eventFilter(QObject* watched, QEvent* event)
{
    // Just keys and focus-in of the pane are offered to the field's handler; what it does not take
    // goes on to the base class.
    if (watched == GetBrowser() && m_model
        && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease
            || event->type() == QEvent::FocusIn)
        && OnControlMessage(event))
        return true;
    return CInternetExplorerWrapper::eventFilter(watched, event);
}

void xfStaticBrowserControl::CopyToClipboard()
{
    Copy();
}

// Several paintings can queue several calls before the first one runs; the flags tested in
// NavigateToAddress let one of them through. With this control as the timer's context, a queued
// call is dropped if the control is destroyed first.
void xfStaticBrowserControl::paintEvent(QPaintEvent* event)
{
    CInternetExplorerWrapper::paintEvent(event);
    // A navigation armed and due starts once the painting is over.
    if (m_navigationPending && m_created && !m_navigated)
        QTimer::singleShot(0, this, [this] { NavigateToAddress(); });
}
