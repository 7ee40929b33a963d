/*
 * Checks the format model on small trees built in memory: topFormat makes the root, addFormat
 * hangs member formats below it, and addField gives them fields. A typical test then names the
 * formats of the answer or decodes a stored one, runs a single pass such as LayoutFormat, Load or
 * BuildSubfileQuery, and reads positions, flags and lists back through raw pointers, which stay
 * usable only as long as the tree owns their objects. TestJob plays the session's job model behind
 * the link interface, and EnvironmentWatcher records what the shared environment reports. The
 * page-range and row-map rules need no tree, so they run as tables of cases.
 */
#include "QStringPrinter.h"
#include "common/TestSupport.h"

#include "environment/xf400EnvironmentControl.h"
#include "foundation/xfFileHelpers.h"
#include "host/xfQuovane400Response.h"
#include "model/xfAttribute.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfJobModelLink.h"
#include "model/xfModelMessage.h"
#include "model/xfSubfileModelEx.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The job model of a session document, as far as the format model asks it.
class TestJob : public xfBaseModel, public xfJobModelLink
{
public:
    TestJob() : xfBaseModel(JobModel) {}

    xfQuovane400MessageList* GetMessageList() override { return &messages; }
    // The argument counts from 1, so the valid range is 1 to 3: asking for 3 reads overrides[2].
    int GetMessageOverride(int which) const override { return overrides[which - 1]; }
    // Also counted from 1, but there are two texts for three switches. The override cases further
    // down expect text 1 with switch 1 and text 2 with switch 3.
    QString GetOverrideText(int which) const override { return overrideTexts[which - 1]; }
    QStringList GetOverrideTexts() const override { return overrideList; }
    xfFormatModel* GetMasterFormat() const override { return master; }
    void SetMasterFormat(xfFormatModel* format) override { master = format; }

    xfQuovane400MessageList messages;
    int overrides[3] = {0, 0, 0};
    QString overrideTexts[2];
    QStringList overrideList;
    // A plain pointer into the format tree, not owned here. Tests declare the job before the tree,
    // so the tree is destroyed first and its link to the job stays valid until then.
    xfFormatModel* master = nullptr;
};

// What the environment's observers are told.
class EnvironmentWatcher : public xfModelObserver
{
public:
    // The environment outlives a single test, so the destructor has to take the observer off
    // again; otherwise a later notification would reach a destroyed object.
    EnvironmentWatcher() { xfGetEnvironment()->AddObserver(this); }
    ~EnvironmentWatcher() override { xfGetEnvironment()->RemoveObserver(this); }
    void OnUpdate(xfObservedModel*, xfModelMessage* message) override
    {
        // A null message is accepted and ignored, and so is each message with another id. The
        // downcast below relies on this test.
        if (!message || message->GetMessageID() != xfModelMessage::ErrorMessage)
            return;
        auto* error = static_cast<xfErrorMessage*>(message);
        codes.push_back(error->m_code);
        // m_data is read as a message for code 1 alone; other codes are recorded without touching
        // it.
        if (error->m_code == 1)
            texts << reinterpret_cast<xfQuovane400Message*>(error->m_data)->m_text;
    }
    // Codes are kept in order of arrival, so a test can check the sequence of notices as well as
    // their number.
    std::vector<int> codes;
    QStringList texts;
};

// The row is relative to the owning format. A width of 0 gives a field without room, which the
// layout tests use to make a row optional.
xfFieldModel* addField(xfFormatModel& format, const QString& name, int row, int width = 5, int controlType = 3)
{
    auto* field = new xfFieldModel(name, QLatin1Char('A'));
    field->DefW().m_XPos = 2;
    field->DefW().m_YPos = row;
    field->DefW().m_Width = width;
    field->DefW().m_Height = 1;
    field->DefW().m_ControlType = controlType;
    // The geometry is complete before the field is handed over, because the format's height
    // follows its fields: a format declared 5 high reads 3 once its lowest field is in row 3, even
    // before a layout. The format owns the field from here on.
    format.AddField(field);
    return field;
}

// Builds a member of either class and returns a pointer for the test to look at. Type 2 gives a
// subfile object; other types, such as the 6 of the window test, give a plain format that differs
// in m_Type alone.
xfFormatModel* addFormat(xfFormatModel& owner, const QString& name, int row, int height, int type = 1)
{
    std::unique_ptr<xfFormatModel> format;
    if (type == 2)
        format = std::make_unique<xfSubfileModelEx>();
    else
        format = std::make_unique<xfFormatModel>();
    format->m_Type = type;
    format->SetName(name);
    format->SetDefinitionXPos(1);
    format->SetDefinitionYPos(row);
    format->SetDefinitionWidth(80);
    format->SetDefinitionHeight(height);
    // Taken before release(), which empties the unique_ptr. The owner holds the format afterwards,
    // and the returned pointer must not be deleted.
    xfFormatModel* raw = format.get();
    owner.AddFormat(format.release());
    return raw;
}

