/*
 * Lists a user's print-box entries and fetches the document behind the one that is double-clicked.
 * OnInitDialog passes job and format to the grid, then calls LoadList, which has the host write
 * the list and reads it into m_list, and FillRows, which draws it. Row r shows m_list[r], so rows
 * and list have to change together. A double click on a cell picks a link and passes it to
 * FetchDocument, which records the local copy in the entry; one on a row header accepts the dialog
 * instead.
 */
#include "attachments/xfPrintBoxSelectDialog.h"
#include "attachments/xfAttachmentsServices.h"
#include "environment/ui/xf400UIEnvironmentControl.h"

#include "environment/ui/xfMainWindowAccessors.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfDrawingStyle.h"
#include "environment/xfProfileSettings.h"
#include "environment/xfSettingsCatalogue.h"
#include "environment/xfTrace.h"
#include "foundation/xfFileHelpers.h"
#include "foundation/xfResourceStrings.h"
#include "host/xfQuovane400Session.h"
#include "model/xfFormatModel.h"
#include "queries/core/xfJobModel.h"
#include "queries/core/xfObjectURL.h"

#include <QFile>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace {

// Sizes the width, heading and value arrays alike, which are matched by position; a new column
// needs a slot in each.
constexpr int kColumns = 9;

QString tableText(int id)
{
    return xfLoadResourceString(id);
}

xfQuovane400Session* sessionOf(xfFormatModel* format)
{
    // Null without a format, and also when its session is of another class, so callers test the
    // result before they use it.
    return format ? dynamic_cast<xfQuovane400Session*>(format->GetSession()) : nullptr;
}

// Host calls go through the record format QVT2 when the format has one.
xfFormatModel* hostModel(xfFormatModel* format)
{
    if (!format)
        return nullptr;
    if (xfFormatModel* child = format->FindFormatByName(QStringLiteral("QVT2")))
        return child;
    return format;
}

// The last part of a host path, never a way out of the folder it lands in.
QString baseNameOf(const QString& path)
{
    // "/BOX/A.PDF" gives "A.PDF", and a path without a slash is returned whole. "/BOX/" and
    // "/BOX/.." give an empty name, which FetchDocument refuses.
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    return name == QLatin1String(".") || name == QLatin1String("..") ? QString() : name;
}

} // namespace

xfPrintBoxSelectDialogGrid::xfPrintBoxSelectDialogGrid(QWidget* parent) : QTableWidget(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QTableWidget::cellDoubleClicked, this, &xfPrintBoxSelectDialogGrid::OnCellDoubleClick);
    // A row header has no column, so -1 is passed; OnCellDoubleClick takes that to mean "choose
    // this row and close".
    connect(verticalHeader(), &QHeaderView::sectionDoubleClicked, this, [this](int row) { OnCellDoubleClick(row, -1); });
}

// Has to run before LoadList, which does nothing without a job and a format.
void xfPrintBoxSelectDialogGrid::Initialize(xfJobModel* job, xfFormatModel* format, xfPrintBoxSelectDialog* dialog)
{
    m_job = job;
    m_format = format;
    m_dialog = dialog;
}

void xfPrintBoxSelectDialogGrid::SetupColumns()
{
    // Where the desktop has no Arial the sans face the client ships stands
    // in, not whichever face the desktop's font settings alias to it.
    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
    font.setPointSize(8);
    setFont(font);
    setRowCount(0);
    setColumnCount(kColumns);
    const int w = QFontMetrics(font).horizontalAdvance(QLatin1Char('A'));
    // Widths count "A"s of the grid's font. The heading ids are not in running order: the fifth
    // column takes 58189 and the seventh 58186, to match the values in FillRows.
    const int widths[kColumns] = {30, 10, 10, 8, 10, 3, 6, 10, 6};
    const int headers[kColumns] = {58182, 58183, 58184, 58185, 58189, 58190, 58186, 58187, 58188};
    QStringList labels;
    for (int c = 0; c < kColumns; ++c) {
        setColumnWidth(c, widths[c] * w);
        labels << tableText(headers[c]);
    }
    setHorizontalHeaderLabels(labels);
    verticalHeader()->setFixedWidth(3 * w);
}

