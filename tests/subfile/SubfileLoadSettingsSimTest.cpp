// What the customer list brings back when it loads again in the same job:
// the filter and the subfile setting the user chose before, as the
// "SubfileSettings" setting allows; the filter pane emptied when the job
// holds no filter; the host's own column layout when it asks for it.
#include "SubfileGridDemoSupport.h"

#include "environment/xfEnvironmentLoading.h"
#include "environment/xfProfileSettings.h"
#include "model/xfAttribute.h"
#include "model/xfSflFilterList.h"
#include "model/xfSflSetting.h"
#include "model/xfSflSettingsManager.h"
#include "model/xfSubfileRow.h"
#include "platform/PrivateProfile.h"
#include "subfile/xfFiltersGrid.h"
#include "subfile/xfSplitterControl.h"

#include <QJsonObject>

#include <functional>
#include <utility>

namespace qv::test {
namespace {

// A copy of the simulator's demo data without its run-time folders:
// settings saved on the host land in the copy, not in the source tree.
QString copyDemoData()
{
    const QString target = demoDataCopy();
    QDir().mkpath(target + QStringLiteral("/ifs/quovane400/temp"));
    return target;
}

class SubfileLoadSettingsSim : public SubfileGridDemoSim
{
protected:
    void SetUp() override
    {
        const QString data = copyDemoData();
        if (!data.isEmpty())
            m_simArguments << QStringLiteral("--data") << data;
        SubfileGridDemoSim::SetUp();
    }

    // The switch as a user leaves it in the client's settings file (null:
    // not there at all), read as the client reads it at start-up.
    void useSetting(const char* value)
    {
        if (value)
            xfWritePrivateProfileString(QStringLiteral("SezioneUtente"), QStringLiteral("SubfileSettings"),
                                        QString::fromLatin1(value), QStringLiteral("xf400.ini"));
        xfLoadEnvironmentSettings(QStringLiteral("QUOVANE400"));
        useDemoUser(*m_env, m_sim.port());
    }
    QString storedSetting() const
    {
        QString out;
        xfGetPrivateProfileString(QStringLiteral("SezioneUtente"), QStringLiteral("SubfileSettings"), QString(), out,
                                  8192, QStringLiteral("xf400.ini"));
        return out;
    }

    // F12 back to the menu, then "1" and Enter: the list again, in the
    // same job.
    xfSubfileControlEx* reopenList()
    {
        EXPECT_TRUE(pressKey(host.get(), Qt::Key_F12));
        if (!host->findChild<QWidget*>(QStringLiteral("QVMENUFMTCHOICE")))
            return nullptr;
        EXPECT_TRUE(typeKeys(host.get(), QStringLiteral("1")));
        EXPECT_TRUE(pressKey(host.get(), Qt::Key_Return));
        return host->findChild<xfSubfileControlEx*>();
    }

    // The key of the list in the job's saved filters and settings.
    static void keyOf(xfSubfileModel* model, QString& displayFile, QString& owner)
    {
        displayFile = model->GetParentFormat()->m_header[xfFormatModel::DisplayFileName];
        auto* ownerFormat = dynamic_cast<xfFormatModel*>(model->GetOwnerModel());
        owner = ownerFormat ? ownerFormat->m_Name : model->GetParentFormat()->m_Name;
    }
    // A filter on the city kept by the job, as the filter pane's Enter
    // leaves it.
    void saveCityFilter(xfSubfileModel* model, const QString& city)
    {
        auto field = std::make_unique<xfSflFilterField>();
        field->m_name = QStringLiteral("CITY");
        field->m_condition = city;
        auto row = std::make_unique<xfSflFilterRow>();
        row->m_fields.push_back(std::move(field));
        auto list = std::make_unique<xfSflFilterList>();
        list->m_rows.push_back(std::move(row));
        QString displayFile;
        QString owner;
        keyOf(model, displayFile, owner);
        job->PushSflFilter(displayFile, owner, model->m_Name, std::move(list));
    }

    // The selections the simulator read pages with, in order.
    QStringList pageSelections() const
    {
        QStringList out;
        for (const QJsonObject& o : simtest::readRequestLog(m_log))
            if (o.value(QStringLiteral("action")).toString() == QLatin1String("READSUBFILE"))
                out << o.value(QStringLiteral("note")).toString().section(QLatin1Char(' '), 2);
        return out;
    }

