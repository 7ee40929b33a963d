// Request documents: golden documents, the builders' rules, and the
// gateway's answers to them over loopback HTTP.
#include "host/xfQuovane400Request.h"

#include "HostPrinters.h"
#include "common/SimHarness.h"
#include "common/TestSupport.h"
#include "environment/xf400EnvironmentControl.h"
#include "foundation/CBase64Coder.h"
#include "host/xfHostCodePage.h"
#include "host/xfQuovane400Response.h"
#include "host/xfQuovane400Session.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using Head = QList<QPair<QString, QString>>;

// Builds request documents, parses them back and checks the names, order and values of the QVHEAD
// children, for some of them also the exact bytes against stored files. The builders read the
// shared environment and the current request configuration besides their arguments, so the fixture
// sets both to known values and freezes the clock to make the output repeatable. A test builds
// into the fixture's buffer and length and then reads them through headOf, namesOf and valueOf.
// The last test posts such buffers to a running simulator and decodes the answers.
constexpr qint64 kFixedTime = 0x65A1B2C3;
// Stands in for the request clock. The user token starts with the time in hexadecimal, here
// 65A1B2C3, so a running clock would change the token with each build and no stored document could
// match.
qint64 fixedClock() { return kFixedTime; }

// QVHEAD children of a serialised request, in order.
Head headOf(const QByteArray& buffer, QString* conditionsEncoding = nullptr)
{
    // Parses the buffer as a receiver would, so escaping and encoding are tested along with the
    // structure. Text that is not XML, another root or a missing head gives an empty list, which
    // then fails the caller's comparison.
    Head out;
    // The smart pointer frees the document on each return path. The nodes belong to it, so names
    // and values are copied into strings before it goes.
    std::unique_ptr<xmlDoc, xfXmlDocDeleter> doc(xfXmlParseMemory(buffer.constData(), buffer.size()));
    if (!doc)
        return out;
    xmlNodePtr root = xmlDocGetRootElement(doc.get());
    if (!root || xfXmlStrCmp(root->name, "QVDOC") != 0)
        return out;
    // Skips white space and other text nodes, but QVHEAD has to be the first element under the
    // root.
    xmlNodePtr head = xmlFirstElementChild(root);
    if (!head || xfXmlStrCmp(head->name, "QVHEAD") != 0)
        return out;
    for (xmlNodePtr n = xmlFirstElementChild(head); n; n = xmlNextElementSibling(n)) {
        out.append({QString::fromUtf8(reinterpret_cast<const char*>(n->name)), xfXmlNodeGetContentW(n)});
        // Written only when a CONDITIONS element is met; otherwise the caller's string keeps its
        // earlier value.
        if (conditionsEncoding && xfXmlStrCmp(n->name, "CONDITIONS") == 0)
            *conditionsEncoding = xfXmlGetPropW(n, "encoding");
    }
    return out;
}

// Keeps document order and duplicates, so comparing the list also catches elements that moved or
// were written twice.
QStringList namesOf(const Head& head)
{
    QStringList names;
    for (const auto& p : head)
        names << p.first;
    return names;
}

// Returns the first match, or a null string if there is none. Qt treats null and empty strings as
// equal, so to prove that an element is absent a test has to look in namesOf.
QString valueOf(const Head& head, const QString& name)
{
    for (const auto& p : head)
        if (p.first == name)
            return p.second;
    return QString();
}

