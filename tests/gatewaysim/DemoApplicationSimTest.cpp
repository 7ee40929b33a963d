// The simulator's demo application over loopback HTTP, driven with the
// client's session, its start-job and page request builders and read with
// its tree decoder: the menu, the customer list, wrong choices, function
// keys, and READSUBFILE pages with filter conditions and ordering.
#include "common/SimHarness.h"
#include "common/TestSupport.h"
#include "host/xfQuovane400Request.h"
#include "host/xfQuovane400Response.h"
#include "host/xfQuovane400Session.h"
#include "host/xfRequestConfig.h"
#include "host/xfXmlHelpers.h"

#include <gtest/gtest.h>

#include <libxml/tree.h>

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

using namespace simtest;

namespace {

using Row = QHash<QString, QString>;

// Returns the attribute's text, or an empty string when it is missing. xmlGetProp hands over an
// allocated copy, which must be released with xmlFree after the conversion.
QString attribute(const xmlNode* n, const char* name)
{
    xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
    const QString s = v ? QString::fromUtf8(reinterpret_cast<const char*>(v)) : QString();
    xmlFree(v);
    return s;
}

// Fields and cells are read by their full names: the element's own name
// (their "O" names them as the client's definition reader does).
QString elementName(const xmlNode* n)
{
    return QString::fromLatin1(reinterpret_cast<const char*>(n->name));
}

// Prefers the "O" attribute and falls back to the element's name. formatData uses it only to find
// a format; fields and cells go through elementName instead.
QString nameOf(const xmlNode* n)
{
    const QString o = attribute(n, "O");
    return o.isEmpty() ? QString::fromUtf8(reinterpret_cast<const char*>(n->name)) : o;
}

// Joins the text of the element and all its descendants, with entities resolved, so a "&lt;" in
// the answer compares as "<". The returned buffer belongs to the caller and is freed here.
QString textOf(const xmlNode* n)
{
    xmlChar* v = xmlNodeGetContent(n);
    const QString s = QString::fromUtf8(reinterpret_cast<const char*>(v));
    xmlFree(v);
    return s;
}

// One format of an answer's format data: its field values and its rows.
struct FormatData {
    // Tells a format that is missing from the answer apart from one that is there but has no rows;
    // the malformed query test relies on the difference.
    bool present = false;
    Row fields;
    // Rows stay in document order, which the ordering and paging tests compare directly.
    QList<Row> rows;
};

// Walks the direct children of the answer's formats element and gathers the format of the given
// name. With no formats element, or no match, the result has present false and empty containers.
// Elements of the same format name would be merged into one result, and a field that occurs twice
// keeps its last value.
FormatData formatData(const xfQuovane400Response& r, const QString& format)
{
    FormatData out;
    if (!r.m_formatsElement)
        return out;
    for (xmlNode* f = r.m_formatsElement->children; f; f = f->next) {
        if (f->type != XML_ELEMENT_NODE || nameOf(f) != format)
            continue;
        out.present = true;
        for (xmlNode* e = f->children; e; e = e->next) {
            if (e->type != XML_ELEMENT_NODE)
                continue;
            // A QVROW element becomes one row of cells; any other element is a field of the format
            // itself, such as SFLLASTREC next to the rows.
            if (xmlStrcmp(e->name, reinterpret_cast<const xmlChar*>("QVROW")) == 0) {
                Row row;
                for (xmlNode* cell = e->children; cell; cell = cell->next)
                    if (cell->type == XML_ELEMENT_NODE)
                        row.insert(elementName(cell), textOf(cell));
                out.rows.append(row);
            } else {
                out.fields.insert(elementName(e), textOf(e));
            }
        }
    }
    return out;
}

// Lists the record numbers of the rows in answer order. A row without a readable number gives 0,
// which can't match the expected ranges, as those start at 1.
QList<int> recordNumbers(const FormatData& f)
{
    QList<int> out;
    for (const Row& r : f.rows)
        out << r.value(QStringLiteral("QVCUSTSFLRRN")).toInt();
    return out;
}

// Both ends are included, so range(1, 15) has 15 numbers. A last value below the first gives an
// empty list, which the paging test uses as range(0, -1) for a page past the end.
QList<int> range(int first, int last)
{
    QList<int> out;
    for (int i = first; i <= last; ++i)
        out << i;
    return out;
}

// Gives each test its own simulator process and a signed-on session. start() stores the job and
// program keys of the answer, and display(), choose() and readPage() send them with later
// requests, so a job must be started before these helpers can reach it.
class DemoApplicationSim : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The XML mode and the current request configuration are shared by the whole process, so
        // they are set before the session connects and put back in TearDown; otherwise one test's
        // settings would reach the next.
        xfSetXmlUtf8Mode(1);
        xfCurrentRequestConfig() = xfRequestConfig();
        xfCurrentRequestConfig().QVUSRI = QStringLiteral("TESTER");
        QString error;
        ASSERT_TRUE(sim.start({QStringLiteral("--data"), makeDataFolder()}, &error)) << error.toStdString();
        // Signs on as the same user that the configuration names; the job name checked in the menu
        // test contains it.
        session = connect(QStringLiteral("TESTER"), QStringLiteral("Pa55-w0rd!"));
        ASSERT_TRUE(session);
    }
    void TearDown() override
    {
        xfSetXmlUtf8Mode(0);
        xfCurrentRequestConfig() = xfRequestConfig();
    }

    std::unique_ptr<xfQuovane400Session> connect(const QString& user, const QString& password)
    {
        return simtest::connectSession(sim, user, password);
    }

    // Reads the answer the session holds in its own buffer and returns the action for the client.
    // It has to run after a successful Post and before the next one on that session, which brings
    // a new answer.
    int decode(xfQuovane400Session& s, xfQuovane400Response& r)
    {
        return r.DecodeHostResponseBuffer(s.GetBuffer(), s.GetBodyLength());
    }

    // START with the client's start-job builder.
    void start(xfQuovane400Response& r)
    {
        // Starts the demo program and keeps the two keys from the answer. A failed ASSERT leaves
        // only this function: the keys then keep their former values and the calling test carries
        // on.
        xfQuovane400Request request;
        QByteArray buffer;
        int length = 0;
        ASSERT_GT(request.BuildStartJobRequest(buffer, length, QStringLiteral("CALL PGM(QVDEMO/DEMO)"), QString(),
                                               QStringLiteral("QPADEV0001"), QStringLiteral("001"),
                                               QStringLiteral("START")),
                  0);
        ASSERT_GT(session->Post(buffer), 0);
        ASSERT_EQ(decode(*session, r), xfActionProceed);
        jobKey = r.m_jobKey;
        programKey = r.m_programKey;
    }

    // A display request in the documented layout: the header values, then
    // QVFMTS with the changed fields of the formats.
    int display(xfQuovane400Session& s, xfQuovane400Response& r, const char* action, const QString& dspf,
                const QString& aid, const QByteArray& formats)
    {
        // The keys come from the fixture, not from the session passed in, which lets a test send
        // this job's keys over another user's connection. The formats argument is inserted as XML,
        // so callers must escape their own values.
        QByteArray x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QVDOC>\n  <QVHEAD>\n";
        // Escapes the value but not the tag name, which is a fixed string in each call.
        auto add = [&x](const char* name, const QString& value) {
            x += QByteArray("    <") + name + ">" + value.toHtmlEscaped().toUtf8() + "</" + name + ">\n";
        };
        add("PRINTLOG", QStringLiteral("0"));
        add("ACTION", QLatin1String(action));
        add("K18", jobKey);
        add("KPGM18", programKey);
        add("DSPFNAME", dspf);
        add("QVDSPFLIB", QStringLiteral("QVDEMO"));
        add("MSTFMTN", dspf == QLatin1String("DEMOMENU") ? QStringLiteral("QVMENUFMT") : QStringLiteral("QVCUSTCTL"));
        // One digit for each of the 24 indicators, all off.
        add("QVIND24", QString(24, QLatin1Char('0')));
        add("CURPOSF", QStringLiteral("1"));
        // With no key given, DSPAID is left out entirely instead of being sent empty.
        if (!aid.isEmpty())
            add("DSPAID", aid);
        x += "  </QVHEAD>\n  <QVFMTS>" + formats + "</QVFMTS>\n</QVDOC>\n";
        // A failed post gives -1 and leaves the response untouched, as there is no new answer to
        // decode.
        if (s.Post(x) <= 0)
            return -1;
        return decode(s, r);
    }

    // Answers the menu with a typed choice and, if given, a function key. The choice is escaped,
    // so "<&>" travels as "&lt;&amp;&gt;" and reaches the program as typed.
    int choose(xfQuovane400Response& r, const QString& choice, const QString& aid = QString())
    {
        const QByteArray f = "<QVMENUFMT O=\"QVMENUFMT\"><FMTNAME>QVMENUFMT</FMTNAME><CHOICE O=\"CHOICE\">"
                             + choice.toHtmlEscaped().toUtf8() + "</CHOICE></QVMENUFMT>";
        return display(*session, r, "PROCEED", QStringLiteral("DEMOMENU"), aid, f);
    }

    // READSUBFILE with the client's page request; the query document is
    // written by hand in the documented layout.
    int readPage(xfQuovane400Response& r, const QByteArray& query, int from, int to, int page)
    {
        // Asks for records from..to with at most page rows. The tests use 0, 0 and 9999 to get the
        // whole list, and an empty query for no filter and no ordering. It needs the keys of a job
        // that already shows the customer list.
        const int sent = session->ReadSubfile(jobKey, programKey, QStringLiteral("QVDEMO"), QStringLiteral("CUSTLIST"),
                                              QStringLiteral("QVCUSTCTL"), QStringLiteral("QVCUSTSFL"), query, from,
                                              to, page, QString());
        if (sent <= 0)
            return -1;
        return decode(*session, r);
    }

    // Brings a new job from the menu to the customer list. Each call starts another job and
    // overwrites the stored keys, so later requests go to the newest one.
    void toList()
    {
        xfQuovane400Response menu;
        start(menu);
        xfQuovane400Response list;
        ASSERT_EQ(choose(list, QStringLiteral("1")), xfActionProceed);
        ASSERT_EQ(list.m_displayFileName, QStringLiteral("CUSTLIST"));
    }

    SimProcess sim;
    std::unique_ptr<xfQuovane400Session> session;
    QString jobKey;
    QString programKey;
};

