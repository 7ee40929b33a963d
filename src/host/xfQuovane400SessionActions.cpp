// The typed gateway actions of the session: one operation per small
// service of the gateway, each building its query string or request
// document and sending it with Get or Post. Query values are
// percent-encoded by Get itself.
#include "host/xfQuovane400Session.h"

#include "foundation/xfHostInputLimits.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfHttpServerEnvironment.h"
#include "environment/xfProfileSettings.h"
#include "environment/xfSettingsCatalogue.h"
#include "environment/xfTrace.h"
#include "environment/xfGatewayNames.h"
#include "environment/xfHostListCache.h"
#include "foundation/xfFileHelpers.h"
#include "host/xfGatewayPrograms.h"
#include "host/xfQVHCLList.h"
#include "host/xfQVHDC.h"
#include "host/xfQuovane400Response.h"
#include "host/xfXmlHelpers.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <libxml/tree.h>

#include <memory>

namespace {

// Gives the local time as 14 digits, so 5 March 2024 at 14:07:09 becomes 20240305140709. The
// resolution is one second: two requests built within the same second carry the same TIMET value.
QString nowStamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
}

// Lets a unique_ptr own a libxml2 document, so each early return below releases the tree.
// unique_ptr does not call the deleter for a null pointer, so a failed parse needs no special
// handling.
struct DocFree {
    void operator()(xmlDocPtr d) const { xmlFreeDoc(d); }
};

// The fallback is applied twice: once as the default of the profile lookup, and again when the
// stored value holds only blanks. A setting of " ABC " yields "ABC", while "   " yields the
// fallback. Key and fallback are read as Latin-1.
QString programSetting(const char* key, const char* fallback)
{
    const QString name = xfGetProfileString(QString::fromLatin1(xfSettings::kSectionClientServer),
                                            QString::fromLatin1(key), QString::fromLatin1(fallback));
    return name.trimmed().isEmpty() ? QString::fromLatin1(fallback) : name.trimmed();
}

} // namespace

// RunSqlQuery sends this name as the ACTION value of its request, so the setting decides which
// gateway action runs the query.
QString xfSqlQueryProgramName()
{
    return programSetting(xfSqlQueryProgramKey, xfSqlQueryProgramDefault);
}

QString xfCommandProgramName()
{
    return programSetting(xfCommandProgramKey, xfCommandProgramDefault);
}

QString xfRemoteQueryProgramName()
{
    return programSetting(xfRemoteQueryProgramKey, xfRemoteQueryProgramDefault);
}

// --- GET actions --------------------------------------------------------------

int xfQuovane400Session::SendIdle()
{
    return Get(QStringLiteral("ACTION=IDLE"));
}

// Job name comes first here and in DisplayJobLog, but last in SendRetry and SendQuit. All the
// parameters are strings, so the compiler will not notice arguments passed in the wrong order.
int xfQuovane400Session::SendAlive(const QString& jobName, const QString& jobKey, const QString& programKey)
{
    return GetPairs({{QStringLiteral("ACTION"), QStringLiteral("ALIVE")}, {QStringLiteral("JOBNAME"), jobName}, {QStringLiteral("K18"), jobKey}, {QStringLiteral("KPGM18"), programKey}});
}

int xfQuovane400Session::SendRetry(const QString& jobKey, const QString& programKey, const QString& jobName)
{
    // Without a program key the KPGM18 pair is left out altogether instead of being passed with an
    // empty value. SendAlive, SendQuit and DisplayJobLog make no such distinction and hand the
    // pair on as it is.
    if (programKey.isEmpty())
        return GetPairs({{QStringLiteral("ACTION"), QStringLiteral("RETRY")}, {QStringLiteral("K18"), jobKey}, {QStringLiteral("JOBNAME"), jobName}});
    return GetPairs({{QStringLiteral("ACTION"), QStringLiteral("RETRY")}, {QStringLiteral("K18"), jobKey}, {QStringLiteral("KPGM18"), programKey}, {QStringLiteral("JOBNAME"), jobName}});
}

