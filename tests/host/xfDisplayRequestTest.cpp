// The display request: golden documents of changed fields, subfile rows and
// large objects, the cursor position on a table of screens, the roll values,
// the consumed status and AID code, and the large-object file handling.
#include "host/xfDisplayRequest.h"

#include "HostPrinters.h"
#include "common/TestSupport.h"
#include "environment/xf400EnvironmentControl.h"
#include "host/xfQuovane400Request.h"
#include "model/xfAttribute.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfJobModelLink.h"
#include "model/xfSubfileModelEx.h"
#include "platform/Seams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <libxml/parser.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The job model of a session document, as far as the request reads it.
class TestJob : public xfBaseModel, public xfJobModelLink
{
public:
    TestJob() : xfBaseModel(JobModel) {}
    QString GetJobName() const override { return jobName; }
    bool GetActiveViewportFormatName(QString& name) const override
    {
        // The name is handed out even when the result is false. What counts is null, not empty: an
        // empty string that is not null would be reported as an existing viewport.
        name = active;
        return !active.isNull();
    }
    bool GetPreviousViewportFormatName(QString& name) const override
    {
        name = previous;
        return !previous.isNull();
    }
    xfFieldModel* GetCursorField() const override { return cursorField; }
    int GetCursorColumn() const override { return cursorColumn; }
    int GetCursorRow() const override { return cursorRow; }
    int GetWindowRelativeColumn() const override { return relColumn; }
    int GetWindowRelativeRow() const override { return relRow; }
    // The request writes through this as well as reading, so the position is kept where a test can
    // look at it after the build.
    void SetWindowRelativePosition(int column, int row) override
    {
        relColumn = column;
        relRow = row;
    }
    int GetCursorRecordNumber() const override { return cursorRecord; }
    int GetTopRecordDistance() const override { return topDistance; }
    int GetVisiblePageSize() const override { return visiblePage; }
    int GetLastCommandCode() const override { return lastCommand; }

    QString jobName = QStringLiteral("123456/QUSER/QPADEV0001");
    QString active;   // null: no active viewport
    QString previous; // null: no previous viewport
    xfFieldModel* cursorField = nullptr;
    int cursorColumn = 0;
    int cursorRow = 0;
    int relColumn = 0;
    int relRow = 0;
    int cursorRecord = 0;
    int topDistance = 0;
    int visiblePage = 0;
    int lastCommand = 0;
};

// Adds a field ten columns wide and one line high. The position is the defined one, relative to
// the format; a position as shown must be set separately. The format takes ownership through
// release(), so the returned pointer is good only as long as the format keeps the field.
xfFieldModel* addField(xfFormatModel& format, const QString& name, int column, int row, QChar type = QLatin1Char('A'))
{
    auto field = std::make_unique<xfFieldModel>(name, type);
    field->SetDefinitionXPos(column);
    field->SetDefinitionYPos(row);
    field->SetDefinitionWidth(10);
    field->SetDefinitionHeight(1);
    xfFieldModel* raw = field.get();
    format.AddField(field.release());
    return raw;
}

// The parent takes ownership, and the typed pointer is only borrowed. If the created format is not
// a T, the cast gives null although the format has been added, which is why callers asking for a
// subfile model check the result.
template <class T = xfFormatModel>
T* addFormat(xfFormatModel& parent, const QString& name, int type = 1)
{
    std::unique_ptr<xfFormatModel> format = xfCreateFormatModel(type);
    format->SetName(name);
    T* raw = dynamic_cast<T*>(format.get());
    parent.AddFormat(format.release());
    return raw;
}

// Top format "CUSTLIST" of display file QVDEMO/CUSTLIST held by a job.
struct Screen
{
    explicit Screen(bool withJob = true)
    {
        // Done before a test can add formats, because the subfile tests expect format type 2 to
        // produce an xfSubfileModelEx.
        xfInstallSubfileModel();
        if (withJob)
            top.SetJobModelLink(&job);
        top.SetName(QStringLiteral("CUSTLIST"));
        top.m_header[xfFormatModel::JobKey] = QStringLiteral("K18K18K18K18K18K18");
        top.m_header[xfFormatModel::ProgramKey] = QStringLiteral("P18P18P18P18P18P18");
        top.m_header[xfFormatModel::DisplayFileName] = QStringLiteral("CUSTLIST");
        top.m_header[xfFormatModel::DisplayFileLibrary] = QStringLiteral("QVDEMO");
        top.m_ccsid = 280;
        // One digit per function key, 24 in all: here keys 1, 3 and 24 are on.
        top.SetFunctionKeyFlags(QStringLiteral("101000000000000000000001"));
    }

    // Declared before `top` on purpose: members are destroyed in reverse order, so the job
    // outlives the format that holds a link to it.
    TestJob job;
    xfFormatModel top;
};

struct Document
{
    // Blank nodes are dropped while parsing, since the library does not indent anew around text
    // that is only white space. Input that does not parse leaves `doc` null, and the members below
    // then return null or empty results.
    explicit Document(const QByteArray& bytes)
        : doc(xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr, XML_PARSE_NOBLANKS | XML_PARSE_NONET))
    {
    }
    ~Document()
    {
        if (doc)
            xmlFreeDoc(doc);
    }
    // A copy would free the same libxml2 document a second time.
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    xmlNodePtr child(const char* name, xmlNodePtr parent = nullptr) const
    {
        if (!doc)
            return nullptr;
        // Without a parent the search starts at the document element. Only direct children are
        // looked at, and the first match wins, so a name further down needs one call per level.
        if (!parent)
            parent = xmlDocGetRootElement(doc);
        for (xmlNodePtr n = xmlFirstElementChild(parent); n; n = xmlNextElementSibling(n))
            if (xfXmlStrCmp(n->name, name) == 0)
                return n;
        return nullptr;
    }
    xmlNodePtr head() const { return child("QVHEAD"); }
    // Text of a QVHEAD element; null when there is none.
    QString headValue(const char* name) const
    {
        xmlNodePtr n = child(name, head());
        return n ? text(n) : QString();
    }
    QStringList headNames() const
    {
        QStringList names;
        for (xmlNodePtr n = xmlFirstElementChild(head()); n; n = xmlNextElementSibling(n))
            names << QString::fromUtf8(reinterpret_cast<const char*>(n->name));
        return names;
    }
    static QString text(xmlNodePtr n)
    {
        // An element that is present but empty must not look like a missing one, so null content
        // becomes an empty string. That leaves null in headValue to mean that the element does not
        // exist.
        const QString t = xfXmlNodeGetContentW(n);
        return t.isNull() ? QString(QLatin1String("")) : t;
    }
    // The document formatted by the library, whatever indentation it came in.
    QString normalised() const
    {
        if (!doc)
            return QString();
        xmlChar* out = nullptr;
        int size = 0;
        // The library allocates the output buffer and the caller has to release it with xmlFree,
        // after the text has been converted.
        xmlDocDumpFormatMemoryEnc(doc, &out, &size, "UTF-8", 1);
        const QString s = QString::fromUtf8(reinterpret_cast<const char*>(out), size);
        xmlFree(out);
        return s;
    }

    xmlDocPtr doc = nullptr;
};

