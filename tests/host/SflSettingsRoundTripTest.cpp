// Subfile settings and filters saved from the client, read back and
// deleted, against the real simulator over loopback HTTP.
#include "model/xfSflSettingsManager.h"

#include "common/SimHarness.h"
#include "common/TestSupport.h"
#include "foundation/xfFileHelpers.h"
#include "host/xfQuovane400Session.h"
#include "host/xfXmlHelpers.h"
#include "model/xfFiltersGridField.h"
#include "model/xfFormatModel.h"
#include "model/xfSflSetting.h"
#include "model/xfSubfileModelEx.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace simtest;

namespace {

// The demo's customer list: display file QVDEMO/CUSTLIST with the subfile
// QVCUSTSFL.
class SflSettingsRoundTripTest : public ::testing::Test
{
protected:
    // Works bottom up: data folder, simulator, session, then the model that uses the session. A
    // failed ASSERT in here makes gtest skip the test body but still run TearDown, which therefore
    // has to cope with a root that was never made.
    void SetUp() override
    {
        data = makeDataFolder();
        // This is one of the two folders that leftovers() scans. QDirIterator finds nothing in a
        // missing folder just as in an empty one, so it has to exist before the simulator starts
        // for the check to mean something.
        QDir().mkpath(data + QStringLiteral("/ifs/quovane400/temp"));
        logFile = qv::test::freshFolder(QStringLiteral("simlog")) + QStringLiteral("/requests.log");
        // The mode is set by a free function and not on the session, so it outlives the fixture.
        // TearDown puts it back to 0 for the next test.
        xfSetXmlUtf8Mode(1);
        QString error;
        ASSERT_TRUE(sim.start({QStringLiteral("--data"), data, QStringLiteral("--log"), logFile}, &error))
            << error.toStdString();
        session = simtest::connectSession(sim, QStringLiteral("TESTER"), QStringLiteral("Pa55-w0rd!"));
        ASSERT_TRUE(session);

        root = std::make_unique<xfFormatModel>();
        root->SetName(QStringLiteral("CUSTLIST"));
        // These header entries identify the display file to the settings code. The refusal test
        // overwrites DisplayFileName to provoke an error.
        root->m_header[xfFormatModel::DisplayFileName] = QStringLiteral("CUSTLIST");
        root->m_header[xfFormatModel::DisplayFileLibrary] = QStringLiteral("QVDEMO");
        root->m_header[xfFormatModel::JobKey] = QStringLiteral("123456QPADEV0001");
        // The model gets a bare pointer while the fixture keeps the ownership, so the session has
        // to outlive root.
        root->SetSession(session.get(), false);
        subfile = new xfSubfileModelEx;
        subfile->SetName(QStringLiteral("QVCUSTSFL"));
        root->AddFormat(subfile);
        // The two field names have to match those in the stored XML of the tests, or applying a
        // setting or a filter would find no field.
        auto* code = new xfFieldModel(QStringLiteral("QVCUSTSFLCODE"), QLatin1Char('N'));
        auto* name = new xfFieldModel(QStringLiteral("QVCUSTSFLNAME"), QLatin1Char('A'));
        name->DefW().m_XPos = 13;
        subfile->AddField(code);
        subfile->AddField(name);
        local = qv::test::freshFolder(QStringLiteral("local"));
    }
    // Drops the model while the session it points to is still alive. The session and the simulator
    // go afterwards with the fixture's members.
    void TearDown() override
    {
        root.reset();
        xfSetXmlUtf8Mode(0);
    }

