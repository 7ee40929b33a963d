/*
 * Covers the conversion between a field's stored value and the text a user sees: dates and times,
 * option words, drop-down entries, column titles, image keys and descriptors. Most tests set up a
 * field through attributes, call one conversion and compare the exact text, blanks and line ends
 * included. Date results depend on the order held by a local services object, and title results on
 * constants placed at known screen columns. Several calls change the field as well as return a
 * text, so the order of steps within a test matters.
 */
#include "FieldTestSupport.h"
#include "QStringPrinter.h"

#include "model/xfFormatModel.h"

#include <gtest/gtest.h>

// ---------------------------------------------------------------------------
// Dates and times

TEST(FieldModelDates, SpecialValues)
{
    TestFieldServices services; // today is 15 March 2024
    xfFieldModel f;
    // An offset is counted in days from the named base date: *TDY-15 goes from 15 March back to 29
    // February, as 2024 is a leap year, and *STRMONTH+2 goes from 1 March to 3 March.
    struct Case
    {
        const char* text;
        int year, month, day;
    } cases[] = {
        {"*TODAY+1", 2024, 3, 16},
        {"*TDY-15", 2024, 2, 29},
        {"*ENDMONTH-1", 2024, 3, 30},
        {"*ENDMNT", 2024, 3, 31},
        {"*STRYEAR", 2024, 1, 1},
        {"*STRMONTH+2", 2024, 3, 3},
        {"*ENDYR", 2024, 12, 31},
    };
    for (const Case& c : cases) {
        // Zeros make an invalid QDate, so an expression that is not understood and leaves the
        // parts alone cannot pass as a match.
        int y = 0, m = 0, d = 0;
        f.EvaluateSpecialDate(QLatin1String(c.text), y, m, d);
        EXPECT_EQ(QDate(y, m, d), QDate(c.year, c.month, c.day)) << c.text;
    }
}

TEST(FieldModelDates, ShownPartsByWidthAndOrder)
{
    TestFieldServices services;
    struct Case
    {
        int width;
        // 0 puts the year first, 1 the day first and 2 the month first, as the rows show for 5
        // January.
        int order;
        char option; // 0: none
        // May have two or four digits; the shown width and the separator decide how many appear.
        // Width 8 has room for 05012024 without separators, but with slashes the year shrinks to
        // 24.
        const char* year;
        const char* shown;
    } cases[] = {
        {6, 1, 0, "2024", "050124"},
        {6, 0, 0, "2024", "240105"},
        {8, 2, '/', "2024", "01/05/24"},
        {8, 1, 0, "24", "05012024"},
        {10, 0, 0, "2024", "2024-01-05"},
        // One two-digit window both ways: 70 is 1970, 69 is 2069.
        {10, 1, 0, "70", "05-01-1970"},
        {10, 1, 0, "71", "05-01-1971"},
        {10, 1, 0, "69", "05-01-2069"},
    };
    for (const Case& c : cases) {
        services.dateOrder = c.order;
        auto f = makeField(QStringLiteral("D"), 'N', c.width);
        f->AddAttribute(makeAttribute(2197, QStringLiteral("T();R(*ISO);E()")));
        QString picture;
        f->GetDateFormatPicture(picture);
        // The picture follows the *ISO type and is the same for each width and order, while the
        // shown text below varies with both.
        EXPECT_EQ(picture, QStringLiteral("####-##-##"));
        f->SetWidth(c.width);
        if (c.option)
            f->m_dateSeparatorOption = QLatin1Char(c.option);
        QString shown;
        // Day and month are passed as single digits, so the expected texts also prove the padding
        // to 05 and 01.
        f->ShowDateParts(shown, QString(), QStringLiteral("5"), QStringLiteral("1"), QLatin1String(c.year));
        EXPECT_EQ(shown, QLatin1String(c.shown)) << c.width << " " << c.order << " " << c.year;
        // Ten characters leave room for separators, so one is used even when the row sets none,
        // and the field remembers it.
        if (c.width == 10) {
            EXPECT_EQ(f->m_dateSeparatorOption, QLatin1Char('-')); // the standard one, kept
        }
    }
}

