// Dragging the list's selected rows: the drag document names, for every
// row, the host commands its cell in the dragged column takes; the
// command-services bar offers its drop buttons (delete, edit, print,
// inquiry) for the kinds found, and a drop there runs the rows as one
// batch. Rows dropped on a cell of a list run the commands that cell
// takes, or paste the dragged value into it.
#include "subfile/xfSubfileControl.h"

#include "bars/xfCommandBarServices.h"
#include "bars/xfCommandDrag.h"
#include "environment/ui/xfMainWindowAccessors.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfCommandValues.h"
#include "environment/xfHostListSessions.h"
#include "host/xfQuovane400Session.h"
#include "host/xfXmlHelpers.h"
#include "environment/xfQvCmdMap.h"
#include "environment/xfTrace.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfSubfileModel.h"
#include "model/xfSubfileRow.h"

#include <QApplication>
#include <QDateTime>
#include <QDrag>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>

#include <libxml/tree.h>

#include <set>

// While a press is pending, the rows noted at the press count, because the selection may have
// changed since. Without a pending press, or if none were noted, the live selection is used.
std::vector<int> xfSubfileControl::DragRows() const
{
    if (m_dragPending && !m_dragPressRows.empty())
        return m_dragPressRows;
    return selectedGridRows();
}

// Builds the drag document and returns the number of its entries, the dragged data counting as
// one. Zero means that no drag can start. The document's name is left in m_dragText and the kinds
// of command found in m_dragAbilities, where OnFillDragDataSource reads them.
int xfSubfileControl::ValidateDragCommands(int row, int col)
{
    xfTrace(QStringLiteral("xfSubfileControl::ValidateDragCommands"));
    xfSubfileModel* model = GetSubfileModel();
    // Both results are reset before the checks, so an early return leaves nothing from the
    // previous drag.
    m_dragText.clear();
    for (int& ability : m_dragAbilities)
        ability = 0;
    xf400EnvironmentControl* env = xfGetEnvironment();
    const int record = GetRecordIndex(row, col);
    const int field = GetFieldIndex(row, col);
    if (!model || !m_formatModel || !GetJob() || !env || field < 0) {
        xfTrace(QStringLiteral("xfSubfileControl::ValidateDragCommands END"));
        return 0;
    }
    std::vector<int> rows = DragRows();
    // Only rows of records (the header band holds none).
    std::erase_if(rows, [this, col](int r) { return r <= GetFrozenRows() || GetRecordIndex(r, col) < 0; });
    // If no record row is left, the pressed row stands in. It has not passed the filter above, so
    // the loops below check its indexes again.
    if (rows.empty())
        rows.push_back(row);

    xmlDocPtr doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    xmlNodePtr root = xmlNewNode(nullptr, reinterpret_cast<const xmlChar*>("CMDS"));
    // From here the document owns the root and all nodes added under it, and xmlFreeDoc at the end
    // releases them together.
    xmlDocSetRootElement(doc, root);
    int count = 0;
    xfFieldModel* dragged = record >= 0 && record < model->GetRowCount() ? model->GetCellField(record, field) : nullptr;
    if (dragged && model->GetRow(record)) {
        // The dragged row's data: one entry per selected column of it.
        std::set<int> columns;
        if (QItemSelectionModel* selection = selectionModel())
            for (const QModelIndex& index : selection->selectedIndexes())
                if (index.row() == row && index.column() > 0 && !isColumnHidden(index.column()))
                    columns.insert(index.column());
        // The dragged cell's own entry first: its value is the one a
        // drop pastes.
        columns.erase(col);
        // With column 4 dragged and columns 2, 4 and 7 selected, the order becomes 4, 2, 7.
        std::vector<int> ordered{col};
        ordered.insert(ordered.end(), columns.begin(), columns.end());
        QStringList entries;
        for (int c : ordered) {
            const int f = GetFieldIndex(row, c);
            xfFieldModel* cell = f >= 0 ? model->GetCellField(record, f) : nullptr;
            // Both texts are filled in by one arg call, so a value that itself contains "%2" is
            // not substituted again.
            if (cell)
                entries << QStringLiteral("<%1;%2>").arg(cell->m_Name, cell->GetValue());
        }
        // Record indexes start at 0 here, while the number passed on starts at 1: record 0 goes
        // out as 1.
        WriteDragData(&entries, root, dragged, record + 1);
        // The data alone is enough for a drag, even if no command matches the rows.
        count = 1;
    }
    const xfQvCmdMap& map = xfGetCommandMap();
    // Matching commands against cells moves the grid's current record and
    // field; the user's stay.
    const int currentRecord = m_currentRecord;
    const int currentField = m_currentField;
    QString previousKey;
    bool anyKey = false;
    for (int r : rows) {
        const int o = GetRecordIndex(r, col);
        const int u = GetFieldIndex(r, col);
        // An index of -1 is let through. It can only come from the pressed row put in above, as
        // the filter dropped all others without a record; the commands are then matched for the
        // column.
        if (u < 0 || o < -1 || o >= model->GetRowCount())
            continue;
        for (const auto& definition : map.m_all) {
            if (!definition || !CommandServesDisplayFile(*definition))
                continue;
            QStringList found;
            if (!GetCellFieldModel(xfCommandRule(*definition), r, col, found, nullptr, 1, 0))
                continue;
            // This marks the shared definition in the command map, not a copy. A drop marks it
            // with 2 instead.
            definition->m_useState = 1;
            std::unique_ptr<xfCommandValues> values = NewGridCommandValues(*definition, model->GetColumnCellField(u)
                                                                                             ? model->GetColumnCellField(u)->m_Name
                                                                                             : QString(),
                                                                           found);
            // Three parameters are named V1, V2 and V3; the limit keeps the index inside the
            // array. CompleteDnDCommands names them the same way.
            for (int i = 0; i < definition->ParameterCount() && i < xfCommandValues::kMaxParameters; ++i)
                values->m_parameterNames[size_t(i)] = QStringLiteral("V%1").arg(i + 1);
            // The abilities add up over all rows: one command of a kind in a single row is enough
            // for that kind to be offered.
            for (int i = 0; i < 4; ++i)
                if (definition->m_QVCA[size_t(i)])
                    m_dragAbilities[i] = 1;
            QString command;
            env->SubstituteCommandVariables(*values, values->m_command, command);
            xmlNodePtr node = xmlNewChild(root, nullptr, reinterpret_cast<const xmlChar*>("CMD"), nullptr);
            xfXmlNewTextChild(node, nullptr, "KEY", definition->m_commandKey);
            xfXmlNewTextChild(node, nullptr, "CMD", command);
            // A run of one command carries its pre and post texts once.
            if (!anyKey || definition->m_commandKey != previousKey) {
                // Commands are written row by row, so two rows that both take A and B give A, B,
                // A, B, and all four carry these texts. Two rows that take only A give A, A, and
                // just the first does. anyKey makes sure that the very first command has them even
                // if its key is empty.
                QString pre, post;
                env->SubstituteCommandVariables(*values, values->m_commandBefore, pre);
                env->SubstituteCommandVariables(*values, values->m_commandAfter, post);
                xfXmlNewTextChild(node, nullptr, "PRE", pre);
                xfXmlNewTextChild(node, nullptr, "POST", post);
            }
            previousKey = definition->m_commandKey;
            anyKey = true;
            ++count;
        }
    }
    // This must come after the last match, since each GetCellFieldModel call can move the
    // position.
    m_currentRecord = currentRecord;
    m_currentField = currentField;
    if (count > 0) {
        xmlChar* bytes = nullptr;
        int size = 0;
        // The library allocates the buffer, which is why it is given back with xmlFree once
        // WriteDocument has used it.
        xmlDocDumpFormatMemoryEnc(doc, &bytes, &size, "UTF-8", 0);
        if (bytes) {
            m_dragText = xfCommandDrag::WriteDocument(QByteArray(reinterpret_cast<const char*>(bytes), size));
            xmlFree(bytes);
        }
        // Entries without a written document are of no use to a drop, so the count falls back to
        // zero and StartRowsDrag gives up.
        if (m_dragText.isEmpty())
            count = 0;
    }
    xmlFreeDoc(doc);
    xfTrace(QStringLiteral("xfSubfileControl::ValidateDragCommands END"));
    return count;
}