// A head value against an expectation: null means no element at all.
::testing::AssertionResult headIs(const Document& d, const char* name, const char* expected)
{
    const QString value = d.headValue(name);
    if (!expected && value.isNull())
        return ::testing::AssertionSuccess();
    // The isNull test is needed besides the comparison, because Qt treats a null string and an
    // empty one as equal. An expected "" therefore asks for an element that is there and empty.
    if (expected && !value.isNull() && value == QString::fromLatin1(expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name << " is " << (value.isNull() ? std::string("(none)") : value.toStdString())
                                         << ", expected " << (expected ? expected : "(none)");
}

class DisplayRequestTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        xfSetXmlUtf8Mode(1);
        // The configuration is shared by all requests and some tests change it, so each test
        // starts from the defaults and TearDown puts them back.
        xfCurrentRequestConfig() = xfRequestConfig();
        xfCurrentRequestConfig().QVLANGID = QStringLiteral("ITA");
        xfCurrentRequestConfig().QVCCSID = QStringLiteral("280");
        temp = QDir(qv::platform::clientTempFolder()).canonicalPath();
        ASSERT_TRUE(qv::platform::ensurePrivateFolder(qv::platform::clientTempFolder()));
        // canonicalPath gives an empty string for a folder that does not exist, so the path is
        // read after the folder has been made. It has its links resolved, which makes it the real
        // location of the files the tests put there.
        temp = QDir(qv::platform::clientTempFolder()).canonicalPath();
    }
    void TearDown() override
    {
        xfSetXmlUtf8Mode(0);
        xfCurrentRequestConfig() = xfRequestConfig();
    }

    // Goes through the fixture's one request object, so whatever the request remembers carries
    // over from one build to the next within a test. The returned size and the length given back
    // must agree, and only that many bytes of the buffer are the document.
    QByteArray build(xfFormatModel& format, const char* action)
    {
        QByteArray buffer;
        int length = 0;
        const int size = request.BuildDisplayRequest(buffer, length, &format, action);
        EXPECT_GT(size, 0);
        EXPECT_EQ(size, length);
        return buffer.left(length);
    }

    // Compares with tests/fixtures/display_request/<name>, both parsed and
    // formatted again; QV_UPDATE_GOLDEN=1 rewrites the file instead.
    void expectGolden(const QString& name, const QByteArray& bytes)
    {
        const QString path = qv::test::fixturePath(QStringLiteral("display_request/") + name);
        // With the variable set, the comparison below still runs, but against the file just
        // written, so it says nothing about a change in behaviour.
        if (qEnvironmentVariableIntValue("QV_UPDATE_GOLDEN") == 1) {
            QDir().mkpath(QFileInfo(path).path());
            ASSERT_TRUE(qv::test::writeFile(path, bytes));
        }
        const QByteArray golden = qv::test::readFile(path);
        ASSERT_FALSE(golden.isEmpty()) << path.toStdString();
        const Document expected(golden);
        const Document actual(bytes);
        // Without this check, bytes that do not parse would be normalised to a null string, and so
        // would an unreadable golden file; the two would compare as equal.
        ASSERT_NE(actual.doc, nullptr);
        EXPECT_EQ(actual.normalised(), expected.normalised()) << name.toStdString();
    }

    // Large objects are picked up only from the client's temporary folder, so files meant to be
    // sent have to be created here.
    QString tempFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = temp + QLatin1Char('/') + name;
        EXPECT_TRUE(qv::test::writeFile(path, bytes));
        return path;
    }

    QString temp;
    xfQuovane400Request request;
};

} // namespace

// --- golden documents ---------------------------------------------------------------