// The caller owns the root and, through it, the whole tree. Passing a height of 0 leaves the
// height to the layout pass, which then derives it from the width.
std::unique_ptr<xfFormatModel> topFormat(int width = 80, int height = 24)
{
    auto top = std::make_unique<xfFormatModel>();
    top->SetName(QStringLiteral("SCREEN"));
    top->SetDefinitionWidth(width);
    top->SetDefinitionHeight(height);
    return top;
}

} // namespace

// ---------------------------------------------------------------------------
// Which READSUBFILE range a subfile asks for.

struct PageCase
{
    // Printed with each failed expectation, since the generated test names carry just an index.
    const char* name;
    xfSubfilePageInputs in;
    // The expected result: first and last record to ask for, and the page size to go with them.
    // The cases for a whole subfile expect 0, 0 and 9999.
    int from, to, page;
};

class SubfilePageRange : public ::testing::TestWithParam<PageCase>
{
};

TEST_P(SubfilePageRange, GivesTheRangeOfThePage)
{
    const PageCase& c = GetParam();
    const xfSubfilePageRange r = xfComputeSubfilePageRange(c.in);
    EXPECT_EQ(r.from, c.from) << c.name;
    EXPECT_EQ(r.to, c.to) << c.name;
    EXPECT_EQ(r.page, c.page) << c.name;
}

namespace {
// Sets the three inputs that nearly all cases vary and leaves the others at the defaults of the
// struct, so a case shows just what makes it special.
xfSubfilePageInputs page(int pageLength, int top, int last)
{
    xfSubfilePageInputs in;
    in.pageLength = pageLength;
    in.topRecord = top;
    in.lastRecord = last;
    return in;
}
// Takes the inputs by value, lets the lambda change that copy and returns it, so a case with extra
// switches can be written as one expression inside the table.
template <typename F>
xfSubfilePageInputs with(xfSubfilePageInputs in, F change)
{
    change(in);
    return in;
}
} // namespace

// Several ends are the last row of a page that starts at the top record: 250 + 100 - 1 = 349 and
// 150 + 10 - 1 = 159. With page length 20, top 30 and last record 55, the range instead runs to 55
// and the page becomes 9999.
INSTANTIATE_TEST_SUITE_P(
    Paging, SubfilePageRange,
    ::testing::Values(
        PageCase{"page length 0 gives pages of 100", page(0, 1, 0), 1, 100, 100},
        PageCase{"first page of a long subfile", page(10, 1, 500), 1, 10, 10},
        // Display condition on, control condition off: the page grows to
        // whole pages up to the top record, then to the last record wanted.
        PageCase{"top 250 of 1000 with the display condition",
                 with(page(100, 250, 1000), [](auto& i) { i.displayCondition = true; }), 1, 349, 349},
        PageCase{"few pages left: the rest of the subfile",
                 with(page(20, 30, 55), [](auto& i) { i.displayCondition = true; }), 1, 55, 9999},
        PageCase{"both conditions on: the whole subfile",
                 with(page(10, 1, 500), [](auto& i) { i.displayCondition = i.controlCondition = true; }), 0, 0,
                 9999},
        PageCase{"group fields: the whole subfile",
                 with(page(10, 40, 500), [](auto& i) { i.hasGroupFields = true; }), 0, 0, 9999},
        PageCase{"group folders: the whole subfile",
                 with(page(10, 40, 500), [](auto& i) { i.groupFolders = true; }), 0, 0, 9999},
        PageCase{"near the end after a roll: from the start", page(10, 95, 100), 0, 100, 9999},
        PageCase{"near the end while rolling: from record 1",
                 with(page(10, 95, 100), [](auto& i) { i.rollState = 1; }), 1, 100, 9999},
        PageCase{"near the end, filtered, display condition number set",
                 with(page(10, 95, 100),
                      [](auto& i) {
                          // The roll state alone starts at record 1, as the case above shows.
                          // Together with filtered fields and a condition number the start goes
                          // back to 0.
                          i.rollState = 1;
                          i.hasFilteredFields = true;
                          i.displayConditionNumber = 5;
                      }),
                 0, 100, 9999},
        PageCase{"far down without the display condition", page(10, 150, 1000), 1, 159, 160},
        PageCase{"resume after the last record sent",
                 with(page(10, 11, 100),
                      [](auto& i) {
                          // The start comes from the last record sent, not from the top record 11:
                          // 20 to 20 + 10 = 30, with the page size left at 10.
                          i.resume = true;
                          i.lastRecordSent = 20;
                      }),
                 20, 30, 10},
        PageCase{"preset record count", with(page(10, 1, 0), [](auto& i) { i.presetRecordCount = 40; }), 1, 40,
                 9999},
        PageCase{"remembered page size is larger",
                 with(page(10, 1, 0),
                      [](auto& i) {
                          // The remembered 50 wins over the page length of 10. The switch is
                          // needed as well: the next case sets the size without it and stays at
                          // 10.
                          i.rememberPageSize = true;
                          i.rememberedPageSize = 50;
                      }),
                 1, 50, 50},
        PageCase{"remembered page size switch off ignores the size",
                 with(page(10, 1, 0), [](auto& i) { i.rememberedPageSize = 50; }), 1, 10, 10}));