// Expects ValidateDragCommands to have run for this drag, since the buttons follow its abilities.
// Without data the command bar stays untouched. The caller takes over the returned object.
QMimeData* xfSubfileControl::OnFillDragDataSource()
{
    QMimeData* data = FillDragDataSource();
    if (data) {
        StopCommandLoaderTimer();
        // The drop buttons of the kinds the rows' commands have.
        xfGetEnvironment()->m_standardButtonsMark = 0;
        xfStandardActions actions;
        actions.remove = m_dragAbilities[0] != 0;
        actions.edit = m_dragAbilities[1] != 0;
        actions.print = m_dragAbilities[2] != 0;
        actions.inquiry = m_dragAbilities[3] != 0;
        xfRefreshCommandsBar();
        xfCreateViewportButtons(this, actions);
        xfUpdateCommandButtons();
    }
    return data;
}

// Arms a drag but does not start it; mouseMoveEvent does that once the pointer has moved far
// enough. The point must be in the same coordinates as the mouse events, because the distance is
// measured from it.
void xfSubfileControl::NoteDragPress(const QPoint& point)
{
    m_dragPending = m_dragMayStart == 5 ? 1 : 0;
    m_dragPressPoint = point;
    m_dragPressRows = m_dragPending ? selectedGridRows() : std::vector<int>();
}

