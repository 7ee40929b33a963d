// The job model's own requests: the start of the host program, commands in
// secondary jobs, host service programs whose result is an IFS file and the
// batch SQL export job.
#include "queries/core/xfJobModel.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfEnvironmentLocks.h"
#include "environment/xfServerEnvs.h"
#include "environment/xfSessionConfig.h"
#include "environment/xfTrace.h"
#include "foundation/xfMessageBoxHook.h"
#include "host/xfGatewayPrograms.h"
#include "host/xfQuovane400Session.h"
#include "host/xfSignOn.h"
#include "model/xfFormatModel.h"

#include <QElapsedTimer>
#include <QThread>

#include <mutex>

namespace {

// Text number for the retry prompt, used when the host's answer carries no message of its own.
constexpr int kMsgRetry = 57470;
constexpr int kMsgInteractiveStarted = 57411;
// With the 1000 ms pause after each failed try, an export is waited for about 60 seconds, plus the
// time of the transfers themselves.
constexpr int kSqlExportTries = 60;

// Holds the replaceable sleep behind a function so that it is constructed on first use. The
// returned reference lets xfSetJobSleep assign to it, and pause reads it on each call.
std::function<void(int)>& jobSleep()
{
    static std::function<void(int)> sleep;
    return sleep;
}

void pause(int milliseconds)
{
    if (jobSleep())
        jobSleep()(milliseconds);
    else
        QThread::msleep(static_cast<unsigned long>(milliseconds));
}

// Traces from its destructor, so each return path of the two start requests is timed. The span
// covers answerLoop too, with its resends and the time a message box stays open.
class StartTimer
{
public:
    StartTimer() { m_clock.start(); }
    ~StartTimer()
    {
        xfTraceTime("xfJobModel::RequestStartRemoteJob(%6.3lf)", double(m_clock.elapsed()) / 1000.0);
    }

private:
    QElapsedTimer m_clock;
};

// The text between <tag> and </tag>, null when the text has no such part.
QString tagged(const QString& text, const QString& tag)
{
    const QString open = QLatin1Char('<') + tag + QLatin1Char('>');
    const QString close = QStringLiteral("</") + tag + QLatin1Char('>');
    const qsizetype start = text.indexOf(open);
    if (start < 0)
        return QString();
    // The closing tag is searched only behind the opening one. In "<CMD>DSPJOB</CMD>" the opening
    // tag is 5 long and the closing one is found at 11, so 11 - 0 - 5 = 6 characters are returned
    // from position 5.
    const qsizetype end = text.indexOf(close, start + open.size());
    if (end < 0)
        return QString();
    return text.mid(start + open.size(), end - start - open.size());
}

// Removes <tag>...</tag> with its tags.
QString withoutTagged(QString text, const QString& tag)
{
    const QString open = QLatin1Char('<') + tag + QLatin1Char('>');
    const QString close = QStringLiteral("</") + tag + QLatin1Char('>');
    const qsizetype start = text.indexOf(open);
    if (start < 0)
        return text;
    const qsizetype end = text.indexOf(close, start + open.size());
    // An opening tag without its closing tag leaves the text as it was, rather than cutting off
    // everything behind it.
    if (end < 0)
        return text;
    text.remove(start, end + close.size() - start);
    return text;
}

// OpenJob passes this action and the secondary start request compares against it to choose the
// builder, so both must take it from here.
QString remoteQueryAction()
{
    return QStringLiteral("QV") + xfRemoteQueryProgramName();
}

// The job keys of a format: those of the top format of its tree.
void keysOf(xfFormatModel* format, QString& jobKey, QString& programKey)
{
    // Without a format both keys keep what the caller put in them. The callers here pass empty
    // strings, so the request then goes out with empty keys.
    if (!format)
        return;
    xfFormatModel* top = format->GetParentFormat() ? format->GetParentFormat() : format;
    jobKey = top->m_header[xfFormatModel::JobKey];
    programKey = top->m_header[xfFormatModel::ProgramKey];
}

} // namespace

void xfSetJobSleep(std::function<void(int milliseconds)> sleep)
{
    jobSleep() = std::move(sleep);
}

// ---------------------------------------------------------------------------
// Encoded secondary commands

