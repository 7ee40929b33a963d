/*
 * Checks what a format does together with the models around it: putting field values into text,
 * finding a session, asking the job model, keeping per-user settings and taking values from an XML
 * document. Tree supplies a top format that owns one child with one field, and many calls start at
 * the child so that the answer has to come from the top format or the job. TestJob answers from
 * plain members and records what it is told, so a test sets a member, calls the format and reads
 * the result back. A job must outlive the Tree that links to it.
 */
#include "QStringPrinter.h"
#include "common/TestSupport.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfProfileSettings.h"
#include "host/xfQuovane400Session.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfJobModelLink.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A job model as the session document will hold one.
class TestJob : public xfBaseModel, public xfJobModelLink
{
public:
    TestJob() : xfBaseModel(JobModel) {}
    // The number indexes names directly, so it has to be 0 to 3.
    void SetJobFieldName(int which, const QString& name) override { names[which] = name; }
    QString GetJobFieldName(int which) const override { return names[which]; }
    xfFormatModel* GetReferenceFormat() const override { return reference; }
    xfFormatModel* GetWindowFormat() const override { return window; }
    xfFormatModel* GetMasterFormat() const override { return master; }
    int GetCursorRow() const override { return cursorRow; }
    void SetCursorRow(int row) override { cursorRow = row; }
    // Keeps the record index alone; the row reaches the job separately through SetCursorRow.
    void PositionCursor(int recordIndex, int, int) override { positioned = recordIndex; }
    // Knows a single key and leaves text untouched for others, so a test can tell an answer of the
    // job from one of a format.
    bool LookupImageText(const QString& key, QString& text) const override
    {
        if (key != QLatin1String("JOBKEY"))
            return false;
        text = QStringLiteral("from the job");
        return true;
    }

    QString names[4];
    xfFormatModel* reference = nullptr;
    xfFormatModel* window = nullptr;
    xfFormatModel* master = nullptr;
    int cursorRow = 0;
    int positioned = -1;
};

// A display file CUSTLIST in library QVDEMO with the answer format QVCUSTFMT, whose field NAME
// holds "Rossi". The child and name pointers are borrowed: top owns both objects and they die with
// it.
struct Tree
{
    explicit Tree(xfBaseModel* job = nullptr)
    {
        top.SetJobModelLink(job);
        top.SetName(QStringLiteral("CUSTLIST"));
        top.m_header[xfFormatModel::DisplayFileName] = QStringLiteral("CUSTLIST");
        top.m_header[xfFormatModel::DisplayFileLibrary] = QStringLiteral("QVDEMO");
        top.m_answerFormats << QStringLiteral("QVCUSTFMT");
        auto owned = std::make_unique<xfFormatModel>();
        child = owned.get();
        child->SetName(QStringLiteral("QVCUSTFMT"));
        // AddFormat takes the child over, hence the release; the raw pointer saved above stays
        // good as long as top lives.
        top.AddFormat(owned.release());
        name = new xfFieldModel(QStringLiteral("NAME"), QLatin1Char('A'));
        name->DefW().m_ControlType = 3;
        name->SetValue(QStringLiteral("Rossi"), false);
        child->AddField(name);
    }
    xfFormatModel top;
    xfFormatModel* child = nullptr;
    xfFieldModel* name = nullptr;
};

} // namespace

TEST(FormatModelSession, FieldReferencesGetTheQvPrefix)
{
    Tree tree;
    // The reference has the form &FORMAT.FIELD and ends at a blank, a bracket or a quote, which
    // stays in the text. CUSTFMT is found as QVCUSTFMT, the full name works too, and lower case
    // matches. One unknown format or field makes the call return false with the text as it was,
    // while a text without references counts as success.
    struct Case { const char* text; bool ok; const char* result; };
    const Case cases[] = {
        {"Cliente &CUSTFMT.NAME fine", true, "Cliente Rossi fine"},
        {"&QVCUSTFMT.NAME", true, "Rossi"},
        {"&custfmt.name)", true, "Rossi)"},
        {"'&CUSTFMT.NAME'", true, "'Rossi'"},
        {"no references", true, "no references"},
        {"&NOFMT.NAME", false, "&NOFMT.NAME"},
        {"&CUSTFMT.NOFIELD", false, "&CUSTFMT.NOFIELD"},
    };
    for (const Case& c : cases) {
        QString text = QString::fromUtf8(c.text);
        int subfile = 0, row = -1;
        EXPECT_EQ(tree.top.SubstituteFieldRefs(text, subfile, row), c.ok) << c.text;
        EXPECT_EQ(text, QString::fromUtf8(c.result)) << c.text;
        EXPECT_EQ(subfile, 0);
    }
    // This overload returns the new text instead of changing its argument. Called on the child, it
    // still resolves a reference to the child's own format.
    EXPECT_EQ(tree.child->SubstituteFieldRefs(QStringLiteral("(&CUSTFMT.NAME)")), QStringLiteral("(Rossi)"));
}

