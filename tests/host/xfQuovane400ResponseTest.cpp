/*
 * Feeds gateway answers, built in memory or read from a fixture, to the response decoder and
 * checks the returned action code, the header members, the message lists and the load state.
 * answer() puts header and body XML into the document envelope and decode() passes the bytes on
 * with their size. One response object can decode several answers, so some tests check which
 * members a new answer resets and which keep their old value.
 */
#include "host/xfQuovane400Response.h"
#include "host/xfResponseHooks.h"

#include "HostPrinters.h"
#include "common/TestSupport.h"
#include "model/xfDateUtils.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// Both parts go in unescaped, so a caller writes entities itself. QVHEAD comes out as the first
// child of QVDOC, the place where the decoder expects it.
QByteArray answer(const QByteArray& head, const QByteArray& body = {})
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QVDOC><QVHEAD>" + head + "</QVHEAD>"
        + body + "</QVDOC>\n";
}

int decode(xfQuovane400Response& r, const QByteArray& bytes)
{
    return r.DecodeHostResponseBuffer(bytes.constData(), bytes.size());
}

// Expected stamps are computed in the time zone of the machine running the tests, because the
// decoder reads host dates as local time.
qint64 localTime(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime).toSecsSinceEpoch();
}

// Collects the times-log lines while a test runs.
class TimesLog
{
public:
    // The sink keeps a pointer to this object, so the object must not move while the sink is set.
    // The destructor detaches it before lines is destroyed.
    TimesLog() { xfSetTimesLogSink([this](const QString& l) { lines << l; }); }
    ~TimesLog() { xfSetTimesLogSink({}); }
    QStringList lines;
};

} // namespace