class RequestTest : public ::testing::Test
{
protected:
    // The old password is read before it is replaced. The configuration is reset here as well as
    // in TearDown, so a test does not depend on what ran before it.
    void SetUp() override
    {
        xfSetXmlUtf8Mode(1);
        xfSetRequestClock(fixedClock);
        env = xfGetEnvironment();
        savedPassword = env->GetPassword();
        env->SetPassword(QStringLiteral("S3cret"));
        xfCurrentRequestConfig() = xfRequestConfig();
    }
    // Puts back the process-wide values, including the first-job fields and the log switch that
    // single tests set, because the builders would pick them up in the next test.
    void TearDown() override
    {
        xfSetXmlUtf8Mode(0);
        xfSetRequestClock(nullptr);
        env->SetPassword(savedPassword);
        env->m_PrintLogOnCGI = 0;
        env->m_firstJobName.clear();
        env->m_firstJobValue1.clear();
        env->m_firstJobSessionKey.clear();
        xfCurrentRequestConfig() = xfRequestConfig();
    }
    // Compares with tests/fixtures/host/golden/<name>; QV_UPDATE_GOLDEN=1
    // rewrites the file instead.
    void expectGolden(const QString& name, const QByteArray& buffer, int length)
    {
        // In update mode the file is written first and then compared with itself, so such a run
        // passes whatever the builder produced; the changed files have to be read by a person. A
        // failed write ends only this helper, not the calling test.
        const QString path = qv::test::fixturePath(QStringLiteral("host/golden/") + name);
        const QByteArray bytes = buffer.left(length);
        if (qEnvironmentVariableIntValue("QV_UPDATE_GOLDEN") == 1) {
            QDir().mkpath(QFileInfo(path).path());
            ASSERT_TRUE(qv::test::writeFile(path, bytes));
        }
        // Compared as text so that a failure shows readable XML.
        EXPECT_EQ(QString::fromUtf8(bytes), QString::fromUtf8(qv::test::readFile(path))) << name.toStdString();
        // The length reported by the builder must be the whole buffer, without the terminating NUL
        // that the next check finds just behind it.
        EXPECT_EQ(buffer.size(), length);
        EXPECT_EQ(buffer.constData()[length], '\0'); // NUL-terminated
    }

    xf400EnvironmentControl* env = nullptr;
    QString savedPassword;
    // One request object, buffer and length serve all builds of a test, so the checks after a
    // build see only the latest document.
    xfQuovane400Request request;
    QByteArray buffer;
    int length = 0;
};

} // namespace

// --- golden documents -------------------------------------------------------------

TEST_F(RequestTest, GenericRequestMatchesItsGoldenDocument)
{
    // The value mixes a two-byte UTF-8 character with &, < and >, which must be escaped in the
    // document. The space after \x80 is needed: a hex escape runs on as long as hex digits follow,
    // and the A would be taken as one.
    ASSERT_GT(request.BuildRequest(buffer, length, QStringLiteral("GETLIBL"),
                                   {{QStringLiteral("JOBNAME"), QString::fromUtf8("123456/QPADEV/CITT\xC3\x80 A&B <x>")},
                                    {QStringLiteral("JOBNUMBER"), QStringLiteral("123456")},
                                    {QStringLiteral("EMPTY"), QString()}}),
              0);
    expectGolden(QStringLiteral("generic.xml"), buffer, length);
    // The golden file fixes the bytes; reading the value back proves that the escaping loses
    // nothing.
    EXPECT_EQ(valueOf(headOf(buffer), QStringLiteral("JOBNAME")), QString::fromUtf8("123456/QPADEV/CITT\xC3\x80 A&B <x>"));
}

