// Drag and drop of commands between fields: the drag document a field
// offers, the drop that runs the commands two fields share in one host
// batch, and the value typed when no command fits.
#include "controls/xfFieldViewport.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfHostListSessions.h"
#include "environment/xfQvCmdMap.h"
#include "environment/xfTrace.h"
#include "foundation/ZXMLDocument.h"
#include "foundation/ZXMLNode.h"
#include "foundation/xfResourceStrings.h"
#include "host/xfQuovane400Session.h"
#include "host/xfXmlHelpers.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "queries/core/xfJobModel.h"
#include "shell/xfWaitMessage.h"
#include "views/xfFormatController.h"
#include "views/xfFormatViewport.h"

#include <QDateTime>
#include <QMenu>
#include <QMimeData>
#include <QWidget>

#include <libxml/tree.h>

#include <set>

namespace {

// Only the start of the field name is tested against this; ExecuteDnDCommands compares the full
// names, such as ICMNACTDLT, to tell the fields apart.
const char* const kActivationPrefix = "ICMNACT";

// ENV_TIME of the document at `path`: "seconds;milliseconds".
bool readDragTime(const QString& path, qint64& seconds, int& milliseconds)
{
    ZXMLDocument document;
    if (document.Load(path) != 0)
        return false;
    // The first ENV_TIME found under a FIELD decides the result, even when its text does not
    // parse; later ones are not tried.
    for (ZXMLNode field = document.GetRootNode().FirstChild(); !field.IsNull(); field = field.NextSibling()) {
        QString name;
        field.GetName(name);
        if (name != QLatin1String("FIELD"))
            continue;
        for (ZXMLNode part = field.FirstChild(); !part.IsNull(); part = part.NextSibling()) {
            part.GetName(name);
            if (name != QLatin1String("ENV_TIME"))
                continue;
            QString text;
            part.GetText(text);
            bool ok = false, okMs = false;
            // For "1700000000;250" this gives 1700000000 and 250. A part that is not a number sets
            // its output to 0, so the outputs may have changed even when the result is false.
            seconds = text.section(QLatin1Char(';'), 0, 0).toLongLong(&ok);
            milliseconds = text.section(QLatin1Char(';'), 1).toInt(&okMs);
            return ok && okMs;
        }
    }
    return false;
}

} // namespace

// True when more than 300 ms lie between the drag time (s, m) and the later time (S, M), with both
// millisecond parts in 0 to 999. From 10;900 to 11;100 is 100 + 1000 - 900 = 200, so false; to
// 11;250 it is 350, so true. A gap of two in the seconds is at least 1001 ms and needs no sum. A
// clock that went back gives false.
bool xfFieldViewport::DragTimeElapsed(qint64 s, int m, qint64 S, int M)
{
    if (S > s + 1)
        return true;
    if (S == s + 1)
        return M + 1000 - m > 300;
    if (S == s)
        return M - m > 300;
    return false;
}

// Forgets the previous drag, so that a field with nothing to offer does not keep the document or
// the ability flags of an earlier one.
void xfFieldViewport::resetDragState()
{
    m_dragText.clear();
    for (int& a : m_dragAbilities)
        a = 0;
}

bool xfFieldViewport::IsCommandActivationField() const
{
    xfFieldModel* field = GetFieldModel();
    xfFormatModel* format = GetOwningFormat();
    xfFormatModel* root = GetRecordFormat();
    if (!field || !format || !field->m_Name.startsWith(QLatin1String(kActivationPrefix)))
        return false;
    // The field name alone is not enough: the owning format must be one of these two, and the top
    // format of the record must come from display file QVCMNACTD.
    const bool screen = format->m_Name == QLatin1String("QVT1") || format->m_Name == QLatin1String("QVT1W");
    return screen && root && root->GetTopFormat()->m_header[xfFormatModel::DisplayFileName] == QLatin1String("QVCMNACTD");
}

// --- the drag side ---------------------------------------------------------------------

int xfFieldViewport::BeginDrag()
{
    // The returned count is not used here, because a document holding only the field's own value
    // and no commands can be dragged as well.
    BuildDragDocument();
    return m_dragText.isEmpty() ? 0 : 1;
}