// ---------------------------------------------------------------------------
// The layout pass.

TEST(FormatModelLayout, RemovesOptionalRowsAndMovesTheRowsBelowUp)
{
    auto top = topFormat();
    xfFormatModel* body = addFormat(*top, QStringLiteral("BODY"), 3, 5);
    xfFieldModel* first = addField(*body, QStringLiteral("A"), 1);
    addField(*body, QStringLiteral("NOROOM"), 2, 0); // no width: optional row
    xfFieldModel* third = addField(*body, QStringLiteral("C"), 3);
    // The layout is keyed by the formats named here, so the names are set before LayoutFormat is
    // called.
    top->m_answerFormats = {QStringLiteral("BODY")};

    // The fields made the format three rows high; the row of the field
    // without room goes.
    EXPECT_EQ(body->GetHeight(), 3);
    // 0 says that the pass did its work; a combination of formats already laid out gives 1.
    EXPECT_EQ(top->LayoutFormat(), 0);
    EXPECT_EQ(body->GetHeight(), 2);
    EXPECT_EQ(first->GetYPos(), 1);
    // Row 2 is removed, so the field moves from 3 to 2 while the one in row 1 stays.
    EXPECT_EQ(third->GetYPos(), 2);
}

struct MapCase
{
    const char* name;
    // One letter per row from the top: F for a filled row, B for a blank one, O for an optional
    // one.
    const char* map;
    // The number of rows that belong to the format. Letters past it are not part of the format,
    // which the case "FFFO" with height 3 relies on.
    int height;
    int removedHeight;  // after RemoveOptionalRows
    int balancedHeight; // after BalanceBlankRows of what remains
};

class RowMapPass : public ::testing::TestWithParam<MapCase>
{
};

TEST_P(RowMapPass, RemovesThenBalances)
{
    const MapCase& c = GetParam();
    xfFormatModel format;
    // Padded with blank rows far beyond the height, so the map has rows to read below the format;
    // the height passed alongside marks where the format ends.
    QString map = QString::fromLatin1(c.map).leftJustified(600, QLatin1Char('B'));
    int height = c.height;
    // The pass changes both map and height in place and also returns the new height. The two
    // passes must run in this order, as the second one works on the shortened map.
    EXPECT_EQ(format.RemoveOptionalRows(map, height), c.removedHeight) << c.name;
    EXPECT_EQ(height, c.removedHeight) << c.name;
    // Checked within the new height only, because an optional letter below it may stay: "FFFO"
    // with height 3 keeps its O in the fourth place.
    EXPECT_FALSE(map.left(height).contains(QLatin1Char('O'))) << c.name;
    EXPECT_EQ(format.BalanceBlankRows(map, height), c.balancedHeight) << c.name;
    // The balancing pass also stores its result in the format itself, so the return value and
    // GetHeight must agree.
    EXPECT_EQ(format.GetHeight(), c.balancedHeight) << c.name;
}

// Balancing compares the blank rows above and below the content. "BBBF" has three above and none
// below, so 4 + 3 = 7. "OBBBFBBB" first drops to 7 rows, then has three on either side and gains
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Layout, RowMapPass,
    ::testing::Values(MapCase{"nothing optional, content centred", "BFFB", 4, 4, 4},
                      MapCase{"two optional rows in a row are both removed", "FOOF", 4, 2, 2},
                      MapCase{"optional row at the bottom", "FFO", 3, 2, 2},
                      MapCase{"blank top, filled bottom grows by the difference", "BBBF", 4, 4, 7},
                      // Rows closed up at the bottom are not blank rows of
                      // the format: the balance counts the reduced height.
                      MapCase{"balance after removal counts only the rows left", "OBBBFBBB", 8, 7, 7},
                      MapCase{"every row optional: nothing is left", "OOO", 3, 0, 0},
                      MapCase{"optional rows below the height stay", "FFFO", 3, 3, 3}));

TEST(FormatModelLayout, BalancesLeadingBlankRowsOfAFormat)
{
    auto top = topFormat();
    xfFormatModel* body = addFormat(*top, QStringLiteral("BODY"), 2, 6);
    addField(*body, QStringLiteral("A"), 4);
    top->m_answerFormats = {QStringLiteral("BODY")};
    top->LayoutFormat();
    // The field made the format four rows high: three blank rows above,
    // none below, three rows more.
    EXPECT_EQ(body->GetHeight(), 7);
}

// A format without fields loses its three rows. What lies below moves up by as many, and the top
// format gets shorter by the same amount.
TEST(FormatModelLayout, AnEmptyFormatCollapsesAndTheFormatsBelowMoveUp)
{
    auto top = topFormat();
    addField(*addFormat(*top, QStringLiteral("HEAD"), 1, 2), QStringLiteral("T"), 1);
    xfFormatModel* empty = addFormat(*top, QStringLiteral("EMPTY"), 3, 3);
    xfFormatModel* foot = addFormat(*top, QStringLiteral("FOOT"), 6, 2);
    addField(*foot, QStringLiteral("K"), 1);
    top->m_answerFormats = {QStringLiteral("HEAD"), QStringLiteral("EMPTY"), QStringLiteral("FOOT")};
    top->LayoutFormat();
    EXPECT_EQ(empty->GetHeight(), 0);
    // FOOT goes from 6 to 6 - 3 = 3, and the top format below from 24 to 24 - 3 = 21.
    EXPECT_EQ(foot->GetY(), 3);
    EXPECT_EQ(top->GetHeight(), 21);
}

