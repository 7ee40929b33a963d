// The query document of a subfile (its filter rows, sort and group fields),
// the subfile's filter rows and stored filters, and the field values a
// format writes into a request.
#include "model/xfFormatModel.h"

#include "foundation/ZXMLNodePropertyArray.h"
#include "foundation/ZXMLWriter.h"
#include "foundation/xfFileHelpers.h"
#include "model/xfFiltersGridField.h"
#include "model/xfJobModelLink.h"
#include "model/xfQueryFormats.h"
#include "model/xfSflFilterList.h"
#include "model/xfSflSettingsManager.h"
#include "model/xfSubfileModelEx.h"


namespace {

// BuildFilterRows makes this many grid rows, and the apply methods below stop at the grid's size,
// so a stored filter with more rows than this loses the surplus ones.
constexpr int kFilterRowCount = 50;
// Control types from here on are command fields, never filter cells.
constexpr int kFirstCommandControlType = 803;

// Gives null both for a null format and for a format that is no subfile, so callers cover the two
// cases with one test.
xfSubfileModel* asSubfile(xfFormatModel* format) { return dynamic_cast<xfSubfileModel*>(format); }

// The host function that turns a *DMY date text into year-month-day order.
const QString kDmyConversion = QStringLiteral(" QVCVTDATE(%1, 'EYMD') ");

// The sort key the host orders a date column by: the stored date put into
// year-month-day order, or the plain name for a column that is no date.
QString orderByExpression(const xfFieldModel& field)
{
    const QString& name = field.GetExternalName();
    const int kind = field.GetDateKind();
    if (kind != 1 && kind != 2)
        return name;
    // A kind 1 column is cut as text with separators, a kind 2 column is first turned into eight
    // digits with DIGITS, which keeps leading zeros. QString::arg fills every %1 in the pattern,
    // so one call with the name is enough.
    switch (field.Settings().m_displayDateCode) {
    case 12:
        // Month first: the text 12/31/2024 yields 2024, 12 and 31, joined to 20241231. The number
        // 12312024 has no separators, so the same parts sit at positions 5, 1 and 3.
        return (kind == 1 ? QStringLiteral(" CONCAT ((SUBSTR (%1, 7, 4)), CONCAT((SUBSTR (%1, 1, 2)), "
                                           "(SUBSTR (%1, 4, 2)))) ")
                          : QStringLiteral(" CONCAT ((SUBSTR ((DIGITS (%1)), 5, 4)),  CONCAT((SUBSTR ((DIGITS "
                                           "(%1)), 1, 2)), (SUBSTR ((DIGITS (%1)), 3, 2)))) "))
            .arg(name);
    case 13:
        // Day first: the text 31/12/2024 is taken apart at 7, 4 and 1 and also gives 20241231. As
        // the number 31122024 the positions are 5, 3 and 1.
        return (kind == 1 ? QStringLiteral(" CONCAT ((SUBSTR (%1, 7, 4)),  CONCAT((SUBSTR (%1, 4, 2)), "
                                           "(SUBSTR (%1, 1, 2)))) ")
                          : QStringLiteral(" CONCAT ((SUBSTR ((DIGITS (%1)), 5, 4)),  CONCAT((SUBSTR ((DIGITS "
                                           "(%1)), 3, 2)), (SUBSTR ((DIGITS (%1)), 1, 2)))) "))
            .arg(name);
    case 17:
        return kDmyConversion.arg(name);
    default:
        return name;
    }
}

// Writes one FLD entry of ORDERBY or GROUPBY, with the column or expression in the O attribute and
// no text. The caller opens and closes the surrounding element.
void writeField(ZXMLWriter& writer, const QString& value)
{
    ZXMLNodePropertyArray properties;
    properties.Add(QStringLiteral("O"), value);
    writer.WriteStartElement(QStringLiteral("FLD"), &properties, true);
}

// Keeps the names unique in the order they were first seen. The comparison is case-sensitive.
void addName(QStringList& names, const QString& name)
{
    if (!names.contains(name))
        names << name;
}

// The store is reached through the job model link by a dynamic_cast, so the result is null when
// the link does not implement xfSflFilterStore. Callers have to test it before pushing.
xfSflFilterStore* filterStore(const xfFormatModel* format)
{
    return dynamic_cast<xfSflFilterStore*>(format->GetJobModelLink());
}

// The stored filters' key: display-file name of the tree, the subfile's
// owner format and the subfile itself.
bool filterKey(const xfFormatModel* subfile, QString& displayFile, QString& owner)
{
    // On false both output strings keep what they held, so a caller must not use them. The third
    // part of the key, the subfile's own name, is added by the callers as m_Name.
    const xfFormatModel* parent = subfile->GetParentFormat();
    const xfBaseModel* ownerModel = subfile->GetOwnerModel();
    if (!parent || !ownerModel || !subfile->GetJobModel())
        return false;
    displayFile = parent->m_header[xfFormatModel::DisplayFileName];
    owner = ownerModel->GetModelName();
    return true;
}

// The entry of a settings list with the extended flag and the highest
// specificity; a later entry wins a tie.
xfSflSetting* bestFlagged(const xfSflSettingList& list)
{
    xfSflSetting* best = nullptr;
    for (qsizetype i = 0; i < list.GetSize(); ++i) {
        xfSflSetting* s = list.GetAt(i);
        // With flagged weights 3, 5 and 5 the third entry is returned, because >= lets a later
        // equal replace an earlier one. An unflagged entry of weight 9 is passed over. The result
        // is the list's own entry, not a copy, and null when none is flagged.
        if (s->m_extended && (!best || s->m_ownerWeight >= best->m_ownerWeight))
            best = s;
    }
    return best;
}

} // namespace