TEST(FieldModelDates, ReadingShownDatesBack)
{
    TestFieldServices services;
    services.dateOrder = 1;
    auto f = makeField(QStringLiteral("D"), 'N', 8);
    f->AddAttribute(makeAttribute(2310, QStringLiteral("T();R(P=*EUR S=/);E()")));
    ASSERT_EQ(f->Settings().m_displayDateCode, 13);
    QString stored;
    // A field of eight digits stores the full year: 99 becomes 1999, and 40 in the next call
    // becomes 2040. The return value is the same date as a number.
    EXPECT_DOUBLE_EQ(f->ReadDateText(QStringLiteral("31/12/99"), stored), 31121999.0);
    EXPECT_EQ(stored, QStringLiteral("31121999"));
    f->ReadDateText(QStringLiteral("01/01/40"), stored);
    EXPECT_EQ(stored, QStringLiteral("01012040"));
    // An empty text counts as no date and gives 0.
    EXPECT_DOUBLE_EQ(f->ReadDateText(QString(), stored), 0.0);

    auto six = makeField(QStringLiteral("S"), 'N', 6);
    six->AddAttribute(makeAttribute(2310, QStringLiteral("T();R(P=*DMY);E()")));
    // With six digits there is no room for the century, so the year stays at 99.
    six->ReadDateText(QStringLiteral("31/12/99"), stored);
    EXPECT_EQ(stored, QStringLiteral("311299"));

    // A date-edited field shows and reads through the same steps.
    QString shown;
    six->SetWidth(6);
    six->FormatValue(shown, QStringLiteral("311299"), 0);
    EXPECT_EQ(shown, QStringLiteral("311299"));
    // Unlike ReadDateText, which kept the leading zero of 01012040, this path stores the value as
    // a number: 010203 loses its zero and becomes 10203.
    six->ParseDisplayText(stored, QStringLiteral("01/02/03"));
    EXPECT_EQ(stored, QStringLiteral("10203"));
}

TEST(FieldModelDates, DefaultDateExpressionFillsTheValue)
{
    TestFieldServices services;
    services.dateOrder = 1;
    auto f = makeField(QStringLiteral("D"), 'N', 6);
    // One rule carries two options, the edit type after P= and the default date after D=.
    f->AddAttribute(makeAttribute(2310, QStringLiteral("T();R(P=*DMY D=*TODAY);E()")));
    f->SetWidth(6);
    EXPECT_EQ(f->Rare().m_defaultDateExpression, QStringLiteral("*TODAY"));
    QString shown;
    // Formatting an empty value has a side effect: the default date is shown and also written into
    // m_value, so the field is no longer empty afterwards.
    f->FormatValue(shown, QString(), 0);
    EXPECT_EQ(shown, QStringLiteral("150324"));
    EXPECT_EQ(f->m_value, QStringLiteral("150324"));
    EXPECT_EQ(f->IsPreviousValueKept(), 1);

    // With order -1 the type passed in decides the sequence, so *YMD gives 240315.
    services.dateOrder = -1;
    auto plain = makeField(QStringLiteral("P"), 'N', 6);
    plain->SetSpecialDateValue(QStringLiteral("*YMD"), QStringLiteral("*TODAY"));
    EXPECT_EQ(plain->m_value, QStringLiteral("240315"));
    auto longer = makeField(QStringLiteral("L"), 'N', 8);
    // The eight-digit field takes a four-digit year, and the offset is applied first: 15 March
    // plus one day gives 16032024.
    longer->SetSpecialDateValue(QStringLiteral("*DMY"), QStringLiteral("*TODAY+1"));
    EXPECT_EQ(longer->m_value, QStringLiteral("16032024"));
}