TEST(FormatModelSession, SessionsOwnedAndBorrowed)
{
    Tree tree;
    xfQuovane400Session borrowed;
    tree.top.SetSession(&borrowed, false);
    EXPECT_EQ(tree.child->GetSession(), &borrowed); // the owner's
    // The child so far only sees the session of its owner, so CreateSession makes one of its own.
    // The next call finds that one and returns it, whatever name is passed.
    xfModelSession* created = tree.child->CreateSession(QStringLiteral("TEST AGENT"));
    ASSERT_NE(created, nullptr);
    EXPECT_NE(created, static_cast<xfModelSession*>(&borrowed));
    EXPECT_EQ(tree.child->CreateSession(QStringLiteral("again")), created);
    // Setting the held session again keeps it and clears the owned flag;
    // the child then deletes nothing it does not own.
    tree.child->SetSession(created, false);
    EXPECT_EQ(tree.child->GetSession(), created);
    // The child lets go of its session without deleting it, as the owned flag is off, and
    // GetSession falls back to the owner's.
    tree.child->DeleteSession();
    EXPECT_EQ(tree.child->GetSession(), &borrowed);
    delete static_cast<xfQuovane400Session*>(created); // it was borrowed by then
    // borrowed is declared after tree and is destroyed first, so top must drop the pointer before
    // the scope ends.
    tree.top.SetSession(nullptr, false);
}

TEST(FormatModelSession, JobModelLinks)
{
    TestJob job;
    Tree tree(&job);
    // The job stores only field names. FindJobField1 takes the name from slot 1 and looks it up in
    // the reference format, so both have to be set; slot 2 is empty and gives null.
    job.reference = &tree.top;
    tree.child->SetJobFieldName1(tree.name);
    EXPECT_EQ(job.names[1], QStringLiteral("NAME"));
    EXPECT_EQ(tree.child->FindJobField1(), tree.name);
    EXPECT_EQ(tree.child->FindJobField2(), nullptr);

    EXPECT_EQ(tree.child->GetActiveFormat(), nullptr);
    job.master = &tree.top;
    EXPECT_EQ(tree.child->GetActiveFormat(), &tree.top);
    // The window format wins over the master format when the job has both.
    job.window = tree.child;
    EXPECT_EQ(tree.child->GetActiveFormat(), tree.child);

    // Cursor row of a subfile page: first line 10, page 5, record 7 -> 11.
    tree.child->SetPagingValue(xfFormatModel::SflFirstLine, 10);
    tree.child->SetPagingValue(xfFormatModel::SflPage, 5);
    tree.child->PositionJobCursor(7, -1, 0);
    EXPECT_EQ(job.cursorRow, 11);
    EXPECT_EQ(job.positioned, 7);
    // Record 10 is the last of the second page, so its offset is (10 - 1) % 5 = 4 and the row is
    // 10 + 4 = 14. Taking 10 % 5 instead would put it back on the first line.
    tree.child->PositionJobCursor(10, -1, 0);
    EXPECT_EQ(job.cursorRow, 14);

    QString text;
    // The lookup tries the formats first and the job last: TOPKEY is found in the top format's
    // map, JOBKEY only in the job, and NONE in neither.
    tree.top.m_imageTexts.insert(QStringLiteral("TOPKEY"), QStringLiteral("from the top"));
    EXPECT_TRUE(tree.child->LookupImageText(QStringLiteral("TOPKEY"), text));
    EXPECT_EQ(text, QStringLiteral("from the top"));
    EXPECT_TRUE(tree.child->LookupImageText(QStringLiteral("JOBKEY"), text));
    EXPECT_EQ(text, QStringLiteral("from the job"));
    EXPECT_FALSE(tree.child->LookupImageText(QStringLiteral("NONE"), text));

    // Without a job model everything is quiet.
    Tree alone;
    EXPECT_EQ(alone.child->FindJobField1(), nullptr);
    EXPECT_EQ(alone.child->GetActiveFormat(), nullptr);
    alone.child->PositionJobCursor(1, 0, 0);
}

