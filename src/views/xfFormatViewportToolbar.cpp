// The toolbar commands of a format: a button's (or a menu entry's) id is
// found among the job's pending command values, then its drill-down
// models; the command runs as a query, a host command in the job or in a
// new session, or a link or program on the PC.
#include "views/xfFormatViewport.h"

#include "controls/xfFieldViewport.h"
#include "controls/xfFieldViewportToolbar.h"
#include "environment/ui/xf400UIEnvironmentControl.h"
#include "environment/ui/xfShellExecute.h"
#include "environment/xfCommandUseList.h"
#include "environment/xfCommandValues.h"
#include "environment/xfEnvironmentHelpers.h"
#include "environment/xfGatewayNames.h"
#include "environment/xfHttpServerEnvironment.h"
#include "environment/xfTrace.h"
#include "bars/xfCommandBarServices.h"
#include "model/xfDrillDownModel.h"
#include "model/xfFormatModel.h"
#include "platform/PrivateProfile.h"
#include "queries/core/xfJobModel.h"

#include <QProcess>
#include <QStandardPaths>

namespace {

// Puts each non-empty part in its own tag, in the fixed order command, before, after. An empty
// part leaves no tag at all: command A and after-command B give <CMD>A</CMD><POST>B</POST>.
QString tagged(const QString& command, const QString& pre, const QString& post)
{
    QString text;
    if (!command.isEmpty())
        text += QStringLiteral("<CMD>") + command + QStringLiteral("</CMD>");
    if (!pre.isEmpty())
        text += QStringLiteral("<PRE>") + pre + QStringLiteral("</PRE>");
    if (!post.isEmpty())
        text += QStringLiteral("<POST>") + post + QStringLiteral("</POST>");
    return text;
}

// The build stays empty while no server environment is set. RunToolbarCommand passes it on to
// choose the form of the query text.
QString gatewayBuild()
{
    const auto& server = xfGetEnvironment()->m_serverEnvironment;
    return server ? server->m_gatewayBuild : QString();
}

bool isQuery(const QString& command)
{
    return command.startsWith(QLatin1String("SQLI://")) || command.startsWith(QLatin1String("sqli://"));
}

// The field control named `name` (format and field name) in the windows
// of `viewport`.
xfFieldViewport* findFieldControl(xfFormatViewport* viewport, const QString& name)
{
    QWidget* window = viewport ? viewport->GetWindow() : nullptr;
    if (!window || name.isEmpty())
        return nullptr;
    // The search goes through all nested children, and a widget of another class may carry the
    // same object name, so the first one that really is a field control is taken.
    for (QWidget* child : window->findChildren<QWidget*>(name))
        if (auto* field = dynamic_cast<xfFieldViewport*>(child))
            return field;
    return nullptr;
}

} // namespace

// Builds the text that RunToolbarCommand hands to the query environment. In the tagged form all
// three parts are substituted before anything is written, so one refused value returns false with
// the text still empty.
bool xfBuildQueryCommandText(const xfCommandValues& values, const QString& gateway, QString& text)
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    text.clear();
    if (xfCompareVersions(gateway, QStringLiteral("5.0.0.2")) >= 0) {
        QString command;
        QString pre;
        QString post;
        if (!env->SubstituteCommandVariables(values, values.m_command, command)
            || !env->SubstituteCommandVariables(values, values.m_commandBefore, pre)
            || !env->SubstituteCommandVariables(values, values.m_commandAfter, post))
            return false;
        command = command.mid(7);
        text = QStringLiteral("SQLI://")
               + (pre.isEmpty() && post.isEmpty() ? command : tagged(command, pre, post));
        return true;
    }
    // An older gateway takes the command alone, its prefix kept.
    return env->SubstituteCommandVariables(values, values.m_command, text) != 0;
}

// A command with neither a before- nor an after-command stays plain text; either one of them
// switches the whole to the tagged form. The first refused substitution ends the build with an
// empty text.
bool xfBuildHostCommandText(const xfCommandValues& values, QString& text)
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    QString command;
    QString pre;
    QString post;
    text.clear();
    if (!env->SubstituteCommandVariables(values, values.m_command, command)
        || !env->SubstituteCommandVariables(values, values.m_commandBefore, pre)
        || !env->SubstituteCommandVariables(values, values.m_commandAfter, post))
        return false;
    text = pre.isEmpty() && post.isEmpty() ? command : tagged(command, pre, post);
    return true;
}