TEST(FieldModelDates, BlankDatesAndTimes)
{
    // The filler date depends on the type: those with a two-digit year start at 40, that is 2040,
    // and those with a four-digit year at 0001.
    struct Case
    {
        const char* type;
        const char* filled;
    } cases[] = {{"*DMY", "01/01/40"}, {"*ISO", "0001-01-01"}, {"*JUL", "40/001"}, {"*USA", "01/01/0001"}};
    for (const Case& c : cases) {
        auto f = makeField(QStringLiteral("D"), 'A', 10);
        f->AddAttribute(makeAttribute(2197, QStringLiteral("T();R(%1);E()").arg(QLatin1String(c.type))));
        QString picture;
        f->GetDateFormatPicture(picture);
        // Blanks and an underscore around the field's own separators still count as an unfilled
        // date.
        QString text = QStringLiteral("  %1  %1 _").arg(f->m_dateSeparator);
        f->FillBlankDate(text);
        EXPECT_EQ(text, QLatin1String(c.filled)) << c.type;
        // A date that has been filled in must come back unchanged.
        text = QStringLiteral("01/02/03");
        f->FillBlankDate(text);
        EXPECT_EQ(text, QStringLiteral("01/02/03"));
    }
    auto blank = makeField(QStringLiteral("B"), 'A', 10);
    // The *blank option names its own filler, which is used here even though the field has no date
    // type.
    blank->AddAttribute(makeAttribute(2199, QStringLiteral("T();R(*blank '0001-01-01');E()")));
    QString text;
    blank->FillBlankDate(text);
    EXPECT_EQ(text, QStringLiteral("0001-01-01"));

    auto t = makeField(QStringLiteral("T"), 'A', 8);
    t->AddAttribute(makeAttribute(2206, QStringLiteral("T();R(*HMS);E()")));
    QString stored;
    // Points are accepted on input, but the value is stored with the colon of *HMS.
    t->ParseDisplayText(stored, QStringLiteral("12.30.45"));
    EXPECT_EQ(stored, QStringLiteral("12:30:45"));
    // Parsing arranges the separators and does not check the range; 24:00:00 passes here, and it
    // is Validate that rejects it with 2206.
    t->ParseDisplayText(stored, QStringLiteral("24:00:00"));
    EXPECT_EQ(stored, QStringLiteral("24:00:00"));
    // The 2207 rule replaces the separator by a comma, and digits typed without separators are
    // split into pairs.
    t->AddAttribute(makeAttribute(2207, QStringLiteral("T();R( ,);E()")));
    t->ParseDisplayText(stored, QStringLiteral("083000"));
    EXPECT_EQ(stored, QStringLiteral("08,30,00"));
}

// ---------------------------------------------------------------------------
// Control options

TEST(FieldModelOptions, ControlOptionWords)
{
    xfFieldModel f;
    // Each call starts from the defaults and not from the previous options: bits set here are
    // absent from the flags of the next call. Comparing the whole word also covers groups that are
    // not mentioned.
    f.ParseControlOptions(QStringLiteral("W:300 H:200 K:U V:CD O:B R:D P:WX"));
    EXPECT_EQ(f.GetWidth(), 300);
    EXPECT_EQ(f.GetHeight(), 200);
    EXPECT_EQ(f.Settings().m_optionFlags, 0x320164u);

    // Long option names work as well as single letters, in either case. The key code is 5111 plus
    // the key number, so F05 gives 5116 and F06 gives 5117.
    f.ParseControlOptions(QStringLiteral("save:F05 DELETE:F06"));
    EXPECT_EQ(f.Settings().m_saveKey, 5116);
    EXPECT_EQ(f.Settings().m_deleteKey, 5117);
    EXPECT_EQ(f.Settings().m_optionFlags, 0xD3221u);
    // When the save key is given twice the first one stands: F01 gives 5112 and the later F05 is
    // ignored.
    f.ParseControlOptions(QStringLiteral("S:F01 SAVE:F05"));
    EXPECT_EQ(f.Settings().m_saveKey, 5112);

    f.ParseControlOptions(QStringLiteral("V:SS"));
    EXPECT_EQ(f.Settings().m_optionFlags & 0x38u, 0x18u);
    EXPECT_EQ(f.Settings().m_optionFlags & 0xF00u, 0x200u); // the second group keeps its default

    // Apostrophes keep the blank inside the value of B, and a semicolon ends a value just as a
    // blank does, so F1 stops at ONE.
    f.ParseControlOptions(QStringLiteral("B:'A B' I:X F1:ONE;F2:TWO"));
    EXPECT_EQ(f.Rare().m_optionB, QStringLiteral("A B"));
    EXPECT_EQ(f.Rare().m_optionI, QStringLiteral("X"));
    EXPECT_EQ(f.Rare().m_optionF1, QStringLiteral("ONE"));
    EXPECT_EQ(f.Rare().m_optionF2, QStringLiteral("TWO"));
    // Paths keep the host's case; the words around them do not.
    f.ParseControlOptions(QStringLiteral("k:r b:'/home/Demo Files' i:/home/demo v:e"));
    EXPECT_EQ(f.Rare().m_optionB, QStringLiteral("/home/Demo Files"));
    EXPECT_EQ(f.Rare().m_optionI, QStringLiteral("/home/demo"));
    EXPECT_EQ(f.Settings().m_optionFlags & 0x3Fu, 0x12u);
}