// --- query document -------------------------------------------------------

qint64 xfFormatModel::WriteQueryDocument(xfFormatModel* subfile, const QString& fileName)
{
    // The result is the size in bytes of the finished file, and 0 stands for every failure. The
    // sections go out in the order WHERE, ORDERBY, GROUPBY.
    xfSubfileModel* model = asSubfile(subfile);
    if (!model || !subfile->GetParentFormat() || !subfile->GetJobModel())
        return 0;
    ZXMLWriter writer;
    if (!writer.Open(fileName, "UTF-8"))
        return 0;
    writer.WriteStartElement(QStringLiteral("QVDOC"));
    xfSflSettingsManager manager;
    // This also rebuilds m_filteredFieldNames from the filter grid, so that list matches the
    // document just written.
    WriteWhere(manager, writer, model->m_filterRows, subfile);
    if (!model->m_orderFieldNames.isEmpty()) {
        WriteOrderBy(subfile, model->m_orderFieldNames, writer);
        subfile->m_queryOrdered = 1;
    } else if (!model->m_groupFieldNames.isEmpty()) {
        // A grouped query counts as ordered too, even when no sort field is set. The flag is only
        // raised here; this method does not lower it when neither list has names.
        subfile->m_queryOrdered = 1;
    }
    WriteGroupBy(subfile, model->m_groupFieldNames, writer);
    writer.WriteEndElement(QStringLiteral("QVDOC"));
    // The file must be closed before its size is read, since output still held in the writer would
    // not be counted. A failed close also gives 0.
    if (writer.Close() != 0)
        return 0;
    xfFileStatus status;
    return xfGetFileStatus(fileName, status) ? status.m_size : 0;
}

// Writes a ROWCOND for each row in status C that has at least one usable cell. The elements are
// opened only when the first such cell turns up, so a grid without conditions leaves no empty
// WHERE behind. With two filled cells in row 0, none in row 1 and one in row 2, the result is one
// WHERE holding two ROWCOND elements. Returns whether anything was written.
bool xfFormatModel::WriteWhere(xfSflSettingsManager& manager, ZXMLWriter& writer, xfSubfileRows& rows,
                               xfFormatModel* subfile)
{
    xfSubfileModel* model = asSubfile(subfile);
    if (!model)
        return false;
    model->m_filteredFieldNames.clear();
    bool opened = false;
    for (int r = 0; r < rows.GetSize(); ++r) {
        xfSubfileRow* row = rows.GetAt(r);
        if (!row || row->m_status != QLatin1Char('C'))
            continue;
        bool rowOpened = false;
        for (xfFieldModel* field : row->Fields()) {
            auto* cell = dynamic_cast<xfFiltersGridField*>(field);
            // The cast above may have given null; IsFilterCell accepts that and answers false, so
            // cell is valid from here on.
            if (!IsFilterCell(cell))
                continue;
            if (!opened) {
                writer.WriteStartElement(QStringLiteral("WHERE"));
                writer.WriteStartElement(QStringLiteral("CNDS"));
                opened = true;
            }
            if (!rowOpened) {
                writer.WriteStartElement(QStringLiteral("ROWCOND"));
                rowOpened = true;
            }
            addName(model->m_filteredFieldNames, cell->m_Name);
            manager.WriteFieldConditions(writer, cell);
        }
        if (rowOpened)
            writer.WriteEndElement(QStringLiteral("ROWCOND"));
    }
    if (opened) {
        writer.WriteEndElement(QStringLiteral("CNDS"));
        writer.WriteEndElement(QStringLiteral("WHERE"));
    }
    return opened;
}

