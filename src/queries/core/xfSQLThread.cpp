/*
 * Runs the external query program for one statement: LoadConnectionSettings fetches the gateway
 * data and names the result file, Start writes the values to a parameter file and launches the
 * program, and IsFinished polls the process without blocking. The settings and the statement must
 * be in place before Start, since writeParameterFile copies them at that moment. The parameter
 * file can live until the destructor, which stops a program still running before it removes the
 * file.
 */
#include "queries/core/xfSQLThread.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfTrace.h"
#include "environment/xfXmlCmdLine.h"
#include "foundation/xfFileHelpers.h"

#include <QFile>
#include <QProcess>

namespace {

// The component code of the external query program.
constexpr int kQueryProgram = 2;

} // namespace

xfSQLThread::xfSQLThread() = default;

xfSQLThread::~xfSQLThread()
{
    // Only the manager's end (the client's) finds a program still running:
    // it ends with the client. The parameter file never outlives the run.
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished();
    }
    m_process.reset();
    if (!m_parameterFile.isEmpty() && QFile::exists(m_parameterFile))
        xfRemoveFile(m_parameterFile, false);
}

void xfSQLThread::LoadConnectionSettings()
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    m_gatewayUrl = env->GetBaseUrl();
    m_user = env->GetUser();
    m_password = env->GetPassword();
    m_application = env->GetSettingsSection();
    xfGetTempFileName(m_resultFile, QStringLiteral("@SQ"));
}

bool xfSQLThread::writeParameterFile()
{
    xfGetTempFileName(m_parameterFile, QStringLiteral("@QV"));
    if (m_parameterFile.isEmpty())
        return false;
    xfXmlCmdLine file;
    file.AddArgumentA("CGIURL", m_gatewayUrl);
    file.AddArgumentA("USER", m_user);
    file.AddArgumentA("PWD", m_password);
    file.AddArgumentA("K18", m_k18);
    file.AddArgumentA("KPGM18", m_kpgm18);
    file.AddArgumentA("APPNAME", m_application);
    file.AddArgumentA("JOB", m_job);
    file.AddArgumentA("QUERY", m_query);
    file.AddArgumentA("OUTFILE", m_resultFile);
    if (!file.SaveToFile(m_parameterFile))
        return false;
    // Owner only, whatever the save left.
    return QFile::setPermissions(m_parameterFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Sets m_started before anything can fail, so the manager does not pick this run a second time.
// The answer 1 takes a running slot, also when no program was found and no process exists; 0 comes
// with m_givenUp set.
int xfSQLThread::Start()
{
    m_started = 1;
    QString program;
    if (!xfGetEnvironment()->GetComponentPath(kQueryProgram, program, 1) || program.isEmpty())
        return 1;
    if (!writeParameterFile()) {
        xfTrace(QStringLiteral("xfSQLThread::Start: the parameter file cannot be written"));
        m_givenUp = 1;
        return 0;
    }
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::ForwardedChannels);
    m_process->start(program, {QStringLiteral("/F") + m_parameterFile});
    if (!m_process->waitForStarted()) {
        xfTrace(QStringLiteral("xfSQLThread::Start: %1 cannot be started").arg(program));
        m_process.reset();
        m_givenUp = 1;
        return 0;
    }
    m_processId = m_process->processId();
    return 1;
}

int xfSQLThread::IsFinished()
{
    if (!m_started)
        return 0;
    if (!m_process)
        return 1;
    // QProcess updates its state when it handles process events; the zero timeout lets it notice
    // an end here without waiting.
    if (m_process->state() != QProcess::NotRunning)
        m_process->waitForFinished(0);
    return m_process->state() == QProcess::NotRunning ? 1 : 0;
}
