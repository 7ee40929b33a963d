/*
 * Builds the XML requests sent to the gateway. A builder opens a QVDOC document with
 * StartDocument, appends its elements to the QVHEAD node in a set order and serialises through
 * Finish, which answers a positive size or 0. The base class holds the document between those two
 * steps, so one object works on one request at a time. Values come from the arguments, from a
 * request configuration and from the environment. Requests that carry a user token make it from
 * the clock and a password, and the object remembers the last one made.
 */
#include "host/xfQuovane400Request.h"

#include "environment/xf400EnvironmentControl.h"
#include "foundation/CBase64Coder.h"
#include "host/xfHostCodePage.h"

#include <QDateTime>

namespace {

qint64 systemClock()
{
    return QDateTime::currentSecsSinceEpoch();
}

// The time source of the tokens, shared by all requests of the process, so replacing it changes
// the tokens of every request object.
qint64 (*g_clock)() = systemClock;

// Null counts as empty here, so an unset value and a blank one both give the fallback.
QString orDefault(const QString& value, const char* fallback)
{
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

QString yesNo(int flag)
{
    return flag ? QStringLiteral("Y") : QStringLiteral("N");
}

// The token of one password: the time and the password, in EBCDIC, Base64.
QString tokenFor(const QString& password)
{
    // The low 32 bits of the time become eight upper-case hex digits padded with zeros, so a clock
    // value of 255 gives "000000FF". The upper-casing is done before the password is appended and
    // leaves the password's case alone.
    const QString text =
        QStringLiteral("%1").arg(quint32(g_clock() & 0xFFFFFFFF), 8, 16, QLatin1Char('0')).toUpper() + password;
    // Latin-1 gives one byte per UTF-16 unit, as the byte-wise table needs. Of the 64 bytes kept
    // the time takes 8, so at most the first 56 characters of the password enter the token.
    QByteArray bytes = text.toLatin1().left(64);
    xfHostCodePage codePage; // code pair 7: CCSID 280 and ISO-8859-1
    // Translated in place, which TranslateToHost allows; source and target are the same buffer.
    codePage.TranslateToHost(reinterpret_cast<unsigned char*>(bytes.data()),
                             reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()));
    CBase64Coder coder;
    coder.Encode(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size());
    // Overwrites the EBCDIC time and password once the coder has encoded them; the result is read
    // from the coder, not from these bytes.
    bytes.fill('\0');
    return QString::fromLatin1(coder.EncodedText());
}

} // namespace

// Null puts the system clock back, so the pointer can be called without a check in tokenFor.
void xfSetRequestClock(qint64 (*clock)())
{
    g_clock = clock ? clock : systemClock;
}

// --- serialisation ----------------------------------------------------------

int xfQuovane400Request::SaveToFile(const QString& path)
{
    // Reduces the base class's result to 1 or 0; a negative result counts as failure.
    return xfClientRequest::SaveToFile(path) > 0 ? 1 : 0;
}

int xfQuovane400Request::GetBuffer(QByteArray& buffer, int& length)
{
    // Answers only success or failure, whereas the builders go through Finish and answer the size
    // itself.
    return xfClientRequest::GetBuffer(buffer, length) > 0 ? 1 : 0;
}

// Answers the QVHEAD node that takes the request's elements, or null when the document or a node
// could not be made; the builders then return 0 without serialising.
xmlNodePtr xfQuovane400Request::StartDocument()
{
    xmlDocPtr doc = NewDocument("1.0");
    if (!doc)
        return nullptr;
    xmlNodePtr root = xfXmlNewDocNode(doc, nullptr, "QVDOC", nullptr);
    if (!root)
        return nullptr;
    // Creating the node with the document does not yet place it in the tree; without this step the
    // document would have no root element.
    xmlDocSetRootElement(doc, root);
    return xfXmlNewChild(root, nullptr, "QVHEAD", QString());
}

void xfQuovane400Request::Add(xmlNodePtr head, const char* name, const QString& value)
{
    // A null value is passed on as an empty string, so callers need not tell unset values from
    // blank ones.
    xfXmlNewTextChild(head, nullptr, name, value.isNull() ? QString(QLatin1String("")) : value);
}