void xfSubfileControl::mouseMoveEvent(QMouseEvent* event)
{
    // The release may not have been seen here. A move without the left button ends the pending
    // press, so that it cannot start a drag later.
    if (m_dragPending && !(event->buttons() & Qt::LeftButton))
        m_dragPending = 0;
    // The distance is the sum of both directions: with a limit of 10, a move of 6 across and 5
    // down gives 11 and starts the drag.
    if (m_dragPending
        && (event->position().toPoint() - m_dragPressPoint).manhattanLength() >= QApplication::startDragDistance()) {
        int row = -1;
        int col = -1;
        // The cell is looked up at the press point, not at the present one, so the drag takes the
        // cell that was pressed. Column 0 starts none.
        if (HitTest(m_dragPressPoint, row, col) && col > 0) {
            // The rows stay selected for the drag.
            if (QItemSelectionModel* selection = selectionModel()) {
                for (int r : m_dragPressRows)
                    selection->select(Model().index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
            }
            StartRowsDrag(row, col);
        }
        // Each press gets one attempt, whether or not a drag came of it. This follows
        // StartRowsDrag because DragRows needs the pending state and the noted rows.
        m_dragPending = 0;
        m_dragPressRows.clear();
        event->accept();
        return;
    }
    xfGridWnd::mouseMoveEvent(event);
}

void xfSubfileControl::StartRowsDrag(int row, int col)
{
    if (ValidateDragCommands(row, col) <= 0)
        return;
    // A copy of the name is kept because m_dragText is emptied before the drag runs, while the
    // document still has to be removed afterwards.
    const QString document = m_dragText;
    QMimeData* data = OnFillDragDataSource();
    m_dragText.clear();
    if (!data) {
        xfCommandDrag::RemoveDocument(document);
        return;
    }
    // exec runs its own event loop, in which a drop can lead to this grid being destroyed. The
    // guarded pointer tells whether members may still be touched afterwards.
    QPointer<xfSubfileControl> alive(this);
    auto* drag = new QDrag(this);
    // The drag object takes ownership of the data, so it is not deleted here.
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction);
    // A drop removed the document; a drag given up leaves it here.
    xfCommandDrag::RemoveDocument(document);
    if (alive)
        m_dragPending = 0;
}