// The text is compared as it stands: "proceed" and "PROCEED " with its trailing blank both give 0,
// the same code as a name without an entry.
TEST(Quovane400Response, ActionCodesByExactText)
{
    const struct { const char* text; int code; } cases[] = {
        {"PROCEED", 1}, {"NEWFORMAT", 2}, {"REWIND", 3}, {"RETRY", 4}, {"PROGRAMERROR", 5},
        {"QUIT", 6}, {"ENOENT", 7}, {"EDISUSR", 8}, {"ENOREC", 9}, {"ECHPWD", 10},
        {"proceed", 0}, {"PROCEED ", 0}, {"OPEN", 0}, {"SIGNGROUP", 0}, {"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        xfQuovane400Response r;
        EXPECT_EQ(decode(r, answer("<ACTION>" + QByteArray(c.text) + "</ACTION>")), c.code);
        EXPECT_EQ(r.m_actionCode, c.code);
        // The text stays readable whatever it maps to.
        EXPECT_EQ(r.m_action, QString::fromLatin1(c.text).trimmed().isEmpty()
                                  ? QString()
                                  : QString::fromLatin1(c.text));
        // An unknown action still counts as an accepted answer, so code 0 alone does not tell an
        // unknown name from a broken document.
        EXPECT_EQ(r.LoadState(), xfHostResponse::BufferAccepted);
    }
}

TEST(Quovane400Response, FullHeaderFromAFile)
{
    TimesLog log;
    xfQuovane400Response r;
    ASSERT_EQ(r.DecodeHostResponse(qv::test::fixturePath("host/answer-full.xml")), 2);
    EXPECT_EQ(r.m_action, QStringLiteral("NEWFORMAT"));
    EXPECT_EQ(r.m_serverDate, QStringLiteral("20111024"));
    EXPECT_EQ(r.m_serverTime, QStringLiteral("153000"));
    EXPECT_EQ(r.m_serverSystemName, QStringLiteral("S65A1234"));
    EXPECT_EQ(r.m_serverUser, QStringLiteral("QVUSER"));
    EXPECT_EQ(r.m_jobKey, QStringLiteral("123456789012345678"));
    EXPECT_EQ(r.m_programKey, QStringLiteral("ABCDEFGHIJKLMNOPQR"));
    EXPECT_EQ(r.m_displayFileName, QStringLiteral("ORDDSPF"));
    EXPECT_EQ(r.m_displayFileLibrary, QStringLiteral("ORDLIB"));
    EXPECT_EQ(r.m_displayFileCcsid, 280);
    EXPECT_EQ(r.m_displayFileTimeStamp, localTime(2011, 10, 24, 15, 30, 0));
    EXPECT_EQ(r.m_masterFormatName, QStringLiteral("ORDMAIN"));
    EXPECT_EQ(r.m_isWindow, 1);
    EXPECT_EQ(r.m_hasSubfile, 1);
    EXPECT_EQ(r.m_subfileRoll, QStringLiteral("12"));
    EXPECT_EQ(r.m_subfileRollTop, QStringLiteral("1"));
    EXPECT_STREQ(r.m_indicators, "010000000000000000000001");
    EXPECT_EQ(r.m_errorCodeText, QStringLiteral("0042"));
    EXPECT_EQ(r.m_errorCode, 0); // only the streaming decoder fills the number
    EXPECT_EQ(r.m_message, QStringLiteral("Città & ordini"));
    EXPECT_EQ(r.m_exceptionId, QStringLiteral("CPF9801"));
    EXPECT_EQ(r.m_exceptionMessage, QStringLiteral("Object not found"));
    EXPECT_EQ(r.m_jobNumber, QStringLiteral("123456"));
    EXPECT_EQ(r.m_jobName, QStringLiteral("QVJOB"));
    EXPECT_EQ(r.m_objectName, QStringLiteral("ORDERS"));
    EXPECT_EQ(r.m_status, QStringLiteral("DONE"));
    EXPECT_EQ(r.m_commandResult, QStringLiteral("OK"));
    EXPECT_EQ(r.m_savePath, QStringLiteral("/home/qv/save"));
    EXPECT_EQ(r.m_readyPath, QStringLiteral("/home/qv/ready"));
    EXPECT_EQ(r.m_workingLibrary, QStringLiteral("WRKLIB"));
    EXPECT_EQ(r.m_workingSubsystem, QStringLiteral("QINTER"));
    EXPECT_EQ(r.m_wtdbLibrary, QStringLiteral("DBLIB"));
    EXPECT_EQ(r.m_query, QStringLiteral("SELECT 1"));
    EXPECT_EQ(r.m_passwordExpiryDays, 3);
    // An unreadable date leaves 0 in m_passwordChangeDate, the value changed starts with, so
    // without the ASSERT two failed conversions would compare as equal.
    qint64 changed = 0;
    ASSERT_TRUE(xfParseHostDateTime(changed, QStringLiteral("20240315"), true));
    EXPECT_EQ(r.m_passwordChangeDate, changed);
    EXPECT_EQ(r.m_formatNames, QStringList({"ORDMAIN", "ORDSFL"}));
    EXPECT_EQ(r.m_stack, QStringList({"ORDMAIN", "ORDWIN"}));
    EXPECT_DOUBLE_EQ(r.m_hostTime, 0.125);

    // References into the document: the format data is QVDOC's QVFMTS.
    ASSERT_NE(r.m_docElement, nullptr);
    ASSERT_NE(r.m_headElement, nullptr);
    ASSERT_NE(r.m_dataElement, nullptr);
    ASSERT_NE(r.m_userDataElement, nullptr);
    ASSERT_NE(r.m_formatsElement, nullptr);
    // QVHEAD can hold a QVFMTS as well, as the RETRY answer further down shows. Comparing the
    // parent tells which one was picked.
    EXPECT_EQ(r.m_formatsElement->parent, r.m_docElement);
    EXPECT_EQ(xfXmlNodeGetContentW(r.m_dataElement), QStringLiteral("a.txt"));
    EXPECT_EQ(xfXmlNodeGetContentW(r.m_formatsElement), QStringLiteral("42"));
    ASSERT_NE(r.m_lastMessageElement, nullptr);
    EXPECT_EQ(xfXmlGetPropW(r.m_lastMessageElement, "msgsev"), QStringLiteral("20"));

    // The first line gives the host's own time, the second the decode time. The latter varies from
    // run to run, so just its beginning is compared.
    ASSERT_EQ(log.lines.size(), 2);
    EXPECT_EQ(log.lines[0], QStringLiteral("xfQuovane400ResponseEx::DecodeHostResponse(QVDCT:  0.125)"));
    EXPECT_TRUE(log.lines[1].startsWith(QStringLiteral("xfQuovane400ResponseEx::DecodeHostResponse(")));
    EXPECT_GE(r.m_decodeTime, 0.0);
}

TEST(Quovane400Response, MessagesAreSortedIntoTwoLists)
{
    xfQuovane400Response r;
    ASSERT_EQ(r.DecodeHostResponse(qv::test::fixturePath("host/answer-full.xml")), 2);
    struct Expected { int type, severity; const char* text; };
    const Expected messages[] = {
        {1, 10, "First message"}, {94, 99, "Shown"}, {0, 20, "No type"}};
    const Expected actions[] = {{96, 99, "OPEN /x"}, {3, 9999, "Run this"}, {95, 99, ""}};
    ASSERT_EQ(r.m_messages.GetCount(), 3);
    ASSERT_EQ(r.m_actionMessages.GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const xfQuovane400Message* m = r.m_messages.GetAt(i);
        EXPECT_EQ(m->m_type, messages[i].type);
        EXPECT_EQ(m->m_severity, messages[i].severity);
        EXPECT_EQ(m->m_text, QString::fromUtf8(messages[i].text));
        const xfQuovane400Message* a = r.m_actionMessages.GetAt(i);
        EXPECT_EQ(a->m_type, actions[i].type);
        EXPECT_EQ(a->m_severity, actions[i].severity);
        EXPECT_EQ(a->m_text, QString::fromUtf8(actions[i].text));
    }

    // Decoding again appends behind what the caller left in the lists.
    auto taken = r.m_actionMessages.RemoveAt(0);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->m_text, QStringLiteral("OPEN /x"));
    decode(r, answer("<ACTION>PROCEED</ACTION>",
                     "<QVMSG msgtype=\"97\" msgsev=\"99\">again</QVMSG>"));
    // The new answer holds one action message and no plain one. The plain list stays at 3, and the
    // action list goes 3 - 1 + 1 = 3 with the new record at index 2.
    EXPECT_EQ(r.m_messages.GetCount(), 3);
    ASSERT_EQ(r.m_actionMessages.GetCount(), 3);
    EXPECT_EQ(r.m_actionMessages.GetAt(2)->m_text, QStringLiteral("again"));
}