// Drops rows and entries together, so that no row number is left pointing past the end of m_list.
void xfPrintBoxSelectDialogGrid::ClearList()
{
    setRowCount(0);
    m_rows = 0;
    m_list.clear();
}

// Returns the number of entries held. Each early return leaves m_list as it was, so a caller that
// wants no old entries after a failure calls ClearList first, as OnModify does. A blank user
// stands for the signed-on one.
int xfPrintBoxSelectDialogGrid::LoadList(const QString& user)
{
    xfDoWaitCursor(1);
    // Takes the wait cursor back on whichever return is reached.
    struct Done {
        ~Done() { xfDoWaitCursor(-1); }
    } done;
    QString who = user;
    if (who.trimmed().isEmpty())
        if (xf400EnvironmentControl* env = xfGetEnvironment())
            who = env->GetUser();
    if (!m_job || !m_format)
        return int(m_list.size());
    // The job key names the list file on the host: it goes into the command that writes the list
    // and into the path it is then read from.
    const QString jobKey = m_format->m_header[xfFormatModel::JobKey].trimmed();
    const QString command = xfPrintBoxListCommand(who, jobKey);
    if (command.isEmpty()) {
        xfTrace(QStringLiteral("xfPrintBoxSelectDialogGrid::LoadList: %1 is no user name").arg(who));
        return int(m_list.size());
    }
    QString temp;
    xfGetTempFileName(temp, QStringLiteral("@QV"));
    // The program leaves the list where the job's key names it; there is no
    // result file to fetch with the command itself.
    if (!m_job->RunJobCommandToFile(m_format, command, temp, false, QStringLiteral("EXECSCMD")))
        return int(m_list.size());
    xfQuovane400Session* session = sessionOf(m_format);
    if (!session || session->GetIFSObject(xfPrintBoxListPath(jobKey), temp, 1, 1, 0) != 1)
        return int(m_list.size());
    QFile in(temp);
    if (!in.open(QIODevice::ReadOnly))
        return int(m_list.size());
    return xfReadPrintBoxList(in.readAll(), m_list);
}

int xfPrintBoxSelectDialogGrid::FillRows()
{
    // An empty list returns before the rows are touched, so whatever the grid shows stays;
    // clearing it is left to ClearList.
    if (m_list.empty())
        return 0;
    // Going through zero rows drops the old items before the new ones are made.
    setRowCount(0);
    setRowCount(int(m_list.size()));
    QColor even = Qt::white;
    if (xf400EnvironmentControl* env = xfGetEnvironment()) {
        const QString name = m_format ? m_format->GetTopFormat()->m_header[xfFormatModel::DisplayFileLibrary] : QString();
        if (xfDrawingStyle* style = env->GetDrawingStyle(name)) {
            // The colour has red in its lowest byte: 0x00F0E0D0 gives red 208, green 224 and blue
            // 240.
            const quint32 bgr = style->m_background;
            even = QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
        }
    }
    for (int r = 0; r < int(m_list.size()); ++r) {
        const xfPrintBox& e = *m_list[size_t(r)];
        // Slots 2 and 5 stay blank here: the date is put in when the item is made, and column 5
        // shows only a picture.
        const QString values[kColumns] = {e.m_description, e.m_name,    QString(),      e.m_time,     e.m_status,
                                          QString(),       e.m_spoolNumber, e.m_jobName, e.m_jobNumber};
        for (int c = 0; c < kColumns; ++c) {
            auto* item = new QTableWidgetItem(c == 2 ? e.m_date : values[c]);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            // Rows count from 1: the second, fourth, … take the style's colour.
            item->setBackground(r % 2 ? even : QColor(Qt::white));
            // The small document-link picture.
            if (c == 5)
                item->setIcon(style()->standardIcon(QStyle::SP_FileLinkIcon));
            setItem(r, c, item);
        }
    }
    m_rows = int(m_list.size());
    return m_rows;
}

// The entry of the topmost selected row, or null when none is selected. The pointer is borrowed
// from m_list, so it must not be kept past ClearList or a reload.
xfPrintBox* xfPrintBoxSelectDialogGrid::SelectedEntry() const
{
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    int row = rows.isEmpty() ? -1 : rows.first().row();
    for (const QModelIndex& i : rows)
        row = std::min(row, i.row());
    return row >= 0 && row < int(m_list.size()) ? m_list[size_t(row)].get() : nullptr;
}

