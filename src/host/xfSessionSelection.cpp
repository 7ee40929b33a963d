/*
 * Takes a sign-on to the configuration it will run: reads the server environment, narrows the
 * loaded configurations to one, and makes that one current here or starts other client instances.
 * The sign-on calls xfLoadServerEnvironment first, since it sets the XML mode for the process,
 * then xfSelectApplication, then xfLoadCurrentSession, which loads the configurations again and
 * looks up the chosen pair. The choice shortens the shared configuration list in place. Starting
 * an instance goes through xfFindApplicationProgram, which also changes the environment's
 * application name.
 */
#include "host/xfSessionSelection.h"

#include "host/xfSystemCredentials.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfHttpServerEnvironment.h"
#include "environment/xfServerEnvs.h"
#include "environment/xfSessionConfig.h"
#include "environment/xfTrace.h"
#include "environment/xfGatewayNames.h"
#include "host/xfQuovane400Session.h"
#include "host/xfSignOnServices.h"
#include "host/xfXmlHelpers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

xfHttpServerEnvironment& serverEnvironment(xf400EnvironmentControl& env)
{
    // Created on first use; later calls fill the same object again.
    if (!env.m_serverEnvironment)
        env.m_serverEnvironment = std::make_shared<xfHttpServerEnvironment>();
    return *env.m_serverEnvironment;
}

xfServerEnvs& serverList(xf400EnvironmentControl& env)
{
    if (!env.m_serverList)
        env.m_serverList = std::make_shared<xfServerEnvs>();
    return *env.m_serverList;
}

void loadConfigurations(xfQuovane400Session& session)
{
    xfGetSessionConfiguration().Load(session);
}

void loadServerList(xfQuovane400Session& session)
{
    xf400EnvironmentControl& env = *xfGetEnvironment();
    // Three of the load's arguments come from the current configuration, so a newly chosen one
    // must be made current before this is called.
    const xfSessionConfig& current = xfCurrentSessionConfig();
    serverList(env).Load(session, env.GetUser(), current.QVLANGID, current.QVGRPID, current.QVADLIB);
}

} // namespace

QString xfSessionLine(const xfSessionConfig& config)
{
    // xfSelectApplication finds the chosen configurations again by comparing this text, so the
    // list and the comparison must both use it. QUOSPI with session S1 gives "QUOSPI - S1", with
    // "*ALL" just "QUOSPI".
    if (config.QVSESI == QLatin1String("*ALL"))
        return config.QVAPPN;
    return QStringLiteral("%1 - %2").arg(config.QVAPPN, config.QVSESI);
}

int xfLoadServerEnvironment(xfQuovane400Session* given)
{
    xf400EnvironmentControl& env = *xfGetEnvironment();
    // Declared outside the branch because `session` may point to it until the function ends.
    xfQuovane400Session own;
    xfQuovane400Session* session = given;
    if (!session) {
        own.SetURL(env.GetBaseUrl());
        xfUseSystemCredentials(own);
        own.Connect(0);
        session = &own;
    }
    xfHttpServerEnvironment& server = serverEnvironment(env);
    session->GetServerEnvironment(server);
    xfSetXmlUtf8Mode(1);
    if (xfCompareVersions(server.m_gatewayVersion, QStringLiteral("4.00")) < 0)
        xfSetXmlUtf8Mode(0);
    return 0;
}

bool xfFindApplicationProgram(const QString& application, QString& folder, QString& path)
{
    xf400EnvironmentControl& env = *xfGetEnvironment();
    // tryName changes the application name before it knows whether the file exists, so the old one
    // is kept for the failure path at the end.
    const QString saved = env.GetSettingsSection();
    folder = env.GetInstallDirectory();
    if (env.IsReleaseVersionRequired()) {
        const QString library = env.GetGatewayLibrary();
        // The library becomes a folder name, so it must be a valid name first. Nothing has been
        // changed in the environment yet, so there is nothing to restore.
        if (!xfIsValidIbmiName(library))
            return false;
        folder = QDir(folder).filePath(library);
    }
    auto tryName = [&](const QString& name) {
        if (!xfIsValidIbmiName(name))
            return false;
        env.SetApplicationName(name);
        path = QDir(folder).filePath(name + QStringLiteral(".exe"));
        if (QFileInfo(path).isFile())
            return true;
        // Without an ".exe" the bare name counts too, but only when the file is executable.
        const QString plain = QDir(folder).filePath(name);
        if (QFileInfo(plain).isFile() && QFileInfo(plain).isExecutable()) {
            path = plain;
            return true;
        }
        return false;
    };
    if (application == QLatin1String("*DEFAULT") || application == QLatin1String("*ALL")) {
        if (tryName(QStringLiteral("QUOVANE400")))
            return true;
    } else {
        // Outside the two special values the name comes from the environment's settings section,
        // not from `application`. For QUOSPI with section QUOSPIFX, the first pass tries QUOSPIFX
        // and the second falls through to QUOVANE400. An empty section goes to QUOVANE400 at once,
        // and `last` then ends the loop.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const QString current = env.GetSettingsSection();
            QString name;
            bool last = false;
            if (attempt == 0 && application == QLatin1String("QUOSPI") && current == QLatin1String("QUOSPIFX"))
                name = QStringLiteral("QUOSPIFX");
            else if (!current.isEmpty() && current != QLatin1String("QUOSPIFX"))
                name = current;
            else {
                name = QStringLiteral("QUOVANE400");
                last = true;
            }
            if (tryName(name))
                return true;
            if (last)
                break;
        }
    }
    env.SetApplicationName(saved);
    return false;
}