// Builds a filter from three levels: each outer entry is an alternative, the cells inside it must
// all hold, and one cell may carry several TEST elements joined by their OP attribute. So {{a, b},
// {c}} means (a and b) or c. Cells are inserted as XML, so a "<" in a test has to be written
// "&lt;".
QByteArray where(const QList<QList<QByteArray>>& rows)
{
    QByteArray x = "<WHERE><CNDS>";
    for (const auto& row : rows) {
        x += "<ROWCOND>";
        for (const QByteArray& cell : row)
            x += "<FLDCOND>" + cell + "</FLDCOND>";
        x += "</ROWCOND>";
    }
    return x + "</CNDS></WHERE>";
}

// Puts filter and ordering in the document frame. An empty inner part is valid and selects all the
// records.
QByteArray queryDocument(const QByteArray& inner)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QVDOC>" + inner + "</QVDOC>\n";
}

TEST_F(DemoApplicationSim, StartShowsTheMenu)
{
    xfQuovane400Response r;
    start(r);
    EXPECT_EQ(r.m_displayFileName, QStringLiteral("DEMOMENU"));
    EXPECT_EQ(r.m_displayFileLibrary, QStringLiteral("QVDEMO"));
    EXPECT_EQ(r.m_masterFormatName, QStringLiteral("QVMENUFMT"));
    EXPECT_EQ(r.m_formatNames, QStringList{QStringLiteral("QVMENUFMT")});
    EXPECT_EQ(r.m_jobKey.size(), 18);
    // The length is asserted first because the next line compares the first six characters with
    // the job number.
    ASSERT_EQ(r.m_programKey.size(), 18);
    EXPECT_EQ(r.m_programKey.left(6), r.m_jobNumber);
    EXPECT_TRUE(r.m_jobName.startsWith(r.m_jobNumber + QStringLiteral("/TESTER/")));
    EXPECT_NE(r.m_displayFileTimeStamp, -1);
    // The position is the key number: the third and the twelfth digit are on.
    EXPECT_EQ(QByteArray(r.m_indicators), QByteArray("001000000001000000000000")); // F3 and F12
    EXPECT_EQ(r.m_messages.GetCount(), 0);
    const FormatData menu = formatData(r, QStringLiteral("QVMENUFMT"));
    ASSERT_TRUE(menu.present);
    EXPECT_TRUE(menu.fields.contains(QStringLiteral("CHOICE")));
    // These 25 digits pack 100 indicators, four to a digit with the lowest number in the lowest
    // bit. Indicator n is in digit (n - 1) / 4 + 1 with the value 2 to the power of (n - 1) % 4.
    // For 91 that is digit 23 and value 4.
    EXPECT_EQ(menu.fields.value(QStringLiteral("QVMENUFMTIND99")), QString(25, QLatin1Char('0')));
}

