/*
 * Paints the empty area of the session workbook and keeps the logo on its windows' icons. Paint
 * events drive all of it: paintEvent calls UpdateTabs and then OnEraseBkgnd, and paints of the tab
 * strip reach UpdateTabs through the event filter. Paths set in the UI environment become local
 * names through LocalLogosFile, and the background is downloaded when its file is missing. The
 * stored file names also serve as marks that the first load was already tried.
 */
#include "shell/xfWorkbook.h"
#include "foundation/xfHostInputLimits.h"

#include "environment/ui/xf400UIEnvironmentControl.h"
#include "environment/xfDrawingStyle.h"
#include "environment/xfSessionConfig.h"
#include "foundation/xfResourceStrings.h"
#include "host/xfUserProfileRequest.h"
#include "shell/xfDrawingAndFormatting.h"
#include "shell/xfWaitMessage.h"
#include "shell/xfWaitMessageEx.h"

#include <QDir>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QPaintEvent>
#include <QPainter>
#include <QTabBar>

namespace {

// The lowest byte is red: 0xFF8000 gives red 0, green 128 and blue 255.
QColor colourOf(quint32 c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

} // namespace

QString xfWorkbookClientWnd::LocalLogosFile(const QString& gatewayPath)
{
    if (gatewayPath.isEmpty() || !gatewayPath.startsWith(QLatin1Char('/'))
        || gatewayPath.contains(QLatin1String("/../")))
        return QString();
    // The gateway names the file; only its plain base name becomes a local
    // name, inside the Logos folder.
    const QString name = gatewayPath.mid(gatewayPath.lastIndexOf(QLatin1Char('/')) + 1);
    // A path that ends in "/" has an empty last part and is refused here, as is a name like
    // "a..b".
    if (name.isEmpty() || name == QLatin1String(".") || name.contains(QLatin1String(".."))
        || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return QString();
    xf400EnvironmentControl* env = xfGetEnvironment();
    const QString folder = env->GetUserXmlDirectory() + QStringLiteral("/Logos");
    // Reached only after the checks, so a refused path creates no folder.
    env->CreateDirectoryPath(folder);
    return folder + QLatin1Char('/') + name;
}

bool xfWorkbookClientWnd::DownloadLogosFile(const QString& gatewayPath, const QString& localFile)
{
    if (localFile.isEmpty())
        return false;
    // A file already there is used as it is; a picture changed on the gateway is fetched again
    // only once the local file is gone.
    if (QFileInfo::exists(localFile))
        return true;
    // Only the signed-on gateway gets the user's credentials: the address is
    // always its host and port.
    xf400EnvironmentControl* env = xfGetEnvironment();
    const QString url = QString::asprintf(env->IsSSL() ? "https://%s%s" : "http://%s%s",
                                          qPrintable(env->GetHostAndPort()), qPrintable(gatewayPath));
    const xfHostDownloadLimitScope limit;
    xfDownloadURLToFile(url, localFile, env->GetUser(), env->GetPassword(), env->IsSSL());
    limit.ReportIfExceeded(gatewayPath);
    // The file's presence decides the result, not the outcome of the transfer call.
    return QFileInfo::exists(localFile);
}

QString xfWorkbookClientWnd::FetchLogosFile(const QString& gatewayPath)
{
    const QString local = LocalLogosFile(gatewayPath);
    return DownloadLogosFile(gatewayPath, local) ? local : QString();
}

bool xfWorkbookClientWnd::OnEraseBkgnd(QPainter& dc, const QRect& rect, QWidget* owner)
{
    xf400UIEnvironmentControl* ui = xfGetUIEnvironment();
    xf400EnvironmentControl* env = xfGetEnvironment();
    const QString& path = ui->m_backgroundPath;
    // The name is set before the transfer and stays set when it fails, so a failed download is not
    // repeated at every paint. It also covers nested paints: Show processes events, and a paint
    // that arrives then finds the name set and starts no second download.
    if (m_backgroundFile.isEmpty() && !path.isEmpty() && path.startsWith(QLatin1Char('/'))) {
        m_backgroundFile = LocalLogosFile(path);
        if (!m_backgroundFile.isEmpty()) {
            QString text = xfLoadResourceString(57444);
            if (text.isEmpty())
                text = QStringLiteral("Caricamento sfondo ...");
            std::unique_ptr<xfWaitBox> wait;
            if (env->m_MainFrameVersion == 7)
                wait = std::make_unique<xfWaitMessageEx>(owner);
            else
                wait = std::make_unique<xfWaitMessage>(owner);
            wait->Show(text);
            ++m_waitShown;
            if (DownloadLogosFile(path, m_backgroundFile))
                m_pictureLoaded = m_picture.LoadFile(m_backgroundFile);
            wait->Hide();
        }
    }
    if (m_pictureLoaded) {
        xfDrawingAndFormatting* drawing = xfGetDrawingAndFormatting();
        int w = drawing->GetScreenWidth();
        int h = drawing->GetScreenHeight();
        // The first paint may come before the screen size is known; the size is then taken from
        // the owner's window and read again.
        if (w <= 0 || h <= 0) {
            drawing->UpdateScreenSize(owner->window()->geometry());
            w = drawing->GetScreenWidth();
            h = drawing->GetScreenHeight();
        }
        m_picture.Draw(dc, 0, 0, w, h);
        return true;
    }
    // False makes paintEvent fall back to the default painting of QMdiArea.
    if (!xfStyleIntegratedLook())
        return false;
    const xfDrawingStyle* style = env->GetDrawingStyle();
    const bool hiddenStart = xfCurrentSessionConfig().QVWRID != 0;
    dc.fillRect(rect, colourOf(hiddenStart ? style->GetBarColor() : style->m_mainFrameBack));
    return true;
}

xfWorkbook::xfWorkbook(QWidget* parent)
    : QMdiArea(parent)
{
    setObjectName(QStringLiteral("workbook"));
    setDocumentMode(true);
    setTabPosition(QTabWidget::South);
    setTabsClosable(false);
}

xfWorkbook::~xfWorkbook() = default;

void xfWorkbook::SetWorkbookMode(bool on)
{
    // The mode changes first, because TabBar() finds the strip only in tabbed view. Installing the
    // filter again on the same strip does not double it, as Qt just moves it to the front.
    setViewMode(on ? QMdiArea::TabbedView : QMdiArea::SubWindowView);
    // The tabs paint over the sessions' area: each paint of the tab strip
    // brings the logo and the tabs' icons up to date.
    if (QTabBar* tabs = TabBar())
        tabs->installEventFilter(this);
}

bool xfWorkbook::eventFilter(QObject* watched, QEvent* event)
{
    // This runs before the strip handles its paint. Setting an icon can cause another paint, which
    // ends there because UpdateTabs skips windows that have the logo already.
    if (event->type() == QEvent::Paint && watched == TabBar())
        UpdateTabs();
    return QMdiArea::eventFilter(watched, event);
}

QTabBar* xfWorkbook::TabBar() const
{
    return IsWorkbookMode() ? findChild<QTabBar*>() : nullptr;
}

void xfWorkbook::LoadLogo(bool reload)
{
    ++m_logoLoads;
    const QPixmap pm = xfGetDrawingAndFormatting()->LoadIconFromFile(m_logoFile, 16, 16, reload);
    // A failed load drops the previous logo too, and the null icon keeps UpdateTabs from setting
    // it on the windows.
    m_logo = pm.isNull() ? QIcon() : QIcon(pm);
}

void xfWorkbook::UpdateTabs()
{
    const QString& logoPath = xfGetUIEnvironment()->m_logoPath;
    // Once m_logoFile is set this block is closed, even if the load gave no icon; from then on
    // only the reload below tries again.
    if (m_logo.isNull() && m_logoFile.isEmpty() && !logoPath.isEmpty() && logoPath.startsWith(QLatin1Char('/'))) {
        m_logoFile = xfWorkbookClientWnd::LocalLogosFile(logoPath);
        if (!m_logoFile.isEmpty())
            LoadLogo(false);
    }
    const QList<QMdiSubWindow*> windows = subWindowList();
    const int count = int(windows.size());
    if (IsWorkbookMode()) {
        // When a session closes, say from 3 windows to 2, the logo is read again. The new icon has
        // a new cache key, so the remaining windows all receive it.
        if (count < m_tabCount && !m_logoFile.isEmpty())
            LoadLogo(true);
        if (!m_logo.isNull())
            for (QMdiSubWindow* w : windows)
                if (w->windowIcon().cacheKey() != m_logo.cacheKey())
                    w->setWindowIcon(m_logo);
    }
    // Stored in both modes, so the next comparison is with the count at the last paint.
    m_tabCount = count;
}

void xfWorkbook::paintEvent(QPaintEvent* event)
{
    UpdateTabs();
    QPainter dc(viewport());
    if (!m_client.OnEraseBkgnd(dc, event->rect(), this)) {
        // The painter has to be closed before the base class opens its own on the same viewport.
        dc.end();
        QMdiArea::paintEvent(event);
    }
}
