// The secret store on a real Secret Service: a private session bus
// (dbus-daemon) with gnome-keyring-daemon unlocked by a test password. Where
// they cannot run the tests say so and are skipped.
#include "EnvTestSupport.h"

#include "environment/xfProfileSettings.h"
#include "platform/SecretStore.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <memory>

#include <sys/stat.h>

namespace qv::test {
namespace {

// The tests pass this name to the stores directly, so it must stay the one under which the
// environment object files the system password; otherwise the direct reads below find nothing.
const QString kSystemPasswordName = QStringLiteral("QUOVANE400/SezioneClientServer/SystemPassword");

// A private session bus with an unlocked keyring, for the whole test program.
class PrivateKeyring
{
public:
    ~PrivateKeyring() { stop(); }

    // Empty when it runs, else why it cannot.
    QString start()
    {
        const QString dbus = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        const QString keyring = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
        // Checked before anything is started, so a missing program leaves no process behind.
        if (dbus.isEmpty() || keyring.isEmpty())
            return QStringLiteral("dbus-daemon or gnome-keyring-daemon is not installed (scripts/setup installs them)");
        m_bus = std::make_unique<QProcess>();
        // With --nofork the daemon stays the child that QProcess holds, which is what lets stop()
        // end it. The address goes to descriptor 1, the standard output read below.
        m_bus->start(dbus, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!m_bus->waitForStarted(5000))
            return QStringLiteral("dbus-daemon does not start");
        QElapsedTimer clock;
        clock.start();
        // Waits in slices of at most 200 ms for a whole line, for about ten seconds. If nothing
        // has come by then, the address is empty and start() gives the daemon's error output as
        // the reason.
        while (!m_bus->canReadLine() && clock.elapsed() < 10000)
            m_bus->waitForReadyRead(200);
        const QByteArray address = m_bus->readLine().trimmed();
        if (address.isEmpty())
            return QStringLiteral("dbus-daemon printed no address: ") + QString::fromLocal8Bit(m_bus->readAllStandardError());
        // Set in the test program itself, because the store code under test runs in this process
        // and finds the bus through it.
        setenv("DBUS_SESSION_BUS_ADDRESS", address.constData(), 1);

        m_keyring = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLocal8Bit(address));
        m_keyring->setProcessEnvironment(env);
        m_keyring->start(keyring, {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                                   QStringLiteral("--components=secrets")});
        if (!m_keyring->waitForStarted(5000))
            return QStringLiteral("gnome-keyring-daemon does not start");
        m_keyring->write("keyring-test-password");
        m_keyring->waitForBytesWritten(5000);
        // With --unlock the daemon reads the password from its standard input up to the end, so
        // closing the channel completes it. A newline after the password would count as part of
        // it.
        m_keyring->closeWriteChannel();
        // Nothing may ask the Secret Service before this daemon owns its
        // name: the bus would start another one, with no keyring to open.
        clock.restart();
        // Running out of time is not reported here; the availability check that follows turns it
        // into a reason.
        while (!nameOwned(address) && clock.elapsed() < 10000)
            QThread::msleep(100);
        if (!qv::platform::secretServiceAvailable())
            return QStringLiteral("no Secret Service answers on the private bus: ")
                + QString::fromLocal8Bit(m_keyring->readAllStandardError());
        // The login keyring is made from the password once the daemon has
        // read it: wait until an item can be stored.
        qv::platform::KeyringSecretStore probe;
        clock.restart();
        bool stored = false;
        // The write comes before the clock test, so it is tried at least once, then again every
        // 200 ms until it succeeds or ten seconds have passed.
        while (!(stored = probe.write(QStringLiteral("probe"), QStringLiteral("probe"))) && clock.elapsed() < 10000)
            QThread::msleep(200);
        if (!stored)
            return QStringLiteral("the keyring takes no item: ") + QString::fromLocal8Bit(m_keyring->readAllStandardError());
        probe.remove(QStringLiteral("probe"));
        return {};
    }

    void stop()
    {
        // The keyring goes first because it is a client of the bus. Either pointer is null when
        // start() returned early, and such entries are passed over. A process that ignores
        // terminate() for three seconds is killed, then waited for again.
        for (auto* p : {m_keyring.get(), m_bus.get()}) {
            if (p && p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(3000))
                    p->kill();
                p->waitForFinished(3000);
            }
        }
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

private:
    // Asks the bus daemon itself, since a NameHasOwner call does not start the service it asks
    // about. A dbus-send that cannot start or does not finish within five seconds counts as "not
    // owned".
    static bool nameOwned(const QByteArray& address)
    {
        QProcess ask;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLocal8Bit(address));
        ask.setProcessEnvironment(env);
        ask.start(QStringLiteral("dbus-send"),
                  {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                   QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                   QStringLiteral("org.freedesktop.DBus.NameHasOwner"), QStringLiteral("string:org.freedesktop.secrets")});
        return ask.waitForFinished(5000) && ask.readAllStandardOutput().contains("boolean true");
    }