// On success either target holds a link, or program and arguments hold a process to start. The
// outputs are cleared first because RunLocalToolbarCommand tells the two cases apart by target
// being empty.
bool xfBuildLocalCommand(const xfCommandValues& values, QString& target, QString& program, QStringList& arguments)
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    target.clear();
    program.clear();
    arguments.clear();
    // The upper-case copy serves the comparisons only; what is opened or started keeps the case of
    // the template. The kind is decided before values are put in, so a value cannot turn a program
    // into a link.
    const QString upper = values.m_command.trimmed().toUpper();
    if (upper.startsWith(QLatin1String("HTTP://")) || upper.startsWith(QLatin1String("HTTPS://"))
        || upper.startsWith(QLatin1String("MAILTO:")) || upper.startsWith(QLatin1String("WWW."))) {
        if (!env->SubstituteCommandVariables(values, values.m_command.trimmed(), target))
            return false;
        // Such a target has no scheme of its own, so one is added after the substitution.
        if (upper.startsWith(QLatin1String("WWW.")))
            target = QStringLiteral("http://") + target;
        return true;
    }
    // A program never goes through a shell: the template is split into the
    // program and its arguments first, and each piece takes its values on
    // its own, so a value stays one argument whatever it holds.
    const QStringList pieces = QProcess::splitCommand(values.m_command);
    // An empty or blank template yields no pieces, and so no program.
    if (pieces.isEmpty())
        return false;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        QString piece;
        if (!env->SubstituteCommandVariables(values, pieces.at(i), piece))
            return false;
        if (i == 0)
            program = piece;
        else
            arguments << piece;
    }
    // A name without a leading slash is looked up on the search path, where an unknown program
    // gives an empty string and so the false below. An absolute path is taken as it is, without a
    // check that it exists.
    if (!program.startsWith(QLatin1Char('/')))
        program = QStandardPaths::findExecutable(program);
    return !program.isEmpty();
}

// The pending values are searched first, so they win over a drill-down model with the same id. The
// result points into the job's own lists and holds only while these stay unchanged; pending tells
// the caller which list it came from.
const xfCommandValues* xfFormatViewport::FindToolbarCommandValues(int id, bool& pending) const
{
    pending = false;
    xfFormatModel* format = GetFormatModel();
    auto* job = format ? dynamic_cast<xfJobModel*>(format->GetJobModelLink()) : nullptr;
    if (!job)
        return nullptr;
    for (const auto& values : job->GetCommandValues())
        if (values && values->m_commandId == id) {
            pending = true;
            return values.get();
        }
    for (const auto& drill : job->GetDrillDownModels())
        if (drill && drill->m_commandValues.m_commandId == id)
            return &drill->m_commandValues;
    return nullptr;
}

// An id found in neither list does nothing. Values of a drill-down model go straight to the run;
// only pending ones are refreshed from their field and counted. When the field control is not
// found, the stored values are used as they are.
void xfFormatViewport::ExecuteToolbarCommand(int id)
{
    bool pending = false;
    const xfCommandValues* found = FindToolbarCommandValues(id, pending);
    if (!found)
        return;
    // The job's lists may change while the command runs: it runs on a copy.
    xfCommandValues values = *found;
    if (pending) {
        // The field's value as it stands when the command is chosen: a
        // text typed since the bar was filled goes with it.
        if (xfFieldViewport* field = findFieldControl(GetRootViewport() ? GetRootViewport() : this,
                                                      values.m_formatName + values.m_fieldName);
            field && !field->RefreshCommandValues(values))
            return;
        // Reached only when the field did not refuse the refresh, so a command given up above is
        // not counted.
        CountToolbarCommandUse(values);
    }
    RunToolbarCommand(values);
}