int xfQuovane400Session::SendQuit(const QString& jobKey, const QString& programKey, const QString& jobName)
{
    return GetPairs({{QStringLiteral("ACTION"), QStringLiteral("QUIT")}, {QStringLiteral("K18"), jobKey}, {QStringLiteral("KPGM18"), programKey}, {QStringLiteral("JOBNAME"), jobName}});
}

int xfQuovane400Session::DisplayJobLog(const QString& jobName, const QString& jobKey, const QString& programKey)
{
    return GetPairs({{QStringLiteral("ACTION"), QStringLiteral("DSPJOBLOG")}, {QStringLiteral("JOBNAME"), jobName}, {QStringLiteral("K18"), jobKey}, {QStringLiteral("KPGM18"), programKey}});
}

int xfQuovane400Session::GetSpoolFile(const QString& command, const QString& target)
{
    return GetPairs({{QStringLiteral("ACTION"), QStringLiteral("GETSPLF")}, {QStringLiteral("CMD"), command}}, target);
}

int xfQuovane400Session::RetrieveMessages(const QString& user)
{
    return GetPairs({{QStringLiteral("ACTION"), QStringLiteral("QVRTVMSG")}, {QStringLiteral("USER"), user}});
}

// The environment is filled only after a positive result; on zero or a negative one it keeps what
// it held before. The return value is that of the transfer, not of the decoding.
int xfQuovane400Session::GetServerEnvironment(xfHttpServerEnvironment& serverEnvironment)
{
    const int result = Get(QStringLiteral("ACTION=GETSRVENV"));
    if (result > 0) {
        serverEnvironment.m_answer.DecodeHostResponseBuffer(GetBuffer(), GetBodyLength());
        serverEnvironment.LoadHeaderValues();
    }
    return result;
}

// --- POST actions with the builders ------------------------------------------

int xfQuovane400Session::postBuilt(int built, QByteArray& buffer, int length, const QString& target)
{
    // Common gate for the request builders: a failed build, a length of zero or less, or an empty
    // buffer ends in -1 and nothing is sent. Callers can therefore pass on the builder's outcome
    // unchecked.
    if (built <= 0 || length <= 0 || buffer.isEmpty())
        return -1;
    return Post(buffer.data(), length, target);
}

// Suits actions whose document consists of the action name and a flat list of pairs. Actions that
// need more than this call their own builder and join the same path at postBuilt.
int xfQuovane400Session::postGeneric(const QString& action, const xfRequestPairs& pairs, const QString& target)
{
    xfQuovane400Request request;
    QByteArray buffer;
    int length = 0;
    const int built = request.BuildRequest(buffer, length, action, pairs);
    return postBuilt(built, buffer, length, target);
}

// The language is taken from the current request configuration, not from the caller. It travels
// under QVLANGID here and in GetFQCommands, but under LANGID in GetEnvironments, GetQvCmd and
// GetQvFtr, so the pair lists cannot simply be shared.
int xfQuovane400Session::GetImageText(const QString& library, const QString& user, const QString& application,
                                      const QString& target)
{
    return postGeneric(QStringLiteral("GETIMGTEXT"),
                       {{QStringLiteral("LIBRARY"), library},
                        {QStringLiteral("USER"), user},
                        {QStringLiteral("APPNAME"), application},
                        {QStringLiteral("QVLANGID"), xfCurrentRequestConfig().QVLANGID}},
                       target);
}

int xfQuovane400Session::GetEnvironments(const QString& user, const QString& group, const QString& library,
                                         const QString& target)
{
    return postGeneric(QStringLiteral("GETENVS"),
                       {{QStringLiteral("LIBRARY"), library},
                        {QStringLiteral("USER"), user},
                        {QStringLiteral("LANGID"), xfCurrentRequestConfig().QVLANGID},
                        {QStringLiteral("GRPID"), group}},
                       target);
}