// The rows mark the borders. With severity 99 a message becomes an action message at types 95 and
// 96 but not at 94; with severity 9999 it does so at type 0 and at 200 alike. Severities 98 and
// 100 at type 99 show that 99 is matched exactly and is no lower limit.
TEST(Quovane400Response, MessageSortRule)
{
    const struct { int type, severity; bool action; } cases[] = {
        {96, 99, true}, {95, 99, true}, {94, 99, false}, {0, 9999, true}, {200, 9999, true},
        {99, 98, false}, {99, 100, false}, {0, 0, false},
    };
    for (const auto& c : cases) {
        xfQuovane400MessageList messages, actions;
        xfSortHostMessage(std::make_unique<xfQuovane400Message>(c.type, c.severity, "t"),
                          messages, actions);
        EXPECT_EQ(actions.GetCount(), c.action ? 1 : 0) << c.type << "/" << c.severity;
        EXPECT_EQ(messages.GetCount(), c.action ? 0 : 1) << c.type << "/" << c.severity;
    }
}

TEST(Quovane400Response, MessageListOwnsAndHandsOverRecords)
{
    xfQuovane400MessageList list, other;
    list.Add(1, 2, QStringLiteral("a"));
    list.Add(std::make_unique<xfQuovane400Message>(3, 4, QStringLiteral("b")));
    list.Add(nullptr);
    other.Add(5, 6, QStringLiteral("c"));
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetAt(2), nullptr);
    EXPECT_EQ(list.GetAt(-1), nullptr);
    EXPECT_EQ(list.RemoveAt(5), nullptr);
    // Append moves the records over instead of copying them: the source ends up empty and its
    // record stands last.
    list.Append(other);
    EXPECT_TRUE(other.IsEmpty());
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetAt(2)->m_text, QStringLiteral("c"));
    // The returned pointer is a temporary that lives to the end of the statement, long enough to
    // read m_text. The remaining records move down by one.
    EXPECT_EQ(list.RemoveAt(0)->m_text, QStringLiteral("a"));
    EXPECT_EQ(list.GetAt(0)->m_text, QStringLiteral("b"));
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
}

