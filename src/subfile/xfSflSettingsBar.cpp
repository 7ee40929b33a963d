// The settings bar: seven list buttons, the list editor and the save,
// delete and close buttons. Every change of a list is applied to the bound
// grid at once; save and delete keep the result on the host.
#include "subfile/xfSflSettingsBar.h"

#include "bars/xfCommandDrag.h"
#include "bars/xfDialogRunner.h"
#include "environment/ui/xfMainWindowAccessors.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfGatewayNames.h"
#include "environment/xfHttpServerEnvironment.h"
#include "environment/xfSessionConfig.h"
#include "foundation/xfFileHelpers.h"
#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfResourceStrings.h"
#include "host/ui/xfMessageBox.h"
#include "model/xfFormatModel.h"
#include "model/xfSflSetting.h"
#include "model/xfSflSettingsManager.h"
#include "model/xfSubfileModel.h"
#include "shell/xfDrawingAndFormatting.h"
#include "shell/xfSflSettingsSaveDlg.h"
#include "subfile/xfSubfileControl.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMimeData>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// String resource id of the question DeleteCurrentSettings asks before it clears anything.
constexpr int kDeleteQuestion = 57375;
// Save and delete need this gateway or a later one.
constexpr const char* kSettingsGateway = "4.0.0.2";

// One row of the button tables. CreateButtons turns a row into a button, and SetTitle reads the
// same row again for the caption of the group box, so a label needs changing in one place.
struct ButtonDef
{
    // String resource id, handed to xfLoadResourceString together with the built-in text in label.
    int labelId;
    const char* label;
    // Stored in the button's m_token. AddTotalsEntry does not read it: that method matches its own
    // names, where the total is "TOTAL" and not the "SUM" used here.
    const char* token;
    // Bare file name; pictureOf builds both the local and the server path from it.
    const char* picture;
};

// The sort button shows "sort_ascending.zdf" and fetches it by that name.
const ButtonDef kSettingButtons[7] = {
    {7416, "Raggruppamento", "", "branch_element.zdf"}, {7417, "Ordinamento", "", "sort_ascending.zdf"},
    {7418, "Conteggio", "COUNT", "add.zdf"},             {7419, "Media", "AVG", "percent.zdf"},
    {7420, "Massimo", "MAX", "arrow_up_green.zdf"},      {7421, "Minimo", "MIN", "arrow_down_green.zdf"},
    {7422, "Totale", "SUM", "data.zdf"}};
const ButtonDef kActionButtons[3] = {{58061, "Salva", "", "save_as.zdf"},
                                     {58068, "Elimina", "", "delete.zdf"},
                                     {58073, "Esci", "", "exit.zdf"}};

// Gives the 16 by 16 picture of a button, or a null pixmap while the drawing object or the
// environment does not exist yet. "add.zdf" becomes the resource directory plus "/add.zdf" locally
// and "/res/add.zdf" on the server.
QPixmap pictureOf(const char* name)
{
    xfDrawingAndFormatting* drawing = xfGetDrawingAndFormatting();
    xf400EnvironmentControl* env = xfGetEnvironment();
    if (!drawing || !env)
        return {};
    const QString file = QString::fromLatin1(name);
    return drawing->LoadServerIcon(env->GetResourceDirectory() + QLatin1Char('/') + file,
                                   QStringLiteral("/res/") + file, 16, 16);
}

// Build text of the connected gateway, empty as long as there is no environment or no server
// environment.
QString gatewayVersion()
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    return env && env->m_serverEnvironment ? env->m_serverEnvironment->m_gatewayBuild : QString();
}

// Null for a null grid as well as for a grid without a model, so callers need one test for both
// cases.
xfSubfileModel* modelOf(xfSubfileControl* grid)
{
    return grid ? grid->GetSubfileModel() : nullptr;
}

} // namespace

// --- the buttons -----------------------------------------------------------------------

QMimeData* xfSflSettingsBtn::MakeHeadingsMimeData(const QString& text)
{
    auto* data = new QMimeData;
    data->setText(text);
    // The private format is the process token in hex, a line feed, then the headings in UTF-8. Hex
    // digits never contain a line feed, so the first one in the payload ends the token even when
    // the headings have line feeds of their own. ReadHeadingsText depends on this layout, so
    // change both together.
    data->setData(QLatin1String(kHeadingsMimeType), xfCommandDrag::ProcessToken().toHex() + '\n' + text.toUtf8());
    return data;
}