TEST(FormatModelLayout, RunsOncePerCombinationOfAnswerFormats)
{
    auto top = topFormat();
    xfFormatModel* body = addFormat(*top, QStringLiteral("BODY"), 3, 5);
    addField(*body, QStringLiteral("A"), 1);
    addField(*body, QStringLiteral("NOROOM"), 2, 0);
    // OTHER has no format in the tree, yet it counts towards the combination that the layout is
    // remembered by.
    top->m_answerFormats = {QStringLiteral("BODY"), QStringLiteral("OTHER")};
    EXPECT_EQ(top->LayoutFormat(), 0);
    EXPECT_EQ(body->GetHeight(), 1);
    // A height that the pass itself would not give here. If the second call ran the layout again,
    // this 9 would be replaced.
    body->SetHeight(9);
    // The same formats in another order: the layout is known.
    top->m_answerFormats = {QStringLiteral("OTHER"), QStringLiteral("BODY")};
    EXPECT_EQ(top->LayoutFormat(), 1);
    EXPECT_EQ(body->GetHeight(), 9);
    QString signature;
    top->GetAnswerSignature(signature);
    // The names are put in a fixed order before they are joined, so OTHER, BODY gives the same
    // text as BODY, OTHER. Without that, a mere change of order would cause a second layout.
    EXPECT_EQ(signature, QStringLiteral("BODYOTHER"));
}

// With no height defined, the width decides: 132 columns give 27 rows and 80 columns give 24.
TEST(FormatModelLayout, TopFormatWithoutHeightTakesTheScreenSize)
{
    for (const auto& [width, expected] : {std::pair{132, 27}, std::pair{80, 24}}) {
        auto top = topFormat(width, 0);
        addFormat(*top, QStringLiteral("NOTSHOWN"), 2, 2);
        top->LayoutFormat();
        EXPECT_EQ(top->GetHeight(), expected) << width;
    }
}

// SFL starts with 4 rows and grows by 2 to 6. UNDER follows from 10 to 12, and SFL2 from 13 to 15.
// The 10 rows of SFL2 are enough, so its own height stays.
TEST(FormatModelLayout, ShortSubfilesGrowAndPushTheFormatBelowDown)
{
    auto top = topFormat();
    addField(*addFormat(*top, QStringLiteral("HEAD"), 1, 5), QStringLiteral("T"), 1);
    xfFormatModel* small = addFormat(*top, QStringLiteral("SFL"), 6, 4, 2);
    // Starts in the row right after the subfile's four rows, 6 to 9, so the first added row
    // already runs into it.
    xfFormatModel* under = addFormat(*top, QStringLiteral("UNDER"), 10, 2);
    addField(*under, QStringLiteral("U"), 1);
    xfFormatModel* tall = addFormat(*top, QStringLiteral("SFL2"), 13, 10, 2);
    top->m_answerFormats = {QStringLiteral("HEAD"), QStringLiteral("SFL"), QStringLiteral("UNDER"),
                            QStringLiteral("SFL2")};
    top->LayoutFormat();
    EXPECT_EQ(small->GetHeight(), 6);
    EXPECT_EQ(under->GetY(), 12);
    EXPECT_EQ(tall->GetHeight(), 10);
    // SFL2 started one row below UNDER: its row is reached by UNDER's new
    // bottom, so it moves down too.
    EXPECT_EQ(tall->GetY(), 15);
}

// A page line over a footer, far below a one-row subfile: the rows the
// subfile takes reach neither, so the footer stays right under the line.
TEST(FormatModelLayout, LinesTheGrownSubfileDoesNotReachKeepTheirRows)
{
    auto top = topFormat();
    addFormat(*top, QStringLiteral("SFL"), 6, 1, 2);
    xfFormatModel* line = addFormat(*top, QStringLiteral("LINE"), 21, 1);
    addField(*line, QStringLiteral("L"), 1);
    xfFormatModel* footer = addFormat(*top, QStringLiteral("FOOTER"), 22, 2);
    addField(*footer, QStringLiteral("K"), 1);
    top->m_answerFormats = {QStringLiteral("SFL"), QStringLiteral("LINE"), QStringLiteral("FOOTER")};
    top->LayoutFormat();
    // Both rows are the declared ones. Moving one without the other would open a gap between line
    // and footer or lay them over each other.
    EXPECT_EQ(line->GetY(), 21);
    EXPECT_EQ(footer->GetY(), 22);
}

// ---------------------------------------------------------------------------
// Format stack, previous answer, window stack.