// MESSAGE, ERRORCODE, PWDEXPDAYS, FMTISWIN and the format names go back to their start values with
// a new answer, while JOBNAME keeps its text when the new answer has none.
TEST(Quovane400Response, DecodingAgainKeepsOlderHeaderTexts)
{
    xfQuovane400Response r;
    EXPECT_EQ(decode(r, answer("<ACTION>RETRY</ACTION><MESSAGE>Busy</MESSAGE>"
                               "<ERRORCODE>7</ERRORCODE><JOBNAME>QVJOB</JOBNAME>"
                               "<PWDEXPDAYS>3</PWDEXPDAYS><FMTISWIN>Y</FMTISWIN>"
                               "<QVFMTS><A/></QVFMTS>")), 4);
    EXPECT_EQ(r.m_message, QStringLiteral("Busy"));
    EXPECT_EQ(r.m_passwordExpiryDays, 3);

    EXPECT_EQ(decode(r, answer("<ACTION>PROCEED</ACTION>")), 1);
    EXPECT_TRUE(r.m_message.isEmpty());
    EXPECT_TRUE(r.m_errorCodeText.isEmpty());
    EXPECT_EQ(r.m_jobName, QStringLiteral("QVJOB"));
    // -1 says that no number of days was sent; an unreadable number gives 0, as the row with "x"
    // in HeaderConversions shows.
    EXPECT_EQ(r.m_passwordExpiryDays, -1);
    EXPECT_EQ(r.m_isWindow, 0);
    EXPECT_TRUE(r.m_formatNames.isEmpty());

    // A later answer that names an action nobody knows gives 0 again.
    EXPECT_EQ(decode(r, answer("<ACTION>Proceed</ACTION>")), 0);
    EXPECT_EQ(r.m_action, QStringLiteral("Proceed"));
}

TEST(Quovane400Response, HeaderConversions)
{
    const qint64 when = localTime(2011, 10, 24, 15, 30, 0);
    // Two-digit years fall into two centuries: 951231 becomes 1995 and 690101 becomes 2069. For
    // the window flag the first character decides and must be a capital Y, so "Yes" gives 1 while
    // "y" and " Y" give 0.
    const struct {
        const char* head;
        // -1 stands for no stamp. Date and time must both be present and possible: month 13 in
        // 111324 or hour 25 in 256000 discards the pair.
        qint64 stamp;
        // Blanks around a number are ignored, so " 37 " gives 37. Text without digits gives 0, and
        // so does 99999999999, which exceeds an int. Days are -1 when the element is missing, may
        // be negative, and the last of two elements wins, hence 5.
        int window, ccsid, days;
    } cases[] = {
        {"<DSPFDATE>111024</DSPFDATE><DSPFTIME>153000</DSPFTIME>", when, 0, 0, -1},
        {"<DSPFDATE>111024</DSPFDATE>", -1, 0, 0, -1},
        {"<DSPFDATE>951231</DSPFDATE><DSPFTIME>235959</DSPFTIME>",
         localTime(1995, 12, 31, 23, 59, 59), 0, 0, -1},
        {"<DSPFDATE>690101</DSPFDATE><DSPFTIME>000000</DSPFTIME>",
         localTime(2069, 1, 1, 0, 0, 0), 0, 0, -1},
        {"<DSPFTIME>153000</DSPFTIME>", -1, 0, 0, -1},
        {"<DSPFDATE>111324</DSPFDATE><DSPFTIME>153000</DSPFTIME>", -1, 0, 0, -1},
        {"<DSPFDATE>111024</DSPFDATE><DSPFTIME>256000</DSPFTIME>", -1, 0, 0, -1},
        {"<DSPFDATE/><DSPFTIME/>", -1, 0, 0, -1},
        {"<FMTISWIN>Yes</FMTISWIN>", -1, 1, 0, -1},
        {"<FMTISWIN>y</FMTISWIN>", -1, 0, 0, -1},
        {"<FMTISWIN> Y</FMTISWIN>", -1, 0, 0, -1},
        {"<FMTISWIN/>", -1, 0, 0, -1},
        {"<DSPFCCSID>abc</DSPFCCSID><PWDEXPDAYS>x</PWDEXPDAYS>", -1, 0, 0, 0},
        {"<DSPFCCSID> 37 </DSPFCCSID><PWDEXPDAYS>-2</PWDEXPDAYS>", -1, 0, 37, -2},
        {"<DSPFCCSID>99999999999</DSPFCCSID>", -1, 0, 0, -1},
        {"<PWDEXPDAYS>3</PWDEXPDAYS><PWDEXPDAYS>5</PWDEXPDAYS>", -1, 0, 0, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.head);
        xfQuovane400Response r;
        EXPECT_EQ(decode(r, answer(QByteArray("<ACTION>PROCEED</ACTION>") + c.head)), 1);
        EXPECT_EQ(r.m_displayFileTimeStamp, c.stamp);
        EXPECT_EQ(r.m_isWindow, c.window);
        EXPECT_EQ(r.m_displayFileCcsid, c.ccsid);
        EXPECT_EQ(r.m_passwordExpiryDays, c.days);
    }
}