// The PTF loader's job submits its work and ends at once: no display file
// and no error code, so the client says the request ended normally.
TEST_F(DemoApplicationSim, ThePtfLoaderEndsItsJobNormally)
{
    // Posts the request directly instead of calling start(), which insists on an answer that
    // proceeds and on keys for later requests.
    xfQuovane400Request request;
    QByteArray buffer;
    int length = 0;
    ASSERT_GT(request.BuildStartJobRequest(buffer, length, QStringLiteral("CALL QVPTFLOAD PARM('QVFIX00001')"),
                                           QString(), QStringLiteral("QPADEV0001"), QStringLiteral("001"),
                                           QStringLiteral("START")),
              0);
    ASSERT_GT(session->Post(buffer), 0);
    xfQuovane400Response r;
    EXPECT_EQ(decode(*session, r), xfActionQuit);
    EXPECT_TRUE(r.m_displayFileName.isEmpty());
    // The empty error code is what separates this normal end from a failure, since neither brings
    // a display file to show.
    EXPECT_TRUE(r.m_errorCodeText.isEmpty());
}

TEST_F(DemoApplicationSim, ChoiceOneShowsTheCustomerListAndItsKeysWork)
{
    // One job runs through the whole test, so the steps depend on each other: first page, second
    // page, an option on it, back to the menu, end. Changing one step changes the state the next
    // one expects.
    xfQuovane400Response menu;
    start(menu);
    xfQuovane400Response r;
    ASSERT_EQ(choose(r, QStringLiteral("1")), xfActionProceed);
    EXPECT_EQ(r.m_displayFileName, QStringLiteral("CUSTLIST"));
    EXPECT_EQ(r.m_masterFormatName, QStringLiteral("QVCUSTCTL"));
    EXPECT_EQ(r.m_hasSubfile, 1);
    EXPECT_EQ(r.m_jobKey, jobKey);
    // Compared as sets, because the order of the format names in the answer doesn't matter here.
    EXPECT_EQ(QSet<QString>(r.m_formatNames.begin(), r.m_formatNames.end()),
              (QSet<QString>{QStringLiteral("QVCUSTHDR"), QStringLiteral("QVCUSTCTL"), QStringLiteral("QVCUSTSFL"),
                             QStringLiteral("QVCUSTFTR")}));
    const FormatData sfl = formatData(r, QStringLiteral("QVCUSTSFL"));
    EXPECT_EQ(recordNumbers(sfl), range(1, 15));
    // Guards the first() calls below, which need at least one row.
    ASSERT_FALSE(sfl.rows.isEmpty());
    for (const char* cell : {"QVCUSTSFLIND99", "QVCUSTSFLREADC", "QVCUSTSFLOPT", "QVCUSTSFLCODE", "QVCUSTSFLNAME",
                             "QVCUSTSFLCITY", "QVCUSTSFLBAL", "QVCUSTSFLDATE"})
        EXPECT_TRUE(sfl.rows.first().contains(QLatin1String(cell))) << cell;
    // SFLLASTREC counts the whole list, while SFLLASTRRN is the last row sent so far. With 15 of
    // 300 sent there is more to come, so the end marker is N.
    EXPECT_EQ(sfl.fields.value(QStringLiteral("SFLLASTREC")), QStringLiteral("300"));
    EXPECT_EQ(sfl.fields.value(QStringLiteral("SFLLASTRRN")), QStringLiteral("15"));
    EXPECT_EQ(sfl.fields.value(QStringLiteral("QVCUSTSFLEOF")), QStringLiteral("N"));
    // The first page of a list that has rows: it may roll forward (90
    // off), not back (91 off).
    EXPECT_EQ(formatData(r, QStringLiteral("QVCUSTCTL")).fields.value(QStringLiteral("QVCUSTCTLIND99")),
              QString(25, QLatin1Char('0')));

    // Page Down, then an option typed on a row.
    xfQuovane400Response next;
    // Here "F5" is the key code for Page Down, not function key F5. The function keys in these
    // tests have codes of hex 30 plus their number: F3 is 33, F5 is 35 and F12 is 3C.
    ASSERT_EQ(display(*session, next, "ROLLNEXT", QStringLiteral("CUSTLIST"), QStringLiteral("F5"), QByteArray()),
              xfActionProceed);
    EXPECT_EQ(recordNumbers(formatData(next, QStringLiteral("QVCUSTSFL"))), range(16, 30));
    // The second page may roll back: 91 on.
    EXPECT_EQ(formatData(next, QStringLiteral("QVCUSTCTL")).fields.value(QStringLiteral("QVCUSTCTLIND99")),
              QStringLiteral("0000000000000000000000400"));
    // Row 17 is on the page now shown, 16 to 30, and READC "C" marks it as changed. Option 9 is
    // not one the program knows, so it answers with a message and the same page.
    const QByteArray option = "<QVCUSTSFL O=\"QVCUSTSFL\"><FMTNAME>QVCUSTSFL</FMTNAME><QVROW>"
                              "<QVCUSTSFLRRN O=\"QVCUSTSFLRRN\">17</QVCUSTSFLRRN><QVCUSTSFLREADC O=\"QVCUSTSFLREADC\">C</QVCUSTSFLREADC>"
                              "<QVCUSTSFLOPT O=\"QVCUSTSFLOPT\">9</QVCUSTSFLOPT></QVROW></QVCUSTSFL>";
    xfQuovane400Response opt;
    ASSERT_EQ(display(*session, opt, "PROCEED", QStringLiteral("CUSTLIST"), QString(), option), xfActionProceed);
    ASSERT_EQ(opt.m_messages.GetCount(), 1);
    EXPECT_EQ(opt.m_messages.GetAt(0)->m_text, QStringLiteral("Opzione 9 non valida."));
    EXPECT_EQ(recordNumbers(formatData(opt, QStringLiteral("QVCUSTSFL"))), range(16, 30));

    // F12 goes back to the menu, F3 ends the job; the ended job is gone.
    xfQuovane400Response back;
    ASSERT_EQ(display(*session, back, "PROCEED", QStringLiteral("CUSTLIST"), QStringLiteral("3C"), QByteArray()),
              xfActionProceed);
    EXPECT_EQ(back.m_displayFileName, QStringLiteral("DEMOMENU"));
    xfQuovane400Response end;
    // The menu's F3 wins over the empty choice: the job ends instead of asking for a choice.
    EXPECT_EQ(choose(end, QString(), QStringLiteral("33")), xfActionQuit);
    xfQuovane400Response gone;
    // Sends the keys of the ended job once more. The answer is a program error with one message,
    // not a new job.
    EXPECT_EQ(choose(gone, QStringLiteral("1")), xfActionProgramError);
    EXPECT_EQ(gone.m_messages.GetCount(), 1);
}