TEST(FormatModelStack, EntriesParseAndWriteBack)
{
    // The key is the first 18 characters, and the character after it may be a blank or a comma.
    // The rest is split at commas into three parts and a flag.
    const xfFormatStackEntry e = xfFormatStackEntry::Parse(QStringLiteral("KEY456789012345678 WIN,CALLER,X,Y"));
    EXPECT_EQ(e.key, QStringLiteral("KEY456789012345678"));
    EXPECT_EQ(e.part2, QStringLiteral("WIN"));
    EXPECT_EQ(e.part3, QStringLiteral("CALLER"));
    EXPECT_EQ(e.part4, QStringLiteral("X"));
    EXPECT_TRUE(e.flag);
    // Writing back uses a comma after the key even where the parsed text had a blank, so the text
    // can differ from the input while the parts stay the same.
    EXPECT_EQ(e.ToText(), QStringLiteral("KEY456789012345678,WIN,CALLER,X,Y"));
    EXPECT_FALSE(xfFormatStackEntry::Parse(QStringLiteral("KEY456789012345678,A,B,C,No")).flag);
    const xfFormatStackEntry shortEntry = xfFormatStackEntry::Parse(QStringLiteral("SHORT"));
    EXPECT_TRUE(shortEntry.part2.isEmpty());
    // An entry that ends before the flag counts as flagged on; the "No" above turns it off.
    EXPECT_TRUE(shortEntry.flag);
}

// The answer is yes when the stack has at least two entries, the last two name the same window,
// the last is flagged on, and the asked format is in the remembered list. The cases break one
// stack condition at a time.
TEST(FormatModelStack, PreviousAnswerNeedsTwoEntriesOfTheSameWindow)
{
    auto top = topFormat();
    xfFormatModel* child = addFormat(*top, QStringLiteral("CHILD"), 1, 2);
    top->m_previousAnswerFormats = {QStringLiteral("OLD")};
    const QString a = QStringLiteral("AAAAAAAAAAAAAAAAAA ");
    struct {
        // Entries run from oldest to newest. In the third case the N stands in the last entry and
        // is enough for a no.
        QStringList stack;
        bool expected;
    } cases[] = {
        {{a + QStringLiteral("W1,P,Q,Y")}, false},
        {{a + QStringLiteral("W1,P,Q,Y"), a + QStringLiteral("W1,R,S,Y")}, true},
        {{a + QStringLiteral("W1,P,Q,Y"), a + QStringLiteral("W1,R,S,N")}, false},
        {{a + QStringLiteral("W1,P,Q,Y"), a + QStringLiteral("W2,R,S,Y")}, false},
    };
    for (const auto& c : cases) {
        top->m_formatStack = c.stack;
        EXPECT_EQ(top->WasInPreviousAnswer(QStringLiteral("OLD")), c.expected) << c.stack.join('|').toStdString();
        // A member asks its top format.
        EXPECT_EQ(child->WasInPreviousAnswer(QStringLiteral("OLD")), c.expected);
        // A stack that qualifies is not sufficient: NEW is not in m_previousAnswerFormats, so it
        // is refused in each case.
        EXPECT_FALSE(top->WasInPreviousAnswer(QStringLiteral("NEW")));
    }
}

// The stack entry names the window WIN, which is the top format, and the caller CALLER. The format
// that holds the caller loses its window role and joins the answer, while the top format stops
// being a window.
TEST(FormatModelStack, WindowStackTurnsTheCallerIntoAPlainFormat)
{
    auto top = topFormat();
    top->SetName(QStringLiteral("WIN"));
    // The caller sits one level further down, so the pass has to find the member that contains it
    // and change that member, not CALLER.
    xfFormatModel* holder = addFormat(*top, QStringLiteral("HOLDER"), 1, 10, 6);
    holder->m_isWindow = 1;
    addFormat(*holder, QStringLiteral("CALLER"), 1, 2);
    top->m_isWindow = 1;
    top->m_formatStack = {QStringLiteral("KEY456789012345678 WIN,CALLER,,Y")};
    top->ApplyWindowStack();
    EXPECT_EQ(holder->m_Type, 1);
    EXPECT_EQ(holder->m_isWindow, 0);
    EXPECT_EQ(top->m_isWindow, 0);
    // The entry is written back with its flag turned from Y to N. That flag is what keeps a second
    // call from applying it again.
    EXPECT_EQ(top->m_formatStack.first(), QStringLiteral("KEY456789012345678,WIN,CALLER,,N"));
    EXPECT_TRUE(top->m_answerFormats.contains(QStringLiteral("HOLDER")));
    // Applied once: the entry's flag is now off.
    top->m_isWindow = 1;
    top->ApplyWindowStack();
    // The window mark was set again before the second call, so the entry's flag alone prevents a
    // second HOLDER here.
    EXPECT_EQ(top->m_answerFormats.count(QStringLiteral("HOLDER")), 1);
}

// ---------------------------------------------------------------------------
// Master format and lock.