TEST(Quovane400Response, ElementTextIsItsFirstNonBlankChild)
{
    xfQuovane400Response r;
    // ACTION keeps its line break and blanks and so matches no known name. In MESSAGE the blank
    // text is skipped, the next child is an element and not text, and "tail" behind it is not
    // looked at, so the result is empty.
    decode(r, answer("<ACTION>\n  PROCEED</ACTION><MESSAGE>\n <b>x</b>tail</MESSAGE>"
                     "<JOBNAME><![CDATA[A<B]]></JOBNAME><OBJNAME>   </OBJNAME>"
                     "<STATUS>a&amp;b</STATUS>"));
    EXPECT_EQ(r.m_action, QStringLiteral("\n  PROCEED"));
    EXPECT_EQ(r.m_actionCode, 0);
    EXPECT_TRUE(r.m_message.isEmpty());
    EXPECT_EQ(r.m_jobName, QStringLiteral("A<B"));
    EXPECT_TRUE(r.m_objectName.isEmpty());
    EXPECT_EQ(r.m_status, QStringLiteral("a&b"));
}

TEST(Quovane400Response, IndicatorsAndPasswordDate)
{
    xfQuovane400Response r;
    decode(r, answer("<QVIND24>0101</QVIND24><PWDCHGDATE>not a date</PWDCHGDATE>"));
    EXPECT_STREQ(r.m_indicators, "0101");
    EXPECT_EQ(r.m_indicators[24], '\0');
    EXPECT_EQ(r.m_passwordChangeDate, 0);
    // More than 24 characters are sent here; the surplus is dropped so that index 24 can hold the
    // terminating zero.
    decode(r, answer("<QVIND24>1111111111111111111111111111</QVIND24>"
                     "<PWDCHGDATE>20200229</PWDCHGDATE>"));
    EXPECT_STREQ(r.m_indicators, "111111111111111111111111");
    EXPECT_EQ(r.m_passwordChangeDate, localTime(2020, 2, 29, 0, 0, 0));
}

TEST(Quovane400Response, MessageElementsWithoutTypeOrText)
{
    xfQuovane400Response r;
    // The message with msgtype "x" gets type 0. Severity 99 makes an action message from type 95
    // on, so this one stays in the plain list, with an empty text because its first child is an
    // element.
    decode(r, answer("<ACTION>PROCEED</ACTION>",
                     "<QVMSG msgtype=\"5\"></QVMSG><QVMSG>plain</QVMSG>"
                     "<QVMSG msgtype=\"x\" msgsev=\"99\"><i>nested</i></QVMSG>"
                     "<QVMSG msgtype=\"97\" msgsev=\"99\">  spaced </QVMSG>"));
    ASSERT_EQ(r.m_messages.GetCount(), 3);
    EXPECT_EQ(r.m_messages.GetAt(0)->m_type, 5);
    EXPECT_EQ(r.m_messages.GetAt(0)->m_text, QString(""));
    EXPECT_EQ(r.m_messages.GetAt(1)->m_type, 0);
    EXPECT_EQ(r.m_messages.GetAt(1)->m_severity, 0);
    EXPECT_EQ(r.m_messages.GetAt(1)->m_text, QStringLiteral("plain"));
    EXPECT_EQ(r.m_messages.GetAt(2)->m_text, QString(""));
    ASSERT_EQ(r.m_actionMessages.GetCount(), 1);
    EXPECT_EQ(r.m_actionMessages.GetAt(0)->m_text, QStringLiteral("  spaced "));
}