// Every format and field an answer names is in the definition the client
// downloads (GETDSPF), so that its format models find them; the rest are the
// special values of format data.
TEST_F(DemoApplicationSim, AnswersNameOnlyFormatsAndFieldsOfTheDefinitions)
{
    // Downloads a definition into a new folder and collects the names of its formats and fields
    // with a pattern instead of the client's own reader. Both kinds go into one set, since the
    // check only asks whether a name is known.
    auto definitionNames = [this](const QString& dspf) {
        const QString target = qv::test::freshFolder(QStringLiteral("dspf")) + QLatin1Char('/') + dspf + QStringLiteral(".xml");
        EXPECT_GT(session->GetDisplayFile(QStringLiteral("QVDEMO"), dspf, 280, xfCurrentRequestConfig(), target), 0);
        QSet<QString> names;
        static const QRegularExpression re(QStringLiteral("XF(?:FMTN|FLDN)=\"([^\"]+)\""));
        auto it = re.globalMatch(QString::fromUtf8(qv::test::readFile(target)));
        while (it.hasNext())
            names.insert(it.next().captured(1));
        return names;
    };
    // The pattern covers the whole name. The first group has fixed names such as SFLLASTREC; the
    // second needs something in front of the suffix, so QVCUSTSFLEOF passes and a bare EOF does
    // not.
    static const QRegularExpression special(
        QStringLiteral("^(SFL(TOPRRN|ROLLTOP|LASTRRN|LASTRSNT|LASTREC|AVAILRECS|PAG)|.+(IND99|EOF|RRN|READC))$"));
    // Goes through each format the answer lists, which must also be present in the data, and
    // checks the names of its fields and of the cells in all its rows.
    auto check = [](const xfQuovane400Response& r, const QSet<QString>& known) {
        // An empty set would mean that the download or the pattern found nothing; stopping here
        // gives one clear failure instead of one for each name.
        ASSERT_FALSE(known.isEmpty());
        for (const QString& format : r.m_formatNames) {
            EXPECT_TRUE(known.contains(format)) << format.toStdString();
            const FormatData f = formatData(r, format);
            EXPECT_TRUE(f.present) << format.toStdString();
            QStringList names = f.fields.keys();
            for (const Row& row : f.rows)
                names += row.keys();
            for (const QString& n : names)
                EXPECT_TRUE(known.contains(n) || special.match(n).hasMatch()) << n.toStdString();
        }
    };
    xfQuovane400Response menu;
    start(menu);
    // The definition has to be that of the display file in the answer: the menu's here, the list's
    // after choice 1.
    check(menu, definitionNames(QStringLiteral("DEMOMENU")));
    xfQuovane400Response list;
    ASSERT_EQ(choose(list, QStringLiteral("1")), xfActionProceed);
    check(list, definitionNames(QStringLiteral("CUSTLIST")));
}