TEST_F(RequestTest, ReadSubfileRequestMatchesItsGoldenDocument)
{
    // Ends in a zero byte and 0xFF, neither of which can stand in XML text, so the filter has to
    // travel encoded.
    static const char raw[] = "<QRY><WHERE>A='1'</WHERE></QRY>\0\xFF";
    // The explicit size keeps the embedded zero, where a plain C string would end. Subtracting 1
    // drops only the terminator the compiler adds, which leaves 31 characters and the two binary
    // bytes, 33 in all.
    const QByteArray filter(raw, sizeof raw - 1); // binary bytes travel too
    ASSERT_GT(request.BuildReadSubfileRequest(buffer, length, filter,
                                              {{QStringLiteral("K18"), QStringLiteral("K18VALUE")},
                                               {QStringLiteral("RRNFROM"), QStringLiteral("1")},
                                               {QStringLiteral("RRNTO"), QStringLiteral("24")}}),
              0);
    expectGolden(QStringLiteral("readsubfile.xml"), buffer, length);
    QString encoding;
    const Head head = headOf(buffer, &encoding);
    EXPECT_EQ(encoding, QStringLiteral("base64"));
    EXPECT_EQ(QByteArray::fromBase64(valueOf(head, QStringLiteral("CONDITIONS")).toLatin1()), filter);

    // No filter: the element is there with its attribute and no text.
    ASSERT_GT(request.BuildReadSubfileRequest(buffer, length, QByteArray(), {}), 0);
    // The four fixed elements come first and CONDITIONS last, even with no filter and no further
    // parameters.
    EXPECT_EQ(namesOf(headOf(buffer, &encoding)),
              (QStringList{"ACTION", "QVLANGID", "QVCCSID", "QVUUID", "CONDITIONS"}));
    EXPECT_EQ(encoding, QStringLiteral("base64"));
}

TEST_F(RequestTest, AuthorizationRequestMatchesItsGoldenDocument)
{
    env->m_PrintLogOnCGI = 1;
    ASSERT_GT(request.EncodeAuthorizationRequest(buffer, length, QStringLiteral("USRAUTH"), QStringLiteral("TESTER"),
                                                 QStringLiteral("Pa55&w0rd<"), QStringLiteral("1700000000"), 0),
              0);
    expectGolden(QStringLiteral("authorization.xml"), buffer, length);
    // Without token mode the password is an ordinary value in P, so its & and < must survive
    // escaping.
    EXPECT_EQ(valueOf(headOf(buffer), QStringLiteral("P")), QStringLiteral("Pa55&w0rd<"));

    // Token mode: QVINTID in place of P, built from the given password; the
    // environment's password is left as it was.
    ASSERT_GT(request.EncodeAuthorizationRequest(buffer, length, QStringLiteral("USRAUTH"), QStringLiteral("TESTER"),
                                                 QStringLiteral("other"), QStringLiteral("1700000000"), 1),
              0);
    const Head head = headOf(buffer);
    // Compares the complete list, which proves that P is gone and not merely joined by QVINTID.
    EXPECT_EQ(namesOf(head), (QStringList{"PRINTLOG", "ACTION", "U", "QVINTID", "TIMET"}));
    EXPECT_EQ(env->GetPassword(), QStringLiteral("S3cret"));
    // Undoes the token step by step: base64 first, then from the host code page back to ASCII, in
    // place. What remains is the time in eight hex digits followed directly by the password.
    QByteArray token = QByteArray::fromBase64(valueOf(head, QStringLiteral("QVINTID")).toLatin1());
    xfHostCodePage code7;
    code7.TranslateFromHost(reinterpret_cast<unsigned char*>(token.data()),
                            reinterpret_cast<const unsigned char*>(token.constData()), int(token.size()));
    // The ending "other" is the password passed in the call; with the environment's password it
    // would read 65A1B2C3S3cret.
    EXPECT_EQ(token, QByteArray("65A1B2C3other"));
}