QString xfJobModel::EncodeSecondaryCommand(const QString& command, const QString& jobName, const QString& jobKey,
                                           const QString& programKey, const QString& flag,
                                           const QString& informationSystem)
{
    // The multi-argument arg() replaces all places in one pass, so a "%1" inside the command
    // itself is not substituted again. DecodeSecondaryCommand cuts the two keys by width, so they
    // must be 18 characters each to survive the round trip.
    return QStringLiteral("%1###%2@%3@%4@%5@%6").arg(command, jobName, jobKey, programKey, flag, informationSystem);
}

// Splits at the first "###" and then takes the tail apart from its right end. For "CALL X###JOB1@"
// + 18 characters + "@" + 18 characters + "@NO@001" it drops "001", takes "NO" as the flag, then
// the two keys by width, and keeps "JOB1". Text without the marker becomes the command, with the
// other parts empty.
xfJobModel::SecondaryCommand xfJobModel::DecodeSecondaryCommand(const QString& text)
{
    SecondaryCommand out;
    const qsizetype marker = text.indexOf(QLatin1String("###"));
    if (marker < 0) {
        out.command = text;
        return out;
    }
    out.command = text.left(marker);
    QString rest = text.mid(marker + 3);
    // The information-system code after the last "@", then the flag.
    qsizetype at = rest.lastIndexOf(QLatin1Char('@'));
    // The code is dropped here, since SecondaryCommand has no member for it; the start request
    // sets m_informationSystem from the environment only in its plain form.
    if (at >= 0)
        rest.truncate(at);
    at = rest.lastIndexOf(QLatin1Char('@'));
    if (at >= 0) {
        out.flag = rest.mid(at + 1);
        rest.truncate(at);
    }
    // Job name, "@", K18 (18), "@", KPGM18 (18).
    out.programKey = rest.right(18);
    // Cutting by width rather than by separator keeps an "@" inside a key from shifting the parts.
    // A remainder shorter than 18 goes wholly into the program key and leaves the job key and job
    // name empty.
    rest.chop(qMin<qsizetype>(rest.size(), 18));
    if (rest.endsWith(QLatin1Char('@')))
        rest.chop(1);
    out.jobKey = rest.right(18);
    rest.chop(qMin<qsizetype>(rest.size(), 18));
    if (rest.endsWith(QLatin1Char('@')))
        rest.chop(1);
    out.jobName = rest;
    return out;
}

// ---------------------------------------------------------------------------
// Starting the job

int xfJobModel::OpenJob(const QString& command)
{
    CreateSession(QString::fromLatin1(kAgent));
    xf400EnvironmentControl* env = xfGetEnvironment();
    // The root format is needed as well as the session, because answerLoop marks it active when
    // the job has started.
    if (!env || !m_session || !m_rootFormat)
        return 0;
    m_rootFormat->m_controllerWord = 1; // opened by the job
    m_rootFormat->SetSession(m_session, false);
    m_session->SetURL(env->GetBaseUrl());
    m_session->SetSSL(env->IsSSL());
    m_session->m_user = env->GetUser();
    m_session->m_password = env->GetPassword();
    m_session->Connect(0);

    const bool mono = xfCurrentSessionConfig().QVMSM != 0;
    // The slot counts only when QVMSM is set; otherwise jobs start side by side and m_jobRunning
    // is neither tested nor set here.
    const bool slotTaken = mono && env->m_jobRunning;
    QString program = command;
    QString parameters;
    // Tested before the other forms, so a remote query goes out under its own action whatever
    // markers it contains. It returns directly, neither checking the mono-session slot nor taking
    // it.
    if (command.contains(xfRemoteQueryProgramName() + QLatin1Char('('))) {
        const SecondaryCommand s = DecodeSecondaryCommand(command);
        return RequestStartRemoteJob(s.command, s.jobName, s.jobKey, s.programKey, s.flag, remoteQueryAction());
    }
    // The search starts at 1, so a marker at the very beginning does not count and the program
    // part is never empty. "CALL PGM@@@A B" is found at 8 and gives the program "CALL PGM" and the
    // parameters "A B".
    const qsizetype parametersAt = command.indexOf(QLatin1String("@@@"), 1);
    if (parametersAt > 0) {
        if (slotTaken)
            return 0;
        program = command.left(parametersAt);
        parameters = command.mid(parametersAt + 3);
    } else if (command.indexOf(QLatin1String("###"), 1) > 0) {
        // A secondary job belongs to a job that already runs, so it starts even when the slot is
        // taken and does not claim it.
        const SecondaryCommand s = DecodeSecondaryCommand(command);
        return RequestStartRemoteJob(s.command, s.jobName, s.jobKey, s.programKey, s.flag,
                                     QStringLiteral("STARTSEC"));
    } else if (!command.startsWith(QLatin1String(kPrintCommand)) && slotTaken) {
        return 0;
    }
    const int result = RequestStartRemoteJob(program, parameters);
    // A print job started beside the running job does not take its slot,
    // so its end does not free the slot of the job still running.
    if (result && mono && !slotTaken) {
        env->m_jobRunning = 1;
        // Records that this model is the one that took the slot, as opposed to a job that merely
        // ran beside it.
        m_monoSessionHolder = 1;
    }
    return result;
}