TEST_F(DisplayRequestTest, ChangedFieldsOfTheShownFormatsMatchTheGoldenDocument)
{
    Screen s;
    xfCurrentRequestConfig().QVUSCG = 1;
    s.top.m_answerFormats << QStringLiteral("QVCUST$") << QStringLiteral("QVKEYS");
    s.top.m_header[xfFormatModel::MasterFormatName] = QStringLiteral("QVKEYS");
    auto* cust = addFormat(s.top, QStringLiteral("QVCUST$"));
    cust->SetDefinitionYPos(3);
    xfFieldModel* number = addField(*cust, QStringLiteral("CUSNO"), 2, 1, QLatin1Char('N'));
    xfFieldModel* name = addField(*cust, QStringLiteral("NAME#"), 20, 1);
    // CITY gets a value but no changed mark, unlike its two neighbours, so the document also pins
    // down what happens to a field the user left alone.
    addField(*cust, QStringLiteral("CITY"), 40, 1)->SetValue(QStringLiteral("untouched"), false);
    number->SetValue(QStringLiteral(" 1.234,5- EUR"), false);
    number->SetChanged(1);
    name->SetValue(QString::fromUtf8("Caff\xC3\xA8 A&B <x>"), false);
    name->SetChanged(1);
    cust->GetIndicators()->SetIndicator(3, true);
    cust->GetIndicators()->SetIndicator(99, true);
    auto* keys = addFormat(s.top, QStringLiteral("QVKEYS"));
    addField(*keys, QStringLiteral("FKEY"), 1, 1)->SetChanged(1);
    // Not shown by the last answer: never sent.
    auto* hidden = addFormat(s.top, QStringLiteral("QVOTHER"));
    addField(*hidden, QStringLiteral("SECRET"), 1, 1)->SetChanged(1);

    s.job.active = QStringLiteral("QVCUST$");
    s.job.cursorField = name;
    s.job.cursorRecord = 0;
    s.top.m_pendingStatus = 5;
    s.top.m_pendingStatusIndicator = 7;
    s.top.m_pendingAidCode = 0xF1;

    const QByteArray bytes = build(s.top, "PROCEED");
    expectGolden(QStringLiteral("changed_fields.xml"), bytes);

    // The status, its indicator and the AID code are sent once.
    EXPECT_EQ(s.top.m_pendingStatus, 0);
    EXPECT_EQ(s.top.m_pendingStatusIndicator, 0);
    EXPECT_EQ(s.top.m_pendingAidCode, 0);
    // The same model is built again with nothing set in between. The three elements must be
    // missing altogether, not present with a zero.
    const Document again(build(s.top, "PROCEED"));
    EXPECT_TRUE(again.headValue("STATUS").isNull());
    EXPECT_TRUE(again.headValue("STSIND").isNull());
    EXPECT_TRUE(again.headValue("DSPAID").isNull());
}

TEST_F(DisplayRequestTest, ChangedSubfileRowsMatchTheGoldenDocument)
{
    Screen s;
    s.top.m_answerFormats << QStringLiteral("CTL01") << QStringLiteral("SFL01");
    s.top.m_header[xfFormatModel::MasterFormatName] = QStringLiteral("CTL01");
    auto* sfl = addFormat<xfSubfileModelEx>(s.top, QStringLiteral("SFL01"), 2);
    ASSERT_NE(sfl, nullptr);
    addField(*sfl, QStringLiteral("OPT"), 2, 1);
    addField(*sfl, QStringLiteral("DESC@"), 6, 1);
    auto* ctl = addFormat(s.top, QStringLiteral("CTL01"));
    // The control format names the subfile's record format here; this is the link by which the
    // subfile finds its control format.
    ctl->m_recordName = QStringLiteral("SFL01");
    xfFieldModel* position = addField(*ctl, QStringLiteral("POSTO"), 2, 2);
    position->SetValue(QStringLiteral("AB"), false);
    position->SetChanged(1);

    // Row 1 is left as it was added, while rows 2 and 3 are each edited in a different field and
    // carry different indicators, so the document shows an untouched row beside two edited ones.
    xfSubfileRow* first = sfl->AddRow(1);
    xfSubfileRow* second = sfl->AddRow(2);
    xfSubfileRow* third = sfl->AddRow(3);
    ASSERT_TRUE(first && second && third);
    ASSERT_TRUE(second->SetFieldValue(second->FindField(QStringLiteral("OPT")), QStringLiteral("5"), true));
    second->m_indicators.SetIndicator(1, true);
    ASSERT_TRUE(third->SetFieldValue(third->FindField(QStringLiteral("DESC@")), QStringLiteral("new & <text>"), true));
    third->m_indicators.SetIndicator(50, true);
    third->m_indicators.SetIndicator(97, true);

    // There is no active viewport in this test, so the cursor's format has to come from the
    // previous one.
    s.job.previous = QStringLiteral("CTL01");
    s.job.cursorField = position;
    expectGolden(QStringLiteral("subfile_rows.xml"), build(s.top, "PROCEED"));
}

TEST_F(DisplayRequestTest, LargeObjectTravelsAsBase64WithItsOperation)
{
    Screen s;
    s.top.m_answerFormats << QStringLiteral("DOCFMT");
    auto* format = addFormat(s.top, QStringLiteral("DOCFMT"));
    xfFieldModel* lob = addField(*format, QStringLiteral("QLOB_DOC"), 2, 2);
    lob->DefW().m_ControlType = 54;
    lob->SettingsW().m_saveKey = 5;
    lob->SettingsW().m_deleteKey = 23;
    // The length is given because the content holds a NUL, at which the array would otherwise end:
    // 5 + 1 + 5 + 1 = 12 bytes. Neither the NUL nor the byte 0xFF could stand in the document as
    // text, so the case depends on base64.
    const QString path = tempFile(QStringLiteral("notes.txt"), QByteArray("Hello\0World\xff", 12));
    lob->SetValue(path, false);
    // Equal to the field's delete key and not to its save key, so the operation that ends this
    // screen is a delete.
    s.job.lastCommand = 23;

    expectGolden(QStringLiteral("large_object.xml"), build(s.top, "PROCEED"));
    // Building the request is what removes the file and clears the mark. A caller that needs the
    // content later must keep its own copy.
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(lob->IsChanged());
}

// --- header rules ----------------------------------------------------------------------