// The use lists are kept per display file and format (the section) and per field (the key): a
// field F has the keys Fcmd and Flink.
void xfFormatViewport::CountToolbarCommandUse(const xfCommandValues& values)
{
    const QString file = xfCommandSettingsFile(values.m_displayFileLibrary);
    if (file.isEmpty())
        return;
    const QString section = values.m_displayFileName + values.m_formatName;
    const QString commandKey = values.m_fieldName + QStringLiteral("cmd");
    const QString linkKey = values.m_fieldName + QStringLiteral("link");
    // A missing entry reads as an empty list. With both lists empty there is nothing to raise, and
    // the settings are left unwritten.
    xfCommandUseList commands(qv::platform::readProfileValue(file, section, commandKey).value_or(QString()));
    xfCommandUseList links(qv::platform::readProfileValue(file, section, linkKey).value_or(QString()));
    if (commands.IsEmpty() && links.IsEmpty())
        return;
    const QString name = values.m_commandKey.trimmed();
    // The link list is tried only when the command list did not raise the name, so at most one
    // entry is written back.
    if (commands.Raise(name))
        xfWriteCommandSetting(file, section, commandKey, commands.ToString());
    else if (links.Raise(name))
        xfWriteCommandSetting(file, section, linkKey, links.ToString());
}

// Expands the keywords on a copy and then picks the way to run. The query prefix is tested first,
// after the expansion, so it decides before the command type does; a type other than 0 or 1 runs
// nothing.
void xfFormatViewport::RunToolbarCommand(const xfCommandValues& original)
{
    xfFormatModel* format = GetFormatModel();
    if (!format)
        return;
    xfFormatModel* root = format->GetTopFormat();
    auto* job = dynamic_cast<xfJobModel*>(format->GetJobModelLink());
    QString formatName;
    if (job && job->GetMasterFormat()) {
        // The QV prefix is dropped from this copy only: QVMAIN is passed on as MAIN. Without a job
        // or a master format the name stays empty.
        formatName = job->GetMasterFormat()->m_Name;
        if (formatName.startsWith(QLatin1String("QV")))
            formatName.remove(0, 2);
    }
    xfCommandValues values = original;
    // Set for host commands (type 0) only; the same flag goes to all three texts.
    const int quoteNames = values.CommandType() == 0 ? 1 : 0;
    for (QString* text : {&values.m_command, &values.m_commandBefore, &values.m_commandAfter})
        xfExpandRequestKeywords(*text, 1, root->m_Name, formatName, quoteNames);
    if (isQuery(values.m_command)) {
        QString query;
        if (!xfBuildQueryCommandText(values, gatewayBuild(), query))
            return;
        const QString title = values.m_text;
        xfGetUIEnvironment()->RunQueryCommand(query, root, &title);
        return;
    }
    if (values.CommandType() == 0)
        RunHostToolbarCommand(values);
    else if (values.CommandType() == 1)
        RunLocalToolbarCommand(values);
}

void xfFormatViewport::RunHostToolbarCommand(const xfCommandValues& values)
{
    // The text is built before any state is touched, so a refused value leaves the shortcut, the
    // command bar and the click state as they were.
    QString text;
    if (!xfBuildHostCommandText(values, text)) {
        xfTrace(QStringLiteral("xfFormatViewport::RunHostToolbarCommand refused a value of %1").arg(values.m_commandKey));
        return;
    }
    xf400UIEnvironmentControl* env = xfGetUIEnvironment();
    env->SaveCurrentShortcut(QString());
    xfRefreshCommandsBar();
    env->m_clickSuppress = 0;
    env->m_lastClickPoint = QPoint(-1, -1);
    xfFormatModel* format = GetFormatModel();
    auto* job = format ? dynamic_cast<xfJobModel*>(format->GetJobModelLink()) : nullptr;
    if (!job)
        return;
    // The run mode only changes the second argument of the call; a mode other than 0 or 1 sends
    // nothing.
    if (values.RunMode() == 0)
        job->RunCommand(text, 1); // in the job
    else if (values.RunMode() == 1)
        job->RunCommand(text, 0); // a new session document
}

void xfFormatViewport::RunLocalToolbarCommand(const xfCommandValues& values)
{
    QString target;
    QString program;
    QStringList arguments;
    // False covers a refused value, an empty template and a program that was not found; the trace
    // names the command key for each of them.
    if (!xfBuildLocalCommand(values, target, program, arguments)) {
        xfTrace(QStringLiteral("xfFormatViewport::RunLocalToolbarCommand cannot start %1").arg(values.m_commandKey));
        return;
    }
    if (!target.isEmpty()) {
        xfShellExecute(GetWindow(), QString(), target, QString(), QString(), 1);
        return;
    }
    xfGetEnvironment()->StartProcess(program, arguments, 5, 0x20);
}