int xfQuovane400Request::Finish(QByteArray& buffer, int& length)
{
    // The base class is called by name because this class's own GetBuffer would reduce the size to
    // 1.
    const int size = xfClientRequest::GetBuffer(buffer, length);
    return size > 0 ? size : 0;
}

// The log flag travels as "1" or "0", unlike the flags written through yesNo, which are "Y" or
// "N".
QString xfQuovane400Request::PrintLogValue()
{
    return xfGetEnvironment()->m_PrintLogOnCGI ? QStringLiteral("1") : QStringLiteral("0");
}

// Made anew on each call because the current time is part of it. m_userToken keeps the latest one,
// so it matches the request built last, not an earlier one.
QString xfQuovane400Request::BuildUserToken()
{
    m_userToken = tokenFor(xfGetEnvironment()->GetPassword());
    return m_userToken;
}

// --- builders -----------------------------------------------------------------

int xfQuovane400Request::BuildRequest(QByteArray& buffer, int& length, const QString& action,
                                      const xfRequestPairs& pairs)
{
    // A null action builds nothing and answers the length the caller passed in; an empty but
    // non-null action is written as an empty element.
    if (action.isNull())
        return length;
    xmlNodePtr head = StartDocument();
    if (!head)
        return 0;
    const xfRequestConfig& config = xfCurrentRequestConfig();
    Add(head, "ACTION", action);
    Add(head, "QVLANGID", config.QVLANGID);
    Add(head, "QVCCSID", config.QVCCSID);
    Add(head, "QVUUID", xfGetEnvironment()->GetInstallationId());
    for (const auto& pair : pairs) {
        // A pair with a null name ends the list: from A, null, B only A is written. An empty name
        // that is not null does not end it.
        if (pair.first.isNull())
            break;
        xfXmlNewTextChildW(head, nullptr, pair.first, pair.second.isNull() ? QString(QLatin1String("")) : pair.second);
    }
    return Finish(buffer, length);
}

// Writes just the given pairs, without an action or configuration values, so the caller supplies
// whatever the request needs. A null name does not end the list here, unlike in BuildRequest.
int xfQuovane400Request::BuildHeadRequest(QByteArray& buffer, int& length, const xfRequestPairs& pairs)
{
    xmlNodePtr head = StartDocument();
    if (!head)
        return 0;
    for (const auto& pair : pairs)
        xfXmlNewTextChildW(head, nullptr, pair.first, pair.second.isNull() ? QString(QLatin1String("")) : pair.second);
    return Finish(buffer, length);
}

// Has the same head as BuildRequest with a fixed action, followed by the row filter as the last
// element. A pair with a null name ends the pairs but not the request: CONDITIONS still follows.
int xfQuovane400Request::BuildReadSubfileRequest(QByteArray& buffer, int& length, const QByteArray& filter,
                                                 const xfRequestPairs& pairs)
{
    xmlNodePtr head = StartDocument();
    if (!head)
        return 0;
    const xfRequestConfig& config = xfCurrentRequestConfig();
    Add(head, "ACTION", QStringLiteral("READSUBFILE"));
    Add(head, "QVLANGID", config.QVLANGID);
    Add(head, "QVCCSID", config.QVCCSID);
    Add(head, "QVUUID", xfGetEnvironment()->GetInstallationId());
    for (const auto& pair : pairs) {
        if (pair.first.isNull())
            break;
        xfXmlNewTextChildW(head, nullptr, pair.first, pair.second.isNull() ? QString(QLatin1String("")) : pair.second);
    }
    QString encoded;
    // The filter is raw bytes, which XML text could not carry in general; Base64 turns them into
    // plain ASCII.
    if (!filter.isEmpty()) {
        CBase64Coder coder;
        coder.Encode(reinterpret_cast<const unsigned char*>(filter.constData()), filter.size());
        encoded = QString::fromLatin1(coder.EncodedText());
    }
    // CONDITIONS and its encoding attribute are written even when there is no filter; the content
    // is then a null string.
    xmlNodePtr conditions = xfXmlNewTextChild(head, nullptr, "CONDITIONS", encoded.isEmpty() ? QString() : encoded);
    xfXmlSetProp(conditions, "encoding", "base64");
    return Finish(buffer, length);
}

