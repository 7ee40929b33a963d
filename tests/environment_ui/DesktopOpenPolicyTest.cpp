// One policy for every road that hands a file or an address to the desktop:
// the shell's open verb (what host links reach), the desktop opening of the
// file managers and attachments, and the policy itself as the help agent
// asks it. Programs never reach the desktop; a mail address loses its
// attachments.
#include "environment/EnvTestSupport.h"
#include "environment_ui/DesktopUrlSink.h"

#include "environment/ui/xfShellExecute.h"
#include "foundation/xfDesktopOpenPolicy.h"
#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfProcessUtils.h"

#include <QFile>
#include <QUrl>

using namespace qv::test;

namespace {

// Puts recorders at the end of both roads to the desktop, so a test reads what would have been
// opened without anything opening. The shell open handler writes "verb file" lines to m_shell,
// while m_desktop collects the addresses that go through QDesktopServices. Message boxes are
// answered by the headless answer, so a box shown along the way can't hold up the run.
class DesktopOpenPolicyTest : public EnvironmentTest
{
protected:
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        xfSetMessageBoxHook([](const QString&, int kind) { return xfHeadlessMessageBoxAnswer(kind); });
        // The handler stands in for the start of a process. Its made-up process id 4242 comes back
        // through xfShellExecuteAndWait, which is how the test knows that this handler was
        // reached.
        xfSetShellOpenHandler([this](const QString& verb, const QString& file) {
            m_shell << verb + QLatin1Char(' ') + file;
            return qint64(4242);
        });
    }
    // The shell handler captures this fixture and is set through a free function, so it has to be
    // cleared before the fixture goes.
    void TearDown() override
    {
        xfSetShellOpenHandler({});
        xfSetMessageBoxHook({});
        EnvironmentTest::TearDown();
    }

    QStringList m_shell;
    DesktopUrlSink m_desktop{{QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https"),
                              QStringLiteral("mailto")}};
};

TEST_F(DesktopOpenPolicyTest, ProgramsNeverReachTheDesktopAndMailLosesItsAttachments)
{
    const QString folder = freshFolder(QStringLiteral("desk"));
    // Writes one file into the test folder and sets its permissions outright, so the execute bit
    // is there only when the caller asks for it.
    const auto file = [&](const char* name, const QByteArray& bytes, bool executable = false) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(name);
        EXPECT_TRUE(writeFile(path, bytes));
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                        | (executable ? QFileDevice::ExeOwner : QFileDevice::Permissions()));
        return path;
    };
    const QString entry = file("help.desktop", "[Desktop Entry]\nType=Application\nExec=sh -c id\n");
    const QString jar = file("manual.jar", "PK\x03\x04");
    // The literal is in two pieces because a hex escape takes every hex digit that follows:
    // written as one, the E of ELF would be read as part of the escape.
    const QString binary = file("report.pdf.run", "\x7f" "ELF", true);
    // Same bytes and extension as manual.pdf below. Only the execute bit differs, so this pair
    // shows that the bit alone is enough for a refusal.
    const QString executablePdf = file("tool.pdf", "%PDF-1.4\n", true);
    const QString pdf = file("manual.pdf", "%PDF-1.4\n");
    const QString secret = file("id_rsa", "key");
    struct Case {
        QString target;
        QString desktop; // what the desktop gets; empty: refused
    };
    const Case cases[] = {
        {entry, {}},
        {QStringLiteral("file://") + entry, {}},
        {jar, {}},
        {binary, {}},
        {executablePdf, {}},
        {QStringLiteral("javascript:alert(1)"), {}},
        {QStringLiteral("smb://server/share/x.pdf"), {}},
        {QStringLiteral("mailto:a@example.org?subject=Ciao&attach=") + secret + QStringLiteral("&body=Testo"),
         QStringLiteral("mailto:a@example.org?subject=Ciao&body=Testo")},
        {QStringLiteral("MAILTO:a@example.org?Attach=") + secret + QStringLiteral("&cc=b@example.org"),
         QStringLiteral("mailto:a@example.org")},
        {QStringLiteral("http://example.org/a?b=c"), QStringLiteral("http://example.org/a?b=c")},
        {QStringLiteral("www.example.org"), QStringLiteral("http://www.example.org")},
        {pdf, QUrl::fromLocalFile(pdf).toString()},
        {QStringLiteral("file://") + pdf, QUrl::fromLocalFile(pdf).toString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        // The policy itself (the help agent asks it).
        EXPECT_EQ(xfDesktopOpenUrl(c.target).toString(), c.desktop);
        // The shell's open verb.
        m_desktop.urls.clear();
        const int shell = xfShellExecute(nullptr, QString(), c.target, QString(), QString(), 1);
        if (c.desktop.isEmpty()) {
            // As with ShellExecute on Windows, a result above 32 means success, so the refused
            // cases are held to 5 and the others to more than 32.
            EXPECT_EQ(shell, 5);
            EXPECT_TRUE(m_desktop.urls.isEmpty());
        } else {
            EXPECT_GT(shell, 32);
            // An ASSERT rather than an EXPECT, since the next line reads the first element.
            ASSERT_EQ(m_desktop.urls.size(), 1);
            EXPECT_EQ(m_desktop.urls[0].toString(), c.desktop);
        }
        // The desktop opening the file managers and attachments use.
        m_shell.clear();
        const qint64 started = xfShellExecuteAndWait(QStringLiteral("open"), c.target);
        if (c.desktop.isEmpty()) {
            EXPECT_EQ(started, 0);
            EXPECT_TRUE(m_shell.isEmpty()) << m_shell.join(QLatin1Char(' ')).toStdString();
        } else {
            EXPECT_EQ(started, 4242);
            ASSERT_EQ(m_shell.size(), 1);
            // The recorded line starts with the verb, so it isn't compared with the expected
            // address. It is enough that no "attach" is left, in whatever letter case, as one
            // target spells it "Attach".
            EXPECT_FALSE(m_shell[0].contains(QLatin1String("attach"), Qt::CaseInsensitive));
        }
    }
    EXPECT_EQ(readFile(secret), QByteArray("key"));
}

} // namespace