TEST(FormatModelMaster, LockFollowsAttribute2109AndTheJobKeepsTheMaster)
{
    // Without the attribute there is no lock, and a plain R(Y) locks. With T(05) in front, the
    // rule holds only while indicator 05 is on, hence 0 and then 1 for the same text.
    struct {
        const char* rule;
        bool indicator05;
        int lock;
    } cases[] = {{nullptr, false, 0}, {"R(Y)", false, 1}, {"T(05);R(Y)", false, 0}, {"T(05);R(Y)", true, 1}};
    for (const auto& c : cases) {
        TestJob job;
        auto top = topFormat();
        top->SetJobModelLink(&job);
        xfFormatModel* control = addFormat(*top, QStringLiteral("CTL"), 1, 3);
        xfFormatModel* subfile = addFormat(*top, QStringLiteral("SFL"), 4, 5, 2);
        xfFormatModel* other = addFormat(*top, QStringLiteral("OTHER"), 10, 3);
        // Ties the control format to its subfile by name. Because of this, SFL is accepted later
        // when CTL is the master.
        control->m_recordName = QStringLiteral("SFL");
        if (c.rule) {
            auto attribute = std::make_unique<xfAttribute>(2109, QString::fromLatin1(c.rule));
            // The rule is parsed while the local pointer still owns the attribute; the move below
            // leaves that pointer empty.
            attribute->ParseRule();
            control->xfBaseModel::AddAttribute(std::move(attribute));
        }
        // Set before SetMasterFormat, since the lock is worked out from the rule and the
        // indicators during that call.
        control->GetIndicators()->SetIndicator(5, c.indicator05);
        // Gives the top format a lock of its own, so a format unrelated to the master has a 1 to
        // report.
        top->m_masterLock = 1;
        top->SetMasterFormat(control);
        EXPECT_EQ(job.master, control);
        EXPECT_EQ(control->m_masterLock, c.lock) << (c.rule ? c.rule : "none");
        EXPECT_EQ(control->CheckSubfileName(), 0);
        EXPECT_EQ(subfile->CheckSubfileName(), 0);
        EXPECT_EQ(other->CheckSubfileName(), 1); // the top format's lock
    }
}

// ---------------------------------------------------------------------------
// Fields out of the answer, and the reset.

TEST(FormatModelLoad, MarksVisibleFieldsOfAChildFormatOnly)
{
    auto top = topFormat();
    xfFieldModel* topField = addField(*top, QStringLiteral("TOPF"), 1);
    xfFormatModel* child = addFormat(*top, QStringLiteral("CHILD"), 2, 2);
    xfFieldModel* shown = addField(*child, QStringLiteral("S"), 1);
    xfFieldModel* hidden = addField(*child, QStringLiteral("H"), 2);
    hidden->DefW().m_Hidden = 1;
    // With 1, a child format spares its visible fields and marks the hidden one. With 0, as below,
    // the visible field is marked too.
    child->MarkFieldsOutOfAnswer(1);
    EXPECT_EQ(shown->m_outOfAnswer, 0);
    EXPECT_EQ(hidden->m_outOfAnswer, 1);
    child->MarkFieldsOutOfAnswer(0);
    EXPECT_EQ(shown->m_outOfAnswer, 1);
    // The top format does not spare its visible fields, even with 1.
    top->MarkFieldsOutOfAnswer(1);
    EXPECT_EQ(topField->m_outOfAnswer, 1);
}

TEST(FormatModelLoad, DeleteContentsEmptiesTheFormatButKeepsLayoutMemory)
{
    auto top = topFormat();
    addFormat(*top, QStringLiteral("CHILD"), 2, 2);
    top->m_answerFormats = {QStringLiteral("CHILD")};
    // The layout has to run before the reset, because this is what records the signature CHILD
    // that must survive it.
    top->LayoutFormat();
    top->m_header[xfFormatModel::JobKey] = QStringLiteral("K");
    top->m_formatStack = {QStringLiteral("X")};
    top->SetFunctionKeyFlags(QStringLiteral("111"));
    top->GetIndicators()->SetIndicator(3, true);
    top->DeleteContents();
    EXPECT_TRUE(top->GetMembers().IsEmpty());
    EXPECT_TRUE(top->m_header[xfFormatModel::JobKey].isEmpty());
    EXPECT_TRUE(top->m_answerFormats.isEmpty());
    EXPECT_TRUE(top->m_formatStack.isEmpty());
    // The flags return to their full length of 24 zeros, although just three characters had been
    // set.
    EXPECT_EQ(top->GetFunctionKeyFlags(), QString(24, QLatin1Char('0')));
    EXPECT_FALSE(top->GetIndicators()->IsOn(3));
    EXPECT_EQ(top->GetPagingValue(xfFormatModel::SflTopRrn), 0);
    // Paging values do not all restart at zero: the top record goes to 0, the roll top to 1.
    EXPECT_EQ(top->GetPagingValue(xfFormatModel::SflRollTop), 1);
    // The remembered layouts outlive the reset, so the combination CHILD still counts as laid out.
    EXPECT_EQ(top->m_laidOutSignatures, QStringList{QStringLiteral("CHILD")});
    EXPECT_EQ(top->GetNextControlId(), xfFormatModel::kFirstControlId + 1);
}