int xfQuovane400Session::GetServerConfiguration(const QString& target)
{
    return postGeneric(QStringLiteral("GETSRVCFG"), {}, target);
}

// Library, user, company and application come from the arguments, while language, group and
// session come from the given configuration. The current global configuration is not consulted, so
// the caller must pass the one it means.
int xfQuovane400Session::GetQvCmd(const QString& library, const QString& user, const QString& company,
                                  const QString& application, const xfRequestConfig& config, const QString& target)
{
    return postGeneric(QStringLiteral("GETQVCMD"),
                       {{QStringLiteral("LIBRARY"), library},
                        {QStringLiteral("USER"), user},
                        {QStringLiteral("LANGID"), config.QVLANGID},
                        {QStringLiteral("GRPID"), config.QVGRPID},
                        {QStringLiteral("COMPID"), company},
                        {QStringLiteral("SESSI"), config.QVSESI},
                        {QStringLiteral("APPNAME"), application}},
                       target);
}

// Takes language and group directly, where GetQvCmd reads them from a configuration. Six string
// parameters stand side by side, so check their order at each call.
int xfQuovane400Session::GetQvFtr(const QString& library, const QString& user, const QString& language,
                                  const QString& group, const QString& company, const QString& target)
{
    return postGeneric(QStringLiteral("GETQVFTR"),
                       {{QStringLiteral("LIBRARY"), library},
                        {QStringLiteral("USER"), user},
                        {QStringLiteral("LANGID"), language},
                        {QStringLiteral("GRPID"), group},
                        {QStringLiteral("COMPID"), company}},
                       target);
}

int xfQuovane400Session::GetFQCommands(const QString& user, const QString& company, const QString& application,
                                       const xfRequestConfig& config, const QString& target)
{
    return postGeneric(QStringLiteral("GETFQCMD"),
                       {{QStringLiteral("USER"), user},
                        {QStringLiteral("APPNAME"), application},
                        {QStringLiteral("QVLANGID"), config.QVLANGID},
                        {QStringLiteral("GRPID"), config.QVGRPID},
                        {QStringLiteral("COMPID"), company}},
                       target);
}

// The CCSID is sent as decimal text, 37 as "37". There is no target parameter; the empty target is
// the same form GetLibraryList uses before it reads its answer from the session buffer.
int xfQuovane400Session::GetDisplayFileDescription(const QString& library, const QString& displayFile, int ccsid)
{
    return postGeneric(QStringLiteral("GETDSPD"),
                       {{QStringLiteral("QVDSPFLIB"), library},
                        {QStringLiteral("DSPFNAME"), displayFile},
                        {QStringLiteral("DSPFCCSID"), QString::number(ccsid)}},
                       QString());
}

// Sends the same three pairs as GetDisplayFileDescription and differs only in the action, so a
// change to the keys of one probably concerns the other.
int xfQuovane400Session::UpdateDisplayFileDescription(const QString& library, const QString& displayFile, int ccsid)
{
    return postGeneric(QStringLiteral("UPDDSPD"),
                       {{QStringLiteral("QVDSPFLIB"), library},
                        {QStringLiteral("DSPFNAME"), displayFile},
                        {QStringLiteral("DSPFCCSID"), QString::number(ccsid)}},
                       QString());
}

int xfQuovane400Session::RefreshSubfile(const QString& jobKey, const QString& programKey,
                                        const QString& displayFile, const QString& masterFormat,
                                        const QString& library, const QString& target)
{
    return postGeneric(QStringLiteral("REFRESH"),
                       {{QStringLiteral("K18"), jobKey},
                        {QStringLiteral("KPGM18"), programKey},
                        {QStringLiteral("DSPFNAME"), displayFile},
                        {QStringLiteral("MSTFMTN"), masterFormat},
                        {QStringLiteral("QVDSPFLIB"), library},
                        {QStringLiteral("TIMET"), nowStamp()}},
                       target);
}