TEST_F(DisplayRequestTest, RollForwardKeepsAndSendsTheFiveRollNumbers)
{
    // The five paging values all differ, so a mix-up between any two of them would show both in
    // the request's members and in the document.
    Screen s;
    s.top.SetPagingValue(xfFormatModel::SflRollTop, 11);
    s.top.SetPagingValue(xfFormatModel::SflTopRrn, 12);
    s.top.SetPagingValue(xfFormatModel::SflLastRrn, 24);
    s.top.SetPagingValue(xfFormatModel::SflLastRecordSent, 23);
    s.top.SetPagingValue(xfFormatModel::SflLastRecord, 99);
    s.top.m_rollText = QStringLiteral("*MORE");
    s.top.m_rollUpIndicator = 41;

    const Document roll(build(s.top, "ROLLNEXT"));
    EXPECT_EQ(request.m_rollTop, QStringLiteral("11"));
    EXPECT_EQ(request.m_topRecord, QStringLiteral("12"));
    EXPECT_EQ(request.m_lastRecord, QStringLiteral("24"));
    EXPECT_EQ(request.m_lastRecordSent, QStringLiteral("23"));
    EXPECT_EQ(request.m_lastSubfileRecord, QStringLiteral("99"));
    const QStringList names = roll.headNames();
    const qsizetype at = names.indexOf(QStringLiteral("QVSFLROLL"));
    ASSERT_GE(at, 0);
    // Comparing seven names in a row from QVSFLROLL on checks the order as well as the presence:
    // nothing may come between them.
    EXPECT_EQ(names.mid(at, 7), (QStringList{QStringLiteral("QVSFLROLL"), QStringLiteral("QVSFLROLLTOP"),
                                             QStringLiteral("SFLTOPRRN"), QStringLiteral("SFLLASTRRN"),
                                             QStringLiteral("SFLLASTRSNT"), QStringLiteral("SFLLASTREC"),
                                             QStringLiteral("ROLLUPIND")}));
    EXPECT_EQ(roll.headValue("QVSFLROLL"), QStringLiteral("*MORE"));
    EXPECT_EQ(roll.headValue("SFLLASTRSNT"), QStringLiteral("23"));
    EXPECT_EQ(roll.headValue("ROLLUPIND"), QStringLiteral("41"));

    // Other actions keep the numbers of the last roll forward.
    s.top.SetPagingValue(xfFormatModel::SflRollTop, 50);
    const Document back(build(s.top, "ROLLPREV"));
    EXPECT_EQ(request.m_rollTop, QStringLiteral("11"));
    EXPECT_TRUE(back.headValue("QVSFLROLL").isNull());
    EXPECT_TRUE(back.headValue("ROLLUPIND").isNull());

    const Document download(build(s.top, "SFLDNLD"));
    // The download action sends 98 here although the screen's own roll-up indicator is 41, and it
    // sends no roll numbers.
    EXPECT_EQ(download.headValue("ROLLUPIND"), QStringLiteral("98"));
    EXPECT_TRUE(download.headValue("SFLTOPRRN").isNull());
}

TEST_F(DisplayRequestTest, AidCodeIsTwoUpperCaseHexDigitsAndStatusNeedsAPositiveValue)
{
    // Each value is sent only when it is positive, and the indicator only together with a status.
    // In the first case status 0 holds back indicator 7, while AID code 10 still goes out, padded
    // to "0A".
    struct Case
    {
        int status, indicator, aid;
        const char* expectStatus; // null: no element
        const char* expectIndicator;
        const char* expectAid;
    } cases[] = {
        {0, 7, 0x0A, nullptr, nullptr, "0A"}, // no status: its indicator waits
        {3, 0, 0xF3, "3", nullptr, "F3"},
        {-1, -1, -5, nullptr, nullptr, nullptr},
        {12, 99, 0xBD, "12", "99", "BD"},
    };
    for (const Case& c : cases) {
        // Building uses up the pending values, so every case needs a fresh screen.
        Screen s;
        s.top.m_pendingStatus = c.status;
        s.top.m_pendingStatusIndicator = c.indicator;
        s.top.m_pendingAidCode = c.aid;
        const Document d(build(s.top, "PROCEED"));
        EXPECT_TRUE(headIs(d, "STATUS", c.expectStatus));
        EXPECT_TRUE(headIs(d, "STSIND", c.expectIndicator));
        EXPECT_TRUE(headIs(d, "DSPAID", c.expectAid));
        EXPECT_EQ(s.top.m_pendingStatus, c.status > 0 ? 0 : c.status);
        // Only what was sent is reset. Indicator 7 without a status stays 7 for a later request,
        // and negative values stay as they are.
        EXPECT_EQ(s.top.m_pendingStatusIndicator, c.status > 0 && c.indicator > 0 ? 0 : c.indicator);
        EXPECT_EQ(s.top.m_pendingAidCode, c.aid > 0 ? 0 : c.aid);
    }
}

TEST_F(DisplayRequestTest, ChildFormatRequestReadsItsParentsPendingValuesAndCcsid)
{
    Screen s;
    s.top.m_pendingAidCode = 0x31;
    // Only 12 flags are given. The request must fill them up with zeros to 24, so key 12 stays in
    // its place.
    s.top.SetFunctionKeyFlags(QStringLiteral("000000000001"));
    auto* window = addFormat(s.top, QStringLiteral("WINDOW"));
    window->m_header[xfFormatModel::DisplayFileName] = QStringLiteral("CUSTLIST");
    window->m_ccsid = 0;
    const Document noCcsid(build(*window, "PROCEED"));
    EXPECT_TRUE(noCcsid.headValue("DSPFCCSID").isNull());
    EXPECT_EQ(noCcsid.headValue("DSPAID"), QStringLiteral("31"));
    EXPECT_EQ(noCcsid.headValue("QVIND24"), QStringLiteral("000000000001000000000000"));
    // The child was built, but the code was pending on the top format, so it has to be cleared
    // there or the next request would send it again.
    EXPECT_EQ(s.top.m_pendingAidCode, 0);

    // The child's own CCSID only decides whether the element is written: 0 leaves it out, and 37
    // brings it in with the parent's 280 as its value.
    window->m_ccsid = 37;
    EXPECT_EQ(Document(build(*window, "PROCEED")).headValue("DSPFCCSID"), QStringLiteral("280"));
}

TEST_F(DisplayRequestTest, WithoutJobModelNoCursorIsSent)
{
    // A format with no job model and no function key flags: the flags still go out as 24 zeros,
    // while the job name and the cursor elements are left out.
    xfFormatModel format;
    format.SetName(QStringLiteral("LONE"));
    const Document d(build(format, "REFRESH"));
    EXPECT_EQ(d.headValue("QVIND24"), QString(24, QLatin1Char('0')));
    EXPECT_TRUE(d.headValue("JOBNAME").isNull());
    EXPECT_TRUE(d.headValue("CURPOSF").isNull());
}