// The definitions mark the fields the user types in as input fields
// (control type 1) and every other field as an output field (2), so that
// the client makes edits and static texts of them, never buttons.
TEST_F(DemoApplicationSim, DefinitionsGiveInputFieldsTypeOneAndOutputFieldsTypeTwo)
{
    // The fields expected to be of type 1. A new input field in either definition must be added
    // here, or the test expects type 2 for it.
    const QSet<QString> inputs{QStringLiteral("CHOICE"), QStringLiteral("QVCUSTCTLPOS"), QStringLiteral("QVCUSTCTLCITY"),
                                QStringLiteral("QVCUSTSFLOPT"), QStringLiteral("QVCUSTCNFCODE")};
    // The part between the two attributes can't cross a ">", so name and type are taken from the
    // same element. The type attribute has to follow the name.
    static const QRegularExpression re(QStringLiteral("XFFLDN=\"([^\"]+)\"[^>]*XFCTYP=\"([0-9]+)\""));
    int seen = 0;
    for (const QString& dspf : {QStringLiteral("DEMOMENU"), QStringLiteral("CUSTLIST")}) {
        const QString target = qv::test::freshFolder(QStringLiteral("dspf")) + QLatin1Char('/') + dspf + QStringLiteral(".xml");
        // Definitions can be fetched with the session alone; no job is started in this test.
        ASSERT_GT(session->GetDisplayFile(QStringLiteral("QVDEMO"), dspf, 280, xfCurrentRequestConfig(), target), 0);
        auto it = re.globalMatch(QString::fromUtf8(qv::test::readFile(target)));
        while (it.hasNext()) {
            const auto m = it.next();
            EXPECT_EQ(m.captured(2), inputs.contains(m.captured(1)) ? QStringLiteral("1") : QStringLiteral("2"))
                << m.captured(1).toStdString();
            ++seen;
        }
    }
    // Without this count the test would pass if the pattern matched nothing. It is the total over
    // both definitions and changes whenever a field is added or removed.
    EXPECT_EQ(seen, 32);
}

// Choice 3: the screen of buttons and choices. A request carries only the
// changed fields; the program keeps the others and answers what it holds.
TEST_F(DemoApplicationSim, ChoiceThreeShowsTheChoicesAndEnterAnswersTheValuesItHolds)
{
    xfQuovane400Response menu;
    start(menu);
    EXPECT_EQ(formatData(menu, QStringLiteral("QVMENUFMT")).fields.value(QStringLiteral("QVMENUFMTOPTDEMOCHOICE")),
              QStringLiteral("3. Pulsanti e scelte"));
    xfQuovane400Response choices;
    ASSERT_EQ(choose(choices, QStringLiteral("3")), xfActionProceed);
    EXPECT_EQ(choices.m_displayFileName, QStringLiteral("DEMOCHOICE"));
    // The values before any input; COLORE is 1 here, so the 3 seen later can only come from the
    // request.
    const FormatData first = formatData(choices, QStringLiteral("QVCHOICE"));
    ASSERT_TRUE(first.present);
    EXPECT_EQ(first.fields.value(QStringLiteral("COLORE")), QStringLiteral("1"));
    EXPECT_EQ(first.fields.value(QStringLiteral("CTL1")), QStringLiteral("0"));

    // Each entry is a code and its text between separators. The ZONE value sent below, NOIS, is
    // made of two of these codes, NO and IS.
    EXPECT_EQ(first.fields.value(QStringLiteral("ZONELST")), QStringLiteral(":NO:Nord;:CE:Centro;:SU:Sud;:IS:Isole;"));
    // Five fields are sent and the rest left out. CTL2 set to 1 shows up as the second digit of
    // 0100 in the message, while CTL1 stays at 0.
    const QByteArray picks = "<QVCHOICE O=\"QVCHOICE\"><FMTNAME>QVCHOICE</FMTNAME><COLORE O=\"COLORE\">3</COLORE>"
                             "<EXTRA O=\"EXTRA\">1</EXTRA><CTL2 O=\"CTL2\">1</CTL2>"
                             "<ZONE O=\"ZONE\">NOIS</ZONE><VETTORE O=\"VETTORE\">GLS</VETTORE></QVCHOICE>";
    xfQuovane400Response answered;
    ASSERT_EQ(display(*session, answered, "PROCEED", QStringLiteral("DEMOCHOICE"), QString(), picks), xfActionProceed);
    const FormatData after = formatData(answered, QStringLiteral("QVCHOICE"));
    // The message mixes sent and kept values: colour, zones and carrier come from the request,
    // while N and 0 belong to fields that it did not carry.
    EXPECT_EQ(after.fields.value(QStringLiteral("MSG")),
              QStringLiteral("Colore 3, servizi 1 (0100), conferma N, azione 0, zone NOIS, vettore GLS"));
    EXPECT_EQ(after.fields.value(QStringLiteral("COLORE")), QStringLiteral("3"));

    // Nothing changed: the same values again; F5 is noted; F12 is the menu.
    xfQuovane400Response again;
    // The request has no fields at all, so an unchanged message proves that the job itself holds
    // the values between requests.
    ASSERT_EQ(display(*session, again, "PROCEED", QStringLiteral("DEMOCHOICE"), QString(), QByteArray()), xfActionProceed);
    EXPECT_EQ(formatData(again, QStringLiteral("QVCHOICE")).fields.value(QStringLiteral("MSG")),
              QStringLiteral("Colore 3, servizi 1 (0100), conferma N, azione 0, zone NOIS, vettore GLS"));
    xfQuovane400Response f5;
    // The function key replaces the summary with its own note.
    ASSERT_EQ(display(*session, f5, "PROCEED", QStringLiteral("DEMOCHOICE"), QStringLiteral("35"), QByteArray()),
              xfActionProceed);
    EXPECT_EQ(formatData(f5, QStringLiteral("QVCHOICE")).fields.value(QStringLiteral("MSG")), QStringLiteral("Aggiornato con F5."));
    xfQuovane400Response back;
    ASSERT_EQ(display(*session, back, "PROCEED", QStringLiteral("DEMOCHOICE"), QStringLiteral("3C"), QByteArray()),
              xfActionProceed);
    EXPECT_EQ(back.m_displayFileName, QStringLiteral("DEMOMENU"));
}