TEST(FieldModelOptions, ImageOptionsAndReferencedOptions)
{
    auto image = makeField(QStringLiteral("IMG"), 'A', 10);
    // The control type is set before the attribute is added, so that it is known when the option
    // text is read.
    image->DefW().m_ControlType = 35;
    image->AddAttribute(makeAttribute(2203, QStringLiteral("T();R(h:40);E()")));
    // A height without a width gives a square image, 40 by 40.
    EXPECT_EQ(image->Settings().m_imageWidth, 40);
    EXPECT_EQ(image->Settings().m_imageHeight, 40);

    xfFormatModel format;
    format.SetName(QStringLiteral("FMT"));
    auto source = makeField(QStringLiteral("OPTS"), 'A', 20);
    // The options may sit in another field: a rule with no colon names that field, and its value
    // is then parsed as option words. The source must already be in the same format when the
    // attribute is added, because the width is expected right after.
    source->SetValue(QStringLiteral("W:50 K:L"), false);
    source->SetDisplayed(1);
    format.AddField(source.release());
    auto owned = makeField(QStringLiteral("GRID"), 'A', 10);
    xfFieldModel* grid = owned.get();
    grid->DefW().m_ControlType = 47;
    format.AddField(owned.release());
    grid->AddAttribute(makeAttribute(2203, QStringLiteral("T();R(OPTS);E()")));
    EXPECT_EQ(grid->Rare().m_referencedFormat, QStringLiteral("FMT"));
    EXPECT_EQ(grid->Rare().m_referencedField, QStringLiteral("OPTS"));
    EXPECT_EQ(grid->GetWidth(), 50);
}

TEST(FieldModelOptions, DropDownEntries)
{
    auto f = makeField(QStringLiteral("SEL"), 'A', 1);
    // Sets the permitted values, A and B, against which the entries of the source field are
    // filtered.
    f->LoadValueList(QStringLiteral("A B"));
    auto source = makeField(QStringLiteral("SRC"), 'A', 80);
    // The text starts with the current code, followed by entries of image, code and caption. The %
    // or pound sign before an image number becomes # in the element's code, so %1 turns into #1.
    source->SetValue(QStringLiteral("B;%1:A:First;2:C:Other;\u00a33:B:Second"), false);
    QString current;
    xfMultiComboElementList elements;
    xfValueListTextOptions options;
    options.columns = true;
    const QString text = f->ParseValueList(source.get(), true, current, true, QStringLiteral("B"), elements, options);
    EXPECT_EQ(current, QStringLiteral("B"));
    ASSERT_EQ(elements.size(), 2u); // C is not among the VALUES
    EXPECT_EQ(elements[0]->m_code, QStringLiteral("#1"));
    EXPECT_EQ(elements[1]->m_code, QStringLiteral("#3"));
    EXPECT_EQ(elements[1]->m_selected, 1);
    // Outside list mode the text is that of the selected element, with code and caption joined
    // because columns is on.
    EXPECT_EQ(text, QStringLiteral("B - Second"));
    // With both elements selected, list mode puts each on its own line. Turning columns off and
    // textMode on then leaves the bare captions, separated by a semicolon.
    elements[0]->m_selected = 1;
    options.listMode = true;
    EXPECT_EQ(xfFieldModel::FormatValueListText(options, elements), QStringLiteral("A - First\r\nB - Second"));
    options.columns = false;
    options.textMode = 1;
    EXPECT_EQ(xfFieldModel::FormatValueListText(options, elements), QStringLiteral("First;Second"));
}