// Fields are looked up in the subfile's template row, and the FLD entries follow the order of the
// names, which is the sort priority, not the order of the columns.
void xfFormatModel::WriteOrderBy(xfFormatModel* subfile, const QStringList& names, ZXMLWriter& writer)
{
    auto* model = dynamic_cast<xfSubfileModelEx*>(subfile);
    if (!model)
        return;
    xfSubfileRow* templateRow = model->GetTemplateRow();
    if (!templateRow)
        return;
    ZXMLNodePropertyArray properties;
    // There is one direction for the whole sort, taken from the rows: 1 for ascending, 0
    // otherwise. It is not kept per field.
    properties.Add(QStringLiteral("O"), QString::number(model->GetRows().m_ascending ? 1 : 0));
    writer.WriteStartElement(QStringLiteral("ORDERBY"), &properties);
    for (const QString& name : names) {
        for (int c = 0; c < templateRow->GetCellCount(); ++c) {
            xfSubfileCell* cell = templateRow->GetCell(c);
            for (int f = 0; f < cell->GetFieldCount(); ++f) {
                xfFieldModel* field = cell->GetFieldAt(f);
                if (field && field->IsName(name)) {
                    writeField(writer, orderByExpression(*field));
                    // Leaves only the loop over this cell's fields. The remaining cells are still
                    // searched for the same name.
                    break;
                }
            }
        }
    }
    writer.WriteEndElement(QStringLiteral("ORDERBY"));
}

// Unlike the sort, this searches the subfile's members and writes the plain external name, without
// the date conversion. GROUPBY is opened at the first match, so it is absent when no name is
// found.
void xfFormatModel::WriteGroupBy(xfFormatModel* subfile, const QStringList& names, ZXMLWriter& writer)
{
    if (!subfile)
        return;
    bool opened = false;
    for (const QString& name : names) {
        for (qsizetype i = 0; i < subfile->GetMembers().GetCount(); ++i) {
            auto* field = dynamic_cast<xfFieldModel*>(subfile->GetMembers().GetAt(i));
            if (!field || !field->IsName(name))
                continue;
            if (!opened) {
                writer.WriteStartElement(QStringLiteral("GROUPBY"));
                opened = true;
            }
            writeField(writer, field->GetExternalName());
        }
    }
    if (opened)
        writer.WriteEndElement(QStringLiteral("GROUPBY"));
}

// --- filter rows ----------------------------------------------------------