TEST_F(DemoApplicationSim, WrongChoicesShowTheMenuAgainWithOneMessage)
{
    xfQuovane400Response menu;
    start(menu);
    struct Case { const char* choice; const char* aid; const char* message; };
    // Beside a number outside the menu and no input, "1x" shows that the whole text must be a
    // number, and "<&>" that markup characters survive the way there and back. The last case has a
    // valid choice with a wrong key: the key is judged first.
    const Case cases[] = {
        {"8", "", "La scelta 8 non è valida."},
        {"", "", "Immettere una scelta."},
        {"1x", "", "La scelta 1x non è valida."},
        {"<&>", "F1", "La scelta <&> non è valida."},
        {"1", "F5", "Tasto funzione non valido."},  // Page Down on a menu
    };
    // All cases use the same job, so each one also shows that the error before it did no lasting
    // harm.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        xfQuovane400Response r;
        ASSERT_EQ(choose(r, QString::fromUtf8(c.choice), QLatin1String(c.aid)), xfActionProceed);
        EXPECT_EQ(r.m_displayFileName, QStringLiteral("DEMOMENU"));
        ASSERT_EQ(r.m_messages.GetCount(), 1);
        // The same text is expected twice: in the message list and in the menu's own message
        // field.
        EXPECT_EQ(r.m_messages.GetAt(0)->m_text, QString::fromUtf8(c.message));
        const FormatData f = formatData(r, QStringLiteral("QVMENUFMT"));
        // The message field and the indicator go together: the text is there and the indicator
        // that highlights it is on.
        EXPECT_EQ(f.fields.value(QStringLiteral("QVMENUFMTERRMSG")), QString::fromUtf8(c.message));
        // Indicator 40 (reverse image of the message) is bit 4 of digit 10.
        EXPECT_EQ(f.fields.value(QStringLiteral("QVMENUFMTIND99")), QStringLiteral("0000000008000000000000000"));
    }
    // After the errors the job still takes a good choice.
    xfQuovane400Response r;
    // A leading zero is accepted: "01" counts as choice 1.
    ASSERT_EQ(choose(r, QStringLiteral("01")), xfActionProceed);
    EXPECT_EQ(r.m_displayFileName, QStringLiteral("CUSTLIST"));
}

TEST_F(DemoApplicationSim, AnotherUserCannotDriveTheJob)
{
    xfQuovane400Response menu;
    start(menu);
    // A second session on the same simulator, with a valid sign-on of its own. Only the job's
    // owner differs, so the refusal below is about the job and not about the connection.
    auto other = connect(QStringLiteral("VGOJORDI"), QStringLiteral("system"));
    ASSERT_TRUE(other);
    xfQuovane400Response r;
    EXPECT_EQ(display(*other, r, "PROCEED", QStringLiteral("DEMOMENU"), QString(), QByteArray()),
              xfActionProgramError);
    xfQuovane400Response mine;
    // The owner's next request still works, so the refused one neither ended nor moved the job.
    EXPECT_EQ(choose(mine, QStringLiteral("1")), xfActionProceed);
}