// The three parameters are known by position, so all of them are written, unset ones as empty
// elements. A null action likewise becomes empty text.
int xfQuovane400Request::BuildParameterRequest(QByteArray& buffer, int& length, const char* action,
                                               const QString& p1, const QString& p2, const QString& p3)
{
    xmlNodePtr head = StartDocument();
    if (!head)
        return 0;
    Add(head, "ACTION", QString::fromLatin1(action ? action : ""));
    Add(head, "P1", p1);
    Add(head, "P2", p2);
    Add(head, "P3", p3);
    return Finish(buffer, length);
}

// Reads the configuration it is given rather than the current one, so a menu can be requested for
// other settings. Unset values are sent as "*DEFAULT", except the CCSID, which falls back to
// "*USRPRF".
int xfQuovane400Request::BuildMenuRequest(QByteArray& buffer, int& length, const QString& action,
                                          const xfRequestConfig& config, const QString& company, int mode)
{
    xmlNodePtr head = StartDocument();
    if (!head)
        return 0;
    Add(head, "ACTION", action);
    Add(head, "USER", orDefault(config.QVUSRI, "*DEFAULT"));
    Add(head, "APPNAME", orDefault(config.QVAPPN, "*DEFAULT"));
    Add(head, "QVADLIB", orDefault(config.QVADLIB, "*DEFAULT"));
    Add(head, "QVLANGID", orDefault(config.QVLANGID, "*DEFAULT"));
    Add(head, "QVCCSID", orDefault(config.QVCCSID, "*USRPRF"));
    Add(head, "QVGRPID", orDefault(config.QVGRPID, "*DEFAULT"));
    Add(head, "QVUUID", xfGetEnvironment()->GetInstallationId());
    Add(head, "COMPANYID", orDefault(company, "*DEFAULT"));
    Add(head, "DFTMNUN", orDefault(config.QVDFTM, "*DEFAULT"));
    Add(head, "DFTMNUL", orDefault(config.QVDFTL, "*DEFAULT"));
    Add(head, "INITPN", orDefault(config.QVINPR, "*DEFAULT"));
    Add(head, "INITPL", orDefault(config.QVINPL, "*DEFAULT"));
    Add(head, "MMNUN", orDefault(config.QVMNUN, "*DEFAULT"));
    Add(head, "MMNUL", orDefault(config.QVMNUL, "*DEFAULT"));
    // The mode decides the tail: non-zero sends only USRPS, zero sends USEMNUTRE and the optional
    // level and NODUP elements.
    if (mode) {
        Add(head, "USRPS", yesNo(config.QVUSRPS));
    } else {
        Add(head, "USEMNUTRE", QStringLiteral("N"));
        // A level of 0 or less is left out altogether instead of being sent as a number.
        if (config.QVENMENU > 0)
            Add(head, "USRLEVEL", QString::number(config.QVENMENU));
        // QVELKDP is on unless its text starts with "Y".
        if (!config.QVELKDP)
            Add(head, "NODUP", QStringLiteral("Y"));
    }
    return Finish(buffer, length);
}

// The display-file library is sent as given, even when empty; only the configuration values fall
// back to "*DEFAULT".
int xfQuovane400Request::BuildHelpClassListRequest(QByteArray& buffer, int& length, const xfRequestConfig& config,
                                                   const QString& displayFileLibrary)
{
    xmlNodePtr head = StartDocument();
    if (!head)
        return 0;
    Add(head, "ACTION", QStringLiteral("GETQVHCLL"));
    Add(head, "DSPFLIB", displayFileLibrary);
    Add(head, "APPNAME", orDefault(config.QVAPPN, "*DEFAULT"));
    Add(head, "QVADLIB", orDefault(config.QVADLIB, "*DEFAULT"));
    Add(head, "QVLANGID", orDefault(config.QVLANGID, "*DEFAULT"));
    Add(head, "QVGRPID", orDefault(config.QVGRPID, "*DEFAULT"));
    return Finish(buffer, length);
}