// Sends the first `built` bytes of the buffer and empties it. Nothing is sent, and 0 is returned,
// when the length is not positive or the buffer is empty.
int xfJobModel::postBuilt(int built, QByteArray& buffer)
{
    if (built <= 0 || buffer.isEmpty())
        return 0;
    buffer.truncate(built);
    const int result = m_session->Post(buffer);
    buffer.clear();
    return result;
}

void xfJobModel::decodeAnswer()
{
    // The decoder keeps header values an answer does not name; the job's
    // answers are judged by what this answer says.
    m_decoder.m_displayFileName.clear();
    m_decoder.m_displayFileLibrary.clear();
    m_decoder.m_commandResult.clear();
    m_decoder.m_readyPath.clear();
    m_decoder.m_jobName.clear();
    m_decoder.m_jobNumber.clear();
    m_decoder.DecodeHostResponseBuffer(m_session->GetBuffer(), m_session->GetBodyLength());
}

int xfJobModel::RequestStartRemoteJob(const QString& command, const QString& parameters)
{
    xfTrace(QStringLiteral("xfJobModel::RequestStartRemoteJob(START)"));
    StartTimer timer;
    if (!m_session)
        return 0;
    xf400EnvironmentControl* env = xfGetEnvironment();
    QString code = env->GetInformationSystem();
    // Only without a server list is a numeric code padded to three digits: "1" becomes "001",
    // while "0", "ABC" and "1234" stay as they are.
    if (!(env->m_serverList && env->m_serverList->GetSize() > 0)) {
        bool ok = false;
        const int number = code.toInt(&ok);
        if (ok && number != 0)
            code = QString::asprintf("%03d", number);
    }
    // Kept beyond this request, because RunSecondaryCommand writes it into the encoded command of
    // a linked session.
    m_informationSystem = code;
    QByteArray buffer;
    int length = 0;
    const int built = m_request.BuildStartJobRequest(buffer, length, command, parameters, env->GetJobName(), code,
                                                     QStringLiteral("START"));
    // The builder's return value only tells whether it succeeded; the number of bytes to send
    // comes back in `length`. The outcome is judged by answerLoop from the session's body and
    // status.
    postBuilt(built > 0 ? length : 0, buffer);
    return answerLoop(true, QString());
}

int xfJobModel::RequestStartRemoteJob(const QString& command, const QString& jobName, const QString& jobKey,
                                      const QString& programKey, const QString& batch, const QString& action)
{
    xfTrace(QStringLiteral("xfJobModel::RequestStartRemoteJob(START)"));
    StartTimer timer;
    if (!m_session)
        return 0;
    const QString environmentJob = xfGetEnvironment()->GetJobName();
    // Only the first letter, "Y" or "N", is sent. It is kept in a named local because the builders
    // receive a bare pointer into it.
    const QByteArray batchLetter = batch.left(1).toLatin1();
    QByteArray buffer;
    int length = 0;
    int built = 0;
    // Has to come before the tag tests, so that a remote query containing such tags is passed on
    // unsplit.
    if (action == remoteQueryAction()) {
        built = m_request.BuildJobRequest(buffer, length, command, environmentJob, jobName, jobKey, programKey,
                                          batchLetter.constData(), action.toLatin1().constData());
    } else if (command.contains(QLatin1String("<CMD>"))) {
        // A missing PRE or POST part is passed as a null string. Both tagged forms send "STARTSEC"
        // whatever `action` says.
        built = m_request.BuildCommandRequest(buffer, length, tagged(command, QStringLiteral("CMD")),
                                              tagged(command, QStringLiteral("PRE")),
                                              tagged(command, QStringLiteral("POST")), environmentJob, jobName,
                                              jobKey, programKey, batchLetter.constData(), "STARTSEC");
    } else if (command.contains(QLatin1String("<CMD1>"))) {
        const QString prologue = tagged(command, QStringLiteral("PRE"));
        const QString epilogue = tagged(command, QStringLiteral("POST"));
        // What remains after removing the prologue and epilogue keeps its numbered tags:
        // "<PRE>A</PRE><CMD1>B</CMD1><CMD2>C</CMD2>" leaves "<CMD1>B</CMD1><CMD2>C</CMD2>" as the
        // list.
        const QString list =
            withoutTagged(withoutTagged(command, QStringLiteral("PRE")), QStringLiteral("POST")).trimmed();
        built = m_request.BuildCommandRequest(buffer, length, list, prologue, epilogue, environmentJob, jobName,
                                              jobKey, programKey, batchLetter.constData(), "STARTSEC");
    } else {
        built = m_request.BuildJobRequest(buffer, length, command, environmentJob, jobName, jobKey, programKey,
                                          batchLetter.constData(), action.toLatin1().constData());
    }
    postBuilt(built > 0 ? length : 0, buffer);
    return answerLoop(false, batch);
}