TEST_F(RequestTest, CommandRequestMatchesItsGoldenDocument)
{
    ASSERT_GT(request.BuildCommandRequest(buffer, length, QStringLiteral("<CMD1>a</CMD1><CMD2>b</CMD2>"),
                                          QStringLiteral("CHGJOB LOG(4 00 *SECLVL)"), QString(),
                                          QStringLiteral("QPADEV0001"), QStringLiteral("123456/TESTER/QPADEV0001"),
                                          QStringLiteral("K18"), QStringLiteral("P18"), "N", "EXECR"),
              0);
    expectGolden(QStringLiteral("command.xml"), buffer, length);
    const Head head = headOf(buffer);
    // The numbered commands follow PROLOGUE and are closed by CMDCOUNT, while the job, token and
    // session elements come after them.
    EXPECT_EQ(namesOf(head), (QStringList{"PRINTLOG", "ACTION", "JOBNAME", "PROLOGUE", "CMD1", "CMD2", "CMDCOUNT",
                                          "SRVJOB", "SRVK18", "SRVP18", "BATCH", "QVINTID", "QVUSRI", "QVSESI",
                                          "QVAPPN"}));
    EXPECT_EQ(valueOf(head, QStringLiteral("CMD1")), QStringLiteral("a"));
    EXPECT_EQ(valueOf(head, QStringLiteral("CMD2")), QStringLiteral("b"));
    EXPECT_EQ(valueOf(head, QStringLiteral("CMDCOUNT")), QStringLiteral("2"));
    // The token kept by the request object must be the very one written into this document.
    EXPECT_EQ(request.LastUserToken(), valueOf(head, QStringLiteral("QVINTID")));
}

// --- builder rules ---------------------------------------------------------------------

TEST_F(RequestTest, CommandTextsSplitOnlyOnWholeNumberedTags)
{
    // Each row gives the text handed to the builder and the command elements expected from it;
    // values may list fewer entries than names, but never more, as it indexes the same list.
    struct Case {
        const char* text;
        QStringList names;   // command elements in order
        QStringList values;
    };
    // Splitting starts only if the text begins with the CMD1 tag; WRKACTJOB in front of it makes
    // the whole text one CMD without a count. Numbers must follow on, so CMD4 after CMD2 is
    // dropped and the count stays 2. Text between commands is dropped too, and an entity such as
    // &amp; is kept literally instead of being decoded. If CMD1 itself never closes, no command
    // element is written at all.
    const Case cases[] = {
        {"<CMD1>a</CMD1><CMD2>b</CMD2>", {"CMD1", "CMD2", "CMDCOUNT"}, {"a", "b", "2"}},
        {"<CMD1>DSPLIB &amp; x</CMD1> junk <CMD2>CALL PGM(X) PARM('<')</CMD2><CMD4>lost</CMD4>",
         {"CMD1", "CMD2", "CMDCOUNT"}, {"DSPLIB &amp; x", "CALL PGM(X) PARM('<')", "2"}},
        {"<CMD1>never closed", {}, {}},
        {"<CMD1>a</CMD1><CMD2>open", {"CMD1", "CMDCOUNT"}, {"a", "1"}},
        {"WRKACTJOB <CMD1>x</CMD1>", {"CMD"}, {"WRKACTJOB <CMD1>x</CMD1>"}},
        {"", {"CMD"}, {""}},
    };
    for (const Case& c : cases) {
        ASSERT_GT(request.BuildCommandRequest(buffer, length, QString::fromUtf8(c.text), QString(), QString(),
                                              QString(), QString(), QString(), QString(), "N", "EXECR"),
                  0);
        Head commands;
        // The prefix also lets CMDCOUNT through, which is why it appears in the expected names.
        for (const auto& p : headOf(buffer))
            if (p.first.startsWith(QLatin1String("CMD")))
                commands << p;
        // Has to be an ASSERT, since the loop below indexes commands by the positions of the
        // expected values.
        ASSERT_EQ(namesOf(commands), c.names) << c.text;
        for (int i = 0; i < c.values.size(); ++i)
            EXPECT_EQ(commands[i].second, c.values[i]) << c.text;
    }
}