// Sends the same configuration values as the class list request, plus the screen key. Key and
// library have no fallback, so empty ones reach the gateway as empty elements.
int xfQuovane400Request::BuildHelpDocumentRequest(QByteArray& buffer, int& length, const xfRequestConfig& config,
                                                  const QString& key, const QString& displayFileLibrary)
{
    xmlNodePtr head = StartDocument();
    if (!head)
        return 0;
    Add(head, "ACTION", QStringLiteral("QVHDCGET"));
    Add(head, "APPNAME", orDefault(config.QVAPPN, "*DEFAULT"));
    Add(head, "QVADLIB", orDefault(config.QVADLIB, "*DEFAULT"));
    Add(head, "QVLANGID", orDefault(config.QVLANGID, "*DEFAULT"));
    Add(head, "QVGRPID", orDefault(config.QVGRPID, "*DEFAULT"));
    Add(head, "XKEYUN", key);
    Add(head, "DSPFLIB", displayFileLibrary);
    return Finish(buffer, length);
}

int xfQuovane400Request::BuildDefaultsRequest(QByteArray& buffer, int& length, const QString& action,
                                              const QString& library, const QString& user, const QString& company,
                                              const QString& group, const QString& language, const QString& key,
                                              const QString& id, const QString& description, int standard,
                                              const QString& fileName, int data)
{
    xmlNodePtr head = StartDocument();
    if (!head)
        return 0;
    Add(head, "ACTION", action);
    Add(head, "QVADLIB", library);
    Add(head, "QVLANGID", language);
    Add(head, "QVGRPID", group);
    Add(head, "QVUSR", user);
    Add(head, "QVCOMP", company);
    Add(head, "DFTKEY", key);
    // GETDFTLST sends only the values above; any other action also describes one default, with its
    // id, text, file and two Y/N flags. The comparison is case-sensitive, so "getdftlst" would get
    // the longer form.
    if (action != QLatin1String("GETDFTLST")) {
        Add(head, "DFTID", id);
        Add(head, "DFTDES", description);
        Add(head, "DFTFLN", fileName);
        Add(head, "STDDFT", yesNo(standard));
        Add(head, "CDATAR", yesNo(data));
    }
    return Finish(buffer, length);
}

int xfQuovane400Request::BuildDisplayFileRequest(QByteArray& buffer, int& length, const QString& action,
                                                 const QString& displayFile, const QString& library, int ccsid,
                                                 const xfRequestConfig& config)
{
    xmlNodePtr head = StartDocument();
    if (!head)
        return 0;
    Add(head, "PRINTLOG", PrintLogValue());
    Add(head, "ACTION", action);
    Add(head, "DSPFNAME", displayFile);
    Add(head, "QVDSPFLIB", library);
    Add(head, "DSPFCCSID", QString::number(ccsid));
    // The fallback word is "*DFT" in this request, not the "*DEFAULT" of the menu and help
    // requests. The company is taken from the environment's information system, not from the
    // configuration.
    Add(head, "LANGID", orDefault(config.QVLANGID, "*DFT"));
    Add(head, "CCSID", orDefault(config.QVCCSID, "*USRPRF"));
    Add(head, "GRPID", orDefault(config.QVGRPID, "*DFT"));
    Add(head, "COMPID", orDefault(xfGetEnvironment()->GetInformationSystem(), "*DFT"));
    Add(head, "QVUUID", xfGetEnvironment()->GetInstallationId());
    Add(head, "QVINTID", BuildUserToken());
    return Finish(buffer, length);
}