QStringList xfApplicationArguments(const QString& application, const QString& sessionId, const QString& passwordFile)
{
    xf400EnvironmentControl& env = *xfGetEnvironment();
    // Each switch and its value form one argument, such as "/AQUOSPI", whereas the password file
    // follows its option as a separate argument.
    QStringList args{QStringLiteral("/U%1").arg(env.GetUser()), QStringLiteral("/H%1").arg(env.GetHostAndPort()),
                     QStringLiteral("/A%1").arg(application), QStringLiteral("/S%1").arg(sessionId)};
    if (env.IsSSL())
        args << QStringLiteral("/PY");
    args << QStringLiteral("--password-file") << passwordFile;
    return args;
}

bool xfGoApplication(const QString& application, const QString& sessionId)
{
    QString folder;
    QString path;
    const bool found = xfFindApplicationProgram(application, folder, path);
    xfTrace(QStringLiteral("xfGoApplication: %1-%2-%3").arg(application, folder, path));
    if (!found)
        return false;
    xf400EnvironmentControl& env = *xfGetEnvironment();
    // The password travels in a 0600 file of the client's private temporary
    // folder that the started instance reads and deletes.
    const QString passwordFile = QDir(env.GetTempDirectory()).filePath(
        QStringLiteral("@QVP%1").arg(QString::number(QDateTime::currentMSecsSinceEpoch(), 16)));
    {
        // QSaveFile puts the file under its final name only at commit, so the started instance
        // cannot read a half-written password. The permissions are narrowed before the password is
        // written.
        QSaveFile f(passwordFile);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        f.write(env.GetPassword().toUtf8());
        if (!f.commit())
            return false;
    }
    const QStringList args = xfApplicationArguments(application, sessionId, passwordFile);
    xfTrace(env.IsSSL() ? QStringLiteral("xfGoApplication ssl") : QStringLiteral("xfGoApplication No ssl"));
    xfTrace(QStringLiteral("xfGoApplication: %1-%2").arg(application, sessionId));
    xfTrace(QStringLiteral("xfGoApplication: %1 %2").arg(path, args.join(QLatin1Char(' '))));
    if (!env.StartProcess(path, args)) {
        // No instance is there to read and delete the file, so it is removed here.
        QFile::remove(passwordFile);
        return false;
    }
    return true;
}