// Returns the number of libraries found. The list is cleared first, so old entries do not survive
// a failure, and 0 stands for a failed request, an unreadable answer and an answer without
// libraries alike.
int xfQuovane400Session::GetLibraryList(const QString& jobName, const QString& jobNumber, QStringList& list)
{
    list.clear();
    const int result = postGeneric(QStringLiteral("GETLIBL"),
                                   {{QStringLiteral("JOBNAME"), jobName}, {QStringLiteral("JOBNUMBER"), jobNumber}},
                                   QString());
    if (result <= 0)
        return int(list.size());
    // The answer is parsed straight from the session's buffer, so this has to happen before
    // another request is sent. The nodes used below belong to doc and must not be freed on their
    // own.
    std::unique_ptr<xmlDoc, DocFree> doc(xfXmlParseMemory(GetBuffer(), GetBodyLength()));
    if (!doc)
        return 0;
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root || xfXmlStrCmp(root->name, "QVDOC") != 0)
        return 0;
    for (const xmlNode* head = root->children; head; head = head->next) {
        // White space between elements appears in the tree as text nodes, hence the type test
        // before the name is compared.
        if (head->type != XML_ELEMENT_NODE || xfXmlStrCmp(head->name, "QVHEAD") != 0)
            continue;
        for (const xmlNode* e = head->children; e; e = e->next)
            if (e->type == XML_ELEMENT_NODE && xfXmlStrCmp(e->name, "LIBRARY") == 0)
                list.append(xfXmlNodeGetContentW(e));
        // Only the first QVHEAD counts; later ones are not looked at. With two LIBRARY elements in
        // it the method returns 2. An element without text still adds an entry, unlike in
        // LoadTemplateFileList.
        break;
    }
    return int(list.size());
}

int xfQuovane400Session::GetDisplayFile(const QString& library, const QString& displayFile, int ccsid,
                                        const xfRequestConfig& config, const QString& target)
{
    // The clock starts before the document is built, so the traced time covers building and
    // transfer together. An elapsed 1250 ms is written as 1.250, and the trace line appears for
    // failed requests too.
    QElapsedTimer clock;
    clock.start();
    xfQuovane400Request request;
    QByteArray buffer;
    int length = 0;
    const int built = request.BuildDisplayFileRequest(buffer, length, QStringLiteral("GETDSPF"), displayFile,
                                                      library, ccsid, config);
    const int result = postBuilt(built, buffer, length, target);
    xfTraceTime("xfQuovane400Session::GetDisplayFile(%6.3lf)", double(clock.elapsed()) / 1000.0);
    return result;
}

// Uses the same builder as GetUserMenu, but with the last argument fixed at 1, where GetUserMenu
// lets its caller choose the mode.
int xfQuovane400Session::GetMenuInfo(const xfRequestConfig& config, const QString& company)
{
    xfQuovane400Request request;
    QByteArray buffer;
    int length = 0;
    const int built = request.BuildMenuRequest(buffer, length, QStringLiteral("GETMNUINF"), config, company, 1);
    return postBuilt(built, buffer, length, QString());
}

int xfQuovane400Session::GetUserMenu(const xfRequestConfig& config, const QString& company, const QString& target,
                                     int mode)
{
    xfQuovane400Request request;
    QByteArray buffer;
    int length = 0;
    const int built = request.BuildMenuRequest(buffer, length, QStringLiteral("GETUMNU"), config, company, mode);
    return postBuilt(built, buffer, length, target);
}

// The path is written only when the request succeeds and the answer can be loaded; otherwise it
// keeps the caller's value. A positive return speaks for the transfer alone, so clear the path
// beforehand and test it afterwards.
int xfQuovane400Session::GetHelpDocument(const xfRequestConfig& config, const QString& key,
                                         const QString& displayFileLibrary, QString& path)
{
    xfQuovane400Request request;
    QByteArray buffer;
    int length = 0;
    const int built = request.BuildHelpDocumentRequest(buffer, length, config, key, displayFileLibrary);
    const int result = postBuilt(built, buffer, length, QString());
    if (result > 0) {
        xfQVHDC document;
        if (document.LoadFromBuffer(GetBuffer(), GetBodyLength()))
            path = document.m_documentPath;
    }
    return result;
}