TEST_F(RequestTest, StartJobNamesFollowTheSessionId)
{
    // single goes into QVMSM, and a null forced means that no FJOBNAME is expected.
    struct Case {
        const char* session;
        int single;
        const char* jobName;
        const char* forced; // FJOBNAME or null
    };
    // A trailing asterisk makes the session id the job name, with all asterisks removed: A*B*
    // gives AB. Without one, the given name stays in JOBNAME and the id goes to FJOBNAME, so ABC
    // gives GIVEN and ABC. An empty id and *ALL leave the given name alone. The last two rows show
    // that single-session mode by itself does not change these rules.
    const Case cases[] = {
        {"ABC*", 0, "ABC", nullptr},
        {"ABC", 0, "GIVEN", "ABC"},
        {"*ALL", 0, "GIVEN", nullptr},
        {"", 0, "GIVEN", nullptr},
        {"A*B*", 0, "AB", nullptr},
        {"ABC", 1, "GIVEN", "ABC"},
        {"ABC*", 1, "ABC", nullptr},
    };
    for (const Case& c : cases) {
        // The session id and the mode are no arguments of the builder; it takes them from the
        // shared configuration, so they must be set before the call.
        xfCurrentRequestConfig().QVSESI = QString::fromLatin1(c.session);
        xfCurrentRequestConfig().QVMSM = c.single;
        ASSERT_GT(request.BuildStartJobRequest(buffer, length, QStringLiteral("CALL PGM(MENU)"), QString(),
                                               QStringLiteral("GIVEN"), QStringLiteral("01"),
                                               QStringLiteral("STARTJOB")),
                  0);
        const Head head = headOf(buffer);
        EXPECT_EQ(valueOf(head, QStringLiteral("JOBNAME")), QString::fromLatin1(c.jobName)) << c.session;
        EXPECT_EQ(valueOf(head, QStringLiteral("FJOBNAME")), c.forced ? QString::fromLatin1(c.forced) : QString())
            << c.session;
        // MONOSESSION depends on the mode alone, whatever the session id is.
        EXPECT_EQ(namesOf(head).contains(QStringLiteral("MONOSESSION")), c.single == 1);
        // The menu key passed above is a null string and the configuration names no printer, so
        // neither optional element may appear, not even empty.
        EXPECT_FALSE(namesOf(head).contains(QStringLiteral("MENUKEY")));
        EXPECT_FALSE(namesOf(head).contains(QStringLiteral("PRTDEV")));
        EXPECT_EQ(namesOf(head).last(), QStringLiteral("PRINTLOG"));
    }

    // Single session with the environment's first job: its keys, no FJOBNAME.
    env->m_firstJobName = QStringLiteral("QPADEV0007");
    env->m_firstJobValue1 = QStringLiteral("654321");
    env->m_firstJobSessionKey = QStringLiteral("KEY18");
    // QVMSM is not set again here: it is still 1 from the last row of the table. If a row with 0
    // were moved to the end, this part would no longer test the single session.
    xfCurrentRequestConfig().QVSESI = QStringLiteral("ABC");
    xfCurrentRequestConfig().QVPDEV = QStringLiteral("PRT01");
    request.BuildStartJobRequest(buffer, length, QStringLiteral("X"), QStringLiteral("MK"), QStringLiteral("GIVEN"),
                                 QString(), QStringLiteral("STARTJOB"));
    const Head head = headOf(buffer);
    // With a first job known, JOBNUMBER and K18 are added and FJOBNAME is missing, although the id
    // ABC has no asterisk and would produce one otherwise.
    EXPECT_EQ(namesOf(head),
              (QStringList{"ACTION", "QVUSRI", "QVSESI", "QVAPPN", "QVGRPID", "QVCOMPID", "QVADLIB", "LANGID",
                           "CCSID", "QVUUID", "QVINTID", "PRTDEV", "MONOSESSION", "JOBNUMBER", "K18", "JOBNAME",
                           "CMD", "MENUKEY", "PRINTLOG"}));
    // The first job's name wins over both GIVEN and the session id.
    EXPECT_EQ(valueOf(head, QStringLiteral("JOBNAME")), QStringLiteral("QPADEV0007"));
    EXPECT_EQ(valueOf(head, QStringLiteral("QVADLIB")), QStringLiteral("*DEFAULT"));
}