int xfSelectApplication(xfQuovane400Session& session, QString& application, QString& sessionId, int interactive)
{
    xfTrace(QStringLiteral("xfSelectApplication"));
    xfQVXParmsConfiguration& configs = xfGetSessionConfiguration();
    // The filters below erase entries from this shared list, so each choice starts from an empty
    // one and a new load.
    configs.m_configurations.clear();
    xfTrace(QStringLiteral("xfSelectApplication Load QVXPARMS"));
    loadConfigurations(session);
    xfTrace(QStringLiteral("xfSelectApplication End Load QVXPARMS"));
    auto& list = configs.m_configurations;
    int result = 0;
    // A single configuration is taken as it is, without comparing it to the names asked for. With
    // two or more, the filters may leave none; the result is then 0 and both texts stay as given.
    if (list.size() >= 2) {
        xfTrace(QStringLiteral("xfSelectApplication: multiple config"));
        if (!application.isEmpty() && application != QLatin1String("*ALL"))
            std::erase_if(list, [&](const auto& c) { return c->QVAPPN != application; });
        QStringList lines;
        // "*ALL" means any session only when interactive; otherwise it keeps just the
        // configurations whose session is literally "*ALL".
        if (!sessionId.isEmpty() && (sessionId != QLatin1String("*ALL") || !interactive))
            std::erase_if(list, [&](const auto& c) { return c->QVSESI != sessionId; });
        else
            for (const auto& c : list)
                lines << xfSessionLine(*c);
        lines.sort();
        while (list.size() > 1) {
            QStringList selected;
            const bool ok = xfGetSignOnServices().ChooseSessions(lines, selected);
            // Refused with nothing selected: both texts keep the values they came with.
            if (!ok && selected.isEmpty())
                return 0;
            // Refused but with a selection: go on with the first configuration in the list.
            if (!ok)
                break;
            // Accepted without a selection: show the dialog again.
            if (selected.isEmpty())
                continue;
            int started = 0;
            // A chosen configuration with no program of its own to start
            // runs in this client: choosing it must not end the sign-on
            // with nothing started (the first such one; later ones are
            // dropped like started ones).
            std::remove_reference_t<decltype(list)> here;
            for (const QString& line : selected) {
                // Walks the whole list for each line, because several configurations can share one
                // text. Matches are erased whether started, kept in `here` or dropped; erase
                // returns the next position, so only the other branch advances.
                for (auto it = list.begin(); it != list.end();) {
                    if (interactive && xfSessionLine(**it) == line) {
                        if (xfGoApplication((*it)->QVAPPN, (*it)->QVSESI))
                            ++started;
                        else if (here.empty())
                            here.push_back(std::move(*it));
                        it = list.erase(it);
                    } else {
                        ++it;
                    }
                }
            }
            if (!here.empty()) {
                // Only the kept configuration remains, so the code below makes it current, even
                // when other instances were started as well.
                list = std::move(here);
                break;
            }
            // Everything chosen runs elsewhere. The empty application tells LoadSessionEnvironment
            // to end the sign-on, although the result is 0.
            if (started) {
                application.clear();
                sessionId.clear();
                return 0;
            }
            // Nothing started and nothing kept means that no selected line matched. All remaining
            // configurations are then started, and the result 1 ends this process.
            if (interactive && list.size() > 1) {
                for (const auto& c : list)
                    xfGoApplication(c->QVAPPN, c->QVSESI);
                result = 1;
            }
            break;
        }
    }
    if (!list.empty()) {
        xfTrace(QStringLiteral("xfSelectApplication: single config"));
        // Must precede loadServerList, which reads the current configuration.
        configs.m_current = *list.front();
        loadServerList(session);
        application = configs.m_current.QVAPPN;
        sessionId = configs.m_current.QVSESI;
        xfTrace(QStringLiteral("xfSelectApplication App: %1-%2").arg(application, sessionId));
        xf400EnvironmentControl& env = *xfGetEnvironment();
        // When the release must match, the program is looked for in the folder named after the
        // gateway library. If it is there, this process gives way to it; if not, it goes on
        // itself. The silent sign-on passes 0 and so never hands over here.
        if (interactive && env.IsReleaseVersionRequired()) {
            QString folder;
            QString path;
            if (xfFindApplicationProgram(application, folder, path)) {
                xfTrace(QStringLiteral("xfSelectApplication Path: %1-%2").arg(folder, path));
                xfGoApplication(application, sessionId);
                result = 1;
            }
        }
        xfTrace(QStringLiteral("xfSelectApplication: %1 - %2").arg(application, sessionId));
    }
    return result;
}

bool xfLoadCurrentSession(xfQuovane400Session& session, const QString& application, const QString& sessionId)
{
    xfTrace(QStringLiteral("xfLoadCurrentSession"));
    bool found = false;
    // With both texts empty nothing is loaded and the answer is false.
    if (!application.isEmpty() || !sessionId.isEmpty()) {
        loadConfigurations(session);
        xfQVXParmsConfiguration& configs = xfGetSessionConfiguration();
        for (const auto& c : configs.m_configurations) {
            // Both parts must match exactly; "*ALL" is no wildcard here and finds only a
            // configuration with that very session.
            if (c->QVAPPN == application && c->QVSESI == sessionId) {
                configs.m_current = *c;
                found = true;
                break;
            }
        }
        // Runs after the search so that it reads the configuration just made current; without a
        // match it uses the one that was current before.
        loadServerList(session);
    }
    xfTrace(QStringLiteral("xfLoadCurrentSession - End"));
    return found;
}