// The client's definition reader drops a leading format name from field
// names, so it sends "POS" and "OPT" where the definition says QVCUSTCTLPOS
// and QVCUSTSFLOPT; both spellings reach the application.
TEST_F(DemoApplicationSim, FieldsNamedWithOrWithoutTheirFormatNameAreRead)
{
    struct Case { const char* position; const char* option; };
    const Case cases[] = {{"POS", "OPT"}, {"QVCUSTCTLPOS", "QVCUSTSFLOPT"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        // A new job for each spelling, so the list position reached in the first round can't make
        // the second one pass.
        toList();
        const QByteArray pos(c.position);
        const QByteArray opt(c.option);
        // One request carries both fields. The list position is proved by the first row's name and
        // the option by the message, so a spelling that is not read fails its own check.
        const QByteArray formats =
            "<QVCUSTCTL O=\"QVCUSTCTL\"><FMTNAME>QVCUSTCTL</FMTNAME><" + pos + " O=\"" + pos + "\">O'NEIL</" + pos
            + "></QVCUSTCTL><QVCUSTSFL O=\"QVCUSTSFL\"><FMTNAME>QVCUSTSFL</FMTNAME><QVROW>"
              "<QVCUSTSFLRRN O=\"QVCUSTSFLRRN\">2</QVCUSTSFLRRN><" + opt + " O=\"" + opt + "\">9</" + opt
            + "></QVROW></QVCUSTSFL>";
        xfQuovane400Response r;
        ASSERT_EQ(display(*session, r, "PROCEED", QStringLiteral("CUSTLIST"), QString(), formats), xfActionProceed);
        ASSERT_EQ(r.m_messages.GetCount(), 1);
        EXPECT_EQ(r.m_messages.GetAt(0)->m_text, QStringLiteral("Opzione 9 non valida."));
        const FormatData sfl = formatData(r, QStringLiteral("QVCUSTSFL"));
        ASSERT_FALSE(sfl.rows.isEmpty());
        EXPECT_TRUE(sfl.rows.first().value(QStringLiteral("QVCUSTSFLNAME")).startsWith(QStringLiteral("O'NEIL")))
            << sfl.rows.first().value(QStringLiteral("QVCUSTSFLNAME")).toStdString();
    }
}

TEST_F(DemoApplicationSim, ReadSubfileFiltersWithAnApostropheAndOrdersDescending)
{
    toList();
    // Inside a quoted value an apostrophe is doubled, so '%O''NEIL%' looks for O'NEIL anywhere in
    // the name. Ordering "0" is descending; the date test below uses "1" for ascending.
    const QByteArray query = queryDocument(
        where({{"<TEST O=\"QVCUSTSFLNAME\" T=\"A\">LIKE '%O''NEIL%'</TEST>"}})
        + "<ORDERBY O=\"0\"><FLD O=\"QVCUSTSFLBAL\"/></ORDERBY>");
    xfQuovane400Response r;
    ASSERT_EQ(readPage(r, query, 1, 100, 100), xfActionProceed);
    EXPECT_TRUE(r.m_errorCodeText.isEmpty());
    // The answer repeats the condition it ran, with the apostrophe still doubled.
    EXPECT_TRUE(r.m_query.contains(QStringLiteral("LIKE '%O''NEIL%'"))) << r.m_query.toStdString();
    const FormatData sfl = formatData(r, QStringLiteral("QVCUSTSFL"));
    ASSERT_EQ(sfl.rows.size(), 15);  // one customer in 20 is an O'NEIL
    // Record numbers count the filtered and ordered result from 1; they are not the customers'
    // places in the full list.
    EXPECT_EQ(recordNumbers(sfl), range(1, 15));
    // Starts above any balance so that the first row passes. Equal balances may follow each other.
    double previous = 1e300;
    for (const Row& row : sfl.rows) {
        EXPECT_TRUE(row.value(QStringLiteral("QVCUSTSFLNAME")).startsWith(QStringLiteral("O'NEIL ")));
        const double balance = row.value(QStringLiteral("QVCUSTSFLBAL")).toDouble();
        EXPECT_LE(balance, previous);
        previous = balance;
    }
    // The total also follows the filter: 15 instead of 300. All of them fit in the page of 100, so
    // the end is reached.
    EXPECT_EQ(sfl.fields.value(QStringLiteral("SFLLASTREC")), QStringLiteral("15"));
    EXPECT_EQ(sfl.fields.value(QStringLiteral("QVCUSTSFLEOF")), QStringLiteral("Y"));

    // An equal test on the exact name finds that one row.
    xfQuovane400Response one;
    // Unlike LIKE, the equal test takes the whole name, so of the 15 names with O'NEIL just one
    // remains.
    ASSERT_EQ(readPage(one, queryDocument(where({{"<TEST O=\"QVCUSTSFLNAME\" T=\"A\">= 'O''NEIL SRL'</TEST>"}})), 0, 0,
                       9999),
              xfActionProceed);
    const FormatData exact = formatData(one, QStringLiteral("QVCUSTSFL"));
    ASSERT_EQ(exact.rows.size(), 1);
    EXPECT_EQ(exact.rows.first().value(QStringLiteral("QVCUSTSFLNAME")), QStringLiteral("O'NEIL SRL"));
}

TEST_F(DemoApplicationSim, ReadSubfileCombinesRowsCellsAndTests)
{
    toList();
    // Runs one filter or ordering over the whole list and returns its rows. It takes the inner
    // part of the document only and checks that the answer has no error code.
    auto rowsOf = [this](const QByteArray& inner) {
        xfQuovane400Response r;
        EXPECT_EQ(readPage(r, queryDocument(inner), 0, 0, 9999), xfActionProceed);
        EXPECT_TRUE(r.m_errorCodeText.isEmpty()) << r.m_errorCodeText.toStdString();
        return formatData(r, QStringLiteral("QVCUSTSFL")).rows;
    };
    // The unfiltered list is the yardstick: the expected sizes below are counted from it, so they
    // don't depend on how many customers a city has.
    const auto all = rowsOf(QByteArray());
    ASSERT_EQ(all.size(), 300);
    auto count = [&all](auto pred) { return int(std::count_if(all.begin(), all.end(), pred)); };
    // Returns a predicate that keeps only the pointer to the city name, which is fine for the
    // string literals passed here.
    auto city = [](const char* c) { return [c](const Row& r) { return r.value(QStringLiteral("QVCUSTSFLCITY")) == QLatin1String(c); }; };

    // Two filter rows are alternatives; two tests of a cell joined by OR.
    const int roma = count(city("ROMA"));
    const int milano = count(city("MILANO"));
    // With no customer in that city, several comparisons below would hold without the filter
    // having any effect.
    ASSERT_GT(roma, 0);
    // A customer has one city, so the two alternatives can't overlap and their counts simply add
    // up.
    EXPECT_EQ(rowsOf(where({{"<TEST O=\"QVCUSTSFLCITY\" T=\"A\">= 'ROMA'</TEST>"},
                            {"<TEST O=\"QVCUSTSFLCITY\" T=\"A\">= 'MILANO'</TEST>"}}))
                  .size(),
              roma + milano);
    EXPECT_EQ(rowsOf(where({{"<TEST O=\"QVCUSTSFLCITY\" T=\"A\">= 'ROMA'</TEST>"
                             "<TEST O=\"QVCUSTSFLCITY\" T=\"A\" OP=\"OR\">= 'MILANO'</TEST>"}}))
                  .size(),
              roma + milano);
    // Two cells of a row both hold; NOT; BETWEEN on a number; IN.
    const auto romaLow = rowsOf(where({{"<TEST O=\"QVCUSTSFLCITY\" T=\"A\">= 'ROMA'</TEST>",
                                        "<TEST O=\"QVCUSTSFLCODE\" T=\"N\">BETWEEN 1000 AND 1300</TEST>"}}));
    // The same condition written in C++. BETWEEN includes both ends, so codes 1000 and 1300 count.
    EXPECT_EQ(romaLow.size(), count([](const Row& r) {
                  const int code = r.value(QStringLiteral("QVCUSTSFLCODE")).toInt();
                  return r.value(QStringLiteral("QVCUSTSFLCITY")) == QLatin1String("ROMA") && code >= 1000 && code <= 1300;
              }));
    // NOT stands in front of the operator and gives exactly the remaining customers.
    EXPECT_EQ(rowsOf(where({{"<TEST O=\"QVCUSTSFLCITY\" T=\"A\">NOT = 'ROMA'</TEST>"}})).size(), 300 - roma);
    EXPECT_EQ(rowsOf(where({{"<TEST O=\"QVCUSTSFLCITY\" T=\"A\">IN ('ROMA', 'MILANO')</TEST>"}})).size(), roma + milano);
    // The operator may stand right against the number. Negative balances are recognised in the
    // answer by their leading minus sign.
    EXPECT_EQ(rowsOf(where({{"<TEST O=\"QVCUSTSFLBAL\" T=\"N\">&lt;0</TEST>"}})).size(),
              count([](const Row& r) { return r.value(QStringLiteral("QVCUSTSFLBAL")).startsWith(QLatin1Char('-')); }));

    // Quotes inside a value stay part of the value.
    EXPECT_TRUE(rowsOf(where({{"<TEST O=\"QVCUSTSFLNAME\" T=\"A\">= 'A'' OR ''1''=''1'</TEST>"}})).isEmpty());

    // A date column ordered through its conversion expression.
    const auto byDate = rowsOf("<ORDERBY O=\"1\"><FLD O=\" CONCAT ((SUBSTR ((DIGITS (QVCUSTSFLDATE)), 5, 4)),  "
                               "CONCAT((SUBSTR ((DIGITS (QVCUSTSFLDATE)), 3, 2)), (SUBSTR ((DIGITS (QVCUSTSFLDATE)), 1, 2)))) \"/></ORDERBY>");
    ASSERT_EQ(byDate.size(), 300);
    for (int i = 1; i < byDate.size(); ++i) {
        const QDate a = QDate::fromString(byDate[i - 1].value(QStringLiteral("QVCUSTSFLDATE")), QStringLiteral("dd/MM/yy"));
        const QDate b = QDate::fromString(byDate[i].value(QStringLiteral("QVCUSTSFLDATE")), QStringLiteral("dd/MM/yy"));
        // Neighbours may be equal, as several customers can share a date.
        ASSERT_LE(a, b) << i;
    }
}

TEST_F(DemoApplicationSim, ReadSubfilePages)
{
    toList();
    // The first three numbers are the request, the next two the record range expected back, and
    // the last the end marker.
    struct Case { int from, to, page; int first, last; const char* eof; };
    // The end marker depends on what was delivered. 295 to 320 is cut at record 300 and says Y,
    // while 1 to 500 with a page of 50 stops at 50 and says N, as 250 records remain.
    const Case cases[] = {
        {1, 10, 10, 1, 10, "N"},
        {11, 20, 10, 11, 20, "N"},
        {295, 320, 100, 295, 300, "Y"},
        {0, 0, 9999, 1, 300, "Y"},
        {1, 500, 50, 1, 50, "N"},   // never more than a page
        {400, 410, 10, 0, -1, "Y"}, // past the end: no rows
    };
    // The same job serves all the requests, in any order of ranges: a page doesn't depend on the
    // one read before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        xfQuovane400Response r;
        ASSERT_EQ(readPage(r, QByteArray(), c.from, c.to, c.page), xfActionProceed);
        const FormatData sfl = formatData(r, QStringLiteral("QVCUSTSFL"));
        EXPECT_EQ(recordNumbers(sfl), range(c.first, c.last));
        EXPECT_EQ(sfl.fields.value(QStringLiteral("QVCUSTSFLEOF")), QLatin1String(c.eof));
    }
}

