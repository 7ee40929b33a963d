/*
 * Shows the stored versions of a document link as rows to tick, and views, saves or removes the
 * ticked ones through the transfer agent. xfShowDocumentLinkDetails asks the host first and parses
 * its answer into the dialog's m_links; OnInitDialog then hands those links to the grid and signs
 * the agent on. The grid gives its ticks back as "kind:path" strings, which the three handlers
 * take apart with splitEntry. The kind number ties everything together: it is the bit in the
 * existence mask, the index into the path table and the key of the label list.
 */
#include "attachments/xfDocLinkDetailsDialog.h"

#include "attachments/xfAttachmentsServices.h"
#include "environment/ui/xfMainWindowAccessors.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfTrace.h"
#include "foundation/xfFileHelpers.h"
#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfResourceStrings.h"
#include "host/ui/xfMessageBox.h"
#include "host/xfQuovane400Session.h"
#include "queries/core/xfObjectURL.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The kinds the grid lists, in its order, with their labels.
const struct
{
    int index;
    const char* label;
} kListed[] = {{0, "Original"},
               {1, "Original Last Rev"},
               {2, "Public PDF"},
               {3, "Public PDF Last Rev"},
               {4, "Public PDF Signed"},
               {7, "Public PDF Timestamp"},
               {8, "Public Signed"},
               {11, "Public Timestamp"},
               {12, "Original Signed"},
               {14, "Original Signed Timestamp"}};

// The version a time stamp belongs to, or -1 for a kind that is none.
int stampedKind(int kind)
{
    // Kind 11 gives 8, for example, so OnView fetches version 8 into the same folder before it
    // opens the stamp.
    switch (kind) {
    case 7:
        return 2;
    case 11:
        return 8;
    case 14:
        return 12;
    case 18:
        return 15;
    default:
        return -1;
    }
}

// Undoes the format of GetSelectedItems: "07:/docs/a.pdf" gives kind 7 and "/docs/a.pdf". Only the
// first colon splits, so a path may hold colons itself. False without a colon, with a kind that is
// no number or with an empty path.
bool splitEntry(const QString& entry, int& kind, QString& path)
{
    const qsizetype colon = entry.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return false;
    bool ok = false;
    kind = entry.left(colon).toInt(&ok);
    path = entry.mid(colon + 1);
    return ok && !path.isEmpty();
}

} // namespace

xfDocLinkDetailsGrid::xfDocLinkDetailsGrid(QWidget* parent) : QTableWidget(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
}

void xfDocLinkDetailsGrid::SetupColumns()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(9);
    setFont(font);
    setRowCount(0);
    setColumnCount(3);
    // Column widths are multiples of the width of an "A" in the grid's font, so they follow the
    // font when it changes.
    const int w = QFontMetrics(font).horizontalAdvance(QLatin1Char('A'));
    setColumnWidth(0, 6 * w);
    setColumnWidth(1, 20 * w);
    setColumnWidth(2, 70 * w);
    verticalHeader()->setFixedWidth(3 * w);
    setHorizontalHeaderLabels({xfLoadResourceString(58230, "Select"), xfLoadResourceString(58232, "Category"), xfLoadResourceString(58231, "File Name")});
    // The check-box column is narrow, but never narrower than its heading.
    const QFontMetrics heading(horizontalHeader()->font());
    // The heading item exists only once the labels are set, so this has to come after
    // setHorizontalHeaderLabels.
    setColumnWidth(0, qMax(columnWidth(0), heading.horizontalAdvance(horizontalHeaderItem(0)->text()) + 2 * w));
}

// Builds the rows anew from the existence mask. A mask of 5 (bits 0 and 2) gives two rows,
// "Original" and "Public PDF", with row headers 1 and 3: the header is the kind plus one. Without
// links the grid ends up empty.
void xfDocLinkDetailsGrid::FillRows()
{
    setRowCount(0);
    if (!m_links)
        return;
    const CLinkPaths& paths = m_links->m_paths;
    QStringList headers;
    for (const auto& k : kListed) {
        if (!(paths.m_existsMask & (1u << k.index)))
            continue;
        const int row = rowCount();
        setRowCount(row + 1);
        auto* check = new QTableWidgetItem;
        check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        setItem(row, 0, check);
        auto* label = new QTableWidgetItem(QString::fromLatin1(k.label));
        label->setFlags(Qt::ItemIsEnabled);
        setItem(row, 1, label);
        auto* path = new QTableWidgetItem(paths.m_paths[k.index]);
        path->setFlags(Qt::ItemIsEnabled);
        // The kind travels with the path cell, because the row number says nothing about it once
        // missing kinds are skipped.
        path->setData(Qt::UserRole, k.index);
        setItem(row, 2, path);
        headers << QString::number(k.index + 1);
    }
    setVerticalHeaderLabels(headers);
    // Also needed on new rows: Qt draws a check box only for an item that has a check state, and
    // this is where the items get one.
    ClearSelection();
}