// The library comes from QVADLIB of the configuration, whereas DeleteDefaults, GetDefaultsList and
// GetDefaults receive it as an argument. The closing 0 fills the place where GetDefaults passes
// its data argument.
int xfQuovane400Session::SaveDefaults(const xfRequestConfig& config, const QString& user, const QString& company,
                                      const QString& group, const QString& language, const QString& key,
                                      const QString& id, const QString& description, int standard,
                                      const QString& fileName)
{
    xfQuovane400Request request;
    QByteArray buffer;
    int length = 0;
    const int built = request.BuildDefaultsRequest(buffer, length, QStringLiteral("QVDFTSAVE"), config.QVADLIB, user,
                                                   company, group, language, key, id, description, standard,
                                                   fileName, 0);
    return postBuilt(built, buffer, length, QString());
}

int xfQuovane400Session::DeleteDefaults(const QString& library, const QString& user, const QString& company,
                                        const QString& group, const QString& language, const QString& key,
                                        const QString& id, const QString& description, int standard,
                                        const QString& fileName)
{
    xfQuovane400Request request;
    QByteArray buffer;
    int length = 0;
    const int built = request.BuildDefaultsRequest(buffer, length, QStringLiteral("QVDFTDEL"), library, user,
                                                   company, group, language, key, id, description, standard,
                                                   fileName, 0);
    return postBuilt(built, buffer, length, QString());
}

int xfQuovane400Session::GetDefaultsList(const QString& library, const QString& user, const QString& group,
                                         const QString& language, const QString& company, const QString& key,
                                         const QString& target)
{
    xfQuovane400Request request;
    QByteArray buffer;
    int length = 0;
    // The builder expects company before group and language, while this method and GetDefaults
    // take company after them. The arguments are reordered here, and since all are strings a slip
    // would compile. Id, description and file name stay empty for a list.
    const int built = request.BuildDefaultsRequest(buffer, length, QStringLiteral("GETDFTLST"), library, user,
                                                   company, group, language, key, QString(), QString(), 0,
                                                   QString(), 0);
    return postBuilt(built, buffer, length, target);
}

// Passes its data argument through to the builder, which the other defaults actions fix at 0. No
// file name is sent; the target only says where the answer goes.
int xfQuovane400Session::GetDefaults(const QString& library, const QString& user, const QString& group,
                                     const QString& language, const QString& company, const QString& key,
                                     const QString& id, const QString& description, int standard,
                                     const QString& target, int data)
{
    xfQuovane400Request request;
    QByteArray buffer;
    int length = 0;
    const int built = request.BuildDefaultsRequest(buffer, length, QStringLiteral("GETDFT"), library, user, company,
                                                   group, language, key, id, description, standard, QString(),
                                                   data);
    return postBuilt(built, buffer, length, target);
}

// The filter is handed to the builder as raw bytes, apart from the pairs, which is why postGeneric
// cannot be used. Record numbers and page size are sent as given, with no range check here.
int xfQuovane400Session::ReadSubfile(const QString& jobKey, const QString& programKey, const QString& library,
                                     const QString& displayFile, const QString& masterFormat,
                                     const QString& format, const QByteArray& filter, int firstRecord,
                                     int lastRecord, int pageSize, const QString& target)
{
    xfQuovane400Request request;
    QByteArray buffer;
    int length = 0;
    const xfRequestPairs pairs{{QStringLiteral("K18"), jobKey},
                               {QStringLiteral("KPGM18"), programKey},
                               {QStringLiteral("QVDSPFLIB"), library},
                               {QStringLiteral("DSPFNAME"), displayFile},
                               {QStringLiteral("MSTFMTN"), masterFormat},
                               {QStringLiteral("FMTNAME"), format},
                               {QStringLiteral("RRNFROM"), QString::number(firstRecord)},
                               {QStringLiteral("RRNTO"), QString::number(lastRecord)},
                               {QStringLiteral("PAGESIZE"), QString::number(pageSize)},
                               {QStringLiteral("TIMET"), nowStamp()}};
    const int built = request.BuildReadSubfileRequest(buffer, length, filter, pairs);
    return postBuilt(built, buffer, length, target);
}

