// Subfile settings applied from the grid menu on the demo customer list:
// 7000 + n applies a stored setting (from the host, reloading where the list
// reads its own pages, and kept in the job), 9221 goes back to the host's own
// order, and the default setting of the highest priority is the one taken.
#include "SubfileGridDemoSupport.h"

#include "model/xfSflSetting.h"
#include "model/xfSflSettingsManager.h"
#include "model/xfSubfileRow.h"

#include <QJsonObject>

namespace qv::test {
namespace {

class SubfileSettingsApplySim : public SubfileGridDemoSim
{
protected:
    void SetUp() override
    {
        const QString data = demoDataCopy();
        if (!data.isEmpty()) {
            QDir().mkpath(data + QStringLiteral("/ifs/quovane400/temp"));
            m_simArguments << QStringLiteral("--data") << data;
        }
        SubfileGridDemoSim::SetUp();
    }

    // A setting saved on the host for the demo user: its settings text.
    void saveSetting(xfSubfileModel* model, const char* name, const char* text, bool isDefault,
                     const QString& user = QStringLiteral("QVDEMO"), const QString& company = QString())
    {
        const QString file = freshFolder(QStringLiteral("setting")) + QStringLiteral("/setting.xml");
        ASSERT_TRUE(xfWriteSettingsFile(file, text));
        xfSflSettingsManager saver(model, nullptr);
        ASSERT_EQ(saver.SaveSettingsOnHost(1, true, company, QString(), QString(), user, QString::fromUtf8(name), file,
                                           isDefault),
                  1);
    }
    static bool xfWriteSettingsFile(const QString& file, const char* text)
    {
        return writeFile(file, QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QVDOC><QVHEAD><SETTINGS>"
                                          "<SETTING><S>")
                                   + text + "</S></SETTING></SETTINGS></QVHEAD></QVDOC>\n");
    }

    static QStringList column(xfSubfileModel* model, const char* name)
    {
        QStringList out;
        for (int r = 0; r < model->GetRowCount(); ++r)
            if (xfSubfileRow* row = model->GetRow(r); row && !row->m_folder && !row->m_summary)
                for (xfFieldModel* f : row->Fields())
                    if (f->IsName(QLatin1String(name))) {
                        out << f->GetValue().trimmed();
                        break;
                    }
        return out;
    }
    int settingIndex(xfSubfileModel* model, const char* name) const
    {
        const xfSflSettingList& list = model->GetSettingsA();
        for (qsizetype i = 0; i < list.GetSize(); ++i)
            if (list.GetAt(i)->m_name == QLatin1String(name))
                return int(i);
        return -1;
    }
    xfSubfileControlEx* reopenList()
    {
        EXPECT_TRUE(pressKey(host.get(), Qt::Key_F12));
        EXPECT_TRUE(typeKeys(host.get(), QStringLiteral("1")));
        EXPECT_TRUE(pressKey(host.get(), Qt::Key_Return));
        return host->findChild<xfSubfileControlEx*>();
    }
};

// An index past the list's end does nothing: no request, no change.
TEST_F(SubfileSettingsApplySim, AnEntryPastTheEndDoesNothing)
{
    xfSubfileControlEx* grid = openCustomerList();
    ASSERT_NE(grid, nullptr);
    xfSubfileModel* model = grid->GetSubfileModel();
    saveSetting(model, "PER NOME", "602=R(NAME;);", false);
    const int entries = int(model->GetSettingsA().GetSize());
    ASSERT_GT(entries, 0);
    const int requests = int(simtest::readRequestLog(m_log).size());
    EXPECT_TRUE(grid->OnGridMenuCommand(7000 + entries));
    EXPECT_EQ(int(simtest::readRequestLog(m_log).size()), requests);
    EXPECT_EQ(model->m_settingsBarInForce, 0);
}

// In the mode where lists read their own pages, 7000 reloads the list in
// the setting's order and the job keeps the entry; when the list shows
// again the setting is loaded once for the showing, not for each page read.
TEST_F(SubfileSettingsApplySim, ApplyingReloadsAndTheJobKeepsItOncePerShowing)
{
    readDemoProfile();
    if (HasFatalFailure())
        return;
    // "SubfileSettings" of "SezioneUtente" on, as the user's settings file
    // holds it.
    m_env->m_subfileSettings = 1;
    xfSubfileControlEx* grid = openCustomerList();
    ASSERT_NE(grid, nullptr);
    xfSubfileModel* model = grid->GetSubfileModel();
    const QStringList hostOrder = column(model, "NAME");
    ASSERT_GT(hostOrder.size(), 2);
    saveSetting(model, "PER NOME", "602=R(NAME;);", false);
    const int n = settingIndex(model, "PER NOME");
    ASSERT_GE(n, 0);

    const int reads = count("READSUBFILE");
    EXPECT_TRUE(grid->OnGridMenuCommand(7000 + n));
    EXPECT_GT(count("READSUBFILE"), reads);
    model = grid->GetSubfileModel();
    EXPECT_EQ(model->m_orderFieldNames, QStringList{QStringLiteral("NAME")});
    QStringList names = column(model, "NAME");
    QStringList sorted = names;
    sorted.sort();
    EXPECT_EQ(names.join(QLatin1Char('|')).toStdString(), sorted.join(QLatin1Char('|')).toStdString());
    QString displayFile;
    QString owner;
    ASSERT_TRUE(xfSubfileStateKey(model, displayFile, owner));
    xfSflSetting* kept = job->FindSflSettings(displayFile, owner, model->m_Name);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->m_name, QLatin1String("PER NOME"));