// ---------------------------------------------------------------------------
// Headings and titles

namespace {

// A small screen with a control format holding two heading lines and a subfile holding the column
// they describe. The root receives both formats, so the pointers kept here are for access and not
// for ownership.
struct HeadingScreen
{
    xfFormatModel root;
    xfFormatModel* control = nullptr;
    xfFormatModel* subfile = nullptr;
    xfFieldModel* column = nullptr;

    // Places a visible text on the control format, which must exist already; the constructor
    // therefore creates the control before its first call.
    xfFieldModel* constant(const QString& name, int x, int y, const QString& value)
    {
        auto f = makeField(name, 'A', int(value.size()));
        xfFieldModel* raw = f.get();
        f->DefW().m_XPos = x;
        f->DefW().m_YPos = y;
        f->SetValue(value, false);
        f->SetDisplayed(1);
        control->AddField(f.release());
        return raw;
    }

    HeadingScreen()
    {
        root.SetName(QStringLiteral("DSP"));
        auto c = std::make_unique<xfFormatModel>();
        control = c.get();
        control->SetName(QStringLiteral("CTL"));
        root.AddFormat(c.release());
        auto s = std::make_unique<xfFormatModel>();
        subfile = s.get();
        subfile->SetName(QStringLiteral("SFL"));
        subfile->m_Type = 2;
        root.AddFormat(s.release());
        // Texts start at column 2, so Amount fills columns 12 to 17 and Due fills 12 to 14. The
        // references in the tests below are based on these positions.
        constant(QStringLiteral("H1"), 2, 3, QStringLiteral("Customer  Amount"));
        constant(QStringLiteral("H2"), 2, 4, QStringLiteral("Name      Due date"));
        auto f = makeField(QStringLiteral("AMT"), 'N', 9, 2);
        column = f.get();
        subfile->AddField(f.release());
    }
};

} // namespace

TEST(FieldModelTitles, HeadingFromTwoConstantLines)
{
    HeadingScreen screen;
    // A reference gives format, field, line and the first and last column. Columns 12 to 18 hold
    // Amount; 12 to 15 on the second line hold Due and a blank, which is trimmed before the parts
    // are joined.
    screen.column->AddAttribute(makeAttribute(2190, QStringLiteral("T();R(CTL.H1:01:012:018);E()")));
    screen.column->AddAttribute(makeAttribute(2190, QStringLiteral("T();R(CTL.H2:02:012:015);E()")));
    EXPECT_EQ(screen.column->GetColumnHeading(), QStringLiteral("Amount Due"));
    // The references are recorded on the format that holds the column, not on the one that holds
    // the constants.
    EXPECT_TRUE(screen.control->m_headingReferences.isEmpty());
    EXPECT_EQ(screen.subfile->m_headingReferences,
              (QStringList{QStringLiteral("CTL.H1"), QStringLiteral("CTL.H2")}));
    EXPECT_EQ(screen.column->GetColumnTitle(), QStringLiteral("Amount Due"));
    EXPECT_EQ(screen.column->GetLongestTitleWord(), 6);

    // An explicit title in attribute 2321 takes precedence over the heading built from the
    // constants.
    screen.column->AddAttribute(makeAttribute(2321, QStringLiteral("T();R(Total);E()")));
    EXPECT_EQ(screen.column->GetColumnTitle(), QStringLiteral("Total"));
}