TEST_F(DisplayRequestTest, WindowPositionAndSubfilePositionValues)
{
    // Only 0,0 counts as "no position" and becomes 1,1; a single zero is sent as it is, as in 0,4.
    // The top distance of 6 and the page size of 14 are sent only with `minimise` at 1 and are 0
    // otherwise, whereas the cursor's record number goes out in both cases.
    struct Case
    {
        int relColumn, relRow, minimise;
        const char* expectX;
        const char* expectY;
        const char* expectDistance;
        const char* expectPage;
    } cases[] = {
        {0, 0, 0, "1", "1", "0", "0"},
        {0, 4, 1, "0", "4", "6", "14"},
        {3, 0, 1, "3", "0", "6", "14"},
        {8, 9, 0, "8", "9", "0", "0"},
    };
    for (const Case& c : cases) {
        Screen s;
        xfCurrentRequestConfig().QVMINRN = c.minimise;
        s.job.relColumn = c.relColumn;
        s.job.relRow = c.relRow;
        s.job.cursorRecord = 17;
        s.job.topDistance = 6;
        s.job.visiblePage = 14;
        const Document d(build(s.top, "PROCEED"));
        EXPECT_EQ(d.headValue("WRELPOSX"), QString::fromLatin1(c.expectX));
        EXPECT_EQ(d.headValue("WRELPOSY"), QString::fromLatin1(c.expectY));
        EXPECT_EQ(d.headValue("CURSFLRRN"), QStringLiteral("17"));
        EXPECT_EQ(d.headValue("TRRNDIST"), QString::fromLatin1(c.expectDistance));
        EXPECT_EQ(d.headValue("SFLVPAGE"), QString::fromLatin1(c.expectPage));
        // The job keeps the window position it was given or 1,1.
        EXPECT_EQ(QString::number(s.job.relColumn), QString::fromLatin1(c.expectX));
    }
}

// --- cursor position -----------------------------------------------------------------

namespace {

struct CursorCase
{
    const char* label;
    // The place on the page is (record - 1) modulo this number: with 12 per page, record 17 gives
    // 16 mod 12 = 4, the same place as record 5. With 0 there is no wrapping, so record 3 has two
    // records above it, and at two lines each it stands on row 7 + 4 = 11.
    int pageSize;
    // Doubles the height of a record: record 8 of a six-record page has place 1, so its line is 7
    // + 1 * 2 = 9.
    bool twoLines;          // a second field on the record's second line
    const char* sideBySide; // attribute 2142 of the control format; null: none
    int record;
    // Without a shown column the x position falls back to the job's cursor column, 33; the row is
    // still worked out from the record.
    bool shownColumn;       // the field has a column as shown
    // The job's cursor 33/4 then replaces the field's position as the starting point, and the
    // record's offset is added to it: record 5 with "20;3" gives 33 + 20 = 53 and row 4.
    bool windowOwner;       // the subfile's owner is of format type 6
    int expectX, expectY;
};

// The subfile record starts on row 7; its cursor field stands in column 10
// of the record's first line (as shown) with a hidden field on line 3 and a
// type-805 field on line 4 that take no line. The job's cursor is 33/4.
const CursorCase kCursorCases[] = {
    {"three columns, record 5: next column, same line", 12, false, "20;3", 5, true, false, 30, 7},
    {"three columns, record 4: same column, fourth line", 12, false, "20;3", 4, true, false, 10, 10},
    {"three columns, record 1", 12, false, "20;3", 1, true, false, 10, 7},
    {"three columns, last record of the page", 12, false, "20;3", 12, true, false, 50, 10},
    {"three columns, record 17 on the second page", 12, false, "20;3", 17, true, false, 30, 7},
    {"two columns of step 40, record 8", 12, false, "40;2", 8, true, false, 50, 8},
    {"blanks around the numbers", 12, false, " 20 ; 3 ", 5, true, false, 30, 7},
    {"no columns: nothing moves", 12, false, "20;0", 5, true, false, 10, 7},
    {"no step: nothing moves", 12, false, "0;3", 5, true, false, 10, 7},
    {"no separator: nothing moves", 12, false, "20", 5, true, false, 10, 7},
    {"more columns than records: nothing moves", 2, false, "20;3", 2, true, false, 10, 7},
    {"one line per record, record 3", 6, false, nullptr, 3, true, false, 10, 9},
    {"two lines per record, record 3", 6, true, nullptr, 3, true, false, 10, 11},
    {"two lines, record 8 on the second page", 6, true, nullptr, 8, true, false, 10, 9},
    {"two lines, last record of the first page", 6, true, nullptr, 6, true, false, 10, 17},
    {"two lines, last record of the second page", 6, true, nullptr, 12, true, false, 10, 17},
    {"no page size: the record number counts", 0, true, nullptr, 3, true, false, 10, 11},
    {"no page size and no record: nothing moves", 0, true, nullptr, 0, true, false, 10, 7},
    {"no column as shown: the job's column", 6, false, nullptr, 2, false, false, 33, 8},
    {"window owner: the job's position, then the record", 12, false, "20;3", 5, true, true, 53, 4},
    {"window owner without side by side records", 6, true, nullptr, 2, true, true, 33, 6},
};

class CursorTable : public DisplayRequestTest, public ::testing::WithParamInterface<CursorCase>
{
};

} // namespace

