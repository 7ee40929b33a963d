// Passwords handed to our programs: a private file that the reader deletes,
// or a line of standard input typed without echo on a terminal.
#include "common/TestSupport.h"
#include "foundation/xfSecretInput.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

TEST(SecretInput, APasswordFileIsReadOnlyWhenPrivateAndLeftWhereTheUserKeepsIt)
{
    const QString folder = qv::test::freshFolder(QStringLiteral("secret"));
    const QString file = folder + QStringLiteral("/password");
    ASSERT_TRUE(qv::test::writeFile(file, "demo\r\nsecond line\n"));
    QString password;
    QString error;
    const auto user = xfPasswordFileOrigin::UserCommandLine;

    // Readable by others: refused and left as it was.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    EXPECT_FALSE(xfReadPasswordFile(file, password, error, user));
    EXPECT_TRUE(error.contains(QLatin1String("0600"))) << error.toStdString();
    EXPECT_TRUE(QFile::exists(file));

    // A link to a private file is no private file.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    const QString link = folder + QStringLiteral("/link");
    ASSERT_TRUE(QFile::link(file, link));
    EXPECT_FALSE(xfReadPasswordFile(link, password, error, user));
    EXPECT_TRUE(QFile::exists(file));

    // Named by a client start rather than by the user: neither read nor
    // touched.
    EXPECT_FALSE(xfReadPasswordFile(file, password, error, xfPasswordFileOrigin::ClientStart));
    EXPECT_TRUE(password.isEmpty());
    EXPECT_TRUE(QFile::exists(file));

    // The user's own private file: the first line, without its line end;
    // the file stays.
    error.clear();
    EXPECT_TRUE(xfReadPasswordFile(file, password, error, user)) << error.toStdString();
    EXPECT_EQ(password, QStringLiteral("demo"));
    EXPECT_EQ(qv::test::readFile(file), QByteArray("demo\r\nsecond line\n"));

    EXPECT_FALSE(xfReadPasswordFile(folder + QStringLiteral("/missing"), password, error, user));
    EXPECT_FALSE(error.isEmpty());
}

TEST(SecretInput, OnlyAClientsPrivateFolderGivesAFileThatIsConsumed)
{
    const QString temp = QDir::tempPath();
    struct Case {
        const char* name;
        QString folder;
        QFile::Permissions mode;
        bool isPrivate;
    };
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const Case cases[] = {
        {"a client's numbered folder", temp + QStringLiteral("/@QV4711"), owner, true},
        {"the default private folder", temp + QStringLiteral("/quovane400-%1").arg(::getuid()), owner, true},
        {"a numbered folder others may read", temp + QStringLiteral("/@QV4712"), owner | QFile::ReadGroup | QFile::ExeGroup,
         false},
        {"a folder named otherwise", temp + QStringLiteral("/@QVX1"), owner, false},
        {"a numbered folder deeper down", temp + QStringLiteral("/deeper/@QV4713"), owner, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir().mkpath(c.folder));
        QFile::setPermissions(c.folder, c.mode);
        const QString file = c.folder + QStringLiteral("/@QP1.tmp");
        ASSERT_TRUE(qv::test::writeFile(file, "demo\n"));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        EXPECT_EQ(xfIsInClientPrivateFolder(file), c.isPrivate);
        QString password;
        QString error;
        EXPECT_EQ(xfReadPasswordFile(file, password, error, xfPasswordFileOrigin::ClientStart), c.isPrivate)
            << error.toStdString();
        // Read from a private folder, the file is gone; anything else stays.
        EXPECT_EQ(QFile::exists(file), !c.isPrivate);
        QFile::setPermissions(c.folder, owner);
        QDir(c.folder).removeRecursively();
    }
    // A link named as a client's folder is no folder of the client.
    const QString real = qv::test::freshFolder(QStringLiteral("elsewhere"));
    QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString linked = temp + QStringLiteral("/@QV4714");
    ASSERT_TRUE(QFile::link(real, linked));
    ASSERT_TRUE(qv::test::writeFile(real + QStringLiteral("/pw"), "demo\n"));
    QFile::setPermissions(real + QStringLiteral("/pw"), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_FALSE(xfIsInClientPrivateFolder(linked + QStringLiteral("/pw")));
    QFile::remove(linked);
}

TEST(SecretInput, APasswordTypedOnATerminalIsNotEchoed)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);

    QString password;
    std::thread reader([&] { password = xfReadPasswordLine(slave, QStringLiteral("")); });
    // The user types once the echo is off, as after the prompt.
    bool quiet = false;
    for (int i = 0; i < 500 && !quiet; ++i) {
        struct termios t {};
        quiet = ::tcgetattr(slave, &t) == 0 && !(t.c_lflag & ECHO);
        if (!quiet)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(quiet);
    ASSERT_EQ(::write(master, "demo\n", 5), 5);
    reader.join();
    EXPECT_EQ(password, QStringLiteral("demo"));

    // Nothing of the typing came back, and the echo is on again.
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    QByteArray echoed;
    char buffer[256];
    ssize_t n = 0;
    while ((n = ::read(master, buffer, sizeof buffer)) > 0)
        echoed.append(buffer, int(n));
    EXPECT_FALSE(echoed.contains("demo")) << echoed.toStdString();
    struct termios after {};
    ASSERT_EQ(::tcgetattr(slave, &after), 0);
    EXPECT_TRUE(after.c_lflag & ECHO);
    ::close(slave);
    ::close(master);
}

} // namespace