// --- POST actions with their own documents ----------------------------------

int xfQuovane400Session::postOwnDocument(const char* action, const xfRequestPairs& pairs, const QString& target)
{
    // ACTION is put ahead of the caller's pairs, which keep their order. The action is read as
    // Latin-1, matching the toLatin1 conversions in ExecuteCommand and RunSqlQuery.
    xfRequestPairs all{{QStringLiteral("ACTION"), QString::fromLatin1(action)}};
    all.append(pairs);
    return PostHeadRequest(all, target);
}

// Adds no action of its own: the pairs must already contain ACTION, as postOwnDocument arranges. A
// failed build returns -1 before anything is sent.
int xfQuovane400Session::PostHeadRequest(const xfRequestPairs& pairs, const QString& target)
{
    xfQuovane400Request request;
    QByteArray buffer;
    int length = 0;
    if (request.BuildHeadRequest(buffer, length, pairs) <= 0)
        return -1;
    // The document is released before the transfer, so it does not occupy memory while the gateway
    // works. Only the buffer and its length are needed from here on.
    request.FreeDocument();
    // The build result was tested above, so a plain 1 is passed; postBuilt still checks the length
    // and the buffer.
    return postBuilt(1, buffer, length, target);
}

// Two levels of result meet here: a failed transfer gives -1, and otherwise the return value is
// whatever decoding the answer yields. The decoded answer itself is local and is dropped on
// return.
int xfQuovane400Session::ExecuteRemote(const QString& command)
{
    const int result = postOwnDocument("EXECR", {{QStringLiteral("CMD"), command}}, QString());
    if (result <= 0)
        return -1;
    xfQuovane400Response answer;
    return answer.DecodeHostResponseBuffer(GetBuffer(), GetBodyLength());
}

// Works like ExecuteRemote, but also sends the job and program key of the server under SRVK18 and
// SRVP18, which are different names from the K18 and KPGM18 of the other actions.
int xfQuovane400Session::ExecuteBatch(const QString& serverJobKey, const QString& serverProgramKey,
                                      const QString& command)
{
    const int result = postOwnDocument("EXECB",
                                       {{QStringLiteral("CMD"), command},
                                        {QStringLiteral("SRVK18"), serverJobKey},
                                        {QStringLiteral("SRVP18"), serverProgramKey}},
                                       QString());
    if (result <= 0)
        return -1;
    xfQuovane400Response answer;
    return answer.DecodeHostResponseBuffer(GetBuffer(), GetBodyLength());
}

// Reduces the transfer result to 1 or 0. The answer is not decoded, so 1 means that the request
// went through and says nothing about how the command ended.
int xfQuovane400Session::ExecuteCommand(const QString& command, const QString& target)
{
    // The bytes need a named variable because postOwnDocument receives only a pointer into them.
    const QByteArray program = xfCommandProgramName().toLatin1();
    return postOwnDocument(program.constData(), {{QStringLiteral("COMMAND"), command}}, target) > 0 ? 1 : 0;
}

