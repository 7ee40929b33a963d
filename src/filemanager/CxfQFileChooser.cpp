#include "filemanager/CxfQFileChooser.h"

#include "filemanager/CxfQLocalBrowserDlg.h"
#include "filemanager/CxfQRemoteBrowserDlg.h"
#include "filemanager/core/CZQDQuovaneFileManager.h"
#include "filemanager/core/CZQDWindowsFileManager.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

enum : int {
    kStrPath = 61243,
    kStrSelect = 61244,
    kStrCaption = 61245,
};

// Where the browser first stands and how big it is there.
constexpr int kBrowserWidth = 500;
constexpr int kBrowserHeight = 250;
// The band under the browser for the label, the edit and the button.
constexpr int kBottomBand = 50;

CxfQFileChooser::ModalRunner& modalRunner()
{
    static CxfQFileChooser::ModalRunner runner;
    return runner;
}

} // namespace

void CxfQFileChooser::SetModalRunner(ModalRunner runner)
{
    modalRunner() = std::move(runner);
}

CxfQFileChooser::CxfQFileChooser(QWidget* parent, CxfQBrowserDlg* browser)
    : xfBaseDialog(IDD, parent)
    , m_browser(browser)
{
    m_titleId = kStrCaption;
    m_title.SetText(QStringLiteral("Dialog"));
    m_browser->setParent(this);
    m_browser->hide();
    m_browser->SetEventHandler(this);
    m_browser->ShowFrame(0);
    m_browser->ShowStatusBar(0);

    m_pathLabel = new QLabel(QStringLiteral("Path"), this);
    m_pathLabel->setObjectName(QStringLiteral("ctl%1").arg(IdPathLabel));
    m_pathEdit = new QLineEdit(this);
    m_pathEdit->setObjectName(QStringLiteral("ctl%1").arg(IdPath));
    m_selectButton = new QPushButton(QStringLiteral("Select"), this);
    m_selectButton->setObjectName(QStringLiteral("ctl%1").arg(IdSelect));
    m_selectButton->setDefault(true);
    connect(m_selectButton, &QPushButton::clicked, this, &CxfQFileChooser::accept);
    resize(kBrowserWidth, kBrowserHeight + kBottomBand);
}

CxfQFileChooser::~CxfQFileChooser()
{
    // The browser, a child, outlives this part of the chooser: it reports
    // nothing more here.
    m_browser->SetEventHandler(nullptr);
}

void CxfQFileChooser::SetChooserShowFiles(int flag)
{
    m_browser->SetShowFiles(flag);
}

void CxfQFileChooser::SetChooserShowDirectories(int flag)
{
    m_browser->SetShowDirectories(flag);
}

void CxfQFileChooser::SetChooserPermissions(int browse, int read, int write, int fourth, int del)
{
    m_permissions = {browse, read, write, fourth, del};
}

int CxfQFileChooser::IsChooserPathValid(const QString& path)
{
    return NewManager()->IsValidPath(path);
}

int CxfQFileChooser::IsChooserPathRoot(const QString& path)
{
    return NewManager()->IsRootPath(path);
}

void CxfQFileChooser::SetChooserRootPath(const QString& path)
{
    m_browser->SetRootPath(path);
}

void CxfQFileChooser::SetInitialFolder(const QString& path)
{
    if (IsChooserPathValid(path))
        m_browser->SetHomePath(path);
}

int CxfQFileChooser::RunModal()
{
    m_selection.clear();
    const int result = modalRunner() ? modalRunner()(*this) : exec();
    return result == QDialog::Accepted ? 1 : 0;
}

QString CxfQFileChooser::GetSelection() const
{
    return m_selection.isEmpty() ? QString() : m_selection.first();
}

int CxfQFileChooser::OnInitDialog()
{
    xfBaseDialog::OnInitDialog();
    // The browser lays its controls out in the size it is made with.
    m_browser->setGeometry(0, 0, kBrowserWidth, kBrowserHeight);
    m_browser->Create(CxfQBrowserDlg::IDD, this);
    SetControlText(IdPathLabel, kStrPath, QStringLiteral("Percorso"));
    SetControlText(IdSelect, kStrSelect, QStringLiteral("Seleziona"));
    m_browser->SetListView(m_listView);
    m_browser->EnableDrag(0);
    m_browser->SetPermissions(m_permissions[0], m_permissions[1], m_permissions[2], m_permissions[3],
                              m_permissions[4]);
    m_browser->setGeometry(0, 0, kBrowserWidth, kBrowserHeight);
    m_browser->show();
    StartBrowser();
    Layout();
    m_pathEdit->setFocus();
    return 1;
}

void CxfQFileChooser::accept()
{
    const QString path = m_pathEdit->text();
    if (!path.isEmpty())
        m_selection << path;
    if (!m_selection.isEmpty())
        xfBaseDialog::accept();
}

void CxfQFileChooser::OnItemSelected(CxfQFileManagerListItem* entry)
{
    if (!entry)
        return;
    const QString type = entry->GetType();
    if ((type == QLatin1String("D") && m_foldersSelectable) || (type == QLatin1String("F") && m_filesSelectable))
        m_pathEdit->setText(CZQDFileManager::JoinPath(entry->GetFolder(), entry->GetName()));
}

void CxfQFileChooser::resizeEvent(QResizeEvent* event)
{
    xfBaseDialog::resizeEvent(event);
    Layout();
}

void CxfQFileChooser::Layout()
{
    const int w = width();
    const int h = height();
    // Before its window exists the browser keeps the place it is given.
    if (!m_browser->isHidden())
        m_browser->setGeometry(0, 0, w, h - kBottomBand);
    m_pathLabel->setGeometry(2, h - 48, w - 86, 15);
    m_pathEdit->setGeometry(2, h - 30, w - 86, 24);
    m_selectButton->setGeometry(w - 82, h - 30, 80, 24);
}

// --- local ------------------------------------------------------------------------

CxfQLocalFileChooser::CxfQLocalFileChooser(QWidget* parent)
    : CxfQFileChooser(parent, new CxfQLocalBrowserDlg(nullptr, 0))
{
}

std::unique_ptr<CZQDFileManager> CxfQLocalFileChooser::NewManager() const
{
    return std::make_unique<CZQDWindowsFileManager>();
}

void CxfQLocalFileChooser::StartBrowser()
{
    // The local browser lists its home path as its window is made.
}

// --- IFS --------------------------------------------------------------------------

CxfQRemoteFileChooser::CxfQRemoteFileChooser(QWidget* parent, const QString& host, const QString& user,
                                             const QString& password, int connectionOption)
    : CxfQFileChooser(parent, new CxfQRemoteBrowserDlg(nullptr, 0))
    , m_host(host)
    , m_user(user)
    , m_password(password)
    , m_connectionOption(connectionOption)
{
}

std::unique_ptr<CZQDFileManager> CxfQRemoteFileChooser::NewManager() const
{
    return std::make_unique<CZQDQuovaneFileManager>();
}

void CxfQRemoteFileChooser::StartBrowser()
{
    auto* browser = static_cast<CxfQRemoteBrowserDlg*>(m_browser);
    // The host carries its port and names the connection, whose home path
    // and folders visited the browser keeps as the file manager's does; it
    // stays disabled when the connection is refused (the manager has said
    // why).
    browser->Connect(m_host, m_user, m_password, m_connectionOption, 0, m_host);
}
