// Passwords handed to our programs: a private file that the reader deletes,
// or a line of standard input typed without echo on a terminal.
#include "common/TestSupport.h"
#include "foundation/xfSecretInput.h"

#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

TEST(SecretInput, APasswordFileIsReadOnlyWhenPrivateAndThenDeleted)
{
    const QString folder = qv::test::freshFolder(QStringLiteral("secret"));
    const QString file = folder + QStringLiteral("/password");
    ASSERT_TRUE(qv::test::writeFile(file, "demo\r\nsecond line\n"));
    QString password;
    QString error;

    // Readable by others: refused and left as it was.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    EXPECT_FALSE(xfReadPasswordFile(file, password, error));
    EXPECT_TRUE(error.contains(QLatin1String("0600"))) << error.toStdString();
    EXPECT_TRUE(QFile::exists(file));

    // A link to a private file is no private file.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    const QString link = folder + QStringLiteral("/link");
    ASSERT_TRUE(QFile::link(file, link));
    EXPECT_FALSE(xfReadPasswordFile(link, password, error));
    EXPECT_TRUE(QFile::exists(file));

    // Private: the first line, without its line end; the file is gone.
    error.clear();
    EXPECT_TRUE(xfReadPasswordFile(file, password, error)) << error.toStdString();
    EXPECT_EQ(password, QStringLiteral("demo"));
    EXPECT_FALSE(QFile::exists(file));

    EXPECT_FALSE(xfReadPasswordFile(folder + QStringLiteral("/missing"), password, error));
    EXPECT_FALSE(error.isEmpty());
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
