/*
 * Performs gateway actions on one remote path, each on its own session. The path methods hand a
 * session method to RunAction, which prepares the connection, opens the session and reduces the
 * decoded answer to 1 or 0. Sessions take the handler and cancel flag when created, so a later
 * change misses a session already open.
 */
#include "filemanager/core/CxfQFMTAgent.h"

#include "filemanager/core/CxfQFMTSession.h"
#include "host/xfQuovane400Response.h"

std::unique_ptr<xfQuovane400Session> CxfQFMTAgent::NewSession() const
{
    auto session = std::make_unique<CxfQFMTSession>(QStringLiteral("QUOVANE400 5.70"), 0);
    session->SetEventHandler(m_handler);
    session->SetCancelFlag(m_cancel);
    return session;
}

int CxfQFMTAgent::RunAction(int (xfQuovane400Session::*action)(const QString&), const QString& path)
{
    PrepareConnection();
    std::unique_ptr<xfQuovane400Session> session = OpenSession();
    // Returns 0 just as a refusal does, but leaves the kept status untouched.
    if (!session)
        return 0;
    int result = 0;
    if (((*session).*action)(path) > 0) {
        // A 2xx answer may still be a refusal: the answer's action decides.
        const QByteArray body = session->GetBody();
        xfQuovane400Response response;
        result = response.DecodeHostResponseBuffer(body.constData(), body.size()) == xfActionProceed ? 1 : 0;
    }
    // Done for failures too, and before the return destroys the session.
    KeepStatus(*session);
    return result;
}

int CxfQFMTAgent::TestTransferConnection(const QString& host, const QString& user, const QString& password)
{
    return TestConnection(host, user, password);
}

int CxfQFMTAgent::CheckRemotePath(const QString& path)
{
    return RunAction(&xfQuovane400Session::CheckIFSPath, path);
}

int CxfQFMTAgent::RemoveRemotePath(const QString& path)
{
    return RunAction(&xfQuovane400Session::RemoveIFSPath, path);
}

int CxfQFMTAgent::RemoveRemoteFile(const QString& path)
{
    return RunAction(&xfQuovane400Session::RemoveIFSObject, path);
}