TEST_F(RequestTest, HeaderOrderAndDefaultsOfTheOtherBuilders)
{
    request.BuildDefaultsRequest(buffer, length, QStringLiteral("GETDFTLST"), QStringLiteral("LIB"),
                                 QStringLiteral("U"), QStringLiteral("C"), QStringLiteral("G"), QStringLiteral("L"),
                                 QStringLiteral("K"), QStringLiteral("ID"), QStringLiteral("D"), 1,
                                 QStringLiteral("F"), 1);
    // A list request stops after the key, although the call passes an id, a description and flags
    // as well.
    EXPECT_EQ(namesOf(headOf(buffer)),
              (QStringList{"ACTION", "QVADLIB", "QVLANGID", "QVGRPID", "QVUSR", "QVCOMP", "DFTKEY"}));
    request.BuildDefaultsRequest(buffer, length, QStringLiteral("QVDFTSAVE"), QStringLiteral("LIB"),
                                 QStringLiteral("U"), QStringLiteral("C"), QStringLiteral("G"), QStringLiteral("L"),
                                 QStringLiteral("K"), QStringLiteral("ID"), QStringLiteral("D"), 1,
                                 QStringLiteral("F"), 0);
    Head head = headOf(buffer);
    // mid(7) steps over the seven leading elements and shows what the save action adds; its flags
    // are sent as Y and N, not as 1 and 0.
    EXPECT_EQ(namesOf(head).mid(7), (QStringList{"DFTID", "DFTDES", "DFTFLN", "STDDFT", "CDATAR"}));
    EXPECT_EQ(valueOf(head, QStringLiteral("STDDFT")), QStringLiteral("Y"));
    EXPECT_EQ(valueOf(head, QStringLiteral("CDATAR")), QStringLiteral("N"));

    xfRequestConfig config;
    request.BuildMenuRequest(buffer, length, QStringLiteral("GETUMNU"), config, QString(), 0);
    head = headOf(buffer);
    // Sixteen elements from an untouched configuration. USEMNUTRE is at index 15, which the
    // mid(15) checks below rely on.
    EXPECT_EQ(namesOf(head),
              (QStringList{"ACTION", "USER", "APPNAME", "QVADLIB", "QVLANGID", "QVCCSID", "QVGRPID", "QVUUID",
                           "COMPANYID", "DFTMNUN", "DFTMNUL", "INITPN", "INITPL", "MMNUN", "MMNUL", "USEMNUTRE"}));
    // Settings left unset are sent as special values, and these differ by element: *USRPRF for the
    // CCSID, *DEFAULT for the menu library.
    EXPECT_EQ(valueOf(head, QStringLiteral("QVCCSID")), QStringLiteral("*USRPRF"));
    EXPECT_EQ(valueOf(head, QStringLiteral("MMNUL")), QStringLiteral("*DEFAULT"));
    config.QVENMENU = 3;
    config.QVELKDP = 0;
    config.QVUSRI = QStringLiteral("TESTER");
    request.BuildMenuRequest(buffer, length, QStringLiteral("GETUMNU"), config, QStringLiteral("01"), 0);
    head = headOf(buffer);
    // USRLEVEL carries the 3 from QVENMENU, and NODUP appears once QVELKDP is 0.
    EXPECT_EQ(namesOf(head).mid(15), (QStringList{"USEMNUTRE", "USRLEVEL", "NODUP"}));
    EXPECT_EQ(valueOf(head, QStringLiteral("USRLEVEL")), QStringLiteral("3"));
    EXPECT_EQ(valueOf(head, QStringLiteral("USER")), QStringLiteral("TESTER"));
    config.QVUSRPS = 1;
    request.BuildMenuRequest(buffer, length, QStringLiteral("GETMNUINF"), config, QString(), 1);
    // With 1 as the last argument the tail is different: USRPS takes the place of USEMNUTRE, and
    // USRLEVEL and NODUP are left out although the configuration still has the values that
    // produced them.
    EXPECT_EQ(namesOf(headOf(buffer)).mid(15), (QStringList{"USRPS"}));
    EXPECT_EQ(valueOf(headOf(buffer), QStringLiteral("USRPS")), QStringLiteral("Y"));

    request.BuildDisplayFileRequest(buffer, length, QStringLiteral("GETDSPF"), QStringLiteral("DSPF"),
                                    QStringLiteral("LIB"), 280, xfRequestConfig());
    head = headOf(buffer);
    EXPECT_EQ(namesOf(head), (QStringList{"PRINTLOG", "ACTION", "DSPFNAME", "QVDSPFLIB", "DSPFCCSID", "LANGID",
                                          "CCSID", "GRPID", "COMPID", "QVUUID", "QVINTID"}));
    EXPECT_EQ(valueOf(head, QStringLiteral("PRINTLOG")), QStringLiteral("0"));
    // This builder fills unset language and company with *DFT, not with the *DEFAULT used in the
    // menu request, so the substitutes cannot be shared between builders.
    EXPECT_EQ(valueOf(head, QStringLiteral("LANGID")), QStringLiteral("*DFT"));
    EXPECT_EQ(valueOf(head, QStringLiteral("COMPID")), QStringLiteral("*DFT"));

    request.BuildHelpClassListRequest(buffer, length, xfRequestConfig(), QStringLiteral("HLIB"));
    EXPECT_EQ(namesOf(headOf(buffer)), (QStringList{"ACTION", "DSPFLIB", "APPNAME", "QVADLIB", "QVLANGID", "QVGRPID"}));
    request.BuildHelpDocumentRequest(buffer, length, xfRequestConfig(), QStringLiteral("KEY"), QStringLiteral("HLIB"));
    EXPECT_EQ(namesOf(headOf(buffer)),
              (QStringList{"ACTION", "APPNAME", "QVADLIB", "QVLANGID", "QVGRPID", "XKEYUN", "DSPFLIB"}));
    request.BuildParameterRequest(buffer, length, "2", QStringLiteral("U"), QStringLiteral("old"), QStringLiteral("new"));
    // Compares names, values and order in one go, which also shows that nothing else is written,
    // not even a token.
    EXPECT_EQ(headOf(buffer), (Head{{"ACTION", "2"}, {"P1", "U"}, {"P2", "old"}, {"P3", "new"}}));
    request.BuildJobRequest(buffer, length, QStringLiteral("DSPJOB"), QStringLiteral("J"), QStringLiteral("S"),
                            QStringLiteral("K"), QStringLiteral("P"), "Y", "EXECB");
    // Much like the command request, but with language, CCSID and QVUUID before a single CMD, and
    // without PROLOGUE or CMDCOUNT.
    EXPECT_EQ(namesOf(headOf(buffer)),
              (QStringList{"PRINTLOG", "ACTION", "JOBNAME", "LANGID", "CCSID", "QVUUID", "CMD", "SRVJOB", "SRVK18",
                           "SRVP18", "BATCH", "QVINTID", "QVUSRI", "QVSESI", "QVAPPN"}));
}