int xfFieldViewport::WriteDragData(const QStringList* values, xmlNode* parent, xfFieldModel* field, int number)
{
    if (!field || !parent)
        return 0;
    // A field whose owner is not a format, or whose top format names no display file, adds no
    // node; BuildDragDocument then offers a document only if some command matched.
    xfFormatModel* format = dynamic_cast<xfFormatModel*>(field->GetOwnerModel());
    if (!format || format->GetTopFormat()->m_header[xfFormatModel::DisplayFileName].isEmpty())
        return 0;
    QString descriptor;
    field->BuildVariableDescriptor(descriptor, number, values);
    xmlNodePtr node = xmlNewChild(parent, nullptr, reinterpret_cast<const xmlChar*>("FIELD"), nullptr);
    // ENV_DATA stays FIELD's first child: the bar buttons read only that.
    xfXmlNewTextChild(node, nullptr, "ENV_DATA", descriptor);
    // The clock is read once so that both parts belong to the same instant: 1700000000250 is
    // written as "1700000000;250". CompleteDnDCommands compares it with the time of the drop.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    xfXmlNewTextChild(node, nullptr, "ENV_TIME", QStringLiteral("%1;%2").arg(now / 1000).arg(int(now % 1000)));
    return 1;
}

// Returns the number of commands written, which can be 0 although m_dragText was set from the
// field's value alone. The libxml tree belongs to this method, and the xmlFreeDoc at the end
// releases it with all its nodes.
int xfFieldViewport::BuildDragDocument()
{
    ClearJobToolbarButtons();
    resetDragState();
    xfFieldModel* field = GetFieldModel();
    if (!field)
        return 0;
    xmlDocPtr doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    xmlNodePtr root = xmlNewNode(nullptr, reinterpret_cast<const xmlChar*>("CMDS"));
    xmlDocSetRootElement(doc, root);
    const int fieldWritten = WriteDragData(nullptr, root, field, 0);
    int count = 0;
    xf400EnvironmentControl* env = xfGetEnvironment();
    const std::vector<xfQvCmd*>& list = CommandList(DragDropCommands);
    if (env && !list.empty() && GetJob()) {
        for (xfQvCmd* definition : list) {
            if (!definition || !FieldAppliesTo(*definition, false))
                continue;
            // The drag side marks the definition with 1, the drop side with 2. The definition
            // comes from the shared command list, so the mark stays on it after this call.
            definition->m_useState = 1;
            auto values = FillCommandValues(*definition);
            if (!MatchCommandToField(*definition, *values, true))
                continue;
            // The flags are the union over all matching commands: one command with kind 2 is
            // enough to set m_dragAbilities[2].
            for (int i = 0; i < 4; ++i)
                if (definition->m_QVCA[size_t(i)])
                    m_dragAbilities[i] = 1;
            // The texts are written with the dragged field's values already put in.
            // CompleteDnDCommands takes these texts, not the definition's own, and substitutes the
            // target field's values into them.
            QString command, pre, post;
            env->SubstituteCommandVariables(*values, values->m_command, command);
            env->SubstituteCommandVariables(*values, values->m_commandBefore, pre);
            env->SubstituteCommandVariables(*values, values->m_commandAfter, post);
            xmlNodePtr node = xmlNewChild(root, nullptr, reinterpret_cast<const xmlChar*>("CMD"), nullptr);
            xfXmlNewTextChild(node, nullptr, "KEY", definition->m_commandKey);
            xfXmlNewTextChild(node, nullptr, "CMD", command);
            xfXmlNewTextChild(node, nullptr, "PRE", pre);
            xfXmlNewTextChild(node, nullptr, "POST", post);
            ++count;
        }
    }
    if (count > 0 || fieldWritten) {
        // libxml allocates this buffer apart from the tree, so it needs its own xmlFree after the
        // bytes have been used.
        xmlChar* bytes = nullptr;
        int size = 0;
        xmlDocDumpFormatMemoryEnc(doc, &bytes, &size, "UTF-8", 0);
        if (bytes) {
            m_dragText = xfCommandDrag::WriteDocument(QByteArray(reinterpret_cast<const char*>(bytes), size));
            xmlFree(bytes);
        }
    }
    xmlFreeDoc(doc);
    return count;
}