void xfPrintBoxSelectDialogGrid::OnCellDoubleClick(int row, int column)
{
    if (m_list.empty() || row < 0 || row >= int(m_list.size()))
        return;
    xfDoWaitCursor(1);
    // Selected before the dialog can be accepted, so that SelectedEntry finds this row afterwards.
    selectRow(row);
    xfDoWaitCursor(-1);
    if (column < 0) {
        if (m_dialog)
            m_dialog->accept();
        return;
    }
    xfPrintBox* entry = m_list[size_t(row)].get();
    // An empty link means there is nothing to fetch, and the dialog just stays open.
    QString link = xfChoosePrintBoxLink(*entry);
    if (!link.isEmpty())
        FetchDocument(link, entry, true);
}

bool xfPrintBoxSelectDialogGrid::FetchDocument(QString& link, xfPrintBox* entry, bool open)
{
    if (!entry)
        return false;
    xfFormatModel* host = hostModel(m_format);
    xfQuovane400Session* session = sessionOf(host);
    link = link.toUpper();
    const QString library = host ? host->GetTopFormat()->m_header[xfFormatModel::DisplayFileLibrary] : QString();
    if (link.startsWith(QLatin1String("EXEI://"))) {
        if (!m_job)
            return false;
        xfQuovane400ResponseEx& answer = m_job->GetDecoder();
        // The decoder is shared with the job's other calls. Without this, an action left from an
        // earlier answer could be taken for this program's, as the action alone decides what
        // follows.
        answer.m_action.clear();
        m_job->RunJobCommandToFile(host, link.mid(7), QString(), false, QStringLiteral("EXECI"));
        // The program answers with what to do with the object it made, an
        // action outside the table of codes.
        const QString action = answer.m_action.trimmed().toUpper();
        const QString object = answer.m_commandResult;
        if (action == QLatin1String("OPEN")) {
            // The program's object is the environment's to open (fetched,
            // run or shown as its kind says); nothing was taken here.
            xfTrace(QStringLiteral("xfPrintBoxSelectDialogGrid::FetchDocument: open %1").arg(object));
            if (!object.isEmpty())
                xfGetUIEnvironment()->ExecuteObject(object, host);
            return false;
        }
        // Only a full host path can be fetched and then removed, and both steps need the session.
        if (action != QLatin1String("OPENDELETE") || !object.startsWith(QLatin1Char('/')) || !session)
            return false;
        xfObjectURL url(object, library);
        url.LoadConnectionSettings();
        QString local;
        url.GetCachePath(object, local);
        // Returning here keeps the host object, so a failed fetch loses nothing.
        if (local.isEmpty() || !url.FetchIFSObject(*session, object, local))
            return false;
        entry->m_localFile = local;
        // The copy just fetched is opened as it is, before its host object
        // goes: no second fetch.
        if (open)
            xfGetAttachmentsServices().OpenReceivedFile(local);
        // Comes last: the host object goes only once the local copy exists.
        session->RemoveIFSObject(object);
        return true;
    }
    if (link.startsWith(QLatin1Char('/'))) {
        const QString name = baseNameOf(link);
        if (name.isEmpty() || !session)
            return false;
        xf400EnvironmentControl* env = xfGetEnvironment();
        if (!env)
            return false;
        // The copy lands straight in the cache folder under the last part of the link, so
        // "/BOX/A.PDF" becomes "A.PDF" there. Unlike OPENDELETE, this road leaves the host file in
        // place.
        const QString local = env->GetObjectsCacheDirectory() + QLatin1Char('/') + name;
        if (session->GetIFSObject(link, local, 1, 0, 0) != 1)
            return false;
        entry->m_localFile = local;
        if (open)
            xfGetAttachmentsServices().OpenReceivedFile(local);
        return true;
    }
    return false;
}