// Builds one subfile with its control format per table row and reads the cursor back from the
// document. The field is defined in column 2 but shown in column 10, so a result based on the
// defined column would be noticed.
TEST_P(CursorTable, CursorFollowsTheRecordItStandsOn)
{
    const CursorCase& c = GetParam();
    Screen s;
    if (c.windowOwner)
        s.top.m_Type = 6;
    s.top.m_answerFormats << QStringLiteral("SFL01") << QStringLiteral("CTL01");
    auto* sfl = addFormat<xfSubfileModelEx>(s.top, QStringLiteral("SFL01"), 2);
    ASSERT_NE(sfl, nullptr);
    // Format row 7 and field row 1 are both counted from 1, so the first record's line is 7 + 1 -
    // 1 = 7.
    sfl->SetDefinitionYPos(7);
    sfl->SetPagingValue(xfFormatModel::SflPage, c.pageSize);
    xfFieldModel* field = addField(*sfl, QStringLiteral("OPT"), 2, 1);
    if (c.shownColumn)
        field->SetDisplayXPos(10);
    if (c.twoLines)
        addField(*sfl, QStringLiteral("DESC"), 6, 2);
    // If these two fields counted, a record would be four lines high and record 3 would land on
    // row 7 + 2 * 4 = 15 instead of 9.
    addField(*sfl, QStringLiteral("HIDDEN"), 2, 3)->DefW().m_Hidden = 1;
    addField(*sfl, QStringLiteral("LEGEND"), 2, 4)->DefW().m_ControlType = 805;
    auto* ctl = addFormat(s.top, QStringLiteral("CTL01"));
    ctl->m_recordName = QStringLiteral("SFL01");
    if (c.sideBySide)
        ctl->AddAttribute(std::make_unique<xfAttribute>(2142, QStringLiteral("R(%1)").arg(QString::fromLatin1(c.sideBySide))));
    // The side-by-side setting belongs to the control format, so the table means something only if
    // the subfile really resolves to this one.
    ASSERT_EQ(sfl->GetReferenceFormat(), ctl);
    if (c.sideBySide) {
        ASSERT_NE(ctl->FindAttribute(2142), nullptr);
    }

    s.job.active = QStringLiteral("SFL01");
    s.job.cursorField = field;
    s.job.cursorColumn = 33;
    s.job.cursorRow = 4;
    s.job.cursorRecord = c.record;
    const Document d(build(s.top, "PROCEED"));
    EXPECT_EQ(d.headValue("CURFLDN"), QStringLiteral("OPT"));
    EXPECT_EQ(d.headValue("CURPOSX"), QString::number(c.expectX)) << c.label;
    EXPECT_EQ(d.headValue("CURPOSY"), QString::number(c.expectY)) << c.label;
}

INSTANTIATE_TEST_SUITE_P(Screens, CursorTable, ::testing::ValuesIn(kCursorCases));

TEST_F(DisplayRequestTest, CursorOfPlainFormatsAndViewports)
{
    // The row is format row + field row - 1: 4 + 3 - 1 = 6 from the definitions, or 10 + 3 - 1 =
    // 12 when both have shown rows. A leading "QV" is dropped from the format name sent, and a
    // name that then starts with "DSF_" gets no field name and takes the job's cursor unchanged,
    // even at 0,0. An expected field of "" means an empty element, null means none.
    struct Case
    {
        const char* label;
        const char* active;   // null: no active viewport
        const char* previous; // null: no previous viewport
        bool withField;
        int shownColumn, shownRow, formatShownRow;
        int jobColumn, jobRow;
        const char* expectFormat; // null: no CURFMTN
        const char* expectField;  // null: no CURFLDN
        int expectX, expectY;
    } cases[] = {
        {"field row in the format", "QVCUST", nullptr, true, 12, 0, 0, 40, 20, "CUST", "NAME", 12, 6},
        {"shown rows of field and format", "QVCUST", nullptr, true, 12, 3, 10, 40, 20, "CUST", "NAME", 12, 12},
        {"no column as shown", "QVCUST", nullptr, true, 0, 0, 0, 40, 20, "CUST", "NAME", 40, 6},
        {"previous viewport when none is active", nullptr, "QVCUST", true, 12, 0, 0, 40, 20, "CUST", "NAME", 12, 6},
        {"name without the QV prefix", "CUST", nullptr, true, 12, 0, 0, 40, 20, "CUST", "NAME", 12, 6},
        {"data-structure format: the job's cursor", "QVDSF_CUST", nullptr, true, 12, 0, 0, 40, 20, "DSF_CUST",
         nullptr, 40, 20},
        {"data-structure format at 0,0 stays there", "DSF_X", nullptr, true, 12, 0, 0, 0, 0, "DSF_X", nullptr, 0, 0},
        {"no viewport: the job's cursor", nullptr, nullptr, true, 12, 0, 0, 40, 20, nullptr, nullptr, 40, 20},
        {"no cursor field", "QVCUST", nullptr, false, 12, 0, 0, 40, 20, "CUST", "", 40, 20},
        {"field at 0,0 goes to 1,1", "QVCUST", nullptr, true, 0, 0, 0, 0, 0, "CUST", "NAME", 1, 1},
    };
    for (const Case& c : cases) {
        Screen s;
        auto* cust = addFormat(s.top, QStringLiteral("QVCUST"));
        cust->SetDefinitionYPos(4);
        if (c.formatShownRow)
            cust->SetDisplayYPos(c.formatShownRow);
        // The "0,0" case needs a field and format that both sit on row 0.
        if (c.expectX == 1)
            cust->SetDefinitionYPos(1);
        // expectX is 1 in the last case only, so it serves as that case's marker. Format row 1 and
        // field row 0 give 1 + 0 - 1 = 0, and with no shown column and the job's column at 0 the
        // cursor comes out at 0,0, which must be raised to 1,1.
        xfFieldModel* field = addField(*cust, QStringLiteral("NAME"), 5, c.expectX == 1 ? 0 : 3);
        if (c.shownColumn)
            field->SetDisplayXPos(c.shownColumn);
        if (c.shownRow)
            field->SetDisplayYPos(c.shownRow);
        s.job.active = c.active ? QString::fromLatin1(c.active) : QString();
        s.job.previous = c.previous ? QString::fromLatin1(c.previous) : QString();
        s.job.cursorField = c.withField ? field : nullptr;
        s.job.cursorColumn = c.jobColumn;
        s.job.cursorRow = c.jobRow;
        const Document d(build(s.top, "PROCEED"));
        EXPECT_TRUE(headIs(d, "CURFMTN", c.expectFormat)) << c.label;
        EXPECT_TRUE(headIs(d, "CURFLDN", c.expectField)) << c.label;
        // The flag is 1 in every case, even without a viewport or a cursor field, since each of
        // these screens has a job model.
        EXPECT_EQ(d.headValue("CURPOSF"), QStringLiteral("1")) << c.label;
        EXPECT_EQ(d.headValue("CURPOSX"), QString::number(c.expectX)) << c.label;
        EXPECT_EQ(d.headValue("CURPOSY"), QString::number(c.expectY)) << c.label;
    }
}