// Answers that are not what the gateway should send: action 0, no header
// value, no message, never a crash.
TEST(Quovane400Response, MalformedAnswersGiveActionZero)
{
    const QByteArray good = answer("<ACTION>PROCEED</ACTION><JOBNAME>J</JOBNAME>",
                                   "<QVMSG msgtype=\"1\" msgsev=\"1\">m</QVMSG>");
    // Load state 2 belongs to bytes turned away before parsing, because they do not start with
    // "<?xml" or have no closing bracket. State 1 covers bytes that pass this look and then fail
    // as XML or lack a QVHEAD as first child of a QVDOC root. Cutting 12 bytes ends inside the
    // closing QVMSG tag. The binary row states its size, 14, since a C string would end at its
    // first zero byte.
    const struct { const char* name; QByteArray bytes; int loadState; } cases[] = {
        {"empty", QByteArray(), 2},
        {"short", QByteArray("<?xm"), 2},
        {"byte-order mark", "\xEF\xBB\xBF" + good, 2},
        {"blank before", " " + good, 2},
        {"html", QByteArray("<html><body>Error 500</body></html>"), 2},
        {"no closing bracket", QByteArray("<?xml version"), 2},
        {"cut short", good.left(good.size() - 12), 1},
        {"two roots", good + "<QVDOC/>", 1},
        {"no QVDOC", QByteArray("<?xml version=\"1.0\"?><DOC><QVHEAD><ACTION>PROCEED</ACTION></QVHEAD></DOC>"), 1},
        {"QVHEAD not first", QByteArray("<?xml version=\"1.0\"?><QVDOC><QVDATA/><QVHEAD><ACTION>PROCEED</ACTION></QVHEAD></QVDOC>"), 1},
        {"text before QVHEAD", QByteArray("<?xml version=\"1.0\"?><QVDOC>x<QVHEAD><ACTION>PROCEED</ACTION></QVHEAD></QVDOC>"), 1},
        {"nested QVDOC", QByteArray("<?xml version=\"1.0\"?><X><QVDOC><QVHEAD><ACTION>PROCEED</ACTION></QVHEAD></QVDOC></X>"), 1},
        {"binary", QByteArray("<?xml \x01\x02\xFF\xFE>\x00\x00>", 14), 1},
        {"bad UTF-8", QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><QVDOC><QVHEAD><ACTION>\xFF\xFE</ACTION></QVHEAD></QVDOC>"), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TimesLog log;
        xfQuovane400Response r;
        EXPECT_EQ(r.DecodeHostResponseBuffer(c.bytes.constData(), c.bytes.size()), 0);
        EXPECT_EQ(r.LoadState(), c.loadState);
        EXPECT_TRUE(r.m_jobName.isEmpty());
        EXPECT_EQ(r.m_messages.GetCount(), 0);
        EXPECT_EQ(r.m_headElement, nullptr);
        EXPECT_EQ(log.lines.size(), 2); // the times are written on failure too
    }

    xfQuovane400Response r;
    EXPECT_EQ(r.DecodeHostResponseBuffer(nullptr, 10), 0);
    EXPECT_EQ(r.DecodeHostResponse(qv::test::freshFolder() + QStringLiteral("/none.xml")), 0);
    EXPECT_EQ(r.DecodeHostResponse(QString()), 0);

    // Every prefix of a good answer is refused cleanly.
    for (qsizetype n = 0; n < good.size() - 1; ++n) {
        // The loop leaves out the prefix of good.size() - 1 bytes, which lacks just the last
        // newline and is therefore a complete document.
        xfQuovane400Response cut;
        ASSERT_EQ(cut.DecodeHostResponseBuffer(good.constData(), n), 0) << n;
    }
}

TEST(Quovane400Response, BytesBehindTheDocumentAreCut)
{
    // The explicit sizes keep the zero bytes in the data. Such a tail is ignored, whereas a second
    // element behind the root, the "two roots" row above, makes the answer fail.
    for (const QByteArray& tail : {QByteArray(1, '\0'), QByteArray("\r\n"), QByteArray("\0garbage", 8)}) {
        xfQuovane400Response r;
        const QByteArray bytes = answer("<ACTION>QUIT</ACTION>") + tail;
        EXPECT_EQ(r.DecodeHostResponseBuffer(bytes.constData(), bytes.size()), 6);
        EXPECT_EQ(r.LoadState(), xfHostResponse::BufferAccepted);
    }
}

TEST(Quovane400Response, HostTimeReadsAsCLocaleNumber)
{
    // The number is read from the front up to the first character that does not fit: " 2.5s" gives
    // 2.5 and "1,5" gives 1, since the C locale has no decimal comma. Text without a number gives
    // 0.
    const struct { const char* text; double value; } cases[] = {
        {"0.125", 0.125}, {" 2.5s", 2.5}, {"3", 3.0}, {"1,5", 1.0}, {"abc", 0}, {"", 0},
        {"1e2", 100.0}, {"-.5", -0.5},
    };
    for (const auto& c : cases) {
        xfQuovane400Response r;
        decode(r, answer("<ACTION>PROCEED</ACTION>",
                         "<QVDCT>" + QByteArray(c.text) + "</QVDCT>"));
        EXPECT_DOUBLE_EQ(r.m_hostTime, c.value) << c.text;
    }
}

