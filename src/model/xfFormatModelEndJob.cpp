// Ending the host job when the format model's session document closes.
#include "model/xfFormatModel.h"

#include "environment/xf400EnvironmentControl.h"
#include "host/xfQuovane400Session.h"
#include "model/xfJobModelLink.h"

// Sends the host a quit for the job this format belongs to, provided the format owns its session
// or the caller forces it. A job key, a job model, a host session and an active controller are
// needed too.
void xfFormatModel::EndJob(int force)
{
    if (!m_sessionOwned && force == 0)
        return;
    xfJobModelLink* job = GetJobModel();
    auto* session = dynamic_cast<xfQuovane400Session*>(GetSession());
    const QString& jobKey = m_header[JobKey];
    // Without a job session on the job model, the environment's first-job values are emptied along
    // with the quit.
    if (!jobKey.isEmpty() && job && !job->GetJobSession()) {
        if (session && m_controllerActive) {
            session->SendQuit(jobKey, m_header[ProgramKey], job->GetJobName());
            xf400EnvironmentControl* environment = xfGetEnvironment();
            environment->m_firstJobName.clear();
            environment->m_firstJobValue1.clear();
            environment->m_firstJobValue2.clear();
            environment->m_firstJobProgramKey.clear();
            environment->m_firstJobSessionKey.clear();
        }
        return;
    }
    if (session && m_controllerActive && (m_sessionOwned || force) && !jobKey.isEmpty() && job)
        session->SendQuit(jobKey, m_header[ProgramKey], job->GetJobName());
}