// ---------------------------------------------------------------------------
// A tree answer.


TEST(FormatModelLoad, TreeAnswerLoadsTheFormatsItNamesAndMovesTheMessages)
{
    // Declared first, so it is registered before the load and removed after the tree and the job
    // are gone.
    EnvironmentWatcher watcher;
    TestJob job;
    auto top = topFormat();
    top->SetJobModelLink(&job);
    xfFormatModel* menu = addFormat(*top, QStringLiteral("QVMENU"), 1, 20);
    xfFieldModel* choice = addField(*menu, QStringLiteral("CHOICE"), 20);
    xfFormatModel* info = addFormat(*top, QStringLiteral("QVINFO"), 21, 1);
    xfFieldModel* infoField = addField(*info, QStringLiteral("INFO"), 1);
    xfFormatModel* gone = addFormat(*top, QStringLiteral("QVGONE"), 21, 2);
    xfFieldModel* goneField = addField(*gone, QStringLiteral("G"), 1);
    // Starts out as displayed, so the expectation of 0 further down proves that the load turned it
    // off.
    gone->SetDisplayed(1);
    // A message from before the load. It must not be among the two that are counted afterwards.
    job.messages.Add(0, 0, QStringLiteral("stale"));

    xfQuovane400Response answer;
    const QByteArray body = qv::test::readFile(qv::test::fixturePath(QStringLiteral("formatload/menu-answer.xml")));
    // Stops here when the stored answer cannot be read, as the later checks would then fail for a
    // reason unrelated to the load.
    ASSERT_FALSE(body.isEmpty());
    ASSERT_GT(answer.DecodeHostResponseBuffer(body.constData(), body.size()), 0);

    // The element QVOTHER names the menu with its "O" attribute; QVNONE has
    // no format in the tree.
    EXPECT_EQ(top->Load(&answer), 2);
    EXPECT_EQ(choice->GetValue().trimmed(), QStringLiteral("7"));
    EXPECT_EQ(infoField->GetValue().trimmed(), QStringLiteral("ciao"));
    EXPECT_EQ(top->m_header[xfFormatModel::DisplayFileName], QStringLiteral("DEMOMENU"));
    // QVMENU appears once although two elements lead to it, and QVNONE is left out because no
    // format in the tree matches it.
    EXPECT_EQ(top->m_answerFormats, (QStringList{QStringLiteral("QVMENU"), QStringLiteral("QVINFO")}));
    // One character per function key, counted from the left: keys 3 and 12 are on, the other 22
    // are off.
    EXPECT_EQ(top->GetFunctionKeyFlags(), QStringLiteral("001000000001000000000000"));
    EXPECT_EQ(menu->IsDisplayed(), 1);
    EXPECT_EQ(info->IsDisplayed(), 1);
    EXPECT_EQ(gone->IsDisplayed(), 0);
    EXPECT_EQ(goneField->m_outOfAnswer, 1);
    EXPECT_EQ(top->GetMasterFormat(), menu);
    // The master is kept both by the top format and by the job, and the two must name the same
    // format.
    EXPECT_EQ(job.master, menu);

    // The job's old messages went; one message per host message, each shown.
    ASSERT_EQ(job.messages.GetCount(), 2);
    EXPECT_EQ(job.messages.GetAt(0)->m_text, QStringLiteral("Scelta non valida."));
    // The messages were moved to the job's list, not copied, so the answer is left with none.
    EXPECT_EQ(answer.m_messages.GetCount(), 0);
    // A single code 2 comes before the two code 1 notices, one for each message. The order is part
    // of the check.
    EXPECT_EQ(watcher.codes, (std::vector<int>{2, 1, 1}));
    EXPECT_EQ(watcher.texts.size(), 2);
}

// Switch 1 puts its text ahead of the host messages, or the list of texts if attribute 2054 is
// set. Switch 3 alone replaces the host messages with the second text, but with switch 2 also on
// they stay as they are.
TEST(FormatModelLoad, MessageOverridesReplaceTheHostMessages)
{
    struct {
        int overrides[3];
        // Serves as a plain switch: a value other than 0 adds attribute 2054 to the top format.
        // The number itself is not passed on.
        int cursorFlags;
        QStringList expected;
    } cases[] = {
        {{1, 0, 0}, 0, {QStringLiteral("first"), QStringLiteral("Scelta non valida."), QStringLiteral("Riprovare.")}},
        {{1, 0, 0}, 4, {QStringLiteral("l1"), QStringLiteral("l2"), QStringLiteral("Scelta non valida."),
                        QStringLiteral("Riprovare.")}},
        {{0, 0, 1}, 0, {QStringLiteral("second")}},
        {{0, 1, 1}, 0, {QStringLiteral("Scelta non valida."), QStringLiteral("Riprovare.")}},
    };
    // The bytes are read once, but each case decodes them into a new response, because loading
    // takes the messages out of it.
    const QByteArray body = qv::test::readFile(qv::test::fixturePath(QStringLiteral("formatload/menu-answer.xml")));
    for (const auto& c : cases) {
        TestJob job;
        std::copy(std::begin(c.overrides), std::end(c.overrides), job.overrides);
        job.overrideTexts[0] = QStringLiteral("first");
        job.overrideTexts[1] = QStringLiteral("second");
        job.overrideList = {QStringLiteral("l1"), QStringLiteral("l2")};
        auto top = topFormat();
        top->SetJobModelLink(&job);
        if (c.cursorFlags) {
            auto attribute = std::make_unique<xfAttribute>(2054, QStringLiteral("R(Y)"));
            attribute->ParseRule();
            top->xfBaseModel::AddAttribute(std::move(attribute));
        }
        addFormat(*top, QStringLiteral("QVMENU"), 1, 20);
        xfQuovane400Response answer;
        ASSERT_GT(answer.DecodeHostResponseBuffer(body.constData(), body.size()), 0);
        top->Load(&answer);
        QStringList texts;
        for (int i = 0; i < job.messages.GetCount(); ++i)
            texts << job.messages.GetAt(i)->m_text;
        EXPECT_EQ(texts, c.expected);
    }
}