TEST(FieldModelTitles, TitleReferencesWidenToWordsAndStopAtLegends)
{
    TestFieldServices services;
    HeadingScreen screen;
    screen.constant(QStringLiteral("KEYS"), 2, 2, QStringLiteral("F3=Exit"));
    // Columns 13 to 14 cover just "mo", which is widened to Amount. Columns 13 to 16 on the second
    // line touch two words, so both Due and date are taken whole.
    screen.column->AddAttribute(makeAttribute(2179, QStringLiteral("T();R(CTL.H1:01:013:014);E()")));
    screen.column->AddAttribute(makeAttribute(2179, QStringLiteral("T();R(CTL.H2:02:013:016);E()")));
    EXPECT_EQ(screen.column->GetColumnTitle(), QStringLiteral("Amount Due date"));
    EXPECT_EQ(services.legendLine, 3);

    HeadingScreen legend;
    legend.constant(QStringLiteral("KEYS"), 2, 2, QStringLiteral("F3=Exit"));
    legend.column->AddAttribute(makeAttribute(2179, QStringLiteral("T();R(CTL.H1:01:012:018);E()")));
    legend.column->AddAttribute(makeAttribute(2179, QStringLiteral("T();R(CTL.KEYS:01:002:004);E()")));
    // A reference to a function-key legend empties the whole title, including the part already
    // found in H1.
    EXPECT_EQ(legend.column->GetColumnTitle(), QString());
    EXPECT_EQ(services.legendLine, 2);

    HeadingScreen beyond;
    beyond.column->AddAttribute(makeAttribute(2179, QStringLiteral("T();R(CTL.H1:01:002:009);E()")));
    // The second line ends at column 19, so 50 to 55 lies beyond it. Collection stops there, and
    // the valid reference that follows adds nothing: the title stays Customer without Due.
    beyond.column->AddAttribute(makeAttribute(2179, QStringLiteral("T();R(CTL.H2:02:050:055);E()")));
    beyond.column->AddAttribute(makeAttribute(2179, QStringLiteral("T();R(CTL.H2:02:012:015);E()")));
    EXPECT_EQ(beyond.column->GetColumnTitle(), QStringLiteral("Customer"));
}

// ---------------------------------------------------------------------------
// Image keys and descriptors

TEST(FieldModelImageKeys, EntriesOfAKeyList)
{
    auto f = makeField(QStringLiteral("IMG"), 'A', 80);
    // Entries are separated by semicolons and hold key, text and description. The second has no
    // description, which is the case checked below.
    f->SetValue(QStringLiteral("#0001:Open:Opens the file;#0002:Close;"), false);
    QString keys;
    f->GetImageKeys(keys);
    EXPECT_EQ(keys, QStringLiteral("#0001;#0002"));
    QString description, text, option;
    EXPECT_EQ(f->FindImageKeyEntry(QStringLiteral("#0001"), description, text, option), 1);
    EXPECT_EQ(text, QStringLiteral("Open"));
    EXPECT_EQ(description, QStringLiteral("Opens the file"));
    // A missing description leaves the caller's variable alone, so callers that reuse one must
    // clear it themselves.
    description = QStringLiteral("kept");
    EXPECT_EQ(f->FindImageKeyEntry(QStringLiteral("#0002"), description, text, option), 1);
    EXPECT_EQ(text, QStringLiteral("Close"));
    EXPECT_EQ(description, QStringLiteral("kept"));
    EXPECT_EQ(f->FindImageKeyEntry(QStringLiteral("#0009"), description, text, option), 0);

    QString lines, longest;
    // An empty key selects each entry and the result is their number, while a given key selects
    // one. The longest line is measured with its prefix: "- Close" has 7 characters and "->Open"
    // has 6.
    EXPECT_EQ(f->DescribeImageKeys(QString(), lines, longest), 2);
    EXPECT_EQ(lines, QStringLiteral("->Open\r\n- Close"));
    EXPECT_EQ(longest, QStringLiteral("- Close"));
    EXPECT_EQ(f->DescribeImageKeys(QStringLiteral("#0001"), lines, longest), 1);
    EXPECT_EQ(lines, QStringLiteral("->Open"));

    EXPECT_EQ(f->GetFirstImageKeyEntry(description, text), 1);
    EXPECT_EQ(text, QStringLiteral("Open"));
    EXPECT_EQ(description, QStringLiteral("Opens the file"));
}

