// The field values a format writes into a request, and the formats of a
// query answer.
#include "QStringPrinter.h"

#include "common/TestSupport.h"
#include "foundation/ZXMLWriter.h"
#include "model/xfAttribute.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfJobModelLink.h"
#include "model/xfQueryFormats.h"
#include "model/xfSubfileModelEx.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Job link whose only answer is the master format. It starts as null, so a test has to set master
// before WriteFormatValues produces any element.
class MasterJob : public xfBaseModel, public xfJobModelLink
{
public:
    MasterJob() : xfBaseModel(JobModel) {}
    xfFormatModel* GetMasterFormat() const override { return master; }
    xfFormatModel* master = nullptr;
};

// Returns a heap field that the caller must pass to AddField; the format then owns and deletes it.
xfFieldModel* field(const char* name, int controlType, const char* value)
{
    auto* f = new xfFieldModel(QString::fromLatin1(name), QLatin1Char('A'));
    f->DefW().m_ControlType = controlType;
    f->SetValue(QString::fromUtf8(value), false);
    return f;
}

xfFormatModel* childFormat(const char* name)
{
    auto* f = new xfFormatModel;
    f->SetName(QString::fromLatin1(name));
    return f;
}

class FormatValuesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root.SetJobModelLink(&job);
        root.SetName(QStringLiteral("MAIN"));
        path = qv::test::freshFolder() + QStringLiteral("/values.xml");
    }
    // Writes root's values to the file and returns what follows the XML declaration. Close comes
    // before the read so that the whole document is on disk by then.
    QString write()
    {
        ZXMLWriter writer;
        EXPECT_TRUE(writer.Open(path, "UTF-8"));
        root.WriteFormatValues(writer);
        EXPECT_EQ(writer.Close(), 0);
        QString text = QString::fromUtf8(qv::test::readFile(path));
        return text.mid(text.indexOf(QLatin1String("?>\n")) + 3);
    }
    // Declared before root and so destroyed after it: the link that root holds points to a live
    // job for the whole of root's life.
    MasterJob job;
    xfFormatModel root;
    QString path;
};

TEST_F(FormatValuesTest, FieldsThenMemberFormatsNested)
{
    job.master = &root;
    root.AddField(field("CUS$NAM", 3, "O'Neil & <Co>"));
    xfFieldModel* hidden = field("SECRET", 3, "x");
    hidden->DefW().m_Hidden = 1;
    root.AddField(hidden);
    root.AddField(field("EMPTY", 3, "")); // an empty value writes no element
    // Control type 43 moves the trimmed value into the element name and writes X as the content,
    // so "  2" in CHOICE gives CHOICE_2.
    root.AddField(field("CHOICE", 43, "  2"));
    // For control type 47 the second value text is written ("kept"), not the value set on the
    // field ("shown").
    xfFieldModel* second = field("SQLCOL", 47, "shown");
    second->RareW().m_secondValueText = QStringLiteral("kept");
    root.AddField(second);
    xfFieldModel* off = field("CHKB", 3, "");
    xfFieldModel* on = field("CHKA", 3, "");
    on->m_selected = 1;
    xfFieldModel* group = field("GRP", 44, "");
    // The 2019 attributes name the group's boxes with a leading "&". CHKB is as empty as EMPTY,
    // yet it gets an element with a blank, because the group writes its boxes: X when selected, a
    // blank when not. The unknown name NOSUCH adds nothing.
    group->AddAttribute(std::make_unique<xfAttribute>(2019, QStringLiteral("&CHKA")));
    group->AddAttribute(std::make_unique<xfAttribute>(2019, QStringLiteral("&CHKB")));
    group->AddAttribute(std::make_unique<xfAttribute>(2019, QStringLiteral("&NOSUCH")));
    root.AddField(on);
    root.AddField(off);
    root.AddField(group);
    xfFormatModel* child = childFormat("DETAIL");
    root.AddFormat(child);
    child->AddField(field("QTY", 3, "5"));
    root.AddFormat(childFormat("DSF_HIDDEN"));
    root.AddFormat(childFormat("*SYS"));

    // A "$" cannot stand in an element name, so the tag carries "d" and the O attribute keeps the
    // real name.
    EXPECT_EQ(write(), "<MAIN O=\"MAIN\">\n"
                       "<CUSdNAM O=\"CUS$NAM\">O'Neil &amp; &lt;Co&gt;</CUSdNAM>\n"
                       "<CHOICE_2 O=\"CHOICE_2\">X</CHOICE_2>\n"
                       "<SQLCOL O=\"SQLCOL\">kept</SQLCOL>\n"
                       "<CHKA O=\"CHKA\">X</CHKA>\n"
                       "<CHKB O=\"CHKB\"> </CHKB>\n"
                       "<DETAIL O=\"DETAIL\">\n"
                       "<QTY O=\"QTY\">5</QTY>\n"
                       "</DETAIL>\n"
                       "</MAIN>\n");
}

TEST_F(FormatValuesTest, NothingWithoutAMasterFormat)
{
    // job.master is still null here, so even a filled field leaves no element.
    root.AddField(field("A", 3, "1"));
    EXPECT_EQ(write(), "");
}

TEST(QueryFormats, QueryFlagMakesTheQueryFormatAndItsSubfile)
{
    xfFormatModel format;
    xfBaseModel* text = nullptr;
    EXPECT_EQ(BuildQueryFormats(&format, true, QStringLiteral("Q1"), text), 0);
    EXPECT_EQ(format.m_Name, "RQUERY");
    EXPECT_EQ(format.m_Type, 11);
    EXPECT_EQ(format.GetWidth(), 132);
    EXPECT_EQ(format.GetHeight(), 27);
    xfFormatModel* rows = format.FindFormatByName(QStringLiteral("Q1"));
    ASSERT_NE(dynamic_cast<xfSubfileModelEx*>(rows), nullptr);
    EXPECT_TRUE(rows->IsSubfile());
    EXPECT_EQ(rows->GetWidth(), 130);
    EXPECT_EQ(rows->GetHeight(), 35);
    EXPECT_EQ(rows->GetX(), 2);
    EXPECT_EQ(rows->GetY(), 2);
    // The flag path creates the formats but reports no text field; the pointer stays null.
    EXPECT_EQ(text, nullptr);

    xfFormatModel plain;
    xfFormatModel* control = childFormat("QUERYCTL");
    plain.AddFormat(control);
    control->AddField(field("QUERYTEXT", 3, "SELECT 1"));
    // Without the flag no name is needed: the QUERYTEXT field already in QUERYCTL is handed back
    // through text.
    EXPECT_EQ(BuildQueryFormats(&plain, false, QString(), text), 0);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetValueText(), "SELECT 1");
}

} // namespace