    // Shown again: the kept setting is loaded once, and a further page read
    // of the same showing does not load it again.
    const int loadsBefore = count("GETDFT");
    grid = reopenList();
    ASSERT_NE(grid, nullptr);
    model = grid->GetSubfileModel();
    EXPECT_EQ(count("GETDFT"), loadsBefore + 1);
    names = column(model, "NAME");
    sorted = names;
    sorted.sort();
    EXPECT_EQ(names.join(QLatin1Char('|')).toStdString(), sorted.join(QLatin1Char('|')).toStdString());
    model->GetParentFormat()->LoadSubfileData(model);
    EXPECT_EQ(count("GETDFT"), loadsBefore + 1);
}

// 9221 on a subfile the host gave no settings: no grouping, no totals, no
// sort; the subfile is the host's to drive again.
TEST_F(SubfileSettingsApplySim, ResetWithoutHostSettingsClearsEverything)
{
    xfSubfileControlEx* grid = openCustomerList();
    ASSERT_NE(grid, nullptr);
    xfSubfileModel* model = grid->GetSubfileModel();
    model->GetSflSetting()->m_attribute.m_rule.clear();
    model->m_settingsBarInForce = 0;
    model->ApplyAttributeText(QStringLiteral("603=R(CITY;C:1;);602=R(CITY;NAME;);607=R(BAL<SUM>;);"));
    ASSERT_FALSE(model->m_orderFieldNames.isEmpty());
    model->m_settingsBarInForce = 1;
    model->GetSflSetting()->m_attribute.m_rule.clear();
    EXPECT_TRUE(grid->OnGridMenuCommand(9221));
    EXPECT_TRUE(model->m_orderFieldNames.isEmpty());
    EXPECT_TRUE(model->m_groupFieldNames.isEmpty());
    EXPECT_TRUE(model->m_summaryFields.IsEmpty());
    EXPECT_EQ(model->m_settingsBarInForce, 0);
}

// The default setting with the most keys wins; between equals the later.
TEST_F(SubfileSettingsApplySim, TheDefaultOfHighestPriorityIsApplied)
{
    xfSubfileControlEx* grid = openCustomerList();
    ASSERT_NE(grid, nullptr);
    xfSubfileModel* model = grid->GetSubfileModel();
    saveSetting(model, "ALFA", "602=R(NAME;);", true);
    saveSetting(model, "BETA", "602=R(CITY;);", true);
    saveSetting(model, "ZETA", "602=R(CODE;);", true, QString(), QStringLiteral("01"));
    saveSetting(model, "OMEGA", "602=R(BAL;);", false);
    grid->ApplyDefaultSubfileSetting();
    EXPECT_EQ(model->m_orderFieldNames, QStringList{QStringLiteral("CITY")});
}

} // namespace
} // namespace qv::test