    // Reads the whole log again at each call, so the result reflects the requests logged up to
    // that moment, in the order of the lines. Each line is one JSON object, and the empty piece
    // after the last line break is skipped.
    QStringList loggedActions() const
    {
        QStringList out;
        for (const QByteArray& l : qv::test::readFile(logFile).split('\n'))
            if (!l.isEmpty())
                out << QJsonDocument::fromJson(l).object().value(QStringLiteral("action")).toString();
        return out;
    }
    // Temporary files of the client (but the session's own answer file)
    // and uploads left in the host's folder.
    QStringList leftovers() const
    {
        QStringList out;
        for (const QString& folder : {xfGetPrivateTempFolder(), data + QStringLiteral("/ifs/quovane400/temp")}) {
            // Without the Subdirectories flag the search stays at the top level of each folder.
            QDirIterator it(folder, QDir::Files);
            while (it.hasNext()) {
                const QString path = it.next();
                // Canonical paths make two spellings of one file compare equal, for instance
                // through a symbolic link. If the answer file does not exist its canonical path is
                // empty, which matches no file found here.
                if (QFileInfo(path).canonicalFilePath() != QFileInfo(session->m_responseFile).canonicalFilePath())
                    out << path;
            }
        }
        return out;
    }
    QString writeLocal(const QString& file, const QByteArray& content)
    {
        const QString path = local + QLatin1Char('/') + file;
        qv::test::writeFile(path, content);
        return path;
    }