QMimeData* xfFieldViewport::FillDragDataSource() const
{
    return m_dragText.isEmpty() ? nullptr : xfCommandDrag::MakeMimeData(m_dragText);
}

// --- the drop side ---------------------------------------------------------------------

bool xfFieldViewport::ReadDropData(const QMimeData* data)
{
    // Cleared before the read, so that after a failed one ParseDnDCommands finds no document and
    // reports no commands.
    m_dragText.clear();
    QString path;
    if (!xfCommandDrag::ReadDraggedPath(data, path))
        return false;
    m_dragText = path.left(4097);
    return true;
}

int xfFieldViewport::ParseDnDCommands(std::vector<xfDnDCommands>& commands, QString& data, qint64& seconds,
                                      int& milliseconds)
{
    // All outputs are reset first, so a caller that arrives without a document gets empty lists
    // and a zero time rather than old values.
    commands.clear();
    data.clear();
    seconds = 0;
    milliseconds = 0;
    if (m_dragText.isEmpty())
        return 0;
    xfCommandDrag::ReadDocument(m_dragText, commands, data);
    // The result is not checked: if no time can be read the caller is left with zeros, which
    // DragTimeElapsed counts as long past.
    readDragTime(m_dragText, seconds, milliseconds);
    // The document has served its drop.
    xfCommandDrag::RemoveDocument(m_dragText);
    // With the path gone, a second call for the same drop returns 0 instead of reading a removed
    // document.
    m_dragText.clear();
    return int(commands.size());
}

// Pairs each dragged command with the definitions of the same key, fills in this field's values
// and hands the matches to OnDropCommands. Only when nothing matched, and the field is not an
// activation field, may the dragged value be typed instead. Returns the chosen command's id, or 0,
// also when a value was typed.
int xfFieldViewport::CompleteDnDCommands(int x, int y)
{
    ClearJobToolbarButtons();
    xf400EnvironmentControl* env = xfGetEnvironment();
    std::vector<xfDnDCommands> dragged;
    QString data;
    qint64 seconds = 0;
    int milliseconds = 0;
    ParseDnDCommands(dragged, data, seconds, milliseconds);
    // A drop that brings commands needs the host's command lists.
    if (!dragged.empty() && env && xfGetCommandMap().m_all.empty())
        if (auto session = xfOpenEnvironmentSession())
            xfLoadHostDictionaries(*session);
    // Fetched after the dictionaries may have been loaded above, since a list taken earlier could
    // still be empty.
    const std::vector<xfQvCmd*>& list = CommandList(DragDropCommands);
    const bool activation = IsCommandActivationField();
    std::vector<std::unique_ptr<xfDnDCommandValues>> retained;
    for (const xfDnDCommands& row : dragged) {
        for (xfQvCmd* definition : list) {
            if (!definition || definition->m_commandKey != row.m_key)
                continue;
            if (activation) {
                // Only commands that delete, edit or print act on the
                // activation screen; no parameter is matched.
                if (!definition->m_QVCA[0] && !definition->m_QVCA[1] && !definition->m_QVCA[2])
                    continue;
            } else if (!FieldAppliesTo(*definition, false)) {
                continue;
            }
            definition->m_useState = 2;
            auto values = std::make_unique<xfDnDCommandValues>();
            // Fills the base part from the definition and this field; the three texts are then
            // replaced by those the drag document carried.
            static_cast<xfCommandValues&>(*values) = *FillCommandValues(*definition);
            values->m_command = row.m_command;
            values->m_commandBefore = row.m_pre;
            values->m_commandAfter = row.m_post;
            values->m_afterKey = definition->m_QVADD;
            values->m_kinds = definition->m_QVCA;
            if (!activation && !MatchCommandToField(*definition, *values, true))
                continue;
            if (env) {
                // The results go into locals first, because the same values object is the source
                // for all three substitutions and must not change between them.
                QString command, pre, post;
                env->SubstituteCommandVariables(*values, values->m_command, command, 2);
                env->SubstituteCommandVariables(*values, values->m_commandBefore, pre, 2);
                env->SubstituteCommandVariables(*values, values->m_commandAfter, post, 2);
                values->m_command = command;
                values->m_commandBefore = pre;
                values->m_commandAfter = post;
            }
            retained.push_back(std::move(values));
            // On the activation screen one dragged row gives at most one entry; elsewhere each
            // matching definition with the row's key adds its own.
            if (activation)
                break;
        }
    }
    int chosen = 0;
    if (!retained.empty())
        chosen = OnDropCommands(retained, x, y);
    // A non-empty list ends the drop even when the choice was 0, so dismissing the menu does not
    // type the dragged value into the field.
    if (activation || chosen != 0 || !retained.empty())
        return chosen;
    // A plain value: only from a real drag, not a click on the field.
    xfFieldModel* field = GetFieldModel();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (!field || data.isEmpty() || !DragTimeElapsed(seconds, milliseconds, now / 1000, int(now % 1000)))
        return 0;
    const int type = field->GetControlType();
    if ((type != 1 && type != 45 && type != 59) || field->IsProtected())
        return 0;
    const QString value = xfCommandDrag::DraggedValue(data);
    if (value.isEmpty())
        return 0;
    SetModelText(value);
    DoDataExchange(0);
    ShowViewport();
    SetControlFocus();
    return 0;
}