void xfFormatModel::BuildFilterRows()
{
    // The grid is built once; a second call finds rows and returns, which keeps conditions already
    // entered. The blank status makes WriteWhere and CollectFilterList pass over a row until it is
    // set to C.
    xfSubfileModel* model = asSubfile(this);
    if (!model || model->m_filterRows.GetSize() > 0)
        return;
    for (int r = 0; r < kFilterRowCount; ++r) {
        auto row = std::make_unique<xfSubfileRow>();
        row->m_status = QLatin1Char(' ');
        for (qsizetype i = 0; i < m_members.GetCount(); ++i) {
            auto* field = dynamic_cast<xfFieldModel*>(m_members.GetAt(i));
            if (!field)
                continue;
            // A field linked to another one is filtered through the linked field, so the cell
            // takes its definition from there.
            xfFieldModel* source = field->GetLinkedField() ? field->GetLinkedField() : field;
            auto cell = std::make_unique<xfFiltersGridField>(*source);
            // The new cell must start without a condition, because IsFilterCell takes any
            // non-empty value for one.
            cell->SetValue(QString(), false);
            if (const xfAttribute* date = source->FindAttribute(2197)) {
                // The cell gets an attribute object of its own, since AddAttribute takes over the
                // pointer it is given and the source field must keep its own.
                auto copy = std::make_unique<xfAttribute>(date->m_identifier, date->m_rule);
                copy->Copy(*date);
                cell->AddAttribute(std::move(copy));
            }
            // release() ends the unique_ptr's ownership, so from this call on the row is
            // responsible for the cell. The same goes for the row passed to AddRow below.
            row->AddField(cell.release());
        }
        model->m_filterRows.AddRow(row.release());
    }
}

// Empties the grid but keeps its rows and cells, so BuildFilterRows need not run again. Value,
// advanced flag and row status are reset together; a leftover flag would otherwise apply to the
// next condition entered.
void xfFormatModel::ClearFilterRows()
{
    xfSubfileModel* model = asSubfile(this);
    if (!model)
        return;
    for (int r = 0; r < model->m_filterRows.GetSize(); ++r) {
        xfSubfileRow* row = model->m_filterRows.GetAt(r);
        row->m_status = QLatin1Char(' ');
        for (xfFieldModel* field : row->Fields()) {
            field->SetValue(QString(), false);
            if (auto* cell = dynamic_cast<xfFiltersGridField*>(field))
                cell->m_advanced = 0;
        }
    }
}

// Decides what counts as a condition for both WriteWhere and CollectFilterList, so the query and
// the stored filter agree. A null cell is not one, type 802 with a value is, type 803 is not. The
// value is tested for length only, not for blanks.
bool xfFormatModel::IsFilterCell(const xfFieldModel* cell)
{
    return cell && cell->Def().m_ControlType < kFirstCommandControlType && !cell->GetValueText().isEmpty();
}

// Turns the grid into a list that can be stored and refills names with the filtered fields. Rows
// that yield no entry are left out, so positions close up: conditions in grid rows 0 and 3 become
// list rows 0 and 1, and ApplyFilterSettings puts them back into rows 0 and 1.
std::unique_ptr<xfSflFilterList> xfFormatModel::CollectFilterList(
    xfSubfileRows& rows, QStringList& names,
    const std::function<void(xfSflFilterField&, const xfFieldModel&)>& take)
{
    names.clear();
    auto list = std::make_unique<xfSflFilterList>();
    for (int r = 0; r < rows.GetSize(); ++r) {
        xfSubfileRow* row = rows.GetAt(r);
        if (!row || row->m_status != QLatin1Char('C'))
            continue;
        auto record = std::make_unique<xfSflFilterRow>();
        for (xfFieldModel* field : row->Fields()) {
            auto* cell = dynamic_cast<xfFiltersGridField*>(field);
            if (!IsFilterCell(field)) {
                // The grid is changed here as well: a cell whose value has been emptied loses its
                // advanced flag.
                if (cell && cell->GetValueText().isEmpty())
                    cell->m_advanced = 0;
                continue;
            }
            auto entry = std::make_unique<xfSflFilterField>();
            entry->m_name = field->m_Name;
            entry->m_condition = field->GetValueText();
            entry->m_advanced = cell ? cell->m_advanced : 0;
            // The optional callback lets a caller add to the entry before it is stored;
            // BuildFilterList passes none.
            if (take)
                take(*entry, *field);
            addName(names, field->m_Name);
            record->m_fields.push_back(std::move(entry));
        }
        if (!record->m_fields.empty())
            list->m_rows.push_back(std::move(record));
    }
    return list;
}

void xfFormatModel::BuildFilterList()
{
    xfSubfileModel* model = asSubfile(this);
    if (!model)
        return;
    auto list = CollectFilterList(model->m_filterRows, model->m_filteredFieldNames);
    // The filtered names have been refreshed by now in either case, but an empty list is not
    // pushed. Dropping a stored filter is the job of ClearSflFilter.
    if (!list->m_rows.empty())
        PushSflFilterList(std::move(list));
}

