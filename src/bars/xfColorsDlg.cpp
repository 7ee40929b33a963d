/*
 * Edits the colours of a drawing style on three tabbed pages and saves them as an XML style file
 * named after the chosen levels. The constructor builds the controls, but the pages exist only
 * after OnInitDialog, which therefore has to run before Apply for the file to hold any colours.
 * Saving goes from OnOK, which insists on a level, to Apply, which collects the input, picks the
 * file name, writes the file, sends it to the host unless it is the default one, reloads the
 * styles and redraws. A replaceable runner decides how the dialog is executed.
 */
#include "bars/xfColorsDlg.h"

#include "bars/xfColorPages.h"
#include "bars/xfColorPicker.h"
#include "environment/ui/xfMainWindowAccessors.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfDrawingStyle.h"
#include "environment/xfDrawingStyles.h"
#include "environment/xfGatewayNames.h"
#include "environment/xfHostListSessions.h"
#include "environment/xfSessionConfig.h"
#include "environment/xfTrace.h"
#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfResourceStrings.h"
#include "host/ui/xfMessageBox.h"
#include "host/xfQuovane400Session.h"
#include "host/xfXmlHelpers.h"
#include "model/xfModelMessage.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

const QString kHostStylesFolder = QStringLiteral("/quovane400/styles/");
const QString kDefaultFile = QStringLiteral("default.xml");

xfColorsDialogRunner* g_runner = nullptr;

QPushButton* newButton(int id, QWidget* parent, bool toggle)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QStringLiteral("ctl%1").arg(id));
    if (toggle) {
        b->setCheckable(true);
        b->setFlat(true);
    }
    // Push buttons in a dialog are auto-default and would take over the Enter key when focused.
    // With that off, Enter stays with the Save button, which the constructor makes the default.
    b->setAutoDefault(false);
    return b;
}

// Entry i names the XML element for colour i, so the page's two lists must keep the same order and
// Colors() must be at least as long as Entries(). A null page adds nothing.
void appendColours(xmlNodePtr root, const xfColorPage* page)
{
    if (!page)
        return;
    const std::vector<quint32>& colours = page->Colors();
    const std::vector<xfColourEntry>& entries = page->Entries();
    for (size_t i = 0; i < entries.size(); ++i)
        xfXmlNewTextChild(root, nullptr, entries[i].key, QString::number(qint32(colours[i])));
}

// findChildren searches recursively, so each widget below `top`, child windows included, gets its
// own repaint request. update() only queues the painting, so nothing is drawn before control
// returns to the event loop.
void redrawTree(QWidget* top)
{
    if (!top)
        return;
    top->update();
    for (QWidget* child : top->findChildren<QWidget*>())
        child->update();
}

} // namespace

