// The demo program's pictures and charts against the gateway simulator:
// option 2 of the menu opens DEMOINFO; its picture arrives through the
// objects cache (the broker's fetch done here with the client's own IFS
// request) and is drawn at the next poll; the chart field fetches its data
// document each time its format is shown anew; the sales list is charted
// beside its grid.
#include "DemoSimSupport.h"

#include "common/KeyboardSupport.h"
#include "common/SimHarness.h"
#include "common/UiTestSupport.h"
#include "controls/xfFieldController.h"
#include "controls/xfStaticImageControl.h"
#include "controls/xfStaticSWFGraphControl.h"
#include "environment/xfDrawingStyle.h"
#include "environment/xfImgTextMap.h"
#include "host/xfQuovane400Session.h"
#include "model/xfFieldModel.h"
#include "model/xfSubfileModel.h"
#include "model/xfTimerEvent.h"
#include "queries/core/xfObjectURL.h"
#include "subfile/xfChartControl.h"
#include "subfile/xfSplitterControl.h"
#include "subfile/xfSubfileControl.h"
#include "views/xfController.h"
#include "views/xfFormatViewport.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFile>
#include <QJsonObject>
#include <QTest>

using namespace qv::test;

namespace {

const QString kPicture = QStringLiteral("/QVDEMO/IMMAGINI/BLOCCHI.JPG");

// The values of each bar set of a chart, by set label.
QMap<QString, QList<double>> seriesOf(QChart* chart)
{
    QMap<QString, QList<double>> out;
    if (!chart)
        return out;
    for (QAbstractSeries* series : chart->series())
        if (auto* bars = qobject_cast<QBarSeries*>(series))
            for (QBarSet* set : bars->barSets()) {
                QList<double> values;
                for (int i = 0; i < set->count(); ++i)
                    values << set->at(i);
                out.insert(set->label(), values);
            }
    return out;
}

bool near(const QColor& a, const QColor& b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

class DemoInfoSim : public DemoViewSimTest
{
protected:
    void openInfo()
    {
        xfInstallFieldController();
        ASSERT_TRUE(openDemoMenu(job));
        viewport = std::make_unique<xfFormatViewport>();
        showInHost(host, *viewport, job->GetRootFormat());
        host->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
        ASSERT_TRUE(typeKeys(host.get(), QStringLiteral("2")));
        ASSERT_TRUE(pressKey(host.get(), Qt::Key_Return));
        ASSERT_EQ(count("PROCEED"), 1);
    }
    template <class T>
    T* widget(const char* name) const
    {
        return host->findChild<T*>(QLatin1String(name));
    }
    // The IFS objects the client asked for with `action`, in order.
    QStringList objects(const char* action) const
    {
        QStringList out;
        for (const QJsonObject& o : simtest::readRequestLog(m_log))
            if (o.value(QStringLiteral("action")).toString() == QLatin1String(action))
                out << o.value(QStringLiteral("object")).toString();
        return out;
    }
    // What the object broker does for the waiting picture: fetches it into
    // the cache and marks it ready.
    void deliverPicture()
    {
        xfObjectURL url(kPicture, QStringLiteral("QVDEMO"));
        QString cache;
        ASSERT_TRUE(url.GetCachePath(kPicture, cache));
        ASSERT_TRUE(url.FetchIFSObject(*job->GetSession(), kPicture, cache));
        QString ready;
        url.BuildMarkerFileName(cache, QStringLiteral(".rdy"), ready);
        QFile marker(ready);
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    }
};

TEST_F(DemoInfoSim, OptionTwoShowsThePictureOnceItArrivedTheIconsTheChartAndTheChartedList)
{
    openInfo();
    // The sales list's chart read its records when the list got them,
    // whether or not a paint came first.
    auto* pane = host->findChild<xfChartControl*>();
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->IsDataLoaded());
    auto* image = widget<xfStaticImageControl>("QVINFOIMMAGINE");
    ASSERT_NE(image, nullptr) << dumpWidgetTree(host.get()).toStdString();
    // Not in the cache yet: nothing drawn, a polling event, the viewport's
    // timer running.
    EXPECT_EQ(image->GetShown(), xfStaticImageControl::Shown::Nothing);
    xfFieldModel* field = image->GetFieldModel();
    ASSERT_EQ(field->GetTimerEvents().size(), 1u);
    deliverPicture();
    ASSERT_NE(image->GetController(), nullptr);
    image->GetController()->OnViewportTimer(image);
    EXPECT_TRUE(field->GetTimerEvents().empty());
    ASSERT_EQ(image->GetShown(), xfStaticImageControl::Shown::Picture);
    EXPECT_TRUE(objects("GETIFSOBJ").contains(kPicture));

    const auto extra = [](const QWidget* w) {
        if (const auto* i = qobject_cast<const xfStaticImageControl*>(w))
            return QStringLiteral("shows %1").arg(int(i->GetShown()));
        return QString();
    };
    EXPECT_TRUE(compareWithGolden(QStringLiteral("demo_info"), dumpWidgetTree(host.get(), extra)));
    if (qEnvironmentVariableIsSet("QV_DEMO_INFO_PNG"))
        host->grab().save(qEnvironmentVariable("QV_DEMO_INFO_PNG"));

    // The 64 x 48 picture of four blocks, smaller than its field: drawn at
    // its size in the middle.
    const QImage shot = image->grab().toImage();
    const QPoint origin((image->width() - 64) / 2, (image->height() - 48) / 2);
    struct Block {
        QPoint centre;
        QColor colour;
    };
    for (const Block& b : {Block{{16, 12}, QColor(255, 0, 0)}, Block{{48, 12}, QColor(0, 192, 0)},
                           Block{{16, 36}, QColor(0, 0, 255)}, Block{{48, 36}, QColor(255, 216, 0)}})
        EXPECT_TRUE(near(QColor(shot.pixel(origin + b.centre)), b.colour, 12))
            << QColor(shot.pixel(origin + b.centre)).name().toStdString() << " for " << b.colour.name().toStdString();

    auto* icons = widget<xfStaticImageControl>("QVINFOICONE");
    ASSERT_NE(icons, nullptr);
    // The host's image texts, as the sign-on reads them.
    m_env->m_imageTexts = std::make_shared<xfImgTextMap>();
    ASSERT_EQ(m_env->m_imageTexts->Load(*job->GetSession(), QStringLiteral("QVDEMO"), m_env->GetUser(),
                                         QStringLiteral("QVDEMO")),
              1);
    EXPECT_EQ(icons->GetShown(), xfStaticImageControl::Shown::IconCodes);
    EXPECT_TRUE(icons->isVisible());
    // Each icon has its own tip, from the host's image texts.
    QStringList tips;
    for (int x = 0; x < icons->width(); ++x) {
        const QString tip = icons->TipAt(icons->mapToGlobal(QPoint(x, icons->height() / 2)));
        if (!tip.isEmpty() && !tips.contains(tip))
            tips << tip;
    }
    EXPECT_EQ(tips, (QStringList{QStringLiteral("Pratica approvata"), QStringLiteral("Pratica respinta"),
                                 QStringLiteral("Pratica da verificare")}));

    // The chart field: its data document, read back through Qt Charts.
    auto* chart = widget<xfStaticSWFGraphControl>("QVINFOGRAFICO");
    ASSERT_NE(chart, nullptr);
    auto* movie = dynamic_cast<xfChartStandIn*>(chart->GetMovieWindow());
    ASSERT_NE(movie, nullptr);
    ASSERT_NE(movie->GetWindow(), nullptr);
    EXPECT_TRUE(movie->GetWindow()->isVisible());
    EXPECT_FALSE(chart->IsLoadPending());
    const auto values = seriesOf(movie->GetChart());
    EXPECT_EQ(values.value(QStringLiteral("2025")), (QList<double>{420, 310, 180}));
    EXPECT_EQ(values.value(QStringLiteral("2026")), (QList<double>{460, 290, 240}));
    EXPECT_EQ(movie->GetChart()->title(), QStringLiteral("Vendite per area"));
    // The document names no background: the options bar's colour, on the
    // plot's pixels too.
    const quint32 bar = m_env->GetDrawingStyle(QStringLiteral("QVDEMO"))->GetOptionsBarColor();
    const QColor barColour(int(bar & 0xFF), int((bar >> 8) & 0xFF), int((bar >> 16) & 0xFF));
    EXPECT_EQ(movie->GetData().backgroundColour, barColour.name().mid(1));
    const QImage plot = movie->GetWindow()->grab().toImage();
    EXPECT_EQ(QColor(plot.pixel(4, plot.height() / 2)), barColour);

    // The sales list and its chart: four months; small values climb by 100
    // a record, 750 stays.
    EXPECT_TRUE(pane->isVisible());
    EXPECT_EQ(pane->GetChart()->title(), QStringLiteral("Vendite e resi"));
    const auto sales = seriesOf(pane->GetChart());
    EXPECT_EQ(sales.value(QStringLiteral("Vendite")), (QList<double>{120, 280, 750, 540}));
    EXPECT_EQ(sales.value(QStringLiteral("Resi")), (QList<double>{20, 135, 260, 315}));

    // F12 goes back to the menu.
    ASSERT_TRUE(pressKey(host.get(), Qt::Key_F12));
    ASSERT_EQ(count("PROCEED"), 2);
    EXPECT_NE(widget<QWidget>("QVMENUFMTCHOICE"), nullptr);
}

TEST_F(DemoInfoSim, TheChartFetchesItsDataEachShowAndItsMovieOnce)
{
    openInfo();
    auto* chart = widget<xfStaticSWFGraphControl>("QVINFOGRAFICO");
    ASSERT_NE(chart, nullptr);
    const QString data = QStringLiteral("/QUOVANE400/QVDEMO/GRAFICI/VENDITE.XML");
    const QString movie = QStringLiteral("/QUOVANE400/Res/QVCHART.SWF");
    EXPECT_EQ(objects("GETIFSOBJ").count(data), 1);
    EXPECT_EQ(objects("GETIFSOBJ").count(movie), 1);
    // Leaving the format and showing it again: the data again, the movie
    // kept; a document with "/" stays on the host.
    chart->DoDataExchange(1);
    EXPECT_TRUE(chart->IsLoadPending());
    chart->DoDataExchange(0);
    EXPECT_FALSE(chart->IsLoadPending());
    EXPECT_EQ(objects("GETIFSOBJ").count(data), 2);
    EXPECT_EQ(objects("GETIFSOBJ").count(movie), 1);
    EXPECT_TRUE(objects("RMIFSOBJ").isEmpty());

    // A document of the resource folder is read once and removed there.
    xfFieldModel* field = chart->GetFieldModel();
    field->SetValue(QStringLiteral("QVCHART.SWF;QVRESI.XML"), false);
    chart->DoDataExchange(1);
    chart->DoDataExchange(0);
    const QString once = QStringLiteral("/QUOVANE400/Res/QVRESI.XML");
    EXPECT_EQ(objects("GETIFSOBJ").count(once), 1);
    EXPECT_EQ(objects("RMIFSOBJ"), QStringList{once});
    auto* stand = dynamic_cast<xfChartStandIn*>(chart->GetMovieWindow());
    ASSERT_NE(stand, nullptr);
    // Its own background stays.
    EXPECT_EQ(stand->GetData().backgroundColour, QStringLiteral("ffffff"));
    EXPECT_EQ(seriesOf(stand->GetChart()).value(QStringLiteral("Resi")), (QList<double>{12, 7}));

    // Without ";" nothing is fetched and the load stays pending.
    field->SetValue(QStringLiteral("QVCHART.SWF"), false);
    chart->DoDataExchange(1);
    const int before = int(objects("GETIFSOBJ").size());
    chart->DoDataExchange(0);
    EXPECT_TRUE(chart->IsLoadPending());
    EXPECT_EQ(int(objects("GETIFSOBJ").size()), before);
    EXPECT_FALSE(stand->GetWindow()->isVisible());
}

// A list shown beside its chart is looked up by its name as its grid, not
// as the splitter that holds both panes.
TEST_F(DemoInfoSim, AListInPanesIsFoundByNameAsItsGrid)
{
    openInfo();
    auto* chart = host->findChild<xfChartControl*>();
    auto* splitter = host->findChild<xfSplitterControl*>();
    ASSERT_NE(chart, nullptr);
    ASSERT_NE(splitter, nullptr);
    ASSERT_NE(splitter->GetSubfileGrid(), nullptr);
    const QString name = chart->GetSubfileModel()->m_Name;
    EXPECT_EQ(viewport->FindComponentByName(name), splitter->GetSubfileGrid());
    EXPECT_EQ(viewport->FindComponentByName(QStringLiteral("NOSUCHNAME")), nullptr);
}

TEST_F(DemoInfoSim, TheChartPaneTakesTenRecordsAndOnlyNumericSeries)
{
    openInfo();
    auto* pane = host->findChild<xfChartControl*>();
    ASSERT_NE(pane, nullptr);
    xfSubfileModel* model = pane->GetSubfileModel();
    ASSERT_NE(model, nullptr);
    // 25 records: the chart takes the first ten.
    const int fields = model->GetFormatFieldCount();
    for (int n = model->GetRowCount() + 1; n <= 25; ++n) {
        ASSERT_NE(model->AddRow(n), nullptr);
        for (int k = 0; k < fields; ++k) {
            xfFieldModel* format = model->GetFormatField(k);
            xfFieldModel* cell = model->GetRowField(model->GetRowCount() - 1, k);
            if (!format || !cell)
                continue;
            if (format->IsName(xfChartControl::IndexFieldName()))
                cell->SetValue(QStringLiteral("M%1").arg(n), false);
            else if (format->IsName(xfChartControl::FixedSeries1()))
                cell->SetValue(QStringLiteral("750"), false);
            else if (format->IsName(xfChartControl::FixedSeries2()))
                cell->SetValue(QStringLiteral("  x"), false);
        }
    }
    ASSERT_EQ(model->GetRowCount(), 25);
    // A text field named as a series gives no series.
    xfFormatModel* reference = model->GetReferenceFormat();
    ASSERT_NE(reference, nullptr);
    auto group = std::make_unique<xfFieldModel>(QStringLiteral("QVGRAPHGRP"), QLatin1Char('A'));
    group->SetValue(QStringLiteral("QVGRAPHTL"), false);
    reference->AddMember(group.release());

    xfChartControl fresh;
    ASSERT_TRUE(fresh.Create(model, QRect(0, 0, 300, 200), 0xE911, host.get()));
    ASSERT_TRUE(fresh.LoadData());
    EXPECT_EQ(fresh.GetSeriesFieldNames(),
              (QStringList{QStringLiteral("QVGRAPHTL"), xfChartControl::FixedSeries1(), xfChartControl::FixedSeries2()}));
    const auto values = seriesOf(fresh.GetChart());
    EXPECT_EQ(values.size(), 2);
    const QList<double> sales = values.value(QStringLiteral("Vendite"));
    ASSERT_EQ(sales.size(), 10);
    EXPECT_EQ(sales.mid(4), (QList<double>{750, 750, 750, 750, 750, 750}));
    // A value that is no number counts 0, then climbs.
    EXPECT_EQ(values.value(QStringLiteral("Resi")).value(4), 400);
}

} // namespace