TEST_F(DemoApplicationSim, MalformedQueriesGiveAHostMessageAndNoRows)
{
    toList();
    // Each entry breaks one rule: an open quote, text after a complete value, a subquery, half a
    // BETWEEN, a second statement, a word that merely begins with IN, an unknown column, a missing
    // operator, an ordering that is no field, and two texts that are not complete XML.
    const QByteArray cases[] = {
        queryDocument(where({{"<TEST O=\"QVCUSTSFLNAME\" T=\"A\">LIKE '%ABC</TEST>"}})),
        queryDocument(where({{"<TEST O=\"QVCUSTSFLNAME\" T=\"A\">= 'A' OR 1=1</TEST>"}})),
        queryDocument(where({{"<TEST O=\"QVCUSTSFLBAL\" T=\"N\">&gt;= ANY (SELECT BAL FROM QSYS2.X)</TEST>"}})),
        queryDocument(where({{"<TEST O=\"QVCUSTSFLCODE\" T=\"N\">BETWEEN 1</TEST>"}})),
        queryDocument(where({{"<TEST O=\"QVCUSTSFLCODE\" T=\"N\">=12; DROP TABLE X</TEST>"}})),
        queryDocument(where({{"<TEST O=\"QVCUSTSFLNAME\" T=\"A\">INTEL</TEST>"}})),
        queryDocument(where({{"<TEST O=\"PASSWORD\" T=\"A\">= 'X'</TEST>"}})),
        queryDocument(where({{"<TEST O=\"QVCUSTSFLCITY\" T=\"A\">ROMA</TEST>"}})),
        queryDocument("<ORDERBY O=\"1\"><FLD O=\"(SELECT 1)\"/></ORDERBY>"),
        QByteArray("<QVDOC><WHERE>"),
        QByteArray("not xml at all"),
    };
    for (const QByteArray& q : cases) {
        SCOPED_TRACE(q.toStdString());
        xfQuovane400Response r;
        // The action is still to proceed: a bad query is reported in the answer and doesn't end
        // the job.
        ASSERT_EQ(readPage(r, q, 1, 15, 15), xfActionProceed);
        // Text that is not a number converts to 0, so this rejects both an empty code and a wordy
        // one.
        EXPECT_GT(r.m_errorCodeText.toInt(), 0); // a number, as the client reads it
        EXPECT_EQ(r.m_messages.GetCount(), 1);
        // The format is absent altogether, unlike a page past the end, which has the format but no
        // rows.
        EXPECT_FALSE(formatData(r, QStringLiteral("QVCUSTSFL")).present);
    }
    // The job and the simulator are still there.
    xfQuovane400Response ok;
    ASSERT_EQ(readPage(ok, QByteArray(), 1, 15, 15), xfActionProceed);
    EXPECT_EQ(formatData(ok, QStringLiteral("QVCUSTSFL")).rows.size(), 15);
}

} // namespace