    std::unique_ptr<QProcess> m_bus;
    std::unique_ptr<QProcess> m_keyring;
};

// One keyring serves the whole suite and is not restarted between tests. Inside this class the
// plain name KeyringSecretStore means the fixture, so the store needs its qv::platform prefix.
class KeyringSecretStore : public EnvironmentTest
{
protected:
    static void SetUpTestSuite()
    {
        s_keyring = new PrivateKeyring;
        // A failure is kept as text for SetUp() to turn into a skip of each test. The object stays
        // even then, so that deleting it ends whatever did start.
        s_why = s_keyring->start();
    }
    static void TearDownTestSuite()
    {
        delete s_keyring;
        s_keyring = nullptr;
    }
    void SetUp() override
    {
        if (!s_why.isEmpty())
            GTEST_SKIP() << "Secret Service cannot run here: " << s_why.toStdString();
        EnvironmentTest::SetUp();
    }

    static QByteArray fileBytes() { return readFile(qv::platform::FileSecretStore::defaultPath()); }

    static PrivateKeyring* s_keyring;
    static QString s_why;
};

PrivateKeyring* KeyringSecretStore::s_keyring = nullptr;
QString KeyringSecretStore::s_why;

TEST_F(KeyringSecretStore, SystemPasswordGoesToTheKeyringAndNotTheFile)
{
    // The space, quotes and percent sign must come back unchanged. The plain start "Kr-1" gives
    // the byte search below something that escaping of the other characters would not hide.
    const QString password = QStringLiteral("Kr-1 \"x\"%");
    m_env->SetSystemPassword(password);
    EXPECT_EQ(m_env->GetSystemPassword(), password);
    qv::platform::KeyringSecretStore keyring;
    EXPECT_EQ(keyring.readKeyring(kSystemPasswordName), password);
    EXPECT_FALSE(fileBytes().contains("Kr-1"));
    EXPECT_FALSE(qv::platform::FileSecretStore().read(kSystemPasswordName));
}

TEST_F(KeyringSecretStore, ASecretLeftInTheFileMovesIntoTheKeyring)
{
    // Written by a client that ran without a keyring.
    ASSERT_TRUE(qv::platform::FileSecretStore().write(kSystemPasswordName, QStringLiteral("from-the-file")));
    // Shows that the file holds a secret as legible bytes, so a search of its bytes can tell
    // whether one is there.
    ASSERT_TRUE(fileBytes().contains("from-the-file"));

    // This read alone causes the move: afterwards the keyring has the value and the file entry is
    // gone.
    EXPECT_EQ(m_env->GetSystemPassword(), QStringLiteral("from-the-file"));
    qv::platform::KeyringSecretStore keyring;
    EXPECT_EQ(keyring.readKeyring(kSystemPasswordName), QStringLiteral("from-the-file"));
    EXPECT_FALSE(qv::platform::FileSecretStore().read(kSystemPasswordName));
    EXPECT_FALSE(QFileInfo::exists(qv::platform::FileSecretStore::defaultPath())); // nothing else was in it
}

// Without a session bus the owner-only file is the store.
class NoSecretService : public EnvironmentTest
{
protected:
    void SetUp() override
    {
        // Done before the base set-up, so that whatever it creates already sees no bus address.
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        EnvironmentTest::SetUp();
        // Without an address, D-Bus clients may still try the socket named "bus" in the runtime
        // folder, so that folder is pointed into the test's own root.
        setenv("XDG_RUNTIME_DIR", (m_root + QStringLiteral("/runtime")).toLocal8Bit().constData(), 1);
    }
};

TEST_F(NoSecretService, TheFileFormStillWorks)
{
    // Stops the test here if a service still answers, as the password might then go to a keyring
    // instead of the file.
    ASSERT_FALSE(qv::platform::secretServiceAvailable());
    m_env->SetSystemPassword(QStringLiteral("in-the-file"));
    EXPECT_EQ(m_env->GetSystemPassword(), QStringLiteral("in-the-file"));
    EXPECT_EQ(qv::platform::FileSecretStore().read(kSystemPasswordName), QStringLiteral("in-the-file"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(qv::platform::FileSecretStore::defaultPath()).constData(), &st), 0);
    // The mask drops the file type bits: a regular file with mode 0100600 gives 0600, read and
    // write for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, mode_t(0600));
}

} // namespace
} // namespace qv::test