// Takes ownership of the list in every case: on false it is destroyed on return, on true it
// belongs to the store. The format's current setting is copied into it, so that
// ApplyFilterSettings can bring setting and conditions back together.
bool xfFormatModel::PushSflFilterList(std::unique_ptr<xfSflFilterList> list)
{
    QString displayFile, owner;
    xfSflFilterStore* store = filterStore(this);
    if (!list || !store || !filterKey(this, displayFile, owner))
        return false;
    list->m_setting.CopyFrom(m_sflSetting);
    store->PushSflFilter(displayFile, owner, m_Name, std::move(list));
    return true;
}

void xfFormatModel::ClearSflFilter()
{
    QString displayFile, owner;
    xfSflFilterStore* store = filterStore(this);
    if (!store || !filterKey(this, displayFile, owner))
        return;
    m_sflSetting = xfSflSetting();
    // No field is filtered any more.
    if (xfSubfileModel* model = asSubfile(this))
        model->m_filteredFieldNames.clear();
    // The store is handed a list without rows but marked as cleared, which tells a removed filter
    // apart from one that was never set. The grid itself is not touched; ClearFilterRows does
    // that.
    auto list = std::make_unique<xfSflFilterList>();
    list->m_cleared = 1;
    store->PushSflFilter(displayFile, owner, m_Name, std::move(list));
}

// The reverse of CollectFilterList. List row i goes into grid row i, and list rows past the end of
// the grid are dropped. Cells that no entry names keep their content, and the grid must have been
// built before, or no condition finds a place.
void xfFormatModel::ApplyFilterSettings(xfSflFilterList* filters)
{
    xfSubfileModel* model = asSubfile(this);
    if (!model || !filters)
        return;
    SetSflSetting(filters->m_setting);
    model->m_filteredFieldNames.clear();
    const int rows = model->m_filterRows.GetSize();
    for (size_t i = 0; i < filters->m_rows.size() && int(i) < rows; ++i) {
        xfSubfileRow* row = model->m_filterRows.GetAt(int(i));
        for (const auto& entry : filters->m_rows[i]->m_fields) {
            addName(model->m_filteredFieldNames, entry->m_name);
            for (xfFieldModel* field : row->Fields()) {
                if (!field->IsName(entry->m_name))
                    continue;
                // The advanced flag is set first, so it is already in place while SetFieldValue
                // handles the condition.
                if (auto* cell = dynamic_cast<xfFiltersGridField*>(field))
                    cell->m_advanced = entry->m_advanced;
                row->SetFieldValue(field, entry->m_condition, true);
                break;
            }
        }
    }
}

// --- stored settings ------------------------------------------------------

void xfFormatModel::SetSflSetting(const xfSflSetting& setting)
{
    // A setting passed in may be this very member, in which case there is nothing to copy.
    if (&setting != &m_sflSetting)
        m_sflSetting.CopyFrom(setting);
}

int xfFormatModel::ApplySflSettingAttributes(xfSflSetting* setting)
{
    xfSubfileModel* model = asSubfile(this);
    if (!model || !setting)
        return 0;
    xfSflSettingsManager manager(this, setting);
    manager.LoadSettings(setting, 0, nullptr);
    // Summary rows and folders belong to the previous grouping and are removed before the new
    // attributes take effect.
    model->GetRows().RemoveSummaryRows();
    model->GetRows().RemoveFolders();
    // While a stored setting is applied its sort, group and totals are
    // taken as given; afterwards they stand against the host's own.
    model->m_settingsBarInForce = 0;
    // Both flags must bracket ApplyAttributeText. They are not restored to their earlier values
    // but put to 1 and 0, so an early return added between would leave the format held.
    model->m_held = 1;
    ApplyAttributeText(manager.GetText());
    model->m_settingsBarInForce = 1;
    model->m_held = 0;
    return 1;
}