TEST(FieldModelDescriptors, BuildParseAndExpressions)
{
    TestFieldServices services;
    xfFormatModel root;
    root.SetName(QStringLiteral("MAIN"));
    // The descriptor does not copy this list as it stands: MAIN comes before ZFMT, and WIN, which
    // is a window, is left out.
    root.m_answerFormats = QStringList{QStringLiteral("ZFMT"), QStringLiteral("MAIN"), QStringLiteral("WIN")};
    auto w = std::make_unique<xfFormatModel>();
    w->SetName(QStringLiteral("WIN"));
    w->m_isWindow = 1;
    root.AddFormat(w.release());
    auto z = std::make_unique<xfFormatModel>();
    z->SetName(QStringLiteral("ZFMT"));
    root.AddFormat(z.release());
    root.m_header[xfFormatModel::JobKey] = QStringLiteral("JOBKEY");
    root.m_header[xfFormatModel::DisplayFileName] = QStringLiteral("DSPF");
    auto owned = makeField(QStringLiteral("CODE"), 'A', 5);
    xfFieldModel* f = owned.get();
    root.AddField(owned.release());
    f->SetValue(QStringLiteral("12"), false);

    QString text;
    // Without a list of pairs the field describes itself by its own name and value, after the
    // number passed in.
    f->BuildVariableDescriptor(text, 7, nullptr);
    EXPECT_EQ(text, QStringLiteral("MAIN-ZFMT-;IS1;JOBKEY;;;;;DSPF;MAIN;7;<CODE;12>"));
    EXPECT_TRUE(text.endsWith(QStringLiteral("<CODE;12>")));
    const QStringList pairs{QStringLiteral("<A;1>"), QStringLiteral("<B;2>")};
    // Given pairs replace the field's own, and the text then ends with a semicolon.
    f->BuildVariableDescriptor(text, 0, &pairs);
    EXPECT_TRUE(text.endsWith(QStringLiteral(";0;<A;1>;<B;2>;")));

    xfFieldDescriptor out;
    f->ParseVariableDescriptor(QStringLiteral("MAIN-ZFMT-;IS1;JOBKEY;;;;;DSPF;MAIN;7;<CODE;12>"), out);
    EXPECT_EQ(out.formats, (QStringList{QStringLiteral("MAIN"), QStringLiteral("ZFMT")}));
    EXPECT_EQ(out.parts[0], QStringLiteral("IS1"));
    // Empty positions count: IS1 is part 0, JOBKEY part 1, four empty parts follow, DSPF is part 6
    // and the format name part 7.
    EXPECT_EQ(out.parts[7], QStringLiteral("MAIN"));
    EXPECT_EQ(out.names, QStringList{QStringLiteral("CODE")});
    EXPECT_EQ(out.formatName, QStringLiteral("MAIN"));

    QString value;
    xfGetDescriptorValue(QStringLiteral("x;<CODE;12>;<B;3>"), value);
    // The value comes from the first pair in angle brackets; the text before it and the pair after
    // it are ignored.
    EXPECT_EQ(value, QStringLiteral("12"));

    xfValueExpression e1;
    // The digits after F become the number. What follows the colon is kept as text when it has no
    // equals sign, and is split into field and value when it has one, as in the F12 case below.
    xfParseValueExpression(QStringLiteral("F01:#ABC"), e1);
    EXPECT_EQ(e1.number, 1);
    EXPECT_EQ(e1.text, QStringLiteral("#ABC"));
    xfValueExpression e2;
    xfParseValueExpression(QStringLiteral("ORDERS.QTY=5"), e2);
    EXPECT_EQ(e2.formatName, QStringLiteral("ORDERS"));
    EXPECT_EQ(e2.fieldName, QStringLiteral("QTY"));
    EXPECT_EQ(e2.value, QStringLiteral("5"));
    xfValueExpression e3;
    xfParseValueExpression(QStringLiteral("F12:QTY=7"), e3);
    EXPECT_EQ(e3.number, 12);
    EXPECT_EQ(e3.fieldName, QStringLiteral("QTY"));
    EXPECT_EQ(e3.value, QStringLiteral("7"));
}