// --- subfile group rows ------------------------------------------------------------------

TEST_F(DisplayRequestTest, GroupRowEditReachesTheRowsOfItsGroupOnly)
{
    Screen s;
    s.top.m_answerFormats << QStringLiteral("SFL01");
    auto* sfl = addFormat<xfSubfileModelEx>(s.top, QStringLiteral("SFL01"), 2);
    ASSERT_NE(sfl, nullptr);
    addField(*sfl, QStringLiteral("REGION"), 2, 1);
    addField(*sfl, QStringLiteral("DISC"), 10, 1);
    // Rows with the same REGION form a group, and DISC is the field whose edit on the group row is
    // passed on to the group's rows.
    sfl->m_groupFieldNames << QStringLiteral("REGION");
    sfl->m_groupingFieldName = QStringLiteral("DISC");
    sfl->m_groupEditMode = 1;

    // Rows 1 to 3 share a region and row 4 stands alone, so row 4 shows whether the edit stops at
    // the edge of the group.
    const char* regions[] = {"N", "N", "N", "S"};
    QList<xfSubfileRow*> rows;
    for (int i = 0; i < 4; ++i) {
        xfSubfileRow* row = sfl->AddRow(i + 1);
        row->FindField(QStringLiteral("REGION"))->SetValue(QString::fromLatin1(regions[i]), false);
        rows << row;
    }
    // Row 1 stands for its group (a folder row) and takes the edit.
    rows[0]->m_folder = 1;
    ASSERT_TRUE(rows[0]->SetFieldValue(rows[0]->FindField(QStringLiteral("DISC")), QStringLiteral("10"), true));

    const Document d(build(s.top, "PROCEED"));
    xmlNodePtr format = d.child("SFL01", d.child("QVFMTS"));
    ASSERT_NE(format, nullptr);
    QStringList sent;
    // Other elements may stand beside the rows, so they are skipped. Each row is noted as "record
    // number=value", with nothing after the sign when DISC was not sent.
    for (xmlNodePtr row = xmlFirstElementChild(format); row; row = xmlNextElementSibling(row)) {
        if (xfXmlStrCmp(row->name, "QVROW") != 0)
            continue;
        xmlNodePtr disc = d.child("DISC", row);
        sent << Document::text(d.child("SFL01RRN", row)) + QLatin1Char('=') + (disc ? Document::text(disc) : QString());
    }
    // The group row itself is not sent while group rows stay at home.
    EXPECT_EQ(sent, (QStringList{QStringLiteral("2=10"), QStringLiteral("3=10")}));
    // Row 4 must keep its blank status; its absence from the list alone would not show that the
    // edit left the row itself alone.
    EXPECT_EQ(rows[3]->m_status, QLatin1Char(' '));

    // With group rows sent, the group row travels first.
    sfl->m_sendGroupRows = 1;
    const Document withGroup(build(s.top, "PROCEED"));
    format = withGroup.child("SFL01", withGroup.child("QVFMTS"));
    ASSERT_NE(format, nullptr);
    xmlNodePtr firstRow = withGroup.child("QVROW", format);
    ASSERT_NE(firstRow, nullptr);
    EXPECT_EQ(Document::text(withGroup.child("SFL01RRN", firstRow)), QStringLiteral("1"));
}

// --- large objects -------------------------------------------------------------------------

TEST_F(DisplayRequestTest, LargeObjectOperationsAndTheFileIsAlwaysRemoved)
{
    // A save key of 0 means the object is saved whatever ended the screen. Otherwise `last` is
    // compared with the three keys: 5 saves, 23 deletes, 12 loses. With no match, as for 3, the
    // object is sent only if it was changed, and then without an operation. An empty or missing
    // file is not sent even when marked as changed.
    struct Case
    {
        const char* label;
        bool changed;
        int save, remove, lose, last;
        const char* content; // null: no file
        bool expectElement;
        const char* expectOperation; // null: no operation attribute
    } cases[] = {
        {"no save command: always saved", false, 0, 0, 0, 0, "data", true, "save"},
        {"save command ended the screen", false, 5, 23, 12, 5, "data", true, "save"},
        {"delete command ended the screen", false, 5, 23, 12, 23, "data", true, "delete"},
        {"lose command ended the screen", false, 5, 23, 12, 12, "data", true, "lose"},
        {"changed without an operation", true, 5, 23, 12, 3, "data", true, nullptr},
        {"unchanged without an operation", false, 5, 23, 12, 3, "data", false, nullptr},
        {"empty file is not sent", true, 0, 0, 0, 0, "", false, nullptr},
        {"missing file is not sent", true, 0, 0, 0, 0, nullptr, false, nullptr},
    };
    for (const Case& c : cases) {
        xfFormatModel format;
        format.SetName(QStringLiteral("DOCFMT"));
        xfFieldModel* field = addField(format, QStringLiteral("QLOB_DOC"), 1, 1);
        field->DefW().m_ControlType = 54;
        field->SettingsW().m_saveKey = c.save;
        field->SettingsW().m_deleteKey = c.remove;
        field->SettingsW().m_loseKey = c.lose;
        const QString path = temp + QStringLiteral("/lob.bin");
        // Clears what an earlier case or run may have left, because the case without content
        // depends on the file not being there.
        QFile::remove(path);
        if (c.content)
            tempFile(QStringLiteral("lob.bin"), QByteArray(c.content));
        field->SetValue(path, false);
        field->SetChanged(c.changed ? 1 : 0);

        std::unique_ptr<xmlDoc, xfXmlDocDeleter> doc(xfXmlNewDocument());
        xmlNodePtr root = xfXmlNewDocNode(doc.get(), nullptr, "ROOT", nullptr);
        xmlDocSetRootElement(doc.get(), root);
        // Called directly, without building a request, so the command code is a plain argument
        // here and no job model is needed.
        xfWriteLargeObject(root, *field, c.last);

        xmlNodePtr element = xmlFirstElementChild(root);
        EXPECT_EQ(element != nullptr, c.expectElement) << c.label;
        if (element) {
            EXPECT_EQ(xfXmlStrCmp(element->name, "QLOB_DOC"), 0);
            EXPECT_EQ(xfXmlGetPropW(element, "name"), QStringLiteral("lob.bin")) << c.label;
            EXPECT_EQ(xfXmlGetPropW(element, "encoding"), QStringLiteral("base64")) << c.label;
            // This is the base64 form of the four bytes "data"; the padding "==" comes from the
            // one byte left over after the first three.
            EXPECT_EQ(xfXmlNodeGetContentW(element), QStringLiteral("ZGF0YQ==")) << c.label;
            for (const char* op : {"save", "delete", "lose"}) {
                // At most one operation may be marked. The others must be missing, which is why
                // the comparison is with a null string and not with "N".
                const bool expected = c.expectOperation && qstrcmp(op, c.expectOperation) == 0;
                EXPECT_EQ(xfXmlGetPropW(element, op), expected ? QStringLiteral("Y") : QString()) << c.label << op;
            }
        }
        // Holds for all cases, including those that send nothing: the file goes and the mark is
        // cleared either way.
        EXPECT_FALSE(QFileInfo::exists(path)) << c.label;
        EXPECT_FALSE(field->IsChanged()) << c.label;
    }
}

