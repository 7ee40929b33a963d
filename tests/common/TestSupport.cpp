#include "TestSupport.h"

#include "platform/Seams.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::test {

namespace {
std::string g_root;
std::atomic<int> g_counter{0};
}

void prepareIsolatedRoot()
{
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/qvtest-XXXXXX";
    char* made = mkdtemp(tmpl.data());
    if (!made)
        std::abort();
    g_root = made;
    const std::string dirs[] = {"home", "config", "data", "cache", "tmp", "runtime", "machine", "cwd"};
    for (const auto& d : dirs)
        QDir().mkpath(QString::fromStdString(g_root + "/" + d));
    // A relative path written by the code under test lands in the isolated
    // root too, never in the build folder the test was started from.
    if (::chdir((g_root + "/cwd").c_str()) != 0)
        std::abort();
    ::chmod((g_root + "/runtime").c_str(), 0700);
    // As in the client, whose start-up makes everything it creates private:
    // otherwise a test that writes the settings before any environment is
    // loaded leaves them readable to others for the tests after it.
    qv::platform::usePrivateFileModes();
    setenv("HOME", (g_root + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (g_root + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (g_root + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (g_root + "/cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (g_root + "/runtime").c_str(), 1);
    setenv("TMPDIR", (g_root + "/tmp").c_str(), 1);
    setenv("QV_MACHINE_ROOT", (g_root + "/machine").c_str(), 1);
    // The install prefix the lookups fall back on: a client installed on
    // this machine must not answer for the build under test.
    setenv("QV_INSTALL_PREFIX", (g_root + "/prefix").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The user's own session bus (and its keyring) is not the tests'
    // business: a test that needs a Secret Service starts a private one.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
#ifdef QV_FIXTURES_DIR
    setenv("QV_FIXTURES", QV_FIXTURES_DIR, 0);
#endif
#ifdef QV_GATEWAY_SIM_PATH
    setenv("QV_GATEWAY_SIM", QV_GATEWAY_SIM_PATH, 0);
#endif
#ifdef QV_CLIENT_PATH
    setenv("QV_CLIENT", QV_CLIENT_PATH, 0);
#endif
}

void removeIsolatedRoot()
{
    if (!g_root.empty() && !std::getenv("QV_KEEP_TEST_ROOT"))
        QDir(QString::fromStdString(g_root)).removeRecursively();
}

QString isolatedRoot()
{
    return QString::fromStdString(g_root);
}

QString freshFolder(const QString& hint)
{
    const QString p = isolatedRoot() + QStringLiteral("/work/%1-%2").arg(hint).arg(++g_counter);
    QDir().mkpath(p);
    return p;
}

QString fixturePath(const QString& relative)
{
    const char* f = std::getenv("QV_FIXTURES");
    return QString::fromLocal8Bit(f ? f : "tests/fixtures") + QLatin1Char('/') + relative;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

QString demoDataCopy(const QString& name, const std::function<void(QByteArray&)>& edit)
{
    const QString from = QDir(fixturePath(QStringLiteral("../../tools/gateway-sim/data"))).absolutePath();
    const QString to = freshFolder(QStringLiteral("demodata"));
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString relative = source.mid(from.size());
        if (relative.startsWith(QLatin1String("/ifs/")) || relative.startsWith(QLatin1String("/settings/"))
            || relative.startsWith(QLatin1String("/uploads/")))
            continue;
        const QString target = to + relative;
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(source, target);
    }
    if (name.isEmpty() || !edit)
        return to;
    const QString file = to + QStringLiteral("/dspf/QVDEMO/") + name + QStringLiteral(".xml");
    QByteArray xml = readFile(file);
    edit(xml);
    QFile::remove(file);
    writeFile(file, xml);
    return to;
}

} // namespace qv::test