int xfFormatModel::ApplySflFilterSetting(xfSflSetting* setting)
{
    xfSubfileModel* model = asSubfile(this);
    if (!model || !setting)
        return 0;
    xfSflSettingsManager manager(this, setting);
    xfFilterFieldRows stored;
    // Mode 1 fills the stored rows, where ApplySflSettingAttributes uses mode 0 and reads
    // attribute text instead. The rows are loaded before the grid is cleared, and the old
    // conditions are wiped so that they do not mix with the stored ones.
    manager.LoadSettings(setting, 1, &stored);
    ClearFilterRows();
    const int rows = model->m_filterRows.GetSize();
    for (size_t i = 0; i < stored.size() && int(i) < rows; ++i) {
        xfSubfileRow* row = model->m_filterRows.GetAt(int(i));
        for (const auto& entry : stored[i]) {
            for (xfFieldModel* field : row->Fields()) {
                // Stored entries are matched by their second name here, while ApplyFilterSettings
                // matches by m_name. The first matching cell of the row takes the condition.
                if (!field->IsName(entry->m_secondName))
                    continue;
                if (auto* cell = dynamic_cast<xfFiltersGridField*>(field))
                    cell->m_advanced = entry->m_advanced;
                row->SetFieldValue(field, entry->m_condition, true);
                break;
            }
        }
    }
    return 1;
}

// The choice goes by flag and weight, not by any time; position in the list decides only between
// equal weights.
int xfFormatModel::ApplyLatestSflSetting()
{
    xfSflSetting* best = bestFlagged(Owned().m_settingsA);
    return best ? ApplySflSettingAttributes(best) : 0;
}

// The filter counterpart, working on the second settings list. The setting is also remembered in
// the format, so that the next PushSflFilterList sends it along. Returns 1 whenever a flagged
// entry exists.
int xfFormatModel::ApplyBestSflSetting()
{
    xfSflSetting* best = bestFlagged(Owned().m_settingsB);
    if (!best)
        return 0;
    ApplySflFilterSetting(best);
    SetSflSetting(*best);
    return 1;
}

// Makes the same choice as the two methods above without applying anything.
xfSflSetting* xfFormatModel::GetDefaultSflSetting(bool filters) const
{
    return bestFlagged(filters ? Owned().m_settingsB : Owned().m_settingsA);
}

bool xfFormatModel::HasFlaggedSflSetting() const
{
    for (qsizetype i = 0; i < Owned().m_settingsB.GetSize(); ++i)
        if (Owned().m_settingsB.GetAt(i)->m_extended)
            return true;
    return false;
}

// By key, the entry is found in the filter list by name and owner, so setting may be a separate
// object with the same key. Otherwise the pointer itself is looked up in the other list. Returns 1
// only if something was removed.
int xfFormatModel::DeleteFilterSetting(xfSflSetting* setting, bool byKey)
{
    if (!setting)
        return 0;
    if (byKey)
        return ownedParts() && ownedParts()->m_settingsB.RemoveSameNameAndOwner(*setting) ? 1 : 0;
    return ownedParts() && ownedParts()->m_settingsA.Remove(setting) ? 1 : 0;
}

// --- field values of a request ---------------------------------------------

void xfFormatModel::WriteFieldElement(ZXMLWriter& writer, const QString& elementName, const QString& name,
                                      const QString& value)
{
    // The element name has to be valid in XML, so the host-safe form is used there and the real
    // field name travels in the O attribute.
    ZXMLNodePropertyArray properties;
    properties.Add(QStringLiteral("O"), name);
    writer.WriteElement(elementName, value, &properties);
}

namespace {

// Strips only the blank character, unlike QString::trimmed, which also takes tabs and line ends.
// Text made of blanks becomes empty.
QString withoutTrailingBlanks(QString text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == QLatin1Char(' '))
        --n;
    text.truncate(n);
    return text;
}

QString withoutLeadingBlanks(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    return text.mid(i);
}

// Output-only controls the host has no use for while they are not shown.
bool skippedWhenNotShown(int controlType)
{
    switch (controlType) {
    case 1: case 2: case 5: case 39: case 45: case 52:
        return true;
    default:
        return false;
    }
}

} // namespace