// Judges the answer already in the session and repeats as long as the host asks for a retry. It
// returns 1 for a started program with a display file, or for a batch command that was accepted,
// and 0 for anything else.
int xfJobModel::answerLoop(bool start, const QString& batch)
{
    int counter = 0;
    for (;;) {
        if (m_session->GetBodyLength() <= 0 || m_session->GetStatus() >= 400)
            return 0;
        decodeAnswer();
        // An answer without a job number or name leaves the known ones in place, so a retry answer
        // does not wipe the job's identity. When only a number arrives, it serves as the name too.
        if (!m_decoder.m_jobNumber.isEmpty())
            m_jobNumber = m_decoder.m_jobNumber;
        if (!m_decoder.m_jobName.isEmpty() || !m_decoder.m_jobNumber.isEmpty())
            m_jobName = m_decoder.m_jobName.isEmpty() ? m_decoder.m_jobNumber : m_decoder.m_jobName;
        const int code = m_decoder.m_actionCode;
        const bool displayFile = !m_decoder.m_displayFileName.isEmpty() && !m_decoder.m_displayFileLibrary.isEmpty();
        if (code == xfActionProceed && displayFile) {
            xf400EnvironmentControl* env = xfGetEnvironment();
            // Only the first interactive job of a mono-session configuration is recorded; a
            // non-empty m_firstJobValue1 marks the record as filled. Without a job number the
            // first six characters of the program key stand in, so that the marker is set.
            if (start && xfCurrentSessionConfig().QVMSM && env->m_firstJobValue1.isEmpty()) {
                env->m_firstJobName = m_decoder.m_jobName;
                env->m_firstJobValue1 =
                    m_decoder.m_jobNumber.isEmpty() ? m_decoder.m_programKey.left(6) : m_decoder.m_jobNumber;
                env->m_firstJobSessionKey = m_decoder.m_jobKey;
                env->m_firstJobProgramKey = m_decoder.m_programKey;
            }
            m_rootFormat->m_controllerActive = 1; // the job started
            return 1;
        }
        if (code == xfActionRetry) {
            if (!retryStep(counter))
                return 0;
            // retryStep has sent the request again, so the next round reads a fresh answer.
            continue;
        }
        // A batch job shows no display file, so PROCEED alone is its success. With "NO" the same
        // answer falls through to 0.
        if (!start && code == xfActionProceed && batch == QLatin1String("YES")) {
            xfMessageBox(xfSignOnText(kMsgInteractiveStarted), xfMbOk | xfMbIconInformation);
            return 1;
        }
        return 0;
    }
}

int xfJobModel::retryStep(int& counter)
{
    QString message = m_decoder.m_message;
    if (message.isEmpty())
        message = xfSignOnText(kMsgRetry);
    // The stored count is the configured one less one already.
    const int retries = xfCurrentSessionConfig().QVRTRY;
    // The box appears only once the silent retries are used up. With QVRTRY at 2, counters 0 and 1
    // resend at once and counter 2 asks; choosing Retry resends and resets the counter to 0,
    // giving two more silent ones. With 0, each retry asks.
    if (counter >= retries && xfMessageBox(message, xfMbRetryCancel | xfMbIconError) != xfIdRetry)
        return 0;
    // The keys come from the answer just decoded, so this must run before another answer replaces
    // them.
    if (m_session->SendRetry(m_decoder.m_jobKey, m_decoder.m_programKey, m_jobName) <= 0
        || m_session->GetStatus() >= 400)
        return 0;
    if (++counter > retries)
        counter = 0;
    return 1;
}