// The texts set here are first values; OnInitDialog puts resource strings over the Modify button
// and the user label.
xfPrintBoxSelectDialog::xfPrintBoxSelectDialog(QWidget* parent) : xfBaseDialog(6025, parent)
{
    setObjectName(QStringLiteral("printBox"));
    m_titleId = 59034;
    m_title.SetText(QStringLiteral("Quovane400 - PrintBox"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* userGroup = new QGroupBox(this);
    userGroup->setObjectName(QStringLiteral("ctl%1").arg(IdGroup1));
    auto* u = new QHBoxLayout(userGroup);
    auto* label = new QLabel(QStringLiteral("Utente"), userGroup);
    label->setObjectName(QStringLiteral("ctl%1").arg(IdUserLabel));
    auto* user = new QLineEdit(userGroup);
    user->setObjectName(QStringLiteral("ctl%1").arg(IdUser));
    user->setMaxLength(10);
    auto* modify = new QPushButton(QStringLiteral("Modifica"), userGroup);
    modify->setObjectName(QStringLiteral("ctl%1").arg(IdModify));
    // As the default button it takes Enter from the user field, which reloads the list instead of
    // closing the dialog.
    modify->setDefault(true);
    u->addWidget(label);
    u->addWidget(user);
    u->addWidget(modify);
    top->addWidget(userGroup);
    auto* buttonGroup = new QGroupBox(this);
    buttonGroup->setObjectName(QStringLiteral("ctl%1").arg(IdGroup2));
    auto* b = new QHBoxLayout(buttonGroup);
    auto* ok = new QPushButton(QStringLiteral("OK"), buttonGroup);
    ok->setObjectName(QStringLiteral("ctl%1").arg(int(IdOk)));
    auto* cancel = new QPushButton(QStringLiteral("Annulla"), buttonGroup);
    cancel->setObjectName(QStringLiteral("ctl%1").arg(int(IdCancel)));
    b->addWidget(ok);
    b->addWidget(cancel);
    top->addWidget(buttonGroup);
    top->addStretch(1);
    layout->addLayout(top);
    m_grid = new xfPrintBoxSelectDialogGrid(this);
    m_grid->setObjectName(QStringLiteral("ctl%1").arg(IdGrid));
    layout->addWidget(m_grid, 1);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(modify, &QPushButton::clicked, this, &xfPrintBoxSelectDialog::OnModify);
    resize(820, 300);
}

// m_job and m_format must be set before this runs, as the grid gets them here and loads the list
// at once.
int xfPrintBoxSelectDialog::OnInitDialog()
{
    xfBaseDialog::OnInitDialog();
    SetControlText(IdModify, 58066, QStringLiteral("Modify"));
    SetControlText(IdUserLabel, 58005, QStringLiteral("User"));
    // Only the exact value "Y" lets the user look at another user's box; a missing setting counts
    // as "N".
    const bool others = xfGetProfileString(QString::fromLatin1(xfSettings::kSectionApplications),
                                           QString::fromLatin1(xfSettings::kPrintBoxSwitch), QStringLiteral("N"))
                        == QLatin1String("Y");
    if (QWidget* w = xfGetDlgItem(this, IdUser))
        w->setEnabled(others);
    if (QWidget* w = xfGetDlgItem(this, IdModify))
        w->setEnabled(others);
    m_grid->Initialize(m_job, m_format, this);
    m_grid->SetupColumns();
    xf400EnvironmentControl* env = xfGetEnvironment();
    m_user = env ? env->GetUser() : QString();
    m_grid->LoadList(m_user);
    m_grid->FillRows();
    // The edit starts with the same text as m_user, which is what OnModify compares against.
    if (auto* edit = qobject_cast<QLineEdit*>(xfGetDlgItem(this, IdUser)))
        edit->setText(m_user);
    return 1;
}

void xfPrintBoxSelectDialog::OnModify()
{
    auto* edit = qobject_cast<QLineEdit*>(xfGetDlgItem(this, IdUser));
    const QString typed = edit ? edit->text() : QString();
    // Unchanged text costs no host call, so pressing Modify again does not refresh the list.
    if (typed == m_user)
        return;
    m_user = typed;
    // Must come before LoadList: if loading fails the old entries would otherwise remain and be
    // shown under the new user's name. A blank field loads the signed-on user's list.
    m_grid->ClearList();
    m_grid->LoadList(m_user);
    m_grid->FillRows();
}