// Commands go before values: the dragged value is pasted only if the target cell takes none of the
// dropped commands. The result is that of OnDropCommands, and 0 in all other cases, even after a
// value has been pasted.
int xfSubfileControl::CompleteDnDCommands(int row, int col)
{
    xfTrace(QStringLiteral("xfSubfileControl::CompleteDnDCommands"));
    ClearSubfileStateStack();
    xfSubfileModel* model = GetSubfileModel();
    std::vector<xfDnDCommands> dropped;
    QString data;
    qint64 seconds = 0;
    int milliseconds = 0;
    ParseDnDCommands(dropped, data, seconds, milliseconds);
    const int record = GetRecordIndex(row, col);
    const int field = GetFieldIndex(row, col);
    if (!model || field < 0 || record < -1 || record >= model->GetRowCount())
        return 0;
    // For record -1 the column's own field stands in. Such a cell can take commands but no value,
    // as the paste below needs a real record.
    xfFieldModel* cell = record >= 0 ? model->GetCellField(record, field) : model->GetColumnCellField(field);
    if (!cell)
        return 0;
    xf400EnvironmentControl* env = xfGetEnvironment();
    // The definitions may not have been loaded yet. If no session can be opened the map stays
    // empty, no command is kept, and the drop goes on as a plain value.
    if (!dropped.empty() && xfGetCommandMap().m_all.empty())
        if (auto session = xfOpenEnvironmentSession())
            xfLoadHostDictionaries(*session);
    std::vector<std::unique_ptr<xfDnDCommandValues>> kept;
    for (const xfDnDCommands& one : dropped) {
        for (const auto& definition : xfGetCommandMap().m_all) {
            // The key alone is not enough: the target cell must accept the command as well, by the
            // same match as on the dragged side.
            if (!definition || definition->m_commandKey != one.m_key || !CommandServesDisplayFile(*definition))
                continue;
            QStringList found;
            if (!GetCellFieldModel(xfCommandRule(*definition), row, col, found, nullptr, 1, 0))
                continue;
            definition->m_useState = 2;
            auto values = std::make_unique<xfDnDCommandValues>();
            // Only the base part is assigned here, which would overwrite parameter names set
            // earlier. They are therefore filled in afterwards, as are the members that the drop
            // type adds.
            static_cast<xfCommandValues&>(*values) = *NewGridCommandValues(*definition, cell->m_Name, found);
            for (int i = 0; i < definition->ParameterCount() && i < xfCommandValues::kMaxParameters; ++i)
                values->m_parameterNames[size_t(i)] = QStringLiteral("V%1").arg(i + 1);
            values->m_afterKey = definition->m_QVADD;
            values->m_kinds = definition->m_QVCA;
            // The texts come from the dropped command, not from the definition. The results go to
            // locals first, so all three substitutions see the values unchanged.
            QString command, pre, post;
            env->SubstituteCommandVariables(*values, one.m_command, command, 2);
            env->SubstituteCommandVariables(*values, one.m_pre, pre, 2);
            env->SubstituteCommandVariables(*values, one.m_post, post, 2);
            values->m_command = command;
            values->m_commandBefore = pre;
            values->m_commandAfter = post;
            kept.push_back(std::move(values));
        }
    }
    if (!kept.empty()) {
        // Without a noted drop point, the grid's top left corner on the screen is used.
        const QPoint at = m_dropPoint.isNull() ? mapToGlobal(QPoint(0, 0)) : m_dropPoint;
        return OnDropCommands(kept, at.x(), at.y());
    }
    // A plain value: only from a real drag (not a click), into an edit
    // cell that is not protected on its record.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The present time is split as the drag's time is: 5250 ms become 5 seconds and 250
    // milliseconds.
    if (data.isEmpty() || record < 0 || !DragTimeElapsed(seconds, milliseconds, now / 1000, int(now % 1000)))
        return 0;
    xfFieldModel* column = model->GetColumnCellField(field);
    xfSubfileRow* target = model->GetRow(record);
    // A missing column field gives type 0, which the next test refuses.
    const int type = column ? column->GetControlType() : 0;
    NavigationCell navigation;
    if (!target || (type != 1 && type != 45) || !GetNavigationCell(row, col, navigation)
        || IsProtectedCell(navigation))
        return 0;
    const QString value = xfCommandDrag::DraggedValue(data);
    // An empty value leaves the cell as it is, so a drop cannot blank it.
    if (value.isEmpty())
        return 0;
    target->SetFieldValue(cell, value, true);
    viewport()->update();
    return 0;
}
