/*
 * Drives the trace functions on a hand-set clock and checks the files that appear in the TRACES
 * folder under the data directory: their names by day, line format, size limit, removal by age,
 * masking of secrets and access modes. The fixture installs the clock and turns tracing on before
 * a test runs, so the expected file names and the "14.05.07" prefix follow from g_clock. Where a
 * test is about existing files, it puts them in place first, because it is the next trace call
 * that deletes, narrows or extends them.
 */
#include "EnvTestSupport.h"

#include "environment/xfProfileSettings.h"
#include "foundation/xfFileHelpers.h"
#include "platform/Seams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>
#include <utime.h>

namespace qv::test {
namespace {

// The hook given to xfSetTraceClock reads this variable when it is called, so an assignment moves
// the trace's time at once without installing the hook again.
QDateTime g_clock;

class Trace : public EnvironmentTest
{
protected:
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        // Month, day, minute and second have one digit, so the expected "2011-03-09" and
        // "14.05.07" also check the zero padding.
        g_clock = QDateTime(QDate(2011, 3, 9), QTime(14, 5, 7));
        xfSetTraceClock([] { return g_clock; });
        m_env->m_TraceEnabled = 1;
    }

    QString traces() const { return m_env->GetDataDirectory() + QStringLiteral("/TRACES"); }

