// Launching a file's default application through GIO, which reports the
// process it spawned.
//
// GLib's headers name struct members "signals", which Qt defines as a
// keyword: the macro is set aside while they are read.
#pragma push_macro("signals")
#undef signals
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#pragma pop_macro("signals")

#include "platform/DesktopLaunch.h"

#include "platform/Seams.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <sys/types.h>
#include <sys/wait.h>

namespace qv::platform {

namespace {

void keepPid(GDesktopAppInfo*, GPid pid, gpointer user)
{
    auto* out = static_cast<qint64*>(user);
    if (*out == 0)
        *out = qint64(pid);
}

} // namespace

qint64 launchDefaultApplication(const QString& file)
{
    if (file.isEmpty())
        return 0;
    GFile* gfile = g_file_new_for_path(QFile::encodeName(file).constData());
    GError* error = nullptr;
    GAppInfo* app = g_file_query_default_handler(gfile, nullptr, &error);
    qint64 pid = 0;
    if (app) {
        char* uri = g_file_get_uri(gfile);
        GList uris = {uri, nullptr, nullptr};
        gboolean launched = FALSE;
        if (G_IS_DESKTOP_APP_INFO(app)) {
            // Without G_SPAWN_DO_NOT_REAP_CHILD the program is not our child:
            // it never lingers as a zombie of the client.
            launched = g_desktop_app_info_launch_uris_as_manager(G_DESKTOP_APP_INFO(app), &uris, nullptr,
                                                                 G_SPAWN_SEARCH_PATH, nullptr, nullptr, keepPid,
                                                                 &pid, &error);
        } else {
            launched = g_app_info_launch_uris(app, &uris, nullptr, &error);
        }
        if (launched && pid == 0)
            pid = kLaunchedWithoutProcessId;
        if (!launched)
            pid = 0;
        g_free(uri);
        g_object_unref(app);
    }
    if (error) {
        trace(QStringLiteral("launchDefaultApplication(%1): %2").arg(file, QString::fromUtf8(error->message)));
        g_error_free(error);
    }
    g_object_unref(gfile);
    return pid;
}

bool isProcessRunning(qint64 pid)
{
    if (pid <= 0)
        return false;
    // A child of ours is asked without reaping it (its owner may wait for it).
    siginfo_t info{};
    if (waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0)
        return info.si_pid == 0;
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM)
        return false;
    // A process that ended but was not reaped yet has ended all the same.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0 || close + 2 >= line.size())
        return true;
    const char state = line.at(close + 2);
    return state != 'Z' && state != 'X';
}

} // namespace qv::platform