TEST_F(RequestTest, ANullActionBuildsNothingAndTheModeNamesTheEncoding)
{
    // An arbitrary marker. A null action must leave the length alone and return it, so a caller
    // that reuses an old positive length cannot tell from the result that nothing was built.
    length = 77;
    EXPECT_EQ(request.BuildRequest(buffer, length, QString(), {}), 77);
    EXPECT_TRUE(buffer.isEmpty());
    EXPECT_EQ(request.Document(), nullptr);
    // The qualified name calls the base class version directly, without virtual dispatch. With no
    // document there it answers -1 instead of a length.
    EXPECT_EQ(request.xfClientRequest::GetBuffer(buffer, length), -1);

    xfSetXmlUtf8Mode(0);
    ASSERT_GT(request.BuildRequest(buffer, length, QStringLiteral("IDLE"), {}), 0);
    // The mode is read when a document is built, so changing it between two builds changes the
    // declared encoding.
    EXPECT_TRUE(buffer.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"));
    const QString file = qv::test::freshFolder(QStringLiteral("save")) + QStringLiteral("/request.xml");
    EXPECT_EQ(request.SaveToFile(file), 1);
    // The saved file must hold the same bytes as the buffer, so what is kept on disk is what would
    // be sent.
    EXPECT_EQ(qv::test::readFile(file), buffer.left(length));
}

// --- against the gateway ----------------------------------------------------------

TEST_F(RequestTest, TheGatewayAnswersGenericAndCommandRequests)
{
    simtest::SimProcess sim;
    QString error;
    ASSERT_TRUE(sim.start({QStringLiteral("--data"), simtest::makeDataFolder()}, &error)) << error.toStdString();
    xfQuovane400Session session;
    session.SetURL(sim.displayUrl());
    session.m_user = QStringLiteral("TESTER");
    session.m_password = QStringLiteral("Pa55-w0rd!");
    ASSERT_TRUE(session.Connect(0));

    // Captures by reference, so it sends whatever was built last. An ASSERT that fails in here
    // leaves only the lambda, and the test goes on with a response that was not decoded. The body
    // is held in a local variable so that the pointer stays valid while it is being decoded.
    auto exchange = [&](xfQuovane400Response& r) {
        ASSERT_GT(session.Post(buffer.data(), length), 0);
        const QByteArray body = session.GetBody();
        r.DecodeHostResponseBuffer(body.constData(), body.size());
    };

    ASSERT_GT(request.BuildRequest(buffer, length, QStringLiteral("GETLIBL"),
                                   {{QStringLiteral("JOBNAME"), QStringLiteral("QPADEV0001")},
                                    {QStringLiteral("JOBNUMBER"), QStringLiteral("123456")}}),
              0);
    // Each exchange gets a new response object, so messages and codes of an earlier answer cannot
    // mix with the next.
    xfQuovane400Response libraries;
    exchange(libraries);
    EXPECT_EQ(libraries.m_actionCode, 1);
    EXPECT_TRUE(session.GetBody().contains("<LIBRARY>QGPL</LIBRARY>"));

    ASSERT_GT(request.BuildCommandRequest(buffer, length, QStringLiteral("<CMD1>DSPLIB QGPL</CMD1><CMD2>WRKSPLF</CMD2>"),
                                          QString(), QString(), QStringLiteral("QPADEV0001"), QString(),
                                          QString(), QString(), "N", "EXECR"),
              0);
    xfQuovane400Response commands;
    exchange(commands);
    EXPECT_EQ(commands.m_actionCode, 1);
    // The messages may be spread over two lists, so their counts are added; two commands must give
    // two messages.
    ASSERT_EQ(commands.m_messages.GetCount() + commands.m_actionMessages.GetCount(), 2);
    EXPECT_TRUE(session.GetBody().contains("<CMDCOUNT>2</CMDCOUNT>"));

    // A list whose second command never closes reaches the gateway as one command.
    ASSERT_GT(request.BuildCommandRequest(buffer, length, QStringLiteral("<CMD1>A</CMD1><CMD2>B"), QString(),
                                          QString(), QString(), QString(), QString(), QString(), "N", "EXECR"),
              0);
    xfQuovane400Response partial;
    exchange(partial);
    // The builder has already dropped the unclosed CMD2, so the gateway counts just the one
    // command.
    EXPECT_TRUE(session.GetBody().contains("<CMDCOUNT>1</CMDCOUNT>"));

    // A batch command needs its job key.
    ASSERT_GT(request.BuildJobRequest(buffer, length, QStringLiteral("DSPJOB"), QStringLiteral("J"), QString(),
                                      QString(), QString(), "Y", "EXECB"),
              0);
    xfQuovane400Response batch;
    exchange(batch);
    // The session, key and last job argument were passed as null strings, and the answer is action
    // code 5 instead of the 1 seen for accepted requests.
    EXPECT_EQ(batch.m_actionCode, 5);
}