    static void setModified(const QString& path, const QDateTime& when)
    {
        struct utimbuf times {};
        // Both times are whole seconds, which lets the purge test place a file exactly one second
        // inside the age limit.
        times.actime = times.modtime = time_t(when.toSecsSinceEpoch());
        ::utime(QFile::encodeName(path).constData(), &times);
    }
};

TEST_F(Trace, LinesGoToTheDailyFileOfTheTracesFolder)
{
    xfTrace(QStringLiteral("xfFormatController::Submit(START)"));
    // xfTrace takes finished text, not a format: the "% d" in here would be a conversion to printf
    // and must come out unchanged.
    xfTrace(QStringLiteral("100% done"));
    const QString file = traces() + QStringLiteral("/Trace2011-03-09.log");
    EXPECT_EQ(xfTraceFilePath(g_clock), file);
    EXPECT_EQ(readFile(file), QByteArray("14.05.07 xfFormatController::Submit(START)\n14.05.07 100% done\n"));

    // The platform's trace hook writes here too once the environment is current.
    qv::platform::trace(QStringLiteral("from below"));
    EXPECT_TRUE(readFile(file).endsWith("14.05.07 from below\n"));

    // A new day starts a new file.
    g_clock = g_clock.addDays(1);
    // addDays keeps the time of day, so the prefix stays 14.05.07 and just the date in the file
    // name changes.
    xfTrace(QStringLiteral("next day"));
    EXPECT_EQ(readFile(traces() + QStringLiteral("/Trace2011-03-10.log")), QByteArray("14.05.07 next day\n"));
}

TEST_F(Trace, TracingOffCreatesNoFolderAndPurgesNothing)
{
    m_env->m_TraceEnabled = 0;
    xfTrace(QStringLiteral("nothing"));
    xfTraceFormat("%s", "nothing");
    xfTraceUserProfile(QStringLiteral("nothing"));
    EXPECT_FALSE(QFileInfo::exists(traces()));
}

TEST_F(Trace, AFilePastTheLimitIsDeletedBeforeTheNextLine)
{
    const QString file = traces() + QStringLiteral("/Trace2011-03-09.log");
    QDir().mkpath(traces());
    // The size is tested before a line is added, not after. A file of exactly 300000 bytes still
    // takes the 14 bytes of "14.05.07 kept\n"; the following call finds 300014 bytes, deletes the
    // file and starts it again.
    writeFile(file, QByteArray(300000, 'x'));
    xfTrace(QStringLiteral("kept"));
    EXPECT_EQ(QFileInfo(file).size(), 300000 + qint64(strlen("14.05.07 kept\n")));
    xfTrace(QStringLiteral("fresh"));
    EXPECT_EQ(readFile(file), QByteArray("14.05.07 fresh\n"));
}

TEST_F(Trace, OncePerProcessFilesSevenDaysOldOrOlderAreRemoved)
{
    QDir().mkpath(traces() + QStringLiteral("/sub"));
    // Ages count back from g_clock, not from the real time. Seven days are 604800 seconds: that
    // age is removed and 604799 is kept. The entry in "sub" shows that the purge goes into
    // subfolders.
    const struct {
        const char* name;
        qint64 ageSeconds;
        bool removed;
    } files[] = {
        {"eight.log", 8 * 86400, true},
        {"exactly.log", 7 * 86400, true},
        {"younger.log", 7 * 86400 - 1, false},
        {"sub/old.log", 9 * 86400, true},
    };
    for (const auto& f : files) {
        const QString path = traces() + QLatin1Char('/') + QLatin1String(f.name);
        writeFile(path, "old\n");
        setModified(path, g_clock.addSecs(-f.ageSeconds));
    }
    // The first line sets off the purge, so the files and their ages must be in place before it.
    xfTrace(QStringLiteral("first"));
    for (const auto& f : files)
        EXPECT_EQ(QFileInfo::exists(traces() + QLatin1Char('/') + QLatin1String(f.name)), !f.removed) << f.name;

    // Later lines of the same process do not purge again.
    const QString later = traces() + QStringLiteral("/later.log");
    writeFile(later, "old\n");
    // Thirty days is far past the limit, so this file can survive only because the purge does not
    // run a second time.
    setModified(later, g_clock.addDays(-30));
    xfTrace(QStringLiteral("second"));
    EXPECT_TRUE(QFileInfo::exists(later));
}

TEST_F(Trace, TimesAndUserProfileLogsHaveTheirOwnFiles)
{
    m_env->m_TraceTimeStatistics = 1;
    // "%6.3lf" pads 1.5 to six characters, which is where the blank after the parenthesis in the
    // expected line comes from.
    xfTraceTime("%s(%6.3lf)", "xfSession::Post", 1.5);
    xfTraceUserProfile(QStringLiteral("profile"));
    EXPECT_EQ(readFile(traces() + QStringLiteral("/Times2011-03-09.log")),
              QByteArray("14.05.07 xfSession::Post( 1.500)\n"));
    EXPECT_EQ(readFile(traces() + QStringLiteral("/Trace2011-03-09UsrPrf.log")), QByteArray("14.05.07 profile\n"));
}

TEST_F(Trace, PasswordsNeverReachTheTrace)
{
    // Three routes are covered: the environment's password, the /P value masked in a command line
    // before it is traced, and a text registered with xfAddTraceSecret. The /Uuser check shows
    // that masking leaves the neighbouring arguments readable.
    m_env->SetPassword(QStringLiteral("S3cretPw"));
    xfTrace(QStringLiteral("signing on with S3cretPw"));
    xfTrace(xfMaskCommandLine(QStringLiteral("qv400up /Hsrv:4400 /Uuser /Pother /WS3 /E")));
    xfAddTraceSecret(QStringLiteral("pin1234"));
    xfTraceFormat("pin=%s", "pin1234");
    const QByteArray text = readFile(xfTraceFilePath(g_clock));
    EXPECT_FALSE(text.contains("S3cretPw"));
    EXPECT_FALSE(text.contains("other"));
    EXPECT_FALSE(text.contains("pin1234"));
    EXPECT_TRUE(text.contains("/Uuser"));
    EXPECT_TRUE(text.contains("/P****"));
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

// lstat describes a link itself rather than its target, and the mask drops the file type so that
// the result compares directly with values such as 0700.
mode_t modeOf(const QString& path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 0777;
}

// Traces and the per-user and per-host folders are the user's alone, and
// what an older run left wider is narrowed when the client opens it.
TEST_F(Trace, TracesAndPerUserFoldersArePrivateAndWiderOnesAreNarrowed)
{
    const QString data = m_env->GetDataDirectory();
    EXPECT_EQ(modeOf(data), mode_t(0700));
    const QString day = xfTraceFilePath(g_clock);
    const QString host = data + QStringLiteral("/Xml/QVUSER/gw.example");
    ASSERT_TRUE(QDir().mkpath(traces()) && QDir().mkpath(host));
    ASSERT_TRUE(writeFile(day, "older line\n"));
    // The modes are set with chmod because those given by mkpath and writeFile depend on the umask
    // of the process.
    for (const QString& folder : {traces(), data + QStringLiteral("/Xml"), data + QStringLiteral("/Xml/QVUSER"), host})
        ::chmod(QFile::encodeName(folder).constData(), 0755);
    ::chmod(QFile::encodeName(day).constData(), 0644);

    // User and host are set after the folders were widened, so the client meets folders that
    // already exist. The port is not part of the folder name: "gw.example:4400" leads to
    // Xml/QVUSER/gw.example.
    m_env->SetUser(QStringLiteral("QVUSER"));
    m_env->SetHost(QStringLiteral("gw.example:4400"));
    xfTrace(QStringLiteral("a line"));
    xfTraceUserProfile(QStringLiteral("a profile line"));
    EXPECT_EQ(m_env->GetUserXmlDirectory(), host);

    EXPECT_EQ(modeOf(traces()), mode_t(0700));
    EXPECT_EQ(modeOf(day), mode_t(0600));
    EXPECT_TRUE(readFile(day).startsWith("older line\n")); // narrowed, not replaced
    for (const QString& file : QDir(traces()).entryList(QDir::Files))
        EXPECT_EQ(modeOf(traces() + QLatin1Char('/') + file), mode_t(0600)) << file.toStdString();
    // The parents Xml and Xml/QVUSER are listed too: narrowing the innermost folder alone would
    // not be enough.
    for (const QString& folder : {data + QStringLiteral("/Xml"), data + QStringLiteral("/Xml/QVUSER"), host,
                                  m_env->GetLogDirectory(), m_env->GetStylesDirectory(),
                                  m_env->GetObjectsCacheDirectory(), m_env->GetRootCADirectory()})
        EXPECT_EQ(modeOf(folder), mode_t(0700)) << folder.toStdString();
}

} // namespace
} // namespace qv::test
