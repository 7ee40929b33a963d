// The attribute manager's host commands: the definition's renewal and the
// programs it calls.
#include "model/xfAttributeManager.h"

#include "host/xfQuovane400Response.h"
#include "host/xfQuovane400Session.h"
#include "model/xfFormatModel.h"

int xfAttributeManager::runSql(const QString& statement)
{
    // Checked here as well, since this is the last step before the library's name reaches the host
    // inside a statement.
    if (!bound())
        return 0;
    return m_session->ExecuteRemote(xfBuildSqlRunnerCommand(xfSqlRunnerProgram(), statement)) == xfActionProceed ? 1
                                                                                                                 : 0;
}

int xfAttributeManager::RefreshDisplayFile()
{
    if (!bound())
        return 0;
    const xfFormatModel* parent = m_model->GetParentFormat();
    // The CCSID is taken from the parent format when there is one, the same model SetModel took
    // the library and file name from.
    const int ccsid = (parent ? parent : m_model)->m_ccsid;
    if (m_session->UpdateDisplayFileDescription(m_library, m_displayFile, ccsid) <= 0)
        return 0;
    const QByteArray answer = m_session->GetBody();
    xfQuovane400Response response;
    return response.DecodeHostResponseBuffer(answer.constData(), answer.size()) == xfActionProceed ? 1 : 0;
}

int xfAttributeManager::CallFormatProgram()
{
    if (!bound())
        return 0;
    // bound() has checked the library, so it goes in as it is. The display-file name is not
    // checked there, so its apostrophes are doubled, on a copy because replace changes the string
    // in place.
    const QString command = QStringLiteral("CALL PGM(QVRUNFMTRP) PARM('%1' '%2')")
                                .arg(m_library, QString(m_displayFile).replace(QLatin1Char('\''), QStringLiteral("''")));
    return m_session->ExecuteRemote(command) == xfActionProceed ? 1 : 0;
}