    static QStringList column(xfSubfileModel* model, const char* name)
    {
        QStringList out;
        for (int r = 0; r < model->GetRowCount(); ++r)
            if (xfSubfileRow* row = model->GetRow(r))
                for (xfFieldModel* f : row->Fields())
                    if (f->IsName(QLatin1String(name))) {
                        out << f->GetValue().trimmed();
                        break;
                    }
        return out;
    }
};

// The pages of the list are read with the host's conditions (the QVMODE
// road); the job's saved filter goes with them only when the setting is on.
TEST_F(SubfileLoadSettingsSim, TheSettingDecidesWhetherTheSavedFilterGoesWithThePageRead)
{
    struct Case
    {
        const char* stored; // null: the key is missing
        bool filtered;
    };
    const Case cases[] = {{nullptr, false}, {"FALSE", false}, {"TRUE", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(missing)");
        useSetting(c.stored);
        // A missing key is written back with its default.
        EXPECT_EQ(storedSetting(), QLatin1String(c.stored ? c.stored : "FALSE"));
        m_env->m_hostTextMode = 1;
        xfSubfileControlEx* grid = openCustomerList();
        ASSERT_NE(grid, nullptr);
        saveCityFilter(grid->GetSubfileModel(), QStringLiteral("ROMA"));
        const qsizetype before = pageSelections().size();
        grid = reopenList();
        ASSERT_NE(grid, nullptr);
        const QStringList reads = pageSelections().mid(before);
        ASSERT_FALSE(reads.isEmpty()) << "the list was not read from the host";
        EXPECT_EQ(reads.first().contains(QLatin1String("QVCUSTSFLCITY")) && reads.first().contains(QLatin1String("ROMA")),
                  c.filtered)
            << reads.first().toStdString();
        const QStringList cities = column(grid->GetSubfileModel(), "CITY");
        ASSERT_FALSE(cities.isEmpty());
        EXPECT_EQ(cities.count(QStringLiteral("ROMA")) == cities.size(), c.filtered) << cities.join(',').toStdString();
    }
}

// A setting saved on the host and remembered by the job comes back when the
// grid loads the list again, and holds against the host's own order.
TEST_F(SubfileLoadSettingsSim, TheJobsSavedSettingSortsTheListWhenItLoadsAgain)
{
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "on" : "off");
        useSetting(on ? "TRUE" : "FALSE");
        xfSubfileControlEx* grid = openCustomerList();
        ASSERT_NE(grid, nullptr);
        xfSubfileModel* model = grid->GetSubfileModel();
        const QStringList hostOrder = column(model, "NAME");
        ASSERT_GT(hostOrder.size(), 2);
        QStringList byName = hostOrder;
        byName.sort();
        ASSERT_NE(byName, hostOrder) << "the demo list already comes sorted by name";

        const QString file = freshFolder(QStringLiteral("setting")) + QStringLiteral("/setting.xml");
        writeFile(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QVDOC><QVHEAD><SETTINGS><SETTING>"
                        "<S>602=R(NAME;);</S></SETTING></SETTINGS></QVHEAD></QVDOC>\n");
        xfSflSettingsManager saver(model, nullptr);
        ASSERT_EQ(saver.SaveSettingsOnHost(1, true, QString(), QString(), QString(), QStringLiteral("QVDEMO"),
                                           QStringLiteral("PER NOME"), file, false),
                  1);
        ASSERT_GT(model->GetSettingsA().GetSize(), 0);
        QString displayFile;
        QString owner;
        keyOf(model, displayFile, owner);
        job->PushSflSettings(displayFile, owner, model->m_Name, *model->GetSettingsA().GetAt(0));

        grid = reopenList();
        ASSERT_NE(grid, nullptr);
        model = grid->GetSubfileModel();
        const QStringList names = column(model, "NAME");
        ASSERT_EQ(names.size(), hostOrder.size());
        EXPECT_EQ(names == byName, on) << names.mid(0, 5).join(',').toStdString();
        // Applied as the user's own: the host's sort no longer overrides it.
        EXPECT_EQ(model->m_settingsBarInForce != 0, on);
    }
}

// The filter pane shows the job's filter after a load, and nothing once the
// job holds none (the user cleared it), whatever was typed in it before.
TEST_F(SubfileLoadSettingsSim, TheFilterPaneFollowsTheJobsFilterAtLoad)
{
    xfSubfileControlEx* grid = openCustomerList();
    ASSERT_NE(grid, nullptr);
    auto* splitter = dynamic_cast<xfSplitterControl*>(grid->GetFormatViewport());
    ASSERT_NE(splitter, nullptr);
    xfSubfileModel* model = grid->GetSubfileModel();
    const auto typedCity = [&]() -> QString {
        xfSubfileRow* row = model->m_filterRows.GetSize() > 0 ? model->m_filterRows.GetAt(0) : nullptr;
        if (!row)
            return QStringLiteral("(no filter row)");
        for (xfFieldModel* f : row->Fields())
            if (f->IsName(QStringLiteral("CITY")))
                return f->GetValue().trimmed();
        return QStringLiteral("(no city cell)");
    };
    struct Case
    {
        const char* name;
        std::function<void()> jobFilter;
        QString shown;
    };
    const Case cases[] = {
        {"saved", [&] { saveCityFilter(model, QStringLiteral("MILANO")); }, QStringLiteral("MILANO")},
        {"cleared", [&] { model->ClearSflFilter(); }, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(model->m_filterRows.GetSize(), 0);
        for (xfFieldModel* f : model->m_filterRows.GetAt(0)->Fields())
            if (f->IsName(QStringLiteral("CITY")))
                model->m_filterRows.GetAt(0)->SetFieldValue(f, QStringLiteral("TORINO"), true);
        c.jobFilter();
        // What a model update runs.
        splitter->DoDataExchange(0);
        EXPECT_EQ(typedCity(), c.shown);
    }
}

// A format that asks for the host's layout (708 "1") gets the host's column
// order (701) at every load, over the order the user saved.
TEST_F(SubfileLoadSettingsSim, TheHostsLayoutIsLaidOutAgainAtLoad)
{
    xfSubfileControlEx* grid = openCustomerList();
    ASSERT_NE(grid, nullptr);
    xfSubfileModelEx* model = grid->GetSubfileModelEx();
    const auto firstColumn = [&]() -> QString {
        xfFieldModel* f = model->GetColumnCellField(0);
        return f ? f->m_Name : QString();
    };
    ASSERT_NE(firstColumn(), QStringLiteral("NAME"));
    for (const auto& [id, rule] : {std::pair{701, "R(NAME;CODE;)"}, std::pair{708, "R(1)"}}) {
        auto attribute = std::make_unique<xfAttribute>(id, QString::fromLatin1(rule));
        attribute->ParseRule();
        model->SetAttribute(std::move(attribute));
    }
    grid->DoDataExchange(0);
    EXPECT_EQ(firstColumn(), QStringLiteral("NAME"));
    EXPECT_EQ(grid->GetColCount() - 1, model->GetDisplayColumnCount());
}

} // namespace
} // namespace qv::test