TEST_F(DisplayRequestTest, LargeObjectNeverFollowsALinkNorLeavesTheTemporaryFolder)
{
    const QString outside = qv::test::freshFolder(QStringLiteral("outside"));
    const QString target = outside + QStringLiteral("/precious.txt");
    ASSERT_TRUE(qv::test::writeFile(target, "keep me"));
    const QString link = temp + QStringLiteral("/link.bin");
    // A link left by an earlier run would make QFile::link fail, since it does not replace an
    // existing name.
    QFile::remove(link);
    ASSERT_TRUE(QFile::link(target, link));

    // The third path enters the temporary folder's parent, comes back by name and leaves again, so
    // it starts with the right folder but ends at "x" beside it. A plain comparison of the
    // beginning of the path would accept it.
    struct Case
    {
        const char* label;
        QString value;
        bool expectGone; // the name in the field is removed
    } cases[] = {
        {"a link in the temporary folder", link, true},
        {"a file outside the temporary folder", target, false},
        {"a way out through ..", temp + QStringLiteral("/../") + QFileInfo(temp).fileName() + QStringLiteral("/../x"), false},
        {"a folder", temp, false},
    };
    for (const Case& c : cases) {
        xfFieldModel field(QStringLiteral("QLOB_DOC"), QLatin1Char('A'));
        field.DefW().m_ControlType = 54;
        field.SetValue(c.value, false);
        // Marked as changed and with no save key set, an ordinary file here would be sent. A
        // missing element is therefore due to the path alone.
        field.SetChanged(1);
        std::unique_ptr<xmlDoc, xfXmlDocDeleter> doc(xfXmlNewDocument());
        xmlNodePtr root = xfXmlNewDocNode(doc.get(), nullptr, "ROOT", nullptr);
        xmlDocSetRootElement(doc.get(), root);
        xfWriteLargeObject(root, field, 0);
        EXPECT_EQ(xmlFirstElementChild(root), nullptr) << c.label;
        if (c.expectGone) {
            // exists() follows links and reports false for one whose target is gone, so isSymLink
            // is asked as well to make sure that the link itself was removed.
            EXPECT_FALSE(QFileInfo(c.value).isSymLink() || QFileInfo::exists(c.value)) << c.label;
        }
    }
    // The link was deleted, but the file it pointed to must be neither removed nor altered.
    EXPECT_EQ(qv::test::readFile(target), QByteArray("keep me"));
    EXPECT_TRUE(QFileInfo(temp).isDir());
}

TEST_F(DisplayRequestTest, LargeObjectOfASubfileRowTakesTheCommandsOfItsFormatField)
{
    Screen s;
    s.top.m_answerFormats << QStringLiteral("SFL01");
    auto* sfl = addFormat<xfSubfileModelEx>(s.top, QStringLiteral("SFL01"), 2);
    ASSERT_NE(sfl, nullptr);
    addField(*sfl, QStringLiteral("OPT"), 2, 1);
    xfFieldModel* lob = addField(*sfl, QStringLiteral("QLOB_IMG"), 6, 1);
    lob->DefW().m_ControlType = 54;
    // The keys are set on the format's field only. The row's own field gets just the path, so the
    // operation can be found only by going back to the format.
    lob->SettingsW().m_saveKey = 5;
    lob->SettingsW().m_deleteKey = 23;
    xfSubfileRow* row = sfl->AddRow(4);
    ASSERT_NE(row, nullptr);
    // The edit of OPT is what makes the row count as changed and brings it into the document; the
    // large object is given its value without a change mark.
    ASSERT_TRUE(row->SetFieldValue(row->FindField(QStringLiteral("OPT")), QStringLiteral("4"), true));
    const QString path = tempFile(QStringLiteral("row4.img"), "abc");
    row->FindField(QStringLiteral("QLOB_IMG"))->SetValue(path, false);
    s.job.lastCommand = 23;

    const Document d(build(s.top, "PROCEED"));
    xmlNodePtr rowNode = d.child("QVROW", d.child("SFL01", d.child("QVFMTS")));
    ASSERT_NE(rowNode, nullptr);
    xmlNodePtr image = d.child("QLOB_IMG", rowNode);
    ASSERT_NE(image, nullptr);
    // Base64 of the three bytes "abc", which needs no padding. Command 23 matches the delete key,
    // so "delete" is marked and "save" must be missing.
    EXPECT_EQ(Document::text(image), QStringLiteral("YWJj"));
    EXPECT_EQ(xfXmlGetPropW(image, "delete"), QStringLiteral("Y"));
    EXPECT_TRUE(xfXmlGetPropW(image, "save").isNull());
    EXPECT_FALSE(QFileInfo::exists(path));
}