    // Members are destroyed from the bottom up: the model first, then the session, then the
    // simulator it talks to. Keep this order when adding members.
    QString data;
    QString logFile;
    QString local;
    SimProcess sim;
    std::unique_ptr<xfQuovane400Session> session;
    std::unique_ptr<xfFormatModel> root;
    xfSubfileModelEx* subfile = nullptr; // owned by root
};

// One setting goes through its whole life: saved, read back by a second manager, applied to the
// subfile, deleted and looked for again. Separate managers make sure that no step is satisfied by
// what an earlier one still holds in memory.
TEST_F(SflSettingsRoundTripTest, SavedSettingReadsBackUnchangedAndIsDeleted)
{
    // The description carries an apostrophe and the escaped characters &amp;, &lt; and &gt;, so a
    // missing or doubled unescaping on the way back shows up in the comparison with the plain text
    // below.
    const QByteArray stored = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<QVDOC><QVHEAD><SETTINGS><SETTING Description=\"O'Neil's &amp; Co &lt;view&gt;\">"
                              "<S>602=R(QVCUSTSFLNAME;);603=R(QVCUSTSFLCODE;);</S>"
                              "</SETTING></SETTINGS></QVHEAD></QVDOC>\n";
    const QString file = writeLocal(QStringLiteral("settings.xml"), stored);
    xfSflSettingsManager saver(subfile, nullptr);
    // The first argument chooses the list: 1 fills GetSettingsA, 2 fills GetSettingsB in the
    // filter test. The name passed here is independent of the Description inside the file.
    ASSERT_EQ(saver.SaveSettingsOnHost(1, true, QString(), QString(), QString(), QStringLiteral("TESTER"),
                                       QStringLiteral("O'NEIL VIEW"), file, true),
              1);
    // An ASSERT, because GetAt(0) on the next line needs an entry.
    ASSERT_EQ(subfile->GetSettingsA().GetSize(), 1);
    xfSflSetting* setting = subfile->GetSettingsA().GetAt(0);
    EXPECT_EQ(setting->m_name, QStringLiteral("O'NEIL VIEW"));
    EXPECT_FALSE(setting->m_value.isEmpty());
    EXPECT_EQ(setting->m_attribute.m_identifier, 7001);
    EXPECT_EQ(setting->m_attribute.m_user, QStringLiteral("TESTER"));
    // Upload, host program, cached definition renewed, upload removed.
    const QStringList actions = loggedActions();
    EXPECT_TRUE(actions.contains(QStringLiteral("QVCMDEXC"))) << actions.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();

    xfSflSettingsManager reader(subfile, setting);
    reader.LoadSettings(setting, 0, nullptr);
    EXPECT_EQ(reader.GetText(), QStringLiteral("602=R(QVCUSTSFLNAME;);603=R(QVCUSTSFLCODE;);"));
    EXPECT_EQ(reader.GetDescription(), QStringLiteral("O'Neil's & Co <view>"));
    EXPECT_TRUE(leftovers().isEmpty());

    // The stored setting applied to the subfile sorts and groups it.
    subfile->ApplySflSettingAttributes(setting);
    // The order comes from the 602 entry alone: 602=R(QVCUSTSFLNAME;) gives one name, and the
    // field of the 603 entry does not join this list.
    EXPECT_EQ(subfile->m_orderFieldNames, QStringList{QStringLiteral("QVCUSTSFLNAME")});

    xfSflSettingsManager deleter(subfile, setting);
    EXPECT_EQ(deleter.DeleteSettings(), 1);
    xfSflSettingsManager again(subfile, setting);
    again.LoadSettings(setting, 0, nullptr);
    EXPECT_TRUE(again.GetText().isEmpty());
}

TEST_F(SflSettingsRoundTripTest, SavedFilterFillsTheFilterRows)
{
    subfile->BuildFilterRows();
    const QByteArray stored = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<QVDOC><QVHEAD><ROWS><ROW><F O=\"QVCUSTSFLNAME\">O'NEIL</F></ROW>"
                              "<ROW><F O=\"QVCUSTSFLCODE\" A=\"Y\">QVCUSTSFLCODE &gt; 100</F></ROW></ROWS>"
                              "</QVHEAD></QVDOC>\n";
    const QString file = writeLocal(QStringLiteral("filters.xml"), stored);
    xfSflSettingsManager saver(subfile, nullptr);
    ASSERT_EQ(saver.SaveSettingsOnHost(2, true, QString(), QString(), QString(), QStringLiteral("TESTER"),
                                       QStringLiteral("BIG ONES"), file, true),
              1);
    ASSERT_EQ(subfile->GetSettingsB().GetSize(), 1);
    EXPECT_TRUE(subfile->HasFlaggedSflSetting());

    // Emptied first, so that the values checked below can come only from the stored filter.
    subfile->ClearFilterRows();
    // Picks the setting, writes its values into the rows and remembers it as the current one,
    // which GetSflSetting returns below. Each ROW of the file fills the row at the same index: the
    // name goes to row 0, the code to row 1.
    EXPECT_EQ(subfile->ApplyBestSflSetting(), 1);
    xfSubfileRow* first = subfile->m_filterRows.GetAt(0);
    xfSubfileRow* second = subfile->m_filterRows.GetAt(1);
    EXPECT_EQ(first->FindField(QStringLiteral("QVCUSTSFLNAME"))->GetValueText(), QStringLiteral("O'NEIL"));
    // The cast is needed to reach m_advanced, which the A="Y" of the stored field turns into 1. It
    // is unchecked and relies on the filter rows holding fields of this type.
    auto* code = static_cast<xfFiltersGridField*>(second->FindField(QStringLiteral("QVCUSTSFLCODE")));
    EXPECT_EQ(code->GetValueText(), QStringLiteral("QVCUSTSFLCODE > 100"));
    EXPECT_EQ(code->m_advanced, 1);
    EXPECT_EQ(subfile->GetSflSetting()->m_name, QStringLiteral("BIG ONES"));
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(SflSettingsRoundTripTest, RefusedSaveLeavesTheModelAndNoFiles)
{
    // The host program refuses an entry without a name and a display-file
    // name that is no object name: nothing is stored, nothing is left.
    const QString file = writeLocal(QStringLiteral("settings.xml"), "<QVDOC/>");
    // Each case breaks one rule and keeps the other: a good display file with an empty name, then
    // a file name starting with a digit with a good entry name.
    const struct
    {
        const char* displayFile;
        const char* name;
    } cases[] = {{"CUSTLIST", ""}, {"9CUSTLIST", "X"}};
    for (const auto& c : cases) {
        // The change stays in the header for the rest of the loop. It needs no undoing, since
        // gtest builds a new fixture for each test.
        root->m_header[xfFormatModel::DisplayFileName] = QString::fromLatin1(c.displayFile);
        xfSflSettingsManager saver(subfile, nullptr);
        EXPECT_EQ(saver.SaveSettingsOnHost(1, true, QString(), QString(), QString(), QStringLiteral("TESTER"),
                                           QString::fromLatin1(c.name), file, false),
                  0)
            << c.displayFile << " " << c.name;
        EXPECT_EQ(subfile->GetSettingsA().GetSize(), 0);
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();
    }
}

} // namespace
