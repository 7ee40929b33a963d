// The fetches of the host lists through the gateway session's typed actions.
#include "environment/xfHostListSessions.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfImgTextMap.h"
#include "environment/xfLibraryFKeyIcons.h"
#include "environment/xfQvCmdMap.h"
#include "environment/xfQvDftMap.h"
#include "environment/xfQvFtrMap.h"
#include "environment/xfServerEnvs.h"
#include "environment/xfSessionConfig.h"
#include "host/xfQuovane400Session.h"

// The caller owns the session and must keep it while a fetch uses it. URL, SSL flag, user and
// password are set first because Connect takes no arguments.
std::unique_ptr<xfQuovane400Session> xfOpenEnvironmentSession()
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    auto session = std::make_unique<xfQuovane400Session>();
    session->SetURL(env->GetBaseUrl());
    session->SetSSL(env->IsSSL());
    session->m_user = env->GetUser();
    session->m_password = env->GetPassword();
    if (!session->Connect())
        return nullptr;
    return session;
}

// Wraps one gateway action in a fetch function and hands it to the overload that takes such a
// function. The lambda holds the session by reference, so it is good for this call only.
int xfQVXParmsConfiguration::Load(xfQuovane400Session& session)
{
    return Load([&](const QString& target) { return session.GetServerConfiguration(target); });
}

int xfServerEnvs::Load(xfQuovane400Session& session, const QString& user, const QString& language,
                       const QString& group, const QString& library)
{
    Q_UNUSED(language); // the action sends the current configuration's language
    return Load([&](const QString& target) { return session.GetEnvironments(user, group, library, target); },
                library);
}

int xfQvFtrMap::Load()
{
    auto session = xfOpenEnvironmentSession();
    // Without a session the load still runs, with an empty fetch: xfFetchHostList answers 0 for
    // one and leaves the cache file as it is.
    if (!session)
        return LoadFromHost(xfHostListFetch(), xfCurrentSessionConfig().QVADLIB);
    const xfSessionConfig& config = xfCurrentSessionConfig();
    xf400EnvironmentControl* env = xfGetEnvironment();
    return LoadFromHost(*session, config.QVADLIB, env->GetUser(), config.QVLANGID, config.QVGRPID,
                        env->GetInformationSystem(), false);
}

int xfQvFtrMap::LoadFromHost(xfQuovane400Session& session, const QString& library, const QString& user,
                             const QString& language, const QString& group, const QString& company, bool force)
{
    Q_UNUSED(force); // no freshness test: fetched at every load
    return LoadFromHost(
        [&](const QString& target) { return session.GetQvFtr(library, user, language, group, company, target); },
        library);
}

int xfQvCmdMap::LoadCommands(xfQuovane400Session& session, const QString& library, const QString& user,
                             const QString& application, bool force)
{
    // The company is taken before the load, the session configuration only when the fetch runs;
    // the lambda refers to this local, so it must not be kept after the return.
    const QString company = xfGetEnvironment()->GetInformationSystem();
    return LoadCommands(
        [&](const QString& target) {
            return session.GetQvCmd(library, user, company, application, xfCurrentSessionConfig(), target);
        },
        library, force);
}

// User and company come from the environment up front, the application from the configuration at
// the time of the fetch; the caller gives only the session and the force flag.
int xfQvCmdMap::LoadFQCommands(xfQuovane400Session& session, bool force)
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    const QString user = env->GetUser();
    const QString company = env->GetInformationSystem();
    return LoadFQCommands(
        [&](const QString& target) {
            const xfSessionConfig& config = xfCurrentSessionConfig();
            return session.GetFQCommands(user, company, config.QVAPPN, config, target);
        },
        force);
}

int xfQvDftMap::Load()
{
    // This variable keeps the session alive until LoadFromHost returns, since the fetch reaches it
    // by reference.
    auto session = xfOpenEnvironmentSession();
    const xfSessionConfig& config = xfCurrentSessionConfig();
    xf400EnvironmentControl* env = xfGetEnvironment();
    if (!session)
        return LoadFromHost(xfHostListFetch());
    return LoadFromHost(*session, config.QVADLIB, env->GetUser(), config.QVLANGID, config.QVGRPID,
                        env->GetInformationSystem());
}

// GetDefaultsList takes the group before the language, the reverse of this parameter list and of
// GetQvFtr. Both are strings, so a swap would compile unnoticed.
int xfQvDftMap::LoadFromHost(xfQuovane400Session& session, const QString& library, const QString& user,
                             const QString& language, const QString& group, const QString& company)
{
    // Copied so that the fetch sends the key held on entry, whatever happens to the member during
    // the load.
    const QString key = m_selectionKey;
    return LoadFromHost([&](const QString& target) {
        return session.GetDefaultsList(library, user, group, language, company, key, target);
    });
}

// The fetch runs only when the cached file is not from today, so the session may go unused.
int xfImgTextMap::Load(xfQuovane400Session& session, const QString& library, const QString& user,
                       const QString& application)
{
    return Load([&](const QString& target) { return session.GetImageText(library, user, application, target); },
                library);
}

void xfLibraryFKeyIcons::Load()
{
    auto session = xfOpenEnvironmentSession();
    if (!session) {
        // As with the other lists, no connection means an empty function, not a skipped load.
        Load(xfSqlQueryRunner());
        return;
    }
    // The runner copies this plain pointer while the unique_ptr keeps the ownership, so the runner
    // must not outlive this method.
    xfQuovane400Session* s = session.get();
    Load([s](const QString& query, const QString& target) { return s->RunSqlQuery(query, target, 60); });
}

// The answers of the three loads are dropped, so a list that fails does not hold back the next
// one.
void xfLoadHostDictionaries(xfQuovane400Session& session)
{
    const xfSessionConfig& config = xfCurrentSessionConfig();
    xf400EnvironmentControl* env = xfGetEnvironment();
    xfQvCmdMap& commands = xfGetCommandMap();
    commands.LoadCommands(session, config.QVADLIB, env->GetUser(), config.QVAPPN, false);
    commands.LoadFQCommands(session, false);
    // One map is kept in the environment. A second call appends to it, and a look-up then finds
    // the newer entry of a name.
    if (!env->m_imageTexts)
        env->m_imageTexts = std::make_shared<xfImgTextMap>();
    env->m_imageTexts->Load(session, config.QVADLIB, env->GetUser(), config.QVAPPN);
}