namespace {
std::function<int(QMenu&, const QPoint&)>& dropCommandChooser()
{
    // Created on first use and shared by all field viewports, so setting a chooser changes the
    // choice for each of them.
    static std::function<int(QMenu&, const QPoint&)> chooser;
    return chooser;
}
} // namespace

void xfFieldViewport::SetDropCommandChooser(std::function<int(QMenu& menu, const QPoint& at)> chooser)
{
    dropCommandChooser() = std::move(chooser);
}

int xfFieldViewport::ChooseDropCommand(QMenu& menu, const QPoint& at)
{
    // A chooser, when set, replaces the menu's own exec. Both ways return a command id, with 0 for
    // no choice, as when the menu is dismissed.
    if (dropCommandChooser())
        return dropCommandChooser()(menu, at);
    QAction* action = menu.exec(at);
    return action ? action->data().toInt() : 0;
}

// The raw pointers in the distinct list and the batch point into the caller's values, which must
// stay alive until ExecuteDnDCommands returns.
int xfFieldViewport::OnDropCommands(std::vector<std::unique_ptr<xfDnDCommandValues>>& values, int x, int y)
{
    if (!GetOwnerFormatViewport() || values.empty())
        return 0;
    // The distinct commands, in list order: the first values of each key.
    std::vector<const xfDnDCommandValues*> distinct;
    std::set<QString> seen;
    // For keys A, B, A the menu gets A and B; the second A is not lost, as the batch below
    // collects it again by key.
    for (const auto& value : values)
        if (seen.insert(value->m_commandKey).second)
            distinct.push_back(value.get());
    xfWaitMessage wait(GetWindow() ? GetWindow()->window() : nullptr);
    int chosen = 0;
    if (distinct.size() == 1) {
        chosen = distinct.front()->m_commandId;
        m_lastWaitText = distinct.front()->m_text;
        wait.Show(m_lastWaitText);
    } else {
        QMenu menu(GetWindow());
        for (const xfDnDCommandValues* value : distinct)
            menu.addAction(value->m_text)->setData(value->m_commandId);
        chosen = ChooseDropCommand(menu, QPoint(x, y));
    }
    if (chosen == 0) {
        wait.Hide();
        return 0;
    }
    // Ids pick the first entry, keys gather the rest. If a chooser returns an id that is not in
    // the list, start reaches the end, the batch stays empty and nothing runs, though the id is
    // still returned.
    size_t start = 0;
    while (start < values.size() && values[start]->m_commandId != chosen)
        ++start;
    std::vector<xfDnDCommandValues*> batch;
    for (size_t i = start; i < values.size(); ++i) {
        if (values[i]->m_commandKey != values[start]->m_commandKey)
            continue;
        // Entries beyond the limit are not run; the message text says so on its second line, under
        // the command's own text.
        if (int(batch.size()) == kMaxDroppedCommands) {
            m_lastWaitText = QStringLiteral("%1\n%2").arg(values[i]->m_text, xfLoadResourceString(57487));
            wait.Show(m_lastWaitText);
            break;
        }
        batch.push_back(values[i].get());
        m_lastWaitText = values[i]->m_text;
        wait.Show(m_lastWaitText);
    }
    // Counts the matching entries again without the limit, so the batch text can be built with the
    // full number: with three entries too many, the total is three more than the batch size.
    m_droppedTotal = 0;
    for (size_t i = start; i < values.size(); ++i)
        if (values[i]->m_commandKey == values[start]->m_commandKey)
            ++m_droppedTotal;
    if (!batch.empty())
        ExecuteDnDCommands(batch);
    wait.Hide();
    return chosen;
}