// ---------------------------------------------------------------------------
// The query document's page file.

namespace {

// A top format whose query writer leaves a file behind and reports what the
// case asks (a failed writer, an empty document).
class WritingTop : public xfFormatModel
{
public:
    // Notes the path before anything can fail, so the test can look for the file afterwards
    // whichever way the call ends.
    qint64 WriteQueryDocument(xfFormatModel* subfile, const QString& path) override
    {
        writtenTo = path;
        if (realWriter)
            return xfFormatModel::WriteQueryDocument(subfile, path);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(content);
        // Zero can come about in two ways: a writer that reports failure though four bytes are on
        // disk, and one that succeeds with an empty file. Either way a file exists that the caller
        // has to remove.
        return succeed ? file.size() : 0;
    }
    QByteArray content;
    bool succeed = true;
    bool realWriter = false;
    QString writtenTo;
};

// Lists page files by their @FL prefix. The folder is shared by the tests of a run, so a file left
// by one of them shows up here.
QStringList pageFiles()
{
    return QDir(xfGetPrivateTempFolder()).entryList({QStringLiteral("@FL*")}, QDir::Files);
}

} // namespace

// The file is a passing step between the writer and the buffer. Each case checks that it was
// created under the expected name and is gone on return, after success, failure and empty output
// alike.
TEST(FormatModelLoad, PageFilesAreRemovedOnEveryPath)
{
    struct {
        const char* name;
        // True uses the substitute content; false passes the call on to the real writer, and
        // content and succeed then have no effect.
        bool ownWriter;
        QByteArray content;
        bool succeed;
    } cases[] = {{"the query document", false, {}, true},
                 {"writer failed half way", true, "<QVD", false},
                 {"empty document", true, "", true}};
    for (const auto& c : cases) {
        TestJob job;
        auto top = std::make_unique<WritingTop>();
        top->SetDefinitionWidth(80);
        top->SetDefinitionHeight(24);
        top->content = c.content;
        top->succeed = c.succeed;
        top->realWriter = !c.ownWriter;
        top->SetJobModelLink(&job);
        xfFormatModel* control = addFormat(*top, QStringLiteral("CTL"), 1, 3);
        auto* subfile = new xfSubfileModelEx;
        subfile->m_Type = 2;
        subfile->SetName(QStringLiteral("SFL"));
        control->AddFormat(subfile);
        // Filled beforehand so that a failed query must empty the buffer. Returning 0 while
        // leaving old bytes in it would not be enough.
        QByteArray buffer = "stale";
        const qsizetype size = top->BuildSubfileQuery(subfile, buffer);
        EXPECT_TRUE(top->writtenTo.contains(QStringLiteral("@FL"))) << c.name;
        EXPECT_FALSE(QFile::exists(top->writtenTo)) << c.name;
        if (c.ownWriter) {
            EXPECT_EQ(size, 0) << c.name;
            EXPECT_TRUE(buffer.isEmpty()) << c.name;
        } else {
            EXPECT_GT(size, 0) << c.name;
            EXPECT_TRUE(buffer.contains("QVDOC")) << c.name;
        }
        EXPECT_TRUE(pageFiles().isEmpty()) << c.name;
    }
}

// The tree is complete except for the job link. Query, load and row request each refuse with 0 or
// false, and no page file is left behind.
TEST(FormatModelLoad, NoQueryWithoutAJobModel)
{
    auto top = topFormat();
    xfFormatModel* control = addFormat(*top, QStringLiteral("CTL"), 1, 3);
    auto* subfile = new xfSubfileModelEx;
    subfile->m_Type = 2;
    control->AddFormat(subfile);
    QByteArray buffer;
    EXPECT_EQ(top->BuildSubfileQuery(subfile, buffer), 0);
    EXPECT_TRUE(pageFiles().isEmpty());
    EXPECT_EQ(top->LoadSubfileData(subfile), 0);
    EXPECT_FALSE(top->RequestSubfileRows(subfile, 1, 10, 10, QString()));
}