TEST(FormatModelSession, PerUserSettingsFiles)
{
    Tree tree;
    const QString font = tree.child->GetFontIniPath();
    ASSERT_FALSE(font.isEmpty());
    EXPECT_TRUE(font.endsWith(QStringLiteral("/QVDEMO/Settings/xf400Font.ini"))) << font.toStdString();
    // The key is the display file name followed by the format name, which keeps the formats of one
    // display file apart in the same ini file. The top format uses the one name alone.
    EXPECT_EQ(tree.child->m_settingsFiles[xfFormatModel::FontKey], QStringLiteral("CUSTLISTQVCUSTFMT"));
    tree.top.GetFontIniPath();
    EXPECT_EQ(tree.top.m_settingsFiles[xfFormatModel::FontKey], QStringLiteral("CUSTLIST"));

    tree.child->SetUserSetting(0); // 0 is never written
    // The default of -7 comes back, which shows that no entry exists for the key.
    EXPECT_EQ(xfGetProfileIntFromFile(font, QStringLiteral("SezioneUtente"), QStringLiteral("CUSTLISTQVCUSTFMT"), -7), -7);
    tree.child->SetUserSetting(14);
    EXPECT_EQ(xfGetProfileIntFromFile(font, QStringLiteral("SezioneUtente"), QStringLiteral("CUSTLISTQVCUSTFMT"), 0), 14);
    EXPECT_EQ(tree.child->GetUserSetting(), 14);

    EXPECT_FALSE(tree.top.GetNavbarSetting());
    tree.top.SetNavbarSetting(true);
    EXPECT_TRUE(tree.top.GetNavbarSetting());
    EXPECT_TRUE(tree.top.IsUserSettingOn());
    tree.top.SetUserSettingOn(false);
    EXPECT_FALSE(tree.top.IsUserSettingOn());

    // A library that is not an IBM i name never becomes a folder: the
    // defaults apply and nothing is written.
    for (const char* bad : {"../ESCAPE", "", "QV/DEMO", "1LIB", ".."}) {
        xfFormatModel other;
        other.m_header[xfFormatModel::DisplayFileLibrary] = QString::fromLatin1(bad);
        other.m_header[xfFormatModel::DisplayFileName] = QStringLiteral("CUSTLIST");
        EXPECT_TRUE(other.GetFontIniPath().isEmpty()) << bad;
        EXPECT_FALSE(other.GetNavbarSetting());
        EXPECT_TRUE(other.IsUserSettingOn());
        // With no path to write to, the setter has no effect and the next read still gives the
        // default.
        other.SetNavbarSetting(true);
        EXPECT_FALSE(other.GetNavbarSetting());
    }
}

TEST(FormatModelSession, ValuesDocumentFillsAnswerFormats)
{
    Tree tree;
    auto* constant = new xfFieldModel(QStringLiteral("LABEL"), QLatin1Char('A'));
    // Control type 2 is a constant: the document has a LABEL element, but the field keeps "Nome".
    constant->DefW().m_ControlType = 2;
    constant->SetValue(QStringLiteral("Nome"), false);
    tree.child->AddField(constant);
    const QString path = qv::test::freshFolder(QStringLiteral("values")) + QStringLiteral("/values.xml");
    // MISSING has no field and QVOTHER has no format in the tree. Both are passed over without
    // making the call fail; only a file that cannot be read returns false.
    ASSERT_TRUE(qv::test::writeFile(path, "<?xml version=\"1.0\"?><QVDOC><QVCUSTFMT><NAME>Bianchi</NAME>"
                                          "<LABEL>changed</LABEL><MISSING>x</MISSING></QVCUSTFMT>"
                                          "<QVOTHER><NAME>y</NAME></QVOTHER></QVDOC>"));
    EXPECT_TRUE(tree.top.ApplyValuesDocument(path));
    EXPECT_EQ(tree.name->m_value, QStringLiteral("Bianchi"));
    EXPECT_EQ(constant->m_value, QStringLiteral("Nome"));
    EXPECT_FALSE(tree.top.ApplyValuesDocument(path + QStringLiteral(".missing")));
}