// Works in two stages: the posted query is answered with host paths, then the result file is
// fetched from there. The return value is that of the fetch, and it stays -1 when the post fails
// or the answer names no result path.
int xfQuovane400Session::RunSqlQuery(const QString& query, const QString& target, int tries)
{
    QElapsedTimer clock;
    clock.start();
    // A named object, so that it lives until the method returns and spans the fetches below as
    // well as the post.
    const xfHostDownloadLimitScope resultLimit(xfHostAnswerKind::Sql, true);
    const QString program = xfSqlQueryProgramName();
    int result = -1;

    const QByteArray action = program.toLatin1();
    const int posted = postOwnDocument(action.constData(),
                                       {{QStringLiteral("QUERY"), query},
                                        {QStringLiteral("QVUUID"), xfGetEnvironment()->GetInstallationId()}},
                                       QString());
    if (posted > 0) {
        xfQuovane400Response answer;
        answer.DecodeHostResponseBuffer(GetBuffer(), GetBodyLength());
        const QString resultPath = answer.m_commandResult;
        const QString readyPath = answer.m_readyPath;
        if (!resultPath.isEmpty()) {
            if (!readyPath.isEmpty()) {
                // The ready marker only says the result is complete; its
                // bytes are not kept.
                QString marker;
                xfGetTempFileName(marker, QStringLiteral("@QV"));
                // Polls by trying to fetch the marker, blocking the calling thread. With 60 tries
                // and an interval of 500 ms the pauses add up to 30 seconds, plus the transfers.
                // Running out of tries is not an error in itself: the fetch of the result then
                // decides.
                for (int attempt = 0; attempt < tries; ++attempt) {
                    if (GetIFSObject(readyPath, marker, 1, 1, 0))
                        break;
                    // msleep takes an unsigned value, so a negative interval would turn into an
                    // extremely long wait without the lower bound.
                    QThread::msleep(qMax(0, m_sqlPollInterval));
                }
                if (!marker.isEmpty())
                    xfRemoveFile(marker, false);
            }
            if (!target.isEmpty()) {
                result = GetIFSObject(resultPath, target, 1, 1, 1);
            } else {
                // Without a target the result becomes the session's answer.
                QString local;
                xfGetTempFileName(local, QStringLiteral("@QV"));
                result = local.isEmpty() ? 0 : GetIFSObject(resultPath, local, 1, 1, 1);
                if (result > 0) {
                    // The body length is an int, so a file size beyond INT_MAX is capped instead
                    // of wrapping to a wrong or negative number.
                    m_bodyLength = int(qMin<qint64>(QFileInfo(local).size(), INT_MAX));
                    LoadResponseFile(local);
                    // Must run before the new name is stored: at this point m_responseFile still
                    // refers to the earlier answer. With the two lines swapped, the call would act
                    // on the file just fetched.
                    DeleteResponseFile();
                    m_responseFile = local;
                } else if (!local.isEmpty()) {
                    // After a failed fetch nobody takes over the temporary file, so it is removed
                    // here. After a successful one the session keeps its name in m_responseFile.
                    xfRemoveFile(local, false);
                }
            }
        }
    }
    const double elapsed = double(clock.elapsed()) / 1000.0;
    xfTraceTime("%s(%6.3lf)", program.toLocal8Bit().constData(), elapsed);
    return result;
}

// Returns 1 once a document could be parsed, even if it lists no files, and 0 when none could be
// obtained. Callers must look at the list itself to see whether there are entries.
int xfQuovane400Session::LoadTemplateFileList(const QString& path, QStringList& list)
{
    list.clear();
    // The local file is tried first; the host is asked only when that file is missing or cannot be
    // parsed. The copy is fetched under a temporary name and removed on each way out.
    std::unique_ptr<xmlDoc, DocFree> doc(xfXmlParseFile(path));
    if (!doc) {
        QString copy;
        xfGetTempFileName(copy, QStringLiteral("@XF"));
        if (copy.isEmpty() || !CopyFileFromHost(copy, path, true)) {
            if (!copy.isEmpty())
                QFile::remove(copy);
            return 0;
        }
        // The translated copy replaces the file only when it is whole.
        if (!xfCopyFile(copy, path)) {
            QFile::remove(copy);
            return 0;
        }
        QFile::remove(copy);
        doc.reset(xfXmlParseFile(path));
        if (!doc)
            return 0;
    }
    // Walks the top level of the document instead of asking for the root, so comments or
    // processing instructions ahead of the root element have to be skipped by the type test.
    for (const xmlNode* top = doc->children; top; top = top->next) {
        if (top->type != XML_ELEMENT_NODE || xfXmlStrCmp(top->name, "QVHELPTMPLTS") != 0)
            continue;
        for (const xmlNode* e = top->children; e; e = e->next) {
            if (e->type != XML_ELEMENT_NODE || xfXmlStrCmp(e->name, "FILE") != 0)
                continue;
            const QString text = xfXmlNodeGetContentW(e);
            if (!text.isEmpty())
                list.append(text);
        }
        break;
    }
    return 1;
}