bool xfSflSettingsBtn::ReadHeadingsText(const QMimeData* data, QString& text)
{
    // Only headings dragged in this process: another program's drop adds
    // nothing.
    text.clear();
    if (!data || !data->hasFormat(QLatin1String(kHeadingsMimeType)))
        return false;
    const QByteArray payload = data->data(QLatin1String(kHeadingsMimeType));
    const qsizetype line = payload.indexOf('\n');
    // A line feed that is missing (-1) or stands first (0) means there is no token, and the data
    // is refused with text left empty.
    if (line <= 0 || payload.left(line) != xfCommandDrag::ProcessToken().toHex())
        return false;
    text = QString::fromUtf8(payload.mid(line + 1));
    return true;
}

xfSflSettingsBtn::xfSflSettingsBtn(int kind, const QString& token, xfSflSettingsBar* bar)
    : xfBarButton(bar)
    , m_kind(kind)
    , m_token(token)
    , m_bar(bar)
{
    // The constructor is shared by list and action buttons. Kind 0 marks an action button, which
    // takes no drops; kinds 1 to 7 are the list buttons.
    setFlat(true);
    m_flatMark = true;
    m_settingsMark = true;
    setAcceptDrops(kind >= 1);
}

void xfSflSettingsBtn::dragEnterEvent(QDragEnterEvent* event)
{
    QString text;
    if (m_kind >= 1 && ReadHeadingsText(event->mimeData(), text)) {
        // The action is set to copy in all three drag handlers, whatever the source proposed, so
        // the source is not told to move its headings away.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void xfSflSettingsBtn::dragMoveEvent(QDragMoveEvent* event)
{
    QString text;
    if (m_kind >= 1 && ReadHeadingsText(event->mimeData(), text)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void xfSflSettingsBtn::dropEvent(QDropEvent* event)
{
    if (OnDrop(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

// Control passes from here to ParseDroppedText, which extends m_entries, and then to
// ApplyToSubfile, which sends the new list to the grid. The result only tells dropEvent whether to
// accept the event.
int xfSflSettingsBtn::OnDrop(const QMimeData* data)
{
    QString text;
    if (m_kind < 1 || !m_bar || !ReadHeadingsText(data, text))
        return 0;
    // Without a subfile model the drop still counts as handled, but no entry is added.
    if (!modelOf(m_bar->GetGrid()))
        return 1;
    if (ParseDroppedText(text))
        ApplyToSubfile(true);
    return 1;
}

bool xfSflSettingsBtn::ParseDroppedText(const QString& text)
{
    const xfSflSettingsInfoList items = xfParseDroppedHeadings(text);
    // Looked up on each drop, because the grouping list may have changed since the last one. Only
    // kinds 3 to 7 are checked against it; grouping and sort take a heading that is already a
    // level.
    const xfSflSettingsBtn* grouping = m_bar ? m_bar->GetSettingButton(1) : nullptr;
    bool taken = false;
    for (const xfSflSettingsInfo& item : items) {
        // A grouping level does not take totals of its own.
        if (m_kind >= 3 && grouping
            && std::find(grouping->m_entries.begin(), grouping->m_entries.end(), item) != grouping->m_entries.end())
            continue;
        m_entries.push_back(item);
        taken = true;
    }
    return taken || !items.empty();
}

void xfSflSettingsBtn::RebuildFromListTexts(const QStringList& texts)
{
    // The old entries are passed in along with the texts, because the list box holds headings only
    // and the entries are built again from both. The grid is then updated without refilling the
    // list box, which already shows the new order.
    m_entries = xfRebuildFromListTexts(texts, m_entries);
    if (m_bar && modelOf(m_bar->GetGrid()))
        ApplyToSubfile(false);
}

// Changes only this button's entries. ApplyToSubfile of the grouping button calls it and sends the
// resulting sort text itself, so nothing is applied here.
void xfSflSettingsBtn::RebuildSortFromGrouping(const xfSflSettingsInfoList& grouping)
{
    m_entries = xfSortAfterGrouping(grouping, m_entries);
}

// Turns the entries into setting texts for the grid. A grouping change sends two texts, the
// grouping and then the sort order rebuilt from it; a sort change sends one; a change of any total
// sends one text built from all five totals lists.
void xfSflSettingsBtn::ApplyToSubfile(bool refreshList)
{
    if (!m_bar)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The list box is refilled only when it is showing this button's list; a drop on another
    // button leaves the list on view alone.
    if (refreshList && m_bar->GetListMode() == m_kind)
        m_bar->ShowList(m_kind);
    xfSubfileControl* grid = m_bar->GetGrid();
    if (modelOf(grid)) {
        QStringList items;
        if (m_kind == 1) {
            items << xfBuildGroupingText(m_entries);
            if (xfSflSettingsBtn* sort = m_bar->GetSettingButton(2)) {
                sort->RebuildSortFromGrouping(m_entries);
                items << xfBuildSortText(sort->m_entries);
            }
        } else if (m_kind == 2) {
            items << xfBuildSortText(m_entries);
        } else if (m_kind >= 3) {
            // Totals travel as one text, so a change to the maximum list, for example, sends
            // count, average, minimum and total again with it.
            items << xfBuildTotalsText(m_bar->TotalsLists());
        }
        grid->ApplySettingsItems(items);
    }
    // Override cursors are stacked in Qt, so each one set needs its restore. The early return
    // above comes before the cursor is set; a new return between the two would leave the wait
    // cursor on.
    QApplication::restoreOverrideCursor();
}

// --- the list editor ----------------------------------------------------------------------

xfSflSettingsList::xfSflSettingsList(xfSflSettingsBar* bar)
    : QWidget(bar)
    , m_bar(bar)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* strip = new QHBoxLayout;
    strip->setContentsMargins(0, 0, 0, 0);
    strip->addStretch(1);
    auto tool = [this, strip](const char* name, QStyle::StandardPixmap icon, const char* tip) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setIcon(style()->standardIcon(icon));
        b->setToolTip(QString::fromUtf8(tip));
        b->setAutoRaise(true);
        strip->addWidget(b);
        return b;
    };
    m_delete = tool("deleteEntry", QStyle::SP_TrashIcon, "Elimina");
    m_up = tool("moveUp", QStyle::SP_ArrowUp, "Su");
    m_down = tool("moveDown", QStyle::SP_ArrowDown, "Giù");
    column->addLayout(strip);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ctl%1").arg(xfSflSettingsBar::IdListBox));
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    m_list->setDefaultDropAction(Qt::MoveAction);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    column->addWidget(m_list, 1);
    connect(m_delete, &QToolButton::clicked, this, &xfSflSettingsList::OnDelete);
    connect(m_up, &QToolButton::clicked, this, &xfSflSettingsList::OnMoveUp);
    connect(m_down, &QToolButton::clicked, this, &xfSflSettingsList::OnMoveDown);
    // Only a drag inside the list arrives here. The up, down and delete buttons use takeItem and
    // insertItem, which signal removed and inserted rows instead, so they call rebuild themselves
    // and are not handled twice.
    connect(m_list->model(), &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex&, int start, int, const QModelIndex&, int row) {
                // Where the entry stands now: one above `row` when it went down.
                OnEntryMoved(start, row > start ? row - 1 : row);
            },
            // After the list has finished with the drop that moved it.
            Qt::QueuedConnection);
}

// Guards the three tool buttons. Deleting is possible in every list mode, while moving needs at
// least two entries and the grouping or sort list, since the totals lists (3 to 7) have no moves.
bool xfSflSettingsList::CanEdit(int operation, int row) const
{
    const int count = m_list->count();
    if (operation != 0 && (count <= 1 || m_listMode >= 3))
        return false;
    if (row < 0 || row >= count)
        return false;
    if (m_listMode == 2) {
        // The grouping levels stay at the head of the sort list.
        const xfSflSettingsBtn* grouping = m_bar ? m_bar->GetSettingButton(1) : nullptr;
        // With two grouping levels and five sort entries, rows 0 and 1 can be neither deleted nor
        // moved. Row 2 can go down but not up, because going up would put it among the levels.
        // Rows 3 and 4 can go up.
        const int levels = grouping ? int(grouping->m_entries.size()) : 0;
        if ((operation == 0 || operation == 1) && row < levels)
            return false;
        if (operation == 2 && row <= levels)
            return false;
    }
    if (operation == 1 && row >= count - 1)
        return false;
    if (operation == 2 && row <= 0)
        return false;
    return true;
}

// The headings from top to bottom, without empty rows. This is the form in which the editor hands
// its state back to the button.
QStringList xfSflSettingsList::Texts() const
{
    QStringList texts;
    for (int i = 0; i < m_list->count(); ++i)
        if (const QString t = m_list->item(i)->text(); !t.isEmpty())
            texts << t;
    return texts;
}

// Last step of every edit: the list box is the source, and the button of the current mode takes
// its entries from it and applies them to the grid. The list box must already have its final
// order.
void xfSflSettingsList::rebuild()
{
    if (xfSflSettingsBtn* button = m_bar ? m_bar->GetSettingButton(m_listMode) : nullptr)
        button->RebuildFromListTexts(Texts());
}

void xfSflSettingsList::OnDelete()
{
    const int row = m_list->currentRow();
    if (!CanEdit(0, row))
        return;
    // takeItem removes the row and gives up ownership, so the item has to be deleted here.
    delete m_list->takeItem(row);
    rebuild();
}

void xfSflSettingsList::OnMoveUp()
{
    const int row = m_list->currentRow();
    if (!CanEdit(2, row))
        return;
    // The item is taken out before it is inserted. With A, B, C and row 2, taking C leaves A, B,
    // and inserting at 1 gives A, C, B.
    m_list->insertItem(row - 1, m_list->takeItem(row));
    m_list->setCurrentRow(row - 1);
    rebuild();
}

void xfSflSettingsList::OnMoveDown()
{
    const int row = m_list->currentRow();
    if (!CanEdit(1, row))
        return;
    // After the take the list is one shorter, so row + 1 is the right place. With A, B, C and row
    // 1, taking B leaves A, C, and inserting at 2 gives A, C, B.
    m_list->insertItem(row + 1, m_list->takeItem(row));
    m_list->setCurrentRow(row + 1);
    rebuild();
}

void xfSflSettingsList::OnEntryMoved(int from, int to)
{
    // The call is queued, so the list may have changed since the drag; both rows are checked
    // again. In the other modes, or when the entry did not move, no joining is done and only
    // rebuild runs.
    if (m_listMode == 1 && from != to && from >= 0 && from < m_list->count() && to >= 0 && to < m_list->count()) {
        // Dropped beside another: the entry now at the old place and the
        // moved one become one level, the neighbour first.
        const QString neighbour = m_list->item(from)->text();
        const QString moved = m_list->item(to)->text();
        // Example: in A, B, C the entry A is dragged below B, giving B, A, C with from 0 and to 1.
        // B is the neighbour, place is 0, and after both are removed the joined text of B and A
        // goes in before C.
        const int place = to > from ? to - 1 : to;
        // The higher row goes first, so that the lower index still points at its own entry.
        delete m_list->takeItem(std::max(from, to));
        delete m_list->takeItem(std::min(from, to));
        m_list->insertItem(std::clamp(place, 0, m_list->count()),
                           QStringLiteral("%1%2%3").arg(neighbour, QLatin1String(kSflJoinedInBar), moved));
    }
    rebuild();
}

// --- the bar ---------------------------------------------------------------------------------

xfSflSettingsBar::xfSflSettingsBar(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SflSettingsBar"));
    setMinimumSize(420, 250);
    m_box = new QGroupBox(this);
    m_box->setObjectName(QStringLiteral("ctl%1").arg(IdGroupBox));
    m_editor = new xfSflSettingsList(this);
    auto* hidden = new QWidget(this);
    hidden->setObjectName(QStringLiteral("ctl%1").arg(IdHiddenStatic));
    hidden->hide();
    // The group box and the list editor must exist by now: CreateButtons ends by showing the first
    // list, which sets the box title and fills the editor, and by laying everything out.
    CreateButtons();
    m_ready = 1;
}

xfSflSettingsBar::~xfSflSettingsBar()
{
    // Qt would drop this connection only in the QObject destructor, after the bar's own members
    // are gone. Cutting it here keeps the lambda from running on a half-destroyed bar.
    disconnect(m_gridGone);
}

// Builds the buttons once; a second call returns at the first slot already filled. The list
// buttons get kinds 1 to 7 and object names 5000 to 5006, the action buttons kind 0 and names 5100
// to 5102.
void xfSflSettingsBar::CreateButtons()
{
    if (m_settingButtons[0])
        return;
    for (int i = 0; i < 7; ++i) {
        const ButtonDef& d = kSettingButtons[i];
        auto* b = new xfSflSettingsBtn(i + 1, QString::fromLatin1(d.token), this);
        b->setObjectName(QString::number(IdFirstSetting + i));
        b->SetLabel(xfLoadResourceString(d.labelId, d.label));
        b->SetButtonIcon(pictureOf(d.picture));
        connect(b, &QPushButton::clicked, this, [this, i] { OnSettingButton(IdFirstSetting + i); });
        m_settingButtons[size_t(i)] = b;
    }
    for (int j = 0; j < 3; ++j) {
        const ButtonDef& d = kActionButtons[j];
        auto* b = new xfSflSettingsBtn(0, QString(), this);
        b->setObjectName(QString::number(IdFirstAction + j));
        b->SetLabel(xfLoadResourceString(d.labelId, d.label));
        b->SetButtonIcon(pictureOf(d.picture));
        connect(b, &QPushButton::clicked, this, [this, j] { OnActionButton(IdFirstAction + j); });
        m_actionButtons[size_t(j)] = b;
    }
    // The state is set before the bar is first seen, and showEvent sets it again.
    UpdateActionButtons();
    ShowFirstSetting();
    layoutButtons();
}

void xfSflSettingsBar::UpdateActionButtons()
{
    const bool able = xfCompareVersions(gatewayVersion(), QLatin1String(kSettingsGateway)) >= 0;
    // The loop stops at Delete, so the close button stays usable with any gateway.
    for (int j = Save; j <= Delete; ++j)
        if (m_actionButtons[size_t(j)])
            m_actionButtons[size_t(j)]->setEnabled(able);
}

void xfSflSettingsBar::showEvent(QShowEvent* event)
{
    // The gateway build is read afresh each time the bar appears, because it may differ from the
    // one known when the buttons were made.
    UpdateActionButtons();
    QWidget::showEvent(event);
}

void xfSflSettingsBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // layoutButtons uses the group box and the editor without a null test, so a resize before the
    // constructor is done must not reach it.
    if (m_ready)
        layoutButtons();
}

void xfSflSettingsBar::layoutButtons()
{
    // The group box with the list on the right, the list buttons beside it
    // and the action buttons below.
    const int w = width();
    const int h = height();
    // The fractions are parts of a 280 by 154 layout, multiplied before dividing to limit the loss
    // from integer division. At the minimum of 420 by 250 the box starts at x 159 and y 5 and is
    // 239 wide and 194 high.
    const QRect box(w * 106 / 280, 5, w * 163 / 280 - 5, h * 120 / 154);
    m_box->setGeometry(box);
    m_editor->setGeometry(box.adjusted(8, 18, -8, -6));
    // At the minimum size each of the seven rows is 27 high and a button in it 23, which leaves a
    // gap of 4.
    const int a = box.height() / 7;
    for (int i = 0; i < 7; ++i)
        if (xfSflSettingsBtn* b = m_settingButtons[size_t(i)])
            b->setGeometry(10, box.top() + 7 + i * a, box.left() - 20, a - 4);
    // Three columns with gaps of 10, ending near the right edge of the box. At the minimum size
    // the box ends at 397, so each button is 122 wide and they start at 10, 142 and 274.
    const int d = (box.right() - 30) / 3;
    for (int j = 0; j < 3; ++j)
        if (xfSflSettingsBtn* b = m_actionButtons[size_t(j)])
            b->setGeometry(10 + j * (d + 10), box.bottom() + 5, d, std::max(a - 4, 20));
}

void xfSflSettingsBar::AttachGrid(xfSubfileControl* grid)
{
    // Drops the link to the previous grid first; otherwise the end of that grid would hide the bar
    // and clear the new one. Passing null just detaches.
    disconnect(m_gridGone);
    m_grid = grid;
    if (grid)
        // A grid that goes takes the bar's work with it.
        m_gridGone = connect(grid, &QObject::destroyed, this, [this] {
            m_grid = nullptr;
            m_setting = nullptr;
            Hide();
        });
}

// Keeps the pointer without owning it and takes the save keys and the level belonging to it.
// SaveSettings uses the keys to fill its dialog and passes the level on inverted.
void xfSflSettingsBar::AttachSubfile(xfSflSetting* setting)
{
    m_setting = setting;
    m_systemLevel = xfSflSettingSaveKeys(setting, m_keys);
}

void xfSflSettingsBar::SetTitle(int kind)
{
    if (kind < 1 || kind > 7)
        return;
    // Each label is loaded once and kept for later switches between the lists.
    QString& label = m_labels[size_t(kind - 1)];
    if (label.isEmpty())
        label = xfLoadResourceString(kSettingButtons[kind - 1].labelId, kSettingButtons[kind - 1].label);
    m_box->setTitle(label);
}

// Makes one list the current one. m_listMode is kept both here and in the editor, and the two must
// stay equal: the bar's copy decides whether a drop refills the list box, the editor's which
// button receives an edit. An unknown kind changes nothing.
void xfSflSettingsBar::ShowList(int kind)
{
    xfSflSettingsBtn* button = GetSettingButton(kind);
    if (!button)
        return;
    m_listMode = kind;
    m_editor->m_listMode = kind;
    SetTitle(kind);
    QListWidget* list = m_editor->GetListBox();
    list->clear();
    for (const xfSflSettingsInfo& e : button->m_entries)
        list->addItem(e.m_heading);
    for (int i = 0; i < 7; ++i)
        if (xfSflSettingsBtn* b = m_settingButtons[size_t(i)])
            b->setDown(i + 1 == kind);
}

void xfSflSettingsBar::ShowFirstSetting()
{
    if (m_settingButtons[0])
        ShowList(1);
}

// Empties all seven lists and the list box but sends nothing to the grid; DeleteCurrentSettings
// does that separately.
void xfSflSettingsBar::RefreshAllEntries()
{
    for (int i = 1; i <= 7; ++i)
        if (xfSflSettingsBtn* b = GetSettingButton(i))
            b->m_entries.clear();
    ShowList(m_listMode);
}

// Like the other two Add methods, it only stores the entry. Neither the list box nor the grid
// follows, so ShowList has to be called for the entry to be seen.
void xfSflSettingsBar::AddGroupingEntry(const xfSflSettingsInfo& entry)
{
    GetSettingButton(1)->m_entries.push_back(entry);
}

void xfSflSettingsBar::AddSortEntry(const xfSflSettingsInfo& entry)
{
    GetSettingButton(2)->m_entries.push_back(entry);
}

void xfSflSettingsBar::AddTotalsEntry(const xfSflSettingsInfo& entry, const QString& token)
{
    static const std::pair<const char*, int> kinds[] = {
        {"COUNT", 3}, {"AVG", 4}, {"MAX", 5}, {"MIN", 6}, {"TOTAL", 7}};
    // The match is exact and case-sensitive; a token outside the table adds nothing.
    for (const auto& [name, kind] : kinds)
        if (token == QLatin1String(name))
            GetSettingButton(kind)->m_entries.push_back(entry);
}

// Collects copies of the five totals lists. The buttons are used without a null test, so
// CreateButtons must have run.
xfSflTotalsLists xfSflSettingsBar::TotalsLists() const
{
    xfSflTotalsLists t;
    t.count = GetSettingButton(3)->m_entries;
    t.average = GetSettingButton(4)->m_entries;
    t.maximum = GetSettingButton(5)->m_entries;
    t.minimum = GetSettingButton(6)->m_entries;
    t.total = GetSettingButton(7)->m_entries;
    return t;
}

// Kinds count from 1 and the array from 0. An unknown kind, including the 0 of the action buttons,
// gives null.
xfSflSettingsBtn* xfSflSettingsBar::GetSettingButton(int kind) const
{
    return kind >= 1 && kind <= 7 ? m_settingButtons[size_t(kind - 1)] : nullptr;
}

xfSflSettingsBtn* xfSflSettingsBar::GetActionButton(int index) const
{
    return index >= 0 && index < 3 ? m_actionButtons[size_t(index)] : nullptr;
}

void xfSflSettingsBar::OnSettingButton(int id)
{
    ShowList(id - IdFirstSetting + 1);
}

void xfSflSettingsBar::OnActionButton(int id)
{
    switch (id - IdFirstAction) {
    case Save: SaveSettings(); break;
    case Delete: DeleteCurrentSettings(); break;
    case Exit: Hide(); break;
    default: break;
    }
}

void xfSflSettingsBar::Hide()
{
    // Inside the main frame the bar is the content of a frame bar, so that bar has to be hidden; a
    // bar standing alone hides itself.
    if (xfGetMainFrame() && parentWidget())
        xfHideSflSettingsBar();
    else
        hide();
}

void xfSflSettingsBar::SaveSettings()
{
    const QString text =
        xfBuildSavedSettingsText(GetSettingButton(1)->m_entries, GetSettingButton(2)->m_entries, TotalsLists());
    // With nothing composed there is nothing to save, so the dialog does not open and the bar
    // stays as it is.
    if (text.isEmpty())
        return;
    xfSflSettingsSaveDlg dialog(this);
    dialog.m_level = QLatin1Char(' ');
    dialog.m_keys.CopyFrom(m_keys);
    if (m_setting) {
        dialog.m_description = m_setting->m_name;
        dialog.m_default = m_setting->m_extended;
    }
    // Cancelling leaves the entries, the bound setting and the bar untouched.
    if (xfRunModalDialog(dialog) != QDialog::Accepted)
        return;
    const xfCustomKeys& keys = dialog.m_keys;
    const QString company = m_keys.m_informationSystemSelected ? keys.m_informationSystem : QString();
    const QString language = m_keys.m_languageSelected ? keys.m_language : QString();
    const QString group = m_keys.m_groupSelected ? keys.m_group : QString();
    const QString user = m_keys.m_userSelected ? keys.m_user : QString();
    QString file;
    xfGetTempFileName(file, QStringLiteral("@XF"));
    xfSubfileModel* model = modelOf(m_grid);
    // The document must be written before the bound setting is deleted, so a failed write does not
    // cost the user the setting already on the host.
    if (!file.isEmpty() && model && xfWriteSettingsDocument(text, file)) {
        DeleteBoundSetting();
        xfSflSettingsManager manager(model, m_setting);
        manager.SaveSettingsOnHost(1, !m_systemLevel, company, language, group, user, dialog.m_description, file,
                                   dialog.m_default != 0);
        m_setting = nullptr;
    }
    // The temporary file only carries the document to the save call and is removed whether or not
    // that call was reached.
    if (!file.isEmpty())
        QFile::remove(file);
    Hide();
}

// Deletes through the manager and needs a bound setting, a model and a session; without one of
// them it does nothing. It leaves m_setting set, so the caller must clear it.
void xfSflSettingsBar::DeleteBoundSetting()
{
    xfSubfileModel* model = modelOf(m_grid);
    if (!m_setting || !model || !model->GetSession())
        return;
    xfSflSettingsManager manager(model, m_setting);
    manager.DeleteSettings();
}

void xfSflSettingsBar::DeleteCurrentSettings()
{
    const QString text =
        xfBuildSavedSettingsText(GetSettingButton(1)->m_entries, GetSettingButton(2)->m_entries, TotalsLists());
    if (text.isEmpty())
        return;
    // Any answer other than Yes ends here, before a list has been touched.
    if (xfShowMessageBox(this, xfLoadResourceString(kDeleteQuestion, "Eliminare definitivamente le impostazioni correnti?"),
                         xfMbYesNo | xfMbIconQuestion)
        != xfIdYes)
        return;
    RefreshAllEntries();
    if (xfSubfileControl* grid = m_grid.data(); grid && modelOf(grid)) {
        // The three empty texts clear sort, grouping and totals on the grid, so that it no longer
        // shows what is about to be deleted.
        grid->ApplySettingsItems({QLatin1String(kSflEmptySort), QLatin1String(kSflEmptyGrouping),
                                  QLatin1String(kSflEmptyTotals)},
                                 true);
        DeleteBoundSetting();
        if (m_setting)
            modelOf(grid)->RemoveSflSetting(m_setting, 1);
        // Cleared last, because both the host deletion and the removal from the model need the
        // pointer.
        m_setting = nullptr;
        Hide();
    }
    // Back to the grouping list, so that the bar starts there when it is shown again.
    ShowFirstSetting();
}
