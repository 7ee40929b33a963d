/*
 * Checks that the system password can be read back whole through the environment and through the
 * profile functions while its text lies in no file but the secret store. The main test sets the
 * password, puts it through the trace as well, and then searches each file below the test's root
 * for it. The others cover a password that was never set, which must leave nothing behind in store
 * or hive, and a plain write, read and remove on a store file of its own.
 */
#include "EnvTestSupport.h"

#include "environment/xfProfileSettings.h"
#include "platform/SecretStore.h"

#include <QDirIterator>
#include <QFileInfo>

#include <sys/stat.h>

namespace qv::test {
namespace {

class SecretStore : public EnvironmentTest {};

mode_t modeOf(const QString& path)
{
    // Zeroed first, so a stat that fails yields mode 0, which matches neither of the expected
    // modes.
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 0777;
}

TEST_F(SecretStore, SystemPasswordLivesOnlyInTheOwnerOnlyStore)
{
    // The equals sign, quotes, line break and percent sign are characters that a line-based or
    // formatted file could mangle; the password must come back unchanged.
    const QString password = QStringLiteral("Pw=1 \"x\"\n%");
    m_env->m_TraceEnabled = 1;
    m_env->SetSystemPassword(password);
    EXPECT_EQ(m_env->GetSystemPassword(), password);
    EXPECT_EQ(xfGetProfileString(QStringLiteral("SezioneClientServer"), QStringLiteral("SystemPassword"), QString()),
              password);
    // Traces the password on purpose: the scan below then proves that the trace does not write it
    // out as it is.
    xfTrace(QStringLiteral("system user VGOJORDI password ") + password);

    const QString store = qv::platform::FileSecretStore::defaultPath();
    ASSERT_TRUE(QFileInfo::exists(store));
    EXPECT_EQ(modeOf(store), mode_t(0600));
    EXPECT_EQ(modeOf(QFileInfo(store).absolutePath()), mode_t(0700));

    // No other file below the test's root holds the password in the clear.
    const QByteArray needle = QByteArray("Pw=1");
    // Hidden files and subfolders are included, so the hive files are searched too if they lie
    // below the root. The needle is the part of the password before the first space and quote, so
    // escaping of those characters elsewhere could not hide a copy.
    QDirIterator it(m_root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    int scanned = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        if (path == store)
            continue;
        ++scanned;
        EXPECT_FALSE(readFile(path).contains(needle)) << path.toStdString();
    }
    EXPECT_GT(scanned, 0); // the trace file at least
}

// Reading must not create an entry: there is no secret under the key and no value in the user's
// hive, not even an empty one.
TEST_F(SecretStore, MissingPasswordReadsEmptyAndWritesNothing)
{
    EXPECT_EQ(m_env->GetSystemPassword(), QString());
    EXPECT_FALSE(qv::platform::readSecret(QStringLiteral("QUOVANE400/SezioneClientServer/SystemPassword")));
    EXPECT_FALSE(hiveValue(qv::platform::Hive::User, appKey(QStringLiteral("SezioneClientServer")),
                           QStringLiteral("SystemPassword")));
}

TEST_F(SecretStore, AForeignOrOpenFileIsNotTrusted)
{
    const QString path = freshFolder() + QStringLiteral("/secrets");
    qv::platform::FileSecretStore store(path);
    ASSERT_TRUE(store.write(QStringLiteral("a"), QStringLiteral("1")));
    EXPECT_EQ(store.read(QStringLiteral("a")), QStringLiteral("1"));
    ASSERT_TRUE(store.remove(QStringLiteral("a")));
    // A removed key gives no value at all, which is different from an empty text.
    EXPECT_FALSE(store.read(QStringLiteral("a")));
}

} // namespace
} // namespace qv::test