// Returns the number of classes loaded. The rows are kept in a HelpCls.xml per application
// library, and the SQL program is asked only when that file is no longer current. An invalid
// library name ends in 0 with the list already emptied.
int xfQuovane400Session::LoadHelpClasses(const QString& applicationLibrary, xfQVHCLList& list,
                                         const QString& language)
{
    // Tries of the SQL program's ready marker for the help classes.
    constexpr int kHelpClassTries = 60;
    list.RemoveAll();
    xf400EnvironmentControl* environment = xfGetEnvironment();
    // Holding a shared_ptr copy keeps the server environment alive during the queries below, even
    // if the session's environment switches to another one meanwhile. It may be null, which leaves
    // library and version empty.
    const std::shared_ptr<xfHttpServerEnvironment> server = environment->m_serverEnvironment;
    QString library = server ? server->m_gatewayLibrary : QString();
    if (library.isEmpty())
        library = QStringLiteral("QUOVANE400");
    // Both names end up in a statement or a local path.
    if (!xfIsValidIbmiName(library) || !xfIsValidIbmiName(applicationLibrary))
        return 0;
    // For the application library APPLIB the file is APPLIB/HelpCls.xml below the user's XML
    // directory. mkpath also succeeds when the folder already exists.
    const QString folder = environment->GetUserXmlDirectory() + QLatin1Char('/') + applicationLibrary;
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/HelpCls.xml");

    const QString version = server ? server->m_gatewayVersion : QString();
    if (xfCompareVersions(version, QStringLiteral("5.0.0.5")) >= 0) {
        // Remembers that the file was just fetched. The second query below depends on it: an empty
        // list read from a file that is still current does not lead to another request.
        bool queried = false;
        if (!xfIsCacheFileCurrent(file)) {
            // The language stands inside a quoted literal and is prepared for that, while the
            // library is a bare identifier and relies on the name check above. Passing both to one
            // arg call fills the places in a single pass, so a %1 within a value is not replaced
            // again.
            RunSqlQuery(QStringLiteral("SELECT * FROM %1/QVHCL WHERE XHLPLN = '%2'")
                            .arg(library, xfQuoteLiteralText(language)),
                        file, kHelpClassTries);
            queried = true;
        }
        // The outcome of RunSqlQuery is not examined; what counts is what can be loaded from the
        // file, whether it is new or was already there.
        list.LoadFromFile(file);
        // When the caller's language has no rows, a second query asks for those with a blank
        // language. It writes to the same file, so later calls find these rows there as long as
        // the file is current.
        if (queried && list.GetCount() == 0) {
            RunSqlQuery(QStringLiteral("SELECT * FROM %1/QVHCL WHERE XHLPLN = ''").arg(library), file,
                        kHelpClassTries);
            list.LoadFromFile(file);
        }
    } else {
        if (!xfIsCacheFileCurrent(file))
            RunSqlQuery(QStringLiteral("SELECT * FROM %1/QVHCL").arg(library), file, kHelpClassTries);
        list.LoadFromFile(file);
    }
    return list.GetCount();
}
