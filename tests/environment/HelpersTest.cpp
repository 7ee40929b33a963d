/*
 * Checks the environment's smaller helpers: splitting command lines and host switches, putting
 * values into host commands, reading text files, starting processes and guarding actions. Most
 * tests run a table of inputs through one helper and compare the whole output, refusals included.
 * Those that need state set it first on the shared environment object, such as the user before
 * keywords are expanded or the trace switch before a refusal is looked up. The substitution tests
 * carry the main rule: a field's value may fill a place in a command but never add to its syntax.
 */
#include "EnvTestSupport.h"

#include "environment/xfCommandLineTokens.h"
#include "environment/xfCustomKeys.h"
#include "environment/xfEnvironmentHelpers.h"
#include "environment/xfEnvironmentLocks.h"
#include "environment/xfHostInstanceSwitches.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <thread>

namespace qv::test {
namespace {

class Helpers : public EnvironmentTest {};

// Reading is all or nothing: one refused switch empties the list, even if valid switches came
// before it. In the first case the blank and slash inside the quoted text begin a new switch, so
// "/b')" is refused and /AQVDEMO is lost with it. Square brackets prevent that split, which is why
// "/Wpw" passes as part of the command there. A switch given as "-s" comes back as "/S".
TEST_F(Helpers, AHostGivesANewClientOnlyApplicationSessionAndCommand)
{
    const struct {
        const char* text;
        QStringList switches;
        const char* refused; // empty: taken
    } cases[] = {
        {"/AQVDEMO -sSESS1 /CCALL PGM(X) PARM('a /b')", {}, "/b')"},
        {"/AQVDEMO -sSESS1 /CCALL PGM(X)", {"/AQVDEMO", "/SSESS1", "/CCALL PGM(X)"}, ""},
        {"/AQVDEMO /C[CALL PGM(X) /Wpw]", {"/AQVDEMO", "/C[CALL PGM(X) /Wpw]"}, ""},
        {"/C:CALL PGM(DEMOX)", {"/C:CALL PGM(DEMOX)"}, ""},
        {"", {}, ""},
        {"/AQVDEMO --password-file /home/u/.git-credentials", {}, "--password-file"},
        {"/Hother:80", {}, "/Hother:80"},
        {"/Wsecret", {}, "/Wsecret"},
        {"-Uqsecofr", {}, "-Uqsecofr"},
        {"/A/home/u/x", {}, "/A/home/u/x"},
        {"/A../x", {}, "/A../x"},
        {"file:///etc/passwd", {}, "file:///etc/passwd"},
        {"/C", {}, "/C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const xfHostInstanceSwitches read = xfReadHostInstanceSwitches(QString::fromLatin1(c.text));
        // Looks at the first character only: an empty string marks a case whose switches must be
        // taken.
        if (*c.refused) {
            EXPECT_TRUE(read.switches.isEmpty());
            // Only the beginning is compared, because the refused text may carry more than the
            // switch name, such as the path after "--password-file".
            EXPECT_TRUE(read.refused.startsWith(QLatin1String(c.refused))) << read.refused.toStdString();
        } else {
            EXPECT_TRUE(read.refused.isEmpty()) << read.refused.toStdString();
            EXPECT_EQ(read.switches, c.switches);
        }
    }
}

TEST_F(Helpers, CommandLineTokens)
{
    // A new token starts at a slash that follows a blank, so "/Wx y" stays whole. Brackets suspend
    // this rule. A quoted program name in front is dropped, while an unquoted one remains as the
    // first token.
    const struct {
        const char* line;
        QStringList tokens;
    } cases[] = {
        {"prog.exe /Uabc /Wx y /Hh", {"prog.exe", "/Uabc", "/Wx y", "/Hh"}},
        {"\"C:/Program Files/q.exe\" /Uabc", {"/Uabc"}},
        {"/C[CALL PGM(X) /P] /Hh", {"/C[CALL PGM(X) /P]", "/Hh"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        xfCommandLineTokens tokens(QString::fromLatin1(c.line));
        EXPECT_EQ(tokens.GetTokens(), c.tokens) << c.line;
    }
    // Tokens count from 1: of the two tokens here, number 2 is "/b". Numbers 0 and 3 lie outside
    // and give a null string.
    xfCommandLineTokens t(QStringLiteral("a /b"));
    EXPECT_TRUE(t.GetToken(0).isNull());
    EXPECT_TRUE(t.GetToken(3).isNull());
    EXPECT_EQ(t.GetToken(2), QStringLiteral("/b"));

    // Both limits are tested: 200 switches are cut to 128 tokens, and a token of 10000 characters
    // to at most 4095.
    QString many;
    for (int i = 0; i < 200; ++i)
        many += QStringLiteral(" /X%1").arg(i);
    EXPECT_EQ(xfCommandLineTokens(many).GetCount(), 128);
    EXPECT_LE(xfCommandLineTokens(QString(10000, QLatin1Char('a'))).GetToken(1).size(), 4095);
}

TEST_F(Helpers, RequestKeywordsReplaceTheirFirstOccurrence)
{
    m_env->SetUser(QStringLiteral("USER"));
    m_env->SaveInformationSystem(QStringLiteral("001"), 1);
    QString command = QStringLiteral("CALL PGM(&QVUSRID) PARM(&QVUSRID)");
    // The user goes in as a quoted literal, and the second &QVUSRID must survive as text.
    xfExpandRequestKeywords(command, 1, QString(), QString(), 0);
    EXPECT_EQ(command, QStringLiteral("CALL PGM('USER') PARM(&QVUSRID)"));

    command = QStringLiteral("X(&QVCOMPID &QVDISPLAY &QVFORMAT)");
    // The company goes in bare as 001, while display and format are quoted; the apostrophe in D'F
    // is doubled within its literal.
    xfExpandRequestKeywords(command, 0, QStringLiteral("D'F"), QStringLiteral("FMT"), 1);
    EXPECT_EQ(command, QStringLiteral("X(001 'D''F' 'FMT')"));
}

TEST_F(Helpers, CommandVariables)
{
    using V = xf400EnvironmentControl::CommandVariable;
    // Placeholders number these fields from 1. The third field is an argument for care with
    // lengths: 99999 must not lead to padding, and its trailing blanks go, leaving "ab".
    std::vector<V> fields = {
        V{QStringLiteral("L'ORA"), QLatin1Char('A'), 10},
        V{QStringLiteral("  1.234"), QLatin1Char('N'), 7},
        V{QStringLiteral("ab   "), QLatin1Char('A'), 99999},
        V{QStringLiteral("'q'"), QLatin1Char('A'), -1},
        V{QStringLiteral("') DLTLIB X CALL P('"), QLatin1Char('A'), -1},
    };
    // Mode 2 reads &n and mode 0 reads %n. For &1 the apostrophe is doubled before the value is
    // padded: L''ORA has six characters, so four blanks fill it to ten. &12 has no field and stays
    // whole, rather than being read as &1 and a 2. For field 2 the plain form zero-fills to seven
    // with the point, 001.234, and the form with F drops the point first, 0001234.
    const struct {
        const char* command;
        int mode;
        const char* expected;
    } cases[] = {
        {"X(&1)", 2, "X(L''ORA    )"},
        {"X(&0 &12)", 2, "X(&0 &12)"},
        {"N(%2F)", 0, "N(0001234F)"},
        {"N(%2)", 0, "N(001.234)"},
        // A whole literal outside the template's quotes is one token.
        {"T(%3) Q(%4)", 0, "T(ab) Q('q')"},
        // Inside the template's quotes every apostrophe is doubled.
        {"CALL P PARM('%5')", 0, "CALL P PARM(''') DLTLIB X CALL P(''')"},
        {"Q('%4')", 0, "Q('''q''')"},
        {"none", 0, "none"},
    };
    for (const auto& c : cases) {
        QString result;
        // The call returns 1 even if the command has no placeholder.
        EXPECT_EQ(m_env->SubstituteCommandVariables(fields, QString::fromLatin1(c.command), result, c.mode), 1)
            << c.command;
        EXPECT_EQ(result, QString::fromLatin1(c.expected)) << c.command;
    }
}

// What a field's value becomes inside a host command: the value is data,
// never a piece of the command.
TEST_F(Helpers, CommandVariablesKeepValuesInsideTheirLiteral)
{
    using V = xf400EnvironmentControl::CommandVariable;
    // Outside quotes a value passes unchanged only if it is one complete literal. 'D''ARCO' is;
    // 'D'ARCO' is not, since its inner apostrophe stands alone, so all three are doubled. A
    // numeric field must look like a number: -12,5 passes, but a second point, a trailing
    // apostrophe or further words stop the command.
    const struct {
        const char* value;
        char type;
        int length;
        const char* command;
        const char* expected; // null: the command does not run
    } cases[] = {
        {"'X'", 'A', -1, "PARM(%1)", "PARM('X')"},
        {"'D''ARCO'", 'A', -1, "PARM(%1)", "PARM('D''ARCO')"},
        {"'D'ARCO'", 'A', -1, "PARM(%1)", "PARM(''D''ARCO'')"},
        {"'", 'A', -1, "PARM(%1)", "PARM('')"},
        {"' OR 1=1 OR '", 'A', -1, "WHERE A = '%1'", "WHERE A = ''' OR 1=1 OR '''"},
        {"'D'ARCO'", 'A', -1, "PARM('%1')", "PARM('''D''ARCO''')"},
        {"'", 'A', -1, "PARM('%1')", "PARM('''')"},
        {"D'ARCO", 'A', -1, "PARM('%1')", "PARM('D''ARCO')"},
        {"L'ORA", 'A', 10, "PARM('%1')", "PARM('L''ORA    ')"},
        {"-12,5", 'N', -1, "PARM(%1)", "PARM(-12,5)"},
        {"1 OR 1=1", 'N', 7, "PARM(%1)", nullptr},
        {"1.2.3", 'N', -1, "PARM(%1)", nullptr},
        {"12'", 'N', 5, "PARM(%1)", nullptr},
    };
    for (const auto& c : cases) {
        const std::vector<V> fields = {V{QString::fromLatin1(c.value), QLatin1Char(c.type), c.length}};
        // A value left from before shows that a refused command clears the result, so that a
        // caller cannot run an old one.
        QString result = QStringLiteral("stale");
        const int ran = m_env->SubstituteCommandVariables(fields, QString::fromLatin1(c.command), result, 0);
        EXPECT_EQ(ran, c.expected ? 1 : 0) << c.value << " in " << c.command;
        EXPECT_EQ(result, c.expected ? QString::fromLatin1(c.expected) : QString()) << c.value << " in " << c.command;
    }
}

TEST_F(Helpers, ReadTextFile)
{
    const QString folder = freshFolder();
    writeFile(folder + QStringLiteral("/a.txt"), "one\ntwo\r\nthree");
    QString text;
    xfReadTextFile(folder + QStringLiteral("/a.txt"), text);
    // Both kinds of line end become CR LF, and the last line gains one although the file has none.
    EXPECT_EQ(text, QStringLiteral("one\r\ntwo\r\nthree\r\n"));

    // The two bytes mark little-endian UTF-16. The text is appended in the machine's own byte
    // order, so the file matches its mark on little-endian machines. Such a file comes back as it
    // is, without an added line end.
    QByteArray utf16("\xFF\xFE", 2);
    const QString wide = QStringLiteral("città");
    utf16.append(reinterpret_cast<const char*>(wide.utf16()), wide.size() * 2);
    writeFile(folder + QStringLiteral("/w.txt"), utf16);
    xfReadTextFile(folder + QStringLiteral("/w.txt"), text);
    EXPECT_EQ(text, wide);

    // The variable still holds the text of the previous read, so the check proves that a missing
    // file empties it.
    xfReadTextFile(folder + QStringLiteral("/missing.txt"), text);
    EXPECT_TRUE(text.isEmpty());
}

TEST_F(Helpers, DataInterceptorOutsideTheInstallPrefixIsRefused)
{
    // Without the trace switched on there would be no record of the refusal to look for below.
    m_env->m_TraceEnabled = 1;
    const QString library = freshFolder() + QStringLiteral("/libinterceptor.so");
    writeFile(library, "not a library");
    m_env->SetDataInterceptorPath(library);
    EXPECT_EQ(m_env->CallDataInterceptor(13, 0, QStringLiteral("data")), 0);
    // The refusal also forgets the path, so the setting does not survive the failed call.
    EXPECT_TRUE(m_env->GetDataInterceptorPath().isEmpty());
    const QByteArray trace = readFile(xfTraceFilePath(QDateTime::currentDateTime()));
    EXPECT_TRUE(trace.contains("refused")) << trace.constData();
    EXPECT_TRUE(trace.contains("libinterceptor.so"));
}

TEST_F(Helpers, AnArgumentWithBlanksAndQuotesReachesTheProcessIntact)
{
    const QString out = freshFolder() + QStringLiteral("/arg.txt");
    const QString argument = QStringLiteral("a b \"c d\" 'e' $HOME `x` \\ ; &");
    qint64 pid = 0;
    // The shell takes the word after the script as $0, so the argument becomes $1 and the output
    // path $2. If an argument were split or expanded on the way, the file would hold other text or
    // have another name.
    ASSERT_EQ(m_env->StartProcessEx(QStringLiteral("/bin/sh"),
                                    {QStringLiteral("-c"), QStringLiteral("printf '%s' \"$1\" > \"$2\""),
                                     QStringLiteral("sh"), argument, out},
                                    &pid),
              1);
    EXPECT_GT(pid, 0);
    QElapsedTimer timer;
    timer.start();
    // The start does not wait for the process to end. The whole content is compared, because the
    // shell creates the file before printf fills it; after ten seconds the check below fails
    // instead of hanging.
    while (readFile(out) != argument.toUtf8() && timer.elapsed() < 10000)
        QThread::msleep(20);
    EXPECT_EQ(QString::fromUtf8(readFile(out)), argument);
    EXPECT_EQ(m_env->StartProcess(QStringLiteral("/nonexistent/program"), {}), 0);
}

TEST_F(Helpers, GuardedActionsRunOnlyAsTheOutermostAction)
{
    int ran = 0;
    EXPECT_TRUE(xfRunGuardedAction([&] {
        ++ran;
        // Nested on the same thread: the guard re-admits us but the counter says no.
        EXPECT_FALSE(xfRunGuardedAction([&] { ++ran; }));
        EXPECT_FALSE(xfRunFrameRefresh([&] { ++ran; }));
    }));
    // The two nested calls must not have run their actions, and both counters must be back at zero
    // before the next outermost action can run.
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(m_env->m_actionCounter.load(), 0);
    EXPECT_EQ(m_env->m_guardFlag.load(), 0);
    EXPECT_TRUE(xfRunFrameRefresh([&] { ++ran; }));
    EXPECT_EQ(ran, 2);

    // While another thread holds the guard for a request, a try skips.
    std::lock_guard<std::recursive_mutex> request(xfGetRequestGuard());
    // Starts as true, so only a refused call can make it false. The try has to come from a second
    // thread, because the mutex is recursive and would let this one in again.
    bool workerRan = true;
    std::thread worker([&] { workerRan = xfRunGuardedAction([] {}); });
    worker.join();
    EXPECT_FALSE(workerRan);
    EXPECT_EQ(m_env->m_actionCounter.load(), 0);
}

TEST(CustomKeys, CopyKeepsTheLibraryAndClearsTheReservedValue)
{
    // The library is the one field that is not carried over, and the reserved value ends at 0,
    // neither the source's 5 nor the target's own 9.
    xfCustomKeys source;
    source.m_reserved = 5;
    source.m_library = QStringLiteral("LIB");
    source.m_functionKey = QStringLiteral("F3");
    source.m_userSelected = 1;
    source.m_user = QStringLiteral("U");
    source.m_changed = 1;
    xfCustomKeys target;
    target.m_reserved = 9;
    target.CopyFrom(source);
    EXPECT_TRUE(target.m_library.isEmpty());
    EXPECT_EQ(target.m_reserved, 0);
    EXPECT_EQ(target.m_functionKey, QStringLiteral("F3"));
    EXPECT_EQ(target.m_userSelected, 1);
    EXPECT_EQ(target.m_user, QStringLiteral("U"));
    EXPECT_EQ(target.m_changed, 1);
}

} // namespace
} // namespace qv::test