// Unset configuration values go out empty here, with no fallback words. The server job elements
// come from the tail shared with BuildCommandRequest.
int xfQuovane400Request::BuildJobRequest(QByteArray& buffer, int& length, const QString& command,
                                         const QString& jobName, const QString& serverJob,
                                         const QString& serverJobKey, const QString& serverProgramKey,
                                         const char* batch, const char* action)
{
    xmlNodePtr head = StartDocument();
    if (!head)
        return 0;
    const xfRequestConfig& config = xfCurrentRequestConfig();
    Add(head, "PRINTLOG", PrintLogValue());
    Add(head, "ACTION", QString::fromLatin1(action ? action : ""));
    Add(head, "JOBNAME", jobName);
    Add(head, "LANGID", config.QVLANGID);
    Add(head, "CCSID", config.QVCCSID);
    Add(head, "QVUUID", xfGetEnvironment()->GetInstallationId());
    Add(head, "CMD", command);
    AddServerJobTail(head, serverJob, serverJobKey, serverProgramKey, batch);
    return Finish(buffer, length);
}

// Appends to a head that the caller has already started and leaves Finish to the caller. It also
// renews m_userToken, since it makes a fresh token. A change here affects both job and command
// requests.
void xfQuovane400Request::AddServerJobTail(xmlNodePtr head, const QString& serverJob, const QString& serverJobKey,
                                           const QString& serverProgramKey, const char* batch)
{
    const xfRequestConfig& config = xfCurrentRequestConfig();
    Add(head, "SRVJOB", serverJob);
    Add(head, "SRVK18", serverJobKey);
    Add(head, "SRVP18", serverProgramKey);
    Add(head, "BATCH", QString::fromLatin1(batch ? batch : ""));
    Add(head, "QVINTID", BuildUserToken());
    Add(head, "QVUSRI", config.QVUSRI);
    Add(head, "QVSESI", config.QVSESI);
    Add(head, "QVAPPN", config.QVAPPN);
}

int xfQuovane400Request::BuildCommandRequest(QByteArray& buffer, int& length, const QString& command,
                                             const QString& prologue, const QString& epilogue,
                                             const QString& jobName, const QString& serverJob,
                                             const QString& serverJobKey, const QString& serverProgramKey,
                                             const char* batch, const char* action)
{
    xmlNodePtr head = StartDocument();
    if (!head)
        return 0;
    Add(head, "PRINTLOG", PrintLogValue());
    Add(head, "ACTION", QString::fromLatin1(action ? action : ""));
    Add(head, "JOBNAME", jobName);
    // Prologue and epilogue are left out when empty, while JOBNAME is written even without a
    // value.
    if (!prologue.isEmpty())
        Add(head, "PROLOGUE", prologue);
    // A text beginning with "<CMD1>" holds several numbered commands:
    // "<CMD1>A</CMD1><CMD2>B</CMD2>" becomes CMD1 = A, CMD2 = B and CMDCOUNT = 2. Any other text
    // is sent whole as CMD.
    if (command.startsWith(QLatin1String("<CMD1>"))) {
        int n = 1;
        qsizetype position = 0;
        for (;;) {
            const QString open = QStringLiteral("<CMD%1>").arg(n);
            const QString close = QStringLiteral("</CMD%1>").arg(n);
            const qsizetype start = command.indexOf(open, position);
            // The numbers must run without a gap: when CMD2 is missing, a CMD3 behind it is not
            // read.
            if (start < 0)
                break;
            const qsizetype textStart = start + open.size();
            const qsizetype end = command.indexOf(close, textStart);
            // A command without its closing tag ends the scan and is not written; those before it
            // stay.
            if (end < 0)
                break;
            Add(head, QStringLiteral("CMD%1").arg(n).toLatin1().constData(), command.mid(textStart, end - textStart));
            // The search goes on behind the closing tag, so tags must stand in ascending order and
            // text between the commands is skipped.
            position = end + close.size();
            ++n;
        }
        // n is one more than the last command written. It is still 1 when CMD1 was never closed,
        // and then neither a command nor a count is sent.
        if (n > 1)
            Add(head, "CMDCOUNT", QString::number(n - 1));
    } else {
        Add(head, "CMD", command);
    }
    if (!epilogue.isEmpty())
        Add(head, "EPILOGUE", epilogue);
    AddServerJobTail(head, serverJob, serverJobKey, serverProgramKey, batch);
    return Finish(buffer, length);
}