void xfFieldViewport::ExecuteDnDCommands(const std::vector<xfDnDCommandValues*>& batch)
{
    xfTrace(QStringLiteral("xfFieldViewport::ExecuteDnDCommands"));
    const bool activation = IsCommandActivationField();
    xfFieldModel* field = GetFieldModel();
    const QString name = field ? field->m_Name : QString();
    // Gives a mode only when the command's kind agrees with the activation field it was dropped
    // on: kind 0 with ICMNACTDLT, 1 with ICMNACTEDT, 2 with ICMNACTPRT. Otherwise the mode is
    // empty.
    const auto mode = [activation, &name](const xfDnDCommandValues& value) {
        if (!activation)
            return QString();
        if (value.m_kinds[0] && name == QLatin1String("ICMNACTDLT"))
            return QStringLiteral("DLT");
        if (value.m_kinds[1] && name == QLatin1String("ICMNACTEDT"))
            return QStringLiteral("EDT");
        if (value.m_kinds[2] && name == QLatin1String("ICMNACTPRT"))
            return QStringLiteral("PRT");
        return QString();
    };
    xfFormatModel* format = GetOwningFormat();
    QString afterKey;
    const int total = m_droppedTotal;
    // The total holds for one batch only; resetting it keeps a later call that sets no total from
    // using this one.
    m_droppedTotal = -1;
    // Built before the job is checked, so m_lastBatchText is set even when there is no job to run
    // it.
    m_lastBatchText =
        xfCommandDrag::BuildBatchText(batch, format ? format->m_Name : QString(), mode, afterKey, total);
    if (xf400EnvironmentControl* env = xfGetEnvironment())
        env->SaveCurrentShortcut(QString());
    xfJobModel* job = GetJob();
    if (!job)
        return;
    xfTrace(QStringLiteral("xfFieldViewport::ExecuteDnDCommands Ciclo"));
    job->RunCommand(m_lastBatchText, 0);
    // The key is pressed only after the batch was handed to the job, and not on the activation
    // screen.
    if (activation || afterKey.isEmpty())
        return;
    xfFormatViewport* owner = GetOwnerFormatViewport();
    xfFormatViewport* master = owner ? owner->GetRootViewport() : nullptr;
    auto* controller = master ? dynamic_cast<xfFormatController*>(master->GetController()) : nullptr;
    if (!controller)
        return;
    const QString key = afterKey.trimmed().toUpper();
    // A key text of blanks only is trimmed to nothing here and counts as Enter, while one that was
    // empty from the start has already returned above and presses no key.
    if (key.isEmpty() || key == QLatin1String("ENTER")) {
        controller->OnEnterKey();
        return;
    }
    bool ok = false;
    // The first character is skipped without a check and the rest must be a number from 1 to 24:
    // "F3" gives 3 and command 9003, while "PF3" leaves "F3" and presses nothing.
    const int n = key.mid(1).toInt(&ok);
    if (!ok || n < 1 || n > 24)
        return;
    int handled = 0;
    controller->OnFunctionKeyCommand(9000 + n, handled);
}

void xfFieldViewport::OnDragOver(bool entering)
{
    (void)entering;
    // Repaints the same way whatever the value of entering.
    if (QWidget* window = GetWindow())
        window->update();
}