// Clears the ticks, not Qt's own selection, which the constructor turned off.
void xfDocLinkDetailsGrid::ClearSelection()
{
    for (int r = 0; r < rowCount(); ++r)
        SetChecked(r, false);
}

void xfDocLinkDetailsGrid::SetChecked(int row, bool on)
{
    // A row outside the grid has no item and is ignored.
    if (QTableWidgetItem* check = item(row, 0))
        check->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

int xfDocLinkDetailsGrid::GetSelectedItems(QStringList& items) const
{
    items.clear();
    for (int r = 0; r < rowCount(); ++r) {
        const QTableWidgetItem* check = item(r, 0);
        const QTableWidgetItem* path = item(r, 2);
        if (!check || check->checkState() != Qt::Checked || !path || path->text().isEmpty())
            continue;
        // Kind 7 is written "07". The path is put in last, so a "%1" inside it is not taken for a
        // placeholder.
        items << QStringLiteral("%1:%2").arg(path->data(Qt::UserRole).toInt(), 2, 10, QLatin1Char('0')).arg(path->text());
    }
    return int(items.size());
}

xfDocLinkDetailsDialog::xfDocLinkDetailsDialog(QWidget* parent) : xfBaseDialog(2215, parent)
{
    setObjectName(QStringLiteral("docLinkDetails"));
    m_titleId = 59045;
    m_title.SetText(QStringLiteral("Dettagli Documento Collegato"));
    auto* layout = new QHBoxLayout(this);
    m_grid = new xfDocLinkDetailsGrid(this);
    m_grid->setObjectName(QStringLiteral("ctl%1").arg(IdGrid));
    layout->addWidget(m_grid, 1);
    auto* buttons = new QVBoxLayout;
    auto button = [&](int id, const char* text) {
        auto* b = new QPushButton(QLatin1String(text), this);
        b->setObjectName(QStringLiteral("ctl%1").arg(id));
        buttons->addWidget(b);
        return b;
    };
    connect(button(IdView, "View"), &QPushButton::clicked, this, &xfDocLinkDetailsDialog::OnView);
    connect(button(IdSave, "Save"), &QPushButton::clicked, this, &xfDocLinkDetailsDialog::OnSave);
    connect(button(IdDelete, "Delete"), &QPushButton::clicked, this, &xfDocLinkDetailsDialog::OnDelete);
    buttons->addStretch(1);
    QPushButton* exit = button(IdExit, "Exit");
    exit->setDefault(true);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    layout->addLayout(buttons);
    resize(900, 320);
}

// m_links must be filled before this runs, since the rows and the Delete button are both set from
// it here and not refreshed later.
int xfDocLinkDetailsDialog::OnInitDialog()
{
    xfBaseDialog::OnInitDialog();
    SetControlText(IdView, 58088, QStringLiteral("Visualizza"));
    SetControlText(IdSave, 58061, QStringLiteral("Salva"));
    SetControlText(IdDelete, 58068, QStringLiteral("Elimina"));
    SetControlText(IdExit, 58073, QStringLiteral("Esci"));
    m_grid->SetupColumns();
    // The grid keeps a pointer to the dialog's own member, not a copy.
    m_grid->m_links = &m_links;
    m_grid->FillRows();
    // An environment given by the caller wins; the global one is only the fallback. With neither,
    // the agent gets no parameters.
    if (!m_environment)
        m_environment = xfGetEnvironment();
    // The gateway the client is signed on to, over its own scheme: never a
    // fixed host and port that would carry the password in the clear.
    if (m_environment)
        m_agent.SetParameters(m_environment->GetHostAndPort(), m_environment->GetUser(), m_environment->GetPassword(),
                              QString(), QString(), m_environment->GetSettingsSection(), 0, 0, m_environment->IsSSL());
    // Delete is offered only when the host's answer carries "S" in XLKDDE.
    if (QWidget* del = xfGetDlgItem(this, IdDelete))
        del->setEnabled(m_links.m_auth.Value("XLKDDE") == QLatin1String("S"));
    return 1;
}

// Fetches one host file into `folder`, keeping its name: the trailing slash gives the agent a
// folder as target, and OnView looks there for xfLocalNameOfHostObject(path).
bool xfDocLinkDetailsDialog::download(const QString& path, const QString& folder)
{
    m_agent.SetFiles(folder + QLatin1Char('/'), path, 0);
    return m_agent.Download() == 1;
}

// Views the first ticked entry that splits cleanly; further ticks are ignored. A time stamp is
// fetched together with the version it belongs to, while other kinds are resolved through
// xfObjectURL.
void xfDocLinkDetailsDialog::OnView()
{
    QStringList items;
    m_grid->GetSelectedItems(items);
    int kind = -1;
    QString path;
    for (const QString& entry : items)
        if (splitEntry(entry, kind, path))
            break;
    if (!path.isEmpty() && m_environment) {
        const int stamped = stampedKind(kind);
        if (stamped >= 0) {
            const QString folder = m_environment->GetObjectsCacheDirectory() + QStringLiteral("/Signed");
            // Emptied first, so that the folder holds just this stamp and its version, not files
            // of an earlier view.
            QDir(folder).removeRecursively();
            QDir().mkpath(folder);
            // The stamped version is fetched only if the host has it, and it is not opened itself.
            // The stamp is opened even when this download fails.
            if (m_links.m_paths.m_existsMask & (1u << stamped))
                download(m_links.m_paths.m_paths[stamped], folder);
            if (download(path, folder))
                xfGetAttachmentsServices().OpenReceivedFile(
                    QDir(folder).filePath(xfLocalNameOfHostObject(path)));
        } else {
            xfObjectURL url(path, QString());
            url.LoadConnectionSettings();
            url.m_skipCache = 1;
            url.m_synchronisedImage = 1;
            QString local;
            int linkKind = 0;
            // A file is opened only for result 3 together with a local path.
            if (url.ResolveURL(path, local, linkKind) == 3 && !local.isEmpty())
                xfGetAttachmentsServices().OpenReceivedFile(local);
        }
    }
    m_grid->ClearSelection();
}

// With nothing ticked the user is not asked for a folder. Cancelling the folder choice keeps the
// ticks, so Save can be pressed again.
void xfDocLinkDetailsDialog::OnSave()
{
    QStringList items;
    if (!m_grid->GetSelectedItems(items))
        return;
    const QString folder = xfGetAttachmentsServices().SelectDestinationFolder(this);
    if (folder.isEmpty())
        return;
    // Each entry is fetched on its own; a failed one does not stop those after it.
    for (const QString& entry : items) {
        int kind = -1;
        QString path;
        if (splitEntry(entry, kind, path))
            download(path, folder);
    }
    xfGetAttachmentsServices().OpenFolder(folder);
    m_grid->ClearSelection();
}

void xfDocLinkDetailsDialog::OnDelete()
{
    QStringList items;
    if (!m_grid->GetSelectedItems(items))
        return;
    if (xfShowMessageBox(this, QStringLiteral("Do you really want to delete selected files?"), xfMbYesNo | xfMbIconError)
        == xfIdYes) {
        const bool signedToo = m_links.m_auth.Value("XLKAFI") == QLatin1String("S");
        for (const QString& entry : items) {
            int kind = -1;
            QString path;
            // Kinds 0 and 1, the originals, are skipped whatever the rights. Kinds from 4 up need
            // "S" in XLKAFI, so without it only 2 and 3 can be removed.
            if (!splitEntry(entry, kind, path) || kind <= 1 || (kind >= 4 && !signedToo))
                continue;
            m_agent.SetFiles(QString(), path, 0);
            if (!m_agent.RemoveRemoteObject())
                xfTrace(QStringLiteral("xfDocLinkDetailsDialog: %1 not removed").arg(path));
        }
    }
    m_grid->ClearSelection();
    // The dialog closes after either answer. Its rows were filled once at the start and would
    // still list versions that have just been removed.
    reject();
}

int xfShowDocumentLinkDetails(xfQuovane400Session* session, const QString& linkText, QWidget* parent,
                              const QString& library)
{
    if (!session || linkText.trimmed().isEmpty())
        return 0;
    xf400EnvironmentControl* env = xfGetEnvironment();
    auto literal = [](const QString& value, int width) {
        // Pads or cuts to the exact width first and doubles the quotes afterwards, so the width
        // counts the characters the program receives. With width 5, O'X becomes 'O''X  ', which is
        // five characters again on the host.
        QString v = value.leftJustified(width, QLatin1Char(' '), true);
        v.replace(QLatin1Char('\''), QStringLiteral("''"));
        return QStringLiteral("'%1'").arg(v);
    };
    const QString programs = xfAttachmentNames::Library();
    // All five values are put in by one arg call, so a "%" followed by a digit in the link text
    // stays as it is.
    const QString command = QStringLiteral("CALL PGM(%1/%2) PARM(%3 %4 %5)")
                                .arg(programs, xfAttachmentNames::DetailsProgram(),
                                     literal(library.isEmpty() ? programs : library, 10),
                                     literal(linkText, 256), literal(env ? env->GetUser() : QString(), 10));
    QString answer;
    xfGetTempFileName(answer, QStringLiteral("@QV"));
    xfDoWaitCursor(1);
    const int asked = session->ExecuteCommand(command, answer);
    xfDoWaitCursor(-1);
    // Made before the answer is read, so that ParseAnswer fills the dialog's own m_links. It is
    // run only if exactly 1 comes back.
    xfDocLinkDetailsDialog dialog(parent);
    const int parsed = asked ? dialog.m_links.ParseAnswer(answer) : 0;
    // The temporary file goes on every outcome, before the result is looked at.
    QFile::remove(answer);
    if (parsed != 1)
        return 0;
    dialog.m_environment = env;
    dialog.m_session = session;
    xfGetAttachmentsServices().RunDocLinkDetails(dialog);
    return 1;
}