// Writes the format as an element with its fields first and its nested formats after them, inside
// the same element. Nothing is written without a job model that has a master format.
void xfFormatModel::WriteFormatValues(ZXMLWriter& writer)
{
    const xfJobModelLink* job = GetJobModel();
    if (!job || !job->GetMasterFormat())
        return;
    ZXMLNodePropertyArray properties;
    properties.Add(QStringLiteral("O"), m_Name);
    writer.WriteStartElement(m_HostSafeName, &properties);
    for (qsizetype i = 0; i < m_members.GetCount(); ++i) {
        auto* field = dynamic_cast<xfFieldModel*>(m_members.GetAt(i));
        if (!field || field->IsHidden())
            continue;
        const int controlType = field->Def().m_ControlType;
        // The qualified call runs the base class test even if the field class overrides it. A
        // control that is not shown still goes out unless its type is in the list above.
        if (!field->xfBaseModel::IsDisplayed() && skippedWhenNotShown(controlType))
            continue;
        QString elementName = field->Def().m_HostSafeName;
        QString name = field->m_Name;
        QString value;
        field->FormatValue(value, field->GetValueText(), 0);
        switch (controlType) {
        case 43: {
            // One element per choice: the name carries the chosen value.
            const QString chosen = withoutLeadingBlanks(value);
            // With the name SELECTION and the value " 3" this gives SELECTIO_3: eight characters
            // at most, then the choice without its leading blanks. Padding is cut before the
            // underscore, so "OPT  " becomes OPT_3.
            elementName = withoutTrailingBlanks(elementName.left(8)) + QLatin1Char('_') + chosen;
            name = withoutTrailingBlanks(name.left(8)) + QLatin1Char('_') + chosen;
            WriteFieldElement(writer, elementName, name, QStringLiteral("X"));
            break;
        }
        case 44: {
            // A group of check boxes: each named field says whether it is
            // selected.
            xfAttributeRefList references;
            field->FindAttributes(2019, references);
            for (qsizetype r = 0; r < references.GetSize(); ++r) {
                const QString& rule = references.GetAt(r)->m_rule;
                const qsizetype amp = rule.indexOf(QLatin1Char('&'));
                // Only the part after the first ampersand is a field name. Rules without one, and
                // names that lead to no field, are left out without stopping the group.
                if (amp < 0)
                    continue;
                auto* target = dynamic_cast<xfFieldModel*>(FindField(rule.mid(amp + 1).trimmed(), false));
                if (target)
                    WriteFieldElement(writer, target->Def().m_HostSafeName, target->m_Name,
                                      target->m_selected ? QStringLiteral("X") : QStringLiteral(" "));
            }
            break;
        }
        case 47:
            WriteFieldElement(writer, elementName, name, field->Rare().m_secondValueText);
            break;
        default:
            WriteFieldElement(writer, elementName, name, value);
            break;
        }
    }
    for (qsizetype i = 0; i < m_members.GetCount(); ++i) {
        xfFormatModel* format = asFormat(m_members.GetAt(i));
        // A format left out here takes its whole subtree with it, because the recursion does not
        // enter it.
        if (format && !format->m_Name.startsWith(QLatin1Char('*')) && !format->m_Name.startsWith(QLatin1String("DSF_")))
            format->WriteFormatValues(writer);
    }
    writer.WriteEndElement(m_HostSafeName);
}

// --- formats of a query answer ----------------------------------------------

int BuildQueryFormats(xfFormatModel* format, bool queryFlag, const QString& queryName, xfBaseModel*& queryTextField)
{
    if (!format)
        return 0;
    // Without the flag nothing is built; the caller only gets the QUERYTEXT field, or null if it
    // is not found. With the flag queryTextField is left as it was. Each path returns 0, so the
    // result carries no information.
    if (!queryFlag) {
        queryTextField = format->FindFieldInFormat(QStringLiteral("QUERYCTL"), QStringLiteral("QUERYTEXT"));
        return 0;
    }
    format->SetName(QStringLiteral("RQUERY"));
    format->m_Type = 11;
    format->SetWidth(132);
    format->SetHeight(27);
    auto rows = std::make_unique<xfSubfileModelEx>();
    rows->SetName(queryName);
    rows->m_Type = 2;
    rows->SetWidth(130);
    rows->SetHeight(35);
    rows->SetX(2);
    rows->SetY(2);
    // The subfile is fully set up before it is handed over, and ownership passes to the format
    // with this call.
    format->AddFormat(rows.release());
    return 0;
}