int xfQuovane400Request::BuildStartJobRequest(QByteArray& buffer, int& length, const QString& command,
                                              const QString& menuKey, const QString& jobName,
                                              const QString& company, const QString& action)
{
    xmlNodePtr head = StartDocument();
    if (!head)
        return 0;
    const xfRequestConfig& config = xfCurrentRequestConfig();
    xf400EnvironmentControl* env = xfGetEnvironment();
    const QString& session = config.QVSESI;
    // "*ALL" is excluded by name: it does not end in an asterisk and would otherwise count as a
    // forced job name below.
    const bool namedSession = !session.isEmpty() && session != QLatin1String("*ALL");
    QString baseJobName = jobName;
    // A trailing asterisk makes the session a base name: "ABC*" gives JOBNAME "ABC" and no
    // FJOBNAME. Every asterisk is removed, so "A*B*" gives "AB".
    if (namedSession && session.endsWith(QLatin1Char('*')))
        baseJobName = QString(session).remove(QLatin1Char('*'));
    // A session without the trailing asterisk is forced: "ABC" is sent as FJOBNAME, next to the
    // caller's own job name in JOBNAME.
    const bool forcedJobName = namedSession && !session.endsWith(QLatin1Char('*'));

    Add(head, "ACTION", action);
    Add(head, "QVUSRI", config.QVUSRI);
    Add(head, "QVSESI", config.QVSESI);
    Add(head, "QVAPPN", config.QVAPPN);
    Add(head, "QVGRPID", config.QVGRPID);
    Add(head, "QVCOMPID", company);
    Add(head, "QVADLIB", orDefault(config.QVADLIB, "*DEFAULT"));
    Add(head, "LANGID", config.QVLANGID);
    Add(head, "CCSID", config.QVCCSID);
    Add(head, "QVUUID", env->GetInstallationId());
    Add(head, "QVINTID", BuildUserToken());
    if (!config.QVPDEV.isEmpty())
        Add(head, "PRTDEV", config.QVPDEV);
    // In a mono session the values remembered from the first job are sent along, each only when
    // known.
    if (config.QVMSM) {
        Add(head, "MONOSESSION", QStringLiteral("Y"));
        if (!env->m_firstJobValue1.isEmpty())
            Add(head, "JOBNUMBER", env->m_firstJobValue1);
        if (!env->m_firstJobSessionKey.isEmpty())
            Add(head, "K18", env->m_firstJobSessionKey);
        // A known first job name takes the place of both the base name and the forced name; until
        // then the names are chosen as without a mono session.
        if (!env->m_firstJobName.isEmpty()) {
            Add(head, "JOBNAME", env->m_firstJobName);
        } else {
            Add(head, "JOBNAME", baseJobName);
            if (forcedJobName)
                Add(head, "FJOBNAME", session);
        }
    } else {
        Add(head, "JOBNAME", baseJobName);
        if (forcedJobName)
            Add(head, "FJOBNAME", session);
    }
    Add(head, "CMD", command);
    // Tests for null, not for empty: an empty menu key still produces a MENUKEY element.
    if (!menuKey.isNull())
        Add(head, "MENUKEY", menuKey);
    Add(head, "PRINTLOG", PrintLogValue());
    return Finish(buffer, length);
}

int xfQuovane400Request::EncodeAuthorizationRequest(QByteArray& buffer, int& length, const QString& action,
                                                    const QString& user, const QString& password,
                                                    const QString& time, int tokenMode)
{
    xmlNodePtr head = StartDocument();
    if (!head)
        return 0;
    Add(head, "PRINTLOG", PrintLogValue());
    Add(head, "ACTION", action);
    Add(head, "U", user);
    if (tokenMode) {
        // Uses the password passed in, where BuildUserToken takes the one from the environment.
        // The time inside the token comes from the request clock; the `time` argument goes only
        // into TIMET.
        m_userToken = tokenFor(password);
        Add(head, "QVINTID", m_userToken);
    } else {
        // Without token mode the password itself is written as P, and m_userToken keeps its
        // previous value.
        Add(head, "P", password);
    }
    Add(head, "TIMET", time);
    return Finish(buffer, length);
}