xfColorsDlg::xfColorsDlg(xfDrawingStyle* style, QWidget* parent)
    : xfBaseDialog(2241, parent)
    , m_style(style)
{
    m_title.SetText(QStringLiteral("Gestione Colori"));
    const QChar right = QChar::fromLatin1(xfCurrentSessionConfig().QVDESIGNChar);
    // A null character becomes a blank, so the level rules need to test only for a blank and "Y".
    // Any other character leaves the three level buttons independent of each other.
    m_designRight = right.isNull() ? QLatin1Char(' ') : right;

    auto* outer = new QVBoxLayout(this);

    // The levels the style is saved for.
    auto* customize = new QGroupBox(this);
    customize->setObjectName(QStringLiteral("ctl%1").arg(IdCustomizeGroup));
    auto* levels = new QGridLayout(customize);
    levels->addWidget(newButton(IdDefault, customize, true), 0, 0);
    levels->addWidget(newButton(IdCompany, customize, true), 1, 0);
    m_companyEdit = new QLineEdit(customize);
    m_companyEdit->setObjectName(QStringLiteral("ctl%1").arg(IdCompanyEdit));
    levels->addWidget(m_companyEdit, 1, 1);
    levels->addWidget(newButton(IdUser, customize, true), 2, 0);
    m_userEdit = new QLineEdit(customize);
    m_userEdit->setObjectName(QStringLiteral("ctl%1").arg(IdUserEdit));
    levels->addWidget(m_userEdit, 2, 1);

    auto* options = new QGroupBox(this);
    options->setObjectName(QStringLiteral("ctl%1").arg(IdOptionsGroup));
    auto* resets = new QVBoxLayout(options);
    QPushButton* reset = newButton(IdReset, options, false);
    reset->setText(QStringLiteral("Reset"));
    resets->addWidget(reset);
    resets->addWidget(newButton(IdResetDefault, options, false));
    resets->addStretch(1);

    auto* top = new QHBoxLayout;
    top->addWidget(customize, 1);
    top->addWidget(options);
    outer->addLayout(top);

    m_placeholder = new QWidget(this);
    m_placeholder->setObjectName(QStringLiteral("ctl%1").arg(IdPlaceholder));
    auto* place = new QVBoxLayout(m_placeholder);
    place->setContentsMargins(1, 1, 1, 1);
    outer->addWidget(m_placeholder, 1);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = newButton(IdOk, this, false);
    QPushButton* cancel = newButton(IdCancel, this, false);
    ok->setDefault(true);
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    outer->addWidget(buttons);

    // The handlers hang on clicked, which setChecked does not emit. They can therefore switch one
    // another's buttons without setting off further handlers. The lookups by number need the
    // controls to exist already, so the connections come last.
    connect(button(IdDefault), &QPushButton::clicked, this, &xfColorsDlg::OnDefault);
    connect(button(IdUser), &QPushButton::clicked, this, &xfColorsDlg::OnUser);
    connect(button(IdCompany), &QPushButton::clicked, this, &xfColorsDlg::OnCompany);
    connect(reset, &QPushButton::clicked, this, &xfColorsDlg::OnReset);
    connect(button(IdResetDefault), &QPushButton::clicked, this, &xfColorsDlg::OnResetDefault);
    connect(ok, &QPushButton::clicked, this, &xfColorsDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

xfColorsDlg::~xfColorsDlg() = default;

// Null when the control is missing or is not a push button; isOn then answers false and setOn does
// nothing.
QPushButton* xfColorsDlg::button(int id) const
{
    return qobject_cast<QPushButton*>(xfGetDlgItem(const_cast<xfColorsDlg*>(this), id));
}

bool xfColorsDlg::isOn(int id) const
{
    QPushButton* b = button(id);
    return b && b->isChecked();
}

void xfColorsDlg::setOn(int id, bool on)
{
    if (QPushButton* b = button(id))
        b->setChecked(on);
}

int xfColorsDlg::OnInitDialog()
{
    m_title.LoadWithDefault(59052, QStringLiteral("Gestione Colori"));
    xfBaseDialog::OnInitDialog();
    SetControlText(IdDefault, 58202, QStringLiteral("Default"));
    SetControlText(IdCompany, 58055, QStringLiteral("Company"));
    SetControlText(IdUser, 58005, QStringLiteral("User"));
    if (auto* g = qobject_cast<QGroupBox*>(xfGetDlgItem(this, IdCustomizeGroup)))
        g->setTitle(xfLoadResourceString(58060, QStringLiteral("Customize Data")));
    if (auto* g = qobject_cast<QGroupBox*>(xfGetDlgItem(this, IdOptionsGroup)))
        g->setTitle(xfLoadResourceString(58037, QStringLiteral("Options")));
    SetControlText(IdOk, 58061, QStringLiteral("Save"));
    SetControlText(IdCancel, 58048, QStringLiteral("Cancel"));
    SetControlText(IdResetDefault, 59210, QStringLiteral("Reset to Default"));

    // The pages, in a tab window over the placeholder.
    m_tabs = new QTabWidget(m_placeholder);
    m_tabs->setObjectName(QStringLiteral("ctl%1").arg(IdTabs));
    m_placeholder->layout()->addWidget(m_tabs);
    // The pages are created without a parent; addTab hands them to the tab widget, which deletes
    // them together with the dialog.
    m_mainPage = new xfMainColorsDlg;
    m_systemPage = new xfRpgColorsDlg;
    m_attributePage = new xfDspatrColorsDlg;
    const struct {
        xfColorPage* page;
        int stringId;
        const char* def;
    } pages[] = {{m_mainPage, 59194, "Main Colors"},
                 {m_systemPage, 59200, "System Colors"},
                 {m_attributePage, 59206, "Display Attribute Colors"}};
    for (const auto& p : pages) {
        p.page->m_style = m_style;
        // Every page is filled now, not when its tab is first shown, so that
        // saving reads all 55 colours.
        p.page->OnInitDialog();
        m_tabs->addTab(p.page, xfLoadResourceString(p.stringId, QString::fromLatin1(p.def)));
    }
    m_tabs->setCurrentIndex(0);

    // The levels.
    xf400EnvironmentControl* env = xfGetEnvironment();
    m_user = env->GetUser();
    m_informationSystem = env->GetInformationSystem();
    // A blank right locks the default level and the user code but leaves the company code
    // editable. "Y" starts on the default level. For any other right nothing is switched on here,
    // so OnOK refuses to save until a level is picked.
    if (m_designRight == QLatin1Char(' ')) {
        if (QPushButton* b = button(IdDefault))
            b->setEnabled(false);
        m_userEdit->setEnabled(false);
        setOn(IdUser, true);
        setOn(IdCompany, true);
    } else if (m_designRight == QLatin1Char('Y')) {
        setOn(IdDefault, true);
    }
    UpdateData(false);
    return 1;
}

// Text passes between fields and members as it is; Apply does the trimming on its own copies.
void xfColorsDlg::UpdateData(bool save)
{
    if (save) {
        m_user = m_userEdit->text();
        m_informationSystem = m_companyEdit->text();
    } else {
        m_userEdit->setText(m_user);
        m_companyEdit->setText(m_informationSystem);
    }
}

void xfColorsDlg::OnDefault()
{
    // The button has already changed state when its click arrives, so isOn gives the new state.
    // Switching the default level on clears the other two, while switching it off selects nothing
    // in its place.
    if (m_designRight == QLatin1Char('Y') && isOn(IdDefault)) {
        setOn(IdUser, false);
        setOn(IdCompany, false);
    }
}

void xfColorsDlg::OnUser()
{
    if (m_designRight == QLatin1Char(' ')) {
        // The user level cannot be left.
        if (!isOn(IdUser))
            setOn(IdUser, true);
    } else if (m_designRight == QLatin1Char('Y') && isOn(IdUser)) {
        // Only the default level is excluded. Company stays as it is, because user and company
        // together form a level of their own.
        setOn(IdDefault, false);
    }
}

void xfColorsDlg::OnCompany()
{
    // With a blank right the company button may go on or off, but the user level is forced on each
    // time. The outcome is a file for the user or for the user and company, not one for the
    // company alone.
    if (m_designRight == QLatin1Char(' '))
        setOn(IdUser, true);
    else if (m_designRight == QLatin1Char('Y') && isOn(IdCompany))
        setOn(IdDefault, false);
}

// The pages are null until OnInitDialog has run, hence the tests.
void xfColorsDlg::loadPages(const xfDrawingStyle* style)
{
    if (m_mainPage)
        m_mainPage->LoadFromStyle(style);
    if (m_systemPage)
        m_systemPage->LoadFromStyle(style);
    if (m_attributePage)
        m_attributePage->LoadFromStyle(style);
    update();
}

void xfColorsDlg::OnReset()
{
    loadPages(m_style);
}

void xfColorsDlg::OnResetDefault()
{
    // This style is destroyed when the function returns, so a page must take its values during
    // LoadFromStyle and not keep the pointer.
    const auto builtIn = std::make_unique<xfDrawingStyle>();
    loadPages(builtIn.get());
}

void xfColorsDlg::OnOK()
{
    // A missing level button is treated like an empty choice: the message appears and the dialog
    // stays open.
    if (!button(IdDefault) || !button(IdUser) || !button(IdCompany)
        || (!isOn(IdDefault) && !isOn(IdUser) && !isOn(IdCompany))) {
        xfShowMessageBox(this, xfLoadResourceString(57347, QStringLiteral("Selezionare almeno un elemento di personalizzazione.")),
                         xfMbOk | xfMbIconError);
        return;
    }
    Apply();
    accept();
}

// The order of the calls fixes the order of the elements in the file. Once set as root, the
// element belongs to the document, so the returned pointer frees the whole tree. The result is
// null when no document could be created.
std::unique_ptr<xmlDoc, xfXmlDocDeleter> xfColorsDlg::buildDocument() const
{
    std::unique_ptr<xmlDoc, xfXmlDocDeleter> doc(xfXmlNewDocument());
    if (!doc)
        return doc;
    xmlNodePtr root = xmlNewDocNode(doc.get(), nullptr, BAD_CAST "XFGSTYLE", nullptr);
    xmlDocSetRootElement(doc.get(), root);
    appendColours(root, m_mainPage);
    appendColours(root, m_systemPage);
    appendColours(root, m_attributePage);
    return doc;
}

// Yields an empty array when no document could be built. Unlike Apply, it does not call
// StoreColors on the pages first.
QByteArray xfColorsDlg::StyleDocument() const
{
    QByteArray bytes;
    if (const auto doc = buildDocument())
        xfXmlDocumentToBuffer(doc.get(), bytes);
    return bytes;
}

int xfColorsDlg::Apply()
{
    // The fields and the pages are collected before anything else, since the file name is made
    // from the members and buildDocument reads the colours from the pages.
    UpdateData(true);
    if (m_mainPage)
        m_mainPage->StoreColors();
    if (m_systemPage)
        m_systemPage->StoreColors();
    if (m_attributePage)
        m_attributePage->StoreColors();

    const QString user = m_user.trimmed();
    const QString company = m_informationSystem.trimmed();
    const bool userOn = isOn(IdUser), companyOn = isOn(IdCompany);
    // The codes become a local file name and a host path: a chosen code
    // that is not a name the host could give is refused, never shortened
    // or passed over for another level.
    const bool userBad = userOn && !user.isEmpty() && !xfIsValidIbmiName(user);
    const bool companyBad = companyOn && !company.isEmpty() && !xfDrawingStyles::IsStyleNamePart(company);
    m_fileName.clear();
    // The default level wins over the others, whatever the codes say. Otherwise, with both levels
    // on, accepted codes USR1 and AB1 give "USR1_AB1.xml", and an empty company code gives
    // "USR1.xml".
    if (isOn(IdDefault))
        m_fileName = kDefaultFile;
    else if (userBad || companyBad)
        m_fileName.clear();
    else if (userOn && companyOn && !user.isEmpty() && !company.isEmpty())
        m_fileName = QStringLiteral("%1_%2.xml").arg(user, company);
    else if (userOn && !user.isEmpty())
        m_fileName = QStringLiteral("%1.xml").arg(user);
    else if (companyOn && !company.isEmpty())
        m_fileName = QStringLiteral("%1.xml").arg(company);
    // An empty name means a refused code or no usable code at all. The return comes before any
    // directory or file is touched.
    if (m_fileName.isEmpty()) {
        xfShowMessageBox(this, xfLoadResourceString(59197, QStringLiteral("Verify customization keys")), xfMbOk | xfMbIconError);
        return 0;
    }

    xf400EnvironmentControl* env = xfGetEnvironment();
    const QString folder = env->GetStylesDirectory();
    env->EnsureDirectory(folder);
    m_filePath = folder.endsWith(QLatin1Char('/')) ? folder + m_fileName : folder + QLatin1Char('/') + m_fileName;

    // The file is written whole or not at all; a read-only copy left by an
    // earlier download is made writable first.
    if (QFileInfo::exists(m_filePath))
        QFile::setPermissions(m_filePath, QFile::ReadOwner | QFile::WriteOwner);
    const auto doc = buildDocument();
    // Both a missing document and a save result of zero or less count as failure, which ends here
    // before anything is sent or reloaded.
    const bool written = doc && xfXmlSaveFile(m_filePath, doc.get()) > 0;
    if (!written) {
        xfTrace(QStringLiteral("xfColorsDlg::Apply: %1 not written").arg(m_filePath));
        xfShowMessageBox(this, xfLoadResourceString(64111, QStringLiteral("Impossibile scrivere il file di stile %1.")).arg(m_filePath),
                         xfMbOk | xfMbIconError);
        return 0;
    }
    QFile::setPermissions(m_filePath, QFile::ReadOwner | QFile::WriteOwner);

    // Every level but the installation's goes to the gateway's styles
    // folder, over a session of the signed-on user to the gateway the user
    // signed on to.
    if (m_fileName != kDefaultFile) {
        bool sent = false;
        // Without a session `sent` stays false and leads to the same warning as a failed transfer.
        // The session is released at the end of this block, before a message box can wait for the
        // user.
        if (std::unique_ptr<xfQuovane400Session> session = xfOpenEnvironmentSession()) {
            session->CheckIFSPath(kHostStylesFolder);
            sent = session->PutFileInIFS(m_filePath, kHostStylesFolder + m_fileName, 0) == 1;
        }
        // A failed transfer is only a warning: the local file remains, the styles are still
        // reloaded and the function still returns 1.
        if (!sent) {
            xfTrace(QStringLiteral("xfColorsDlg::Apply: %1 not sent").arg(m_fileName));
            xfShowMessageBox(this,
                             xfLoadResourceString(64110, QStringLiteral("Lo stile non è stato inviato al server.\n"
                                                        "Il file resta nella cartella locale:\n%1"))
                                 .arg(m_filePath),
                             xfMbOk | xfMbIconWarning);
        }
    }

    // Comes after the transfer, so that a file just sent is already in the host's folder when the
    // styles are fetched.
    env->GetDrawingStyles().DownloadHostStyles();
    redrawAfterSave();
    return 1;
}

void xfColorsDlg::redrawAfterSave()
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    // The messages live on the stack, so an observer must not keep the pointer after the call.
    // Both go out before the repaint is requested, which lets observers update their state first.
    xfJobMessage styles(1);
    env->UpdateAllObservers(nullptr, &styles);
    xfJobMessage answer(5);
    env->UpdateAllObservers(nullptr, &answer);
    QWidget* main = xfGetMainWindow();
    // `main` may be null, which redrawTree accepts. The owner's window is skipped below when it is
    // the main window, to avoid a second pass over the same widgets.
    redrawTree(main);
    // Without a main frame (a session shown on its own) the window the
    // dialog was opened over.
    if (QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr; owner && owner != main)
        redrawTree(owner);
}

// --- running ----------------------------------------------------------------------

int xfColorsDialogRunner::Run(xfColorsDlg& dialog)
{
    return dialog.exec();
}

xfColorsDialogRunner& xfGetColorsDialogRunner()
{
    static xfColorsDialogRunner modal;
    // The pointer is read on each call and is not owned, so a runner must stay alive while
    // installed; installing null brings the modal one back.
    return g_runner ? *g_runner : modal;
}

void xfSetColorsDialogRunner(xfColorsDialogRunner* runner)
{
    g_runner = runner;
}

void xfShowColorsDialog(QWidget* parent)
{
    // The dialog lives on the stack, so a runner must be done with it when Run returns. The
    // environment must already exist, as it is used here without a test.
    xfColorsDlg dialog(xfGetEnvironment()->GetDrawingStyle(), parent);
    xfGetColorsDialogRunner().Run(dialog);
}
