// Which host commands the subfile offers for a whole record: those of the
// command list (attribute 2185) and of the attachment list (attribute
// 2186) that some field of the record accepts, except where a visible field
// takes the command with a value of its own (the cell offers that one).
#include "subfile/xfSubfileControl.h"

#include "environment/xf400EnvironmentControl.h"
#include "model/xfFieldModel.h"
#include "model/xfFieldServices.h"
#include "model/xfSubfileModel.h"
#include "model/xfSubfileRow.h"

namespace {

// The environment's list that the attribute selects: category "1" holds
// the commands, category "5" the attachment commands.
QString categoryOf(int attribute)
{
    return attribute == 2186 ? QStringLiteral("5") : QStringLiteral("1");
}

bool matchValueSet(const QString& value)
{
    const QString v = value.trimmed();
    return !v.isEmpty() && v != QLatin1String("0");
}

} // namespace

int xfSubfileControl::AddNameToList(const QString& name, QStringList& list)
{
    if (list.contains(name))
        return 0;
    list.append(name);
    return 1;
}

void xfSubfileControl::DropNameFromList(const QString& name, QStringList& list)
{
    list.removeOne(name);
}

void xfSubfileControl::CollectCommandFieldMap(int attribute, QStringList& keys, QHash<QString, QString>& fields)
{
    keys.clear();
    fields.clear();
    CollectCommandFields(attribute, keys, fields);
}

void xfSubfileControl::CollectCommandFields(int attribute, QStringList& keys, QHash<QString, QString>& fields)
{
    const int list = attribute == 2186 ? 1 : 0;
    xfSubfileModel* model = GetSubfileModel();
    // The record the commands are matched against: the current one in
    // Pivora mode, else the first. A list that has just loaded has no
    // current record yet: its first one stands in, or the lists would stay
    // empty for the life of the grid.
    xfSubfileRow* row = nullptr;
    if (model && xfGetEnvironment()->IsPivoraMode())
        row = model->GetRow(model->m_currentRow);
    if (model && !row)
        row = model->GetRow(0);
    if (row) {
        // The answer is valid until the next question to the services.
        const std::vector<const xfHostCommand*> commands = xfGetFieldServices().GetCommands(categoryOf(attribute));
        for (int i = 0; i < model->GetFormatFieldCount(); ++i) {
            const xfFieldModel* field = row->GetField(i);
            if (!field)
                continue;
            for (const xfHostCommand* command : commands) {
                QString value;
                if (!command || !field->MatchCommandField(0, *command, value, 1))
                    continue;
                if (!field->IsHidden() && matchValueSet(value))
                    DropNameFromList(command->key, keys);
                else if (AddNameToList(command->key, keys))
                    fields.insert(command->key, field->m_Name);
            }
        }
    }
    m_commandListState[list] = keys.isEmpty() ? 2 : 1;
}
