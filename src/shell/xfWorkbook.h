#pragma once

#include "bars/xfPicture.h"

#include <QIcon>
#include <QMdiArea>
#include <QString>

// The empty area of the workbook: painted with a background picture
// fetched once from the gateway into the Logos folder, or with the colour
// of the current drawing style.
class xfWorkbookClientWnd
{
public:
    // Paints `rect` of `dc`; false when the default erase should run.
    bool OnEraseBkgnd(QPainter& dc, const QRect& rect, QWidget* owner);

    const QString& BackgroundFile() const { return m_backgroundFile; }
    bool IsPictureLoaded() const { return m_pictureLoaded; }
    // How often the please-wait box of the download was shown.
    int WaitBoxesShown() const { return m_waitShown; }

    // The local file of a gateway path in the Logos folder under the user's
    // XML folder (created when missing); empty when the path is not a
    // gateway path ("/" first), has a ".." part or its last part is not a
    // plain file name.
    static QString LocalLogosFile(const QString& gatewayPath);
    // Downloads the gateway file `gatewayPath` from the signed-on gateway
    // into `localFile` when that is missing; true when the file is there.
    static bool DownloadLogosFile(const QString& gatewayPath, const QString& localFile);
    // LocalLogosFile, downloaded when missing; empty when it is not there.
    static QString FetchLogosFile(const QString& gatewayPath);

private:
    QString m_backgroundFile;
    xfPicture m_picture;
    bool m_pictureLoaded = false;
    int m_waitShown = 0;
};

// The workbook of the main frame: session child frames as tabs, each with
// the company logo as its icon, over the client area above.
class xfWorkbook : public QMdiArea
{
    Q_OBJECT
public:
    explicit xfWorkbook(QWidget* parent = nullptr);
    ~xfWorkbook() override;

    // Tabs on or off (the frame's workbook mode).
    void SetWorkbookMode(bool on);
    bool IsWorkbookMode() const { return viewMode() == QMdiArea::TabbedView; }

    xfWorkbookClientWnd& Client() { return m_client; }
    const QString& LogoFile() const { return m_logoFile; }
    bool IsLogoLoaded() const { return !m_logo.isNull(); }
    // How often the logo icon was read from its file.
    int LogoLoads() const { return m_logoLoads; }
    // The tab bar of the workbook mode (null without tabs).
    QTabBar* TabBar() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The logo icon and the tabs' icons, as each paint finds them.
    void UpdateTabs();
    void LoadLogo(bool reload);

    xfWorkbookClientWnd m_client;
    QString m_logoFile;
    QIcon m_logo;
    int m_tabCount = 0;
    int m_logoLoads = 0;
};