// ---------------------------------------------------------------------------
// Secondary commands and service programs

int xfJobModel::RunSecondaryCommand(const QString& command, bool batch)
{
    // The format under the active viewport decides which program the command is tied to; the
    // current format is only the fallback.
    xfFormatModel* format = formatOfViewport(m_activeViewport);
    if (!format)
        format = m_currentFormat;
    if (!format)
        return 0;
    QString jobKey;
    QString programKey;
    keysOf(format, jobKey, programKey);
    if (batch) {
        // The return value of 1 below says that the command was handed on, not that the host
        // accepted it; answerLoop reports the batch start to the user itself.
        RequestStartRemoteJob(command, m_jobName, jobKey, programKey, QStringLiteral("YES"),
                              QStringLiteral("STARTSEC"));
    } else {
        // The "###" in the encoded text is what OpenJob recognises to start the command as a
        // secondary job with these keys.
        xfGetEnvironment()->OpenDocument(EncodeSecondaryCommand(command, m_jobName, jobKey, programKey,
                                                                QStringLiteral("NO"), m_informationSystem),
                                         1);
    }
    return 1;
}

int xfJobModel::RunJobCommandToFile(xfFormatModel* format, const QString& command, const QString& localFile,
                                    bool fetch, const QString& action)
{
    if (!m_session)
        return 0;
    QString jobKey;
    QString programKey;
    keysOf(format, jobKey, programKey);
    QByteArray buffer;
    int length = 0;
    const int built = m_request.BuildJobRequest(buffer, length, command, QStringLiteral("QV"), m_jobName, jobKey,
                                                programKey, "NO", action.toLatin1().constData());
    if (postBuilt(built > 0 ? length : 0, buffer) <= 0 || m_session->GetBodyLength() <= 0)
        return 0;
    decodeAnswer();
    // Success is an accepted command and, when a result was asked for, the
    // whole result file.
    if (m_decoder.m_actionCode != xfActionProceed)
        return 0;
    // Without `fetch` an accepted command is enough, and `localFile` is not touched.
    if (!fetch)
        return 1;
    const QString result = m_decoder.m_commandResult;
    if (result.isEmpty() || localFile.isEmpty())
        return 0;
    if (m_session->GetIFSObject(result, localFile, 1, 0, 0) != 1)
        return 0;
    // Removed only after the copy has arrived, so a failed fetch leaves the result on the host.
    m_session->RemoveIFSObject(result);
    return 1;
}

int xfJobModel::RunSqlExportJob(xfFormatModel* format, const QString& command, const QString& localFile,
                                xfSqlExportPending* pending)
{
    // Held until the function returns, the polling included, so exports that wait for their result
    // run one after another.
    std::lock_guard exportLock(xfGetJobLockA());
    int result = 0;
    if (!m_session)
        return result;
    QString jobKey;
    QString programKey;
    keysOf(format, jobKey, programKey);
    QByteArray buffer;
    int length = 0;
    const int built = m_request.BuildJobRequest(buffer, length, command, xfGetEnvironment()->GetJobName(), m_jobName,
                                                jobKey, programKey, "NO", "SQLI");
    postBuilt(built > 0 ? length : 0, buffer);
    if (m_session->GetBodyLength() <= 0)
        return result;
    decodeAnswer();
    const QString resultPath = m_decoder.m_commandResult;
    const QString readyPath = m_decoder.m_readyPath;
    if (m_decoder.m_actionCode != xfActionProceed || resultPath.isEmpty() || readyPath.isEmpty())
        return result;
    // With `pending` the wait is left to the caller: 1 then means that the host accepted the job
    // and named both paths, not that the file exists.
    if (pending) {
        pending->pending = 1;
        pending->resultPath = resultPath;
        pending->readyPath = readyPath;
        pending->localFile = localFile;
        return 1;
    }
    for (int attempt = 0; attempt < kSqlExportTries; ++attempt) {
        {
            // Taken anew for each try and released before the pause, so other users of this lock
            // can get in between polls. The marker and the result are fetched under the same hold.
            std::lock_guard objectLock(xfGetJobLockB());
            if (m_session->GetIFSObject(readyPath, localFile, 1, 1, 0) == 1) {
                // The marker's arrival ends the polling either way; a result that then fails to
                // transfer gives 0 and is not tried again.
                result = m_session->GetIFSObject(resultPath, localFile, 1, 1, 1) == 1 ? 1 : 0;
                break;
            }
        }
        pause(1000);
    }
    return result;
}
