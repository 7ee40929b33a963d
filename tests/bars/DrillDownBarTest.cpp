// The drill-down bar offscreen: the owner-drawn buttons as they paint
// (pixels of grab()), the drill-down button's query token, its figures and
// its label fitted to the button, and the bar's paging, cap, layout and
// presses.
#include "bars/xfButton.h"
#include "bars/xfButtonsBar.h"
#include "bars/xfDrillDownButton.h"
#include "environment/EnvTestSupport.h"
#include "environment/xfDrawingStyle.h"
#include "environment/xfHttpServerEnvironment.h"
#include "environment/xfQvCmdMap.h"
#include "foundation/CQuovaneRegistry.h"
#include "foundation/xfFileHelpers.h"
#include "model/xfDrillDownModel.h"
#include "model/xfFormatModel.h"
#include "model/xfTimerEvent.h"
#include "queries/core/xfJobModel.h"
#include "queries/core/xfSQLThread.h"
#include "queries/core/xfSQLThreadManager.h"
#include "subfile/SubfileGridTestSupport.h"
#include "views/xfViewportEvents.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace qv::test;

namespace {

// Drives the bar's widgets without a server: a fixture swaps in fixed system colours and a gateway
// version, helpers build commands and models, and grab() forces the paint that starts a query. An
// answer travels as an XML file written to the run's result path, which poll() makes the button
// read into its model's value and caption. The bar tests add a job whose root format announces
// screens to the bar, so models must be loaded and validated before that event is sent. Colour
// source, command map and active job are shared, so they are put back afterwards.
constexpr int kQueryProgram = 2;

QColor pixel(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y);
}

// Colours of our own choosing for the system colours a button reads.
class TestColours : public xfStyleColourSource
{
public:
    quint32 SystemColour(int index) const override
    {
        // An index without an entry falls back to the base class, so a test overrides just the
        // colours it checks.
        const auto it = colours.find(index);
        return it != colours.end() ? bgr(it->second) : xfStyleColourSource::SystemColour(index);
    }
    // Packs red in the low byte, green in the second and blue in the third: (212, 208, 200)
    // becomes 0x00C8D0D4.
    static quint32 bgr(const QColor& c) { return quint32(c.red()) | quint32(c.green()) << 8 | quint32(c.blue()) << 16; }
    std::map<int, QColor> colours;
};

class DrillDownTest : public EnvironmentTest
{
protected:
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        m_env->m_integratedLook = 0;
        m_colours.colours = {{xfColBtnFace, QColor(212, 208, 200)},   {xfColBtnShadow, QColor(128, 128, 128)},
                             {xfColBtnHighlight, QColor(255, 255, 255)}, {xfCol3DLight, QColor(230, 230, 230)},
                             {xfCol3DDkShadow, QColor(20, 20, 20)}};
        // The source is registered by address, so TearDown must take it back before m_colours is
        // destroyed.
        xfSetStyleColourSource(&m_colours);
        m_env->m_serverEnvironment = std::make_shared<xfHttpServerEnvironment>();
        // This release selects the angle-bracket form of the query token, which the expected query
        // texts below rely on.
        m_env->m_serverEnvironment->m_gatewayVersion = QStringLiteral("5.0.0.7");
    }
    void TearDown() override
    {
        // Both are process-wide: the colour source still points into this fixture, and the command
        // map would carry its entries over to the next test.
        xfSetStyleColourSource(nullptr);
        xfGetCommandMap().RemoveAll();
        EnvironmentTest::TearDown();
    }

    // A drill-down command of the command lists.
    static std::unique_ptr<xfQvCmd> command(const QString& text, const QString& function, int id,
                                            const QString& field = QStringLiteral("QVCUSTSFLBAL"))
    {
        auto entry = std::make_unique<xfQvCmd>();
        entry->m_id = id;
        entry->m_text = text;
        // No arg() is applied here, so %1 stays as a placeholder; the query built later has the
        // model's first value in its place, as in CITY = 'ROMA'.
        entry->m_command = QStringLiteral("SQLI://SELECT * FROM QVDEMO/CUSTOMERS WHERE CITY = '%1'");
        entry->m_drillField = field;
        entry->m_drillFunction = function;
        return entry;
    }

    // A drill-down model of `entry` on the job's screen, as the job's check
    // leaves it.
    std::unique_ptr<xfDrillDownModel> model(const xfQvCmd& entry, xfJobModel& job, const QString& city)
    {
        auto m = std::make_unique<xfDrillDownModel>();
        // The model keeps a bare pointer to the command, so the caller has to keep the entry alive
        // as long as the model.
        m->m_definition = &entry;
        m->m_commandValues.FillFromCommand(entry);
        // Ten empty values replace what FillFromCommand left there; the first feeds %1 and is the
        // one tests change to get another query.
        m->m_commandValues.m_values = QStringList(10, QString());
        m->m_commandValues.m_values[0] = city;
        m->m_button.m_label = entry.m_text;
        m->m_valid = true;
        m->SetJobModelLink(&job);
        m->SetOwnerModel(job.GetRootFormat());
        return m;
    }

    // The query program as a script (none with an empty body).
    void useProgram(const QByteArray& body)
    {
        const QString script = freshFolder(QStringLiteral("bin")) + QStringLiteral("/fake-sqlrun");
        const QFileInfo info(script);
        qv::platform::RegistryHive machine(qv::platform::Hive::Machine);
        ASSERT_TRUE(machine.createKey(xfGetProductRootPath()));
        // The path is registered before the script is written, so an empty body leaves an install
        // entry naming a program that is not there.
        ASSERT_TRUE(xfSetApplicationInstallInfo(QStringLiteral("QSSQLBROKER"), info.absolutePath(), info.fileName()));
        m_env->m_componentFound[kQueryProgram] = 0;
        if (body.isEmpty())
            return;
        // An exec in the body replaces the shell, so the command takes over the script's own
        // process instead of running as its child.
        writeFile(script, "#!/bin/sh\n" + body + "\n");
        QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // A query answer document with these drill-down totals.
    static QByteArray answer(int records, const QByteArray& totals)
    {
        // The totals are pasted in unescaped, so they must be well-formed elements; an empty text
        // leaves the DRILLDOWN element empty.
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DOCUMENT><QUERY><TEXT>SELECT</TEXT><DIAGNOSTICS>"
               "<SQLCODE>0</SQLCODE><SQLRECCNT>"
            + QByteArray::number(records) + "</SQLRECCNT></DIAGNOSTICS><DRILLDOWN>" + totals
            + "</DRILLDOWN></QUERY></DOCUMENT>\n";
    }

    // Paints the button (its first paint starts the query), lets the
    // manager start the run and, with `document`, answers it.
    xfSQLThread* paintAndAnswer(xfDrillDownButton& button, const QByteArray& document)
    {
        // The order matters: painting creates the run, the manager starts it, and the answer is
        // written before a poll looks for it. A button with nothing to ask gives null, and an
        // empty document leaves the run unanswered for the test to go on with.
        button.grab();
        m_env->m_queryRunner->StartPendingThreads();
        xfSQLThread* run = button.GetRunningQuery();
        if (run && !document.isEmpty())
            writeFile(run->m_resultFile, document);
        return run;
    }
    // The button of `bar` bound to `model`, to query at its next paint.
    static void bind(xfDrillDownButton& button, xfDrillDownModel& model, xfDrillDownBar& bar)
    {
        button.SetBar(&bar);
        button.SetModel(&model);
        button.MarkForQuery();
    }
    static int poll(xfDrillDownButton& button)
    {
        // Calls the timer handler directly instead of waiting for a real timer. A result of 1 ends
        // the polling, with the answer dealt with or nothing to wait for; 0 means the run is still
        // going.
        xfTimerEvent event(xfDrillDownButton::kPollEvent, 0, 0, nullptr, 1, 0, 0);
        return button.TimerEventExecute(&event);
    }

    TestColours m_colours;
};

// --- owner-drawn buttons ------------------------------------------------------------

TEST_F(DrillDownTest, TheFaceShadowMiddleRoundsTowardMinusInfinity)
{
    // 101 + floor(-1 / 2) is 100, where truncation toward zero would leave 101. The last case has
    // rising and falling channels: 100 + 0, 0 + 127 and 7 + floor(-7 / 2) = 3.
    EXPECT_EQ(xfButton::MiddleColour(QColor(101, 101, 101), QColor(100, 100, 100)), QColor(100, 100, 100));
    EXPECT_EQ(xfButton::MiddleColour(QColor(240, 240, 240), QColor(160, 160, 160)), QColor(200, 200, 200));
    EXPECT_EQ(xfButton::MiddleColour(QColor(100, 0, 7), QColor(101, 255, 0)), QColor(100, 127, 3));

    // The arrow's face-shadow line paints it.
    m_colours.colours[xfColBtnFace] = QColor(101, 101, 101);
    m_colours.colours[xfColBtnShadow] = QColor(100, 100, 100);
    xfScrollButton up(nullptr, 1);
    up.resize(15, 15);
    EXPECT_EQ(up.GetColour(xfButton::FaceShadowMiddle), QColor(100, 100, 100));
    // For the probe below the line starts at (6, 6) and heads for (9, 9), so (7, 7) lies on it.
    const QImage image = up.grab().toImage();
    // From (R-12, B-9) towards (R-9, B-6), with R 18 and B 15 for a 15-pixel button.
    EXPECT_EQ(pixel(image, 7, 7), QColor(100, 100, 100));
}

TEST_F(DrillDownTest, AScrollButtonPaintsALightFaceAGreyFrameAndADarkArrow)
{
    for (int direction : {1, 0}) {
        SCOPED_TRACE(direction);
        xfScrollButton button(nullptr, direction);
        // The greys 170 and 240 expected below are none of the fixture's colours; the arrow still
        // takes its 20 and 255 from them, as dark shadow and highlight.
        button.SetLightFace(true);
        button.resize(15, 15);
        QImage image = button.grab().toImage();
        EXPECT_EQ(pixel(image, 0, 0), QColor(170, 170, 170));
        EXPECT_EQ(pixel(image, 14, 7), QColor(170, 170, 170));
        EXPECT_EQ(pixel(image, 12, 2), QColor(240, 240, 240));
        // The outline's base line: y = B - 5 up, T + 5 down.
        const int base = direction ? 10 : 4;
        EXPECT_EQ(pixel(image, 5, base), QColor(20, 20, 20));
        // Selected, the outline takes the highlight colour.
        button.setDown(true);
        image = button.grab().toImage();
        EXPECT_EQ(pixel(image, 5, base), QColor(255, 255, 255));
    }
}

TEST_F(DrillDownTest, ADrillDownButtonIsFlatInItsFaceAndRaisedWhileThePointerIsOverIt)
{
    xfDrillDownButton button;
    button.resize(120, 30);
    QImage image = button.grab().toImage();
    for (const QPoint& p : {QPoint(0, 0), QPoint(60, 0), QPoint(119, 29), QPoint(60, 15)})
        EXPECT_EQ(pixel(image, p.x(), p.y()), QColor(212, 208, 200)) << p.x() << "," << p.y();

    // The events go straight to the widget, which is not shown here, so no real pointer has to be
    // over it.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(button.IsHovering());
    image = button.grab().toImage();
    // Raised shows as two lines at top and bottom: 3D light then highlight from row 0, shadow then
    // dark shadow down to row 29.
    EXPECT_EQ(pixel(image, 60, 0), QColor(230, 230, 230));
    EXPECT_EQ(pixel(image, 60, 1), QColor(255, 255, 255));
    EXPECT_EQ(pixel(image, 60, 28), QColor(128, 128, 128));
    EXPECT_EQ(pixel(image, 60, 29), QColor(20, 20, 20));

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_FALSE(button.IsHovering());
    image = button.grab().toImage();
    EXPECT_EQ(pixel(image, 60, 0), QColor(212, 208, 200));
    EXPECT_EQ(pixel(image, 60, 29), QColor(212, 208, 200));
}

// The columns in which a pixel differs from the face.
std::pair<int, int> inkColumns(const QImage& image, const QColor& face)
{
    // Both ends stay -1 when the whole image is face colour, which the disabled case below checks
    // for before it takes the middle.
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixelColor(x, y) != face) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

TEST_F(DrillDownTest, IconAtTheLeftEdgeCaptionTwentyPixelsInCutToFitOrCentredWhenDisabled)
{
    const QColor face(212, 208, 200);
    xfButton button;
    button.resize(120, 30);
    // A 16-pixel icon in a 30-pixel button leaves 7 rows above it, so it covers rows 7 to 22 and
    // columns 0 to 15; the four probes sit just inside and just outside.
    QPixmap icon(16, 16);
    icon.fill(Qt::red);
    button.SetIcon(icon);
    button.setText(QStringLiteral("MMMM"));
    QImage image = button.grab().toImage();
    // At left + 2, two back for an icon wider than 8; centred vertically.
    EXPECT_EQ(pixel(image, 0, 7), QColor(Qt::red));
    EXPECT_EQ(pixel(image, 15, 22), QColor(Qt::red));
    EXPECT_NE(pixel(image, 16, 7), QColor(Qt::red));
    EXPECT_NE(pixel(image, 0, 6), QColor(Qt::red));
    // The caption starts 20 pixels in (2 + 16 + 2).
    const QImage captionPart = image.copy(16, 0, 104, 30);
    // The copy starts at column 16 to keep the red icon out of the scan, so 16 is added back to
    // get button coordinates. The range 20 to 22 leaves room for the blank edge of the first
    // letter.
    const auto [first, last] = inkColumns(captionPart, face);
    EXPECT_GE(first + 16, 20);
    EXPECT_LE(first + 16, 22);

    // Too wide: cut from its end, drawn from its start.
    xfButton narrow;
    // There is no icon here, so the text begins at 4 instead of 20, and the cut caption has to
    // stay clear of the right edge as well.
    narrow.resize(40, 30);
    narrow.setText(QStringLiteral("MMMMMMMMMMMMMMMM"));
    image = narrow.grab().toImage();
    auto columns = inkColumns(image, face);
    EXPECT_GE(columns.first, 4);
    EXPECT_LE(columns.first, 6);
    EXPECT_LE(columns.second, 40 - 4);

    // Disabled: in the shadow colour, centred and whole.
    narrow.setEnabled(false);
    narrow.setText(QStringLiteral("MM"));
    image = narrow.grab().toImage();
    columns = inkColumns(image, face);
    ASSERT_GE(columns.first, 0);
    // The middle of columns 0 to 39 is 19.5; two pixels of play allow for uneven blank edges of
    // the glyphs.
    EXPECT_NEAR((columns.first + columns.second) / 2.0, 19.5, 2.0);
    bool shadow = false;
    for (int x = columns.first; x <= columns.second; ++x)
        for (int y = 0; y < 30; ++y)
            shadow = shadow || image.pixelColor(x, y) == QColor(128, 128, 128);
    EXPECT_TRUE(shadow);
    narrow.setText(QStringLiteral("MMMMMMMMMMMMMMMM"));
    // Disabled text is not shortened, so sixteen letters centred in 40 pixels run out to both
    // edges.
    image = narrow.grab().toImage();
    columns = inkColumns(image, face);
    EXPECT_LE(columns.first, 3);
    EXPECT_GE(columns.second, 36);
}

TEST_F(DrillDownTest, ADoubleClickIsTwoClicks)
{
    xfButton button;
    button.resize(80, 30);
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    QSignalSpy clicks(&button, &QPushButton::clicked);
    const QPoint at(40, 15);
    // The second press comes as the double click alone, or as a press
    // followed by the double click: two clicks either way.
    QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(&button, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(clicks.count(), 2);
    clicks.clear();
    // Here a press and a double click come before a single release; the pair has to count as one
    // click, or the total would be 3.
    QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(&button, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(clicks.count(), 2);
}

// --- the drill-down button -------------------------------------------------------------

TEST_F(DrillDownTest, TheTokenFollowsTheGatewayRelease)
{
    const QString field = QStringLiteral("QVCUSTSFLBAL");
    EXPECT_EQ(xfDrillDownButton::QueryToken(QStringLiteral("3.9"), field), QStringLiteral("[681=QVCUSTSFLBAL]"));
    EXPECT_EQ(xfDrillDownButton::QueryToken(QString(), field), QStringLiteral("[681=QVCUSTSFLBAL]"));
    // 10.00 needs a comparison by number: as text it sorts before 4.00 and would get the square
    // brackets.
    for (const char* release : {"4.00", "10.00", "5.0.0.7"})
        EXPECT_EQ(xfDrillDownButton::QueryToken(QLatin1String(release), field), QStringLiteral("<?681=QVCUSTSFLBAL?>"))
            << release;
}

TEST_F(DrillDownTest, TheFigureComesFromTheAnswerByTheCommandsFunction)
{
    useProgram(QByteArray()); // no program: a run ends as it starts
    xfJobModel job;
    job.SetJobName(QStringLiteral("123456/QVDEMO/QPADEV0001"));
    xfDrillDownBar bar;
    struct Case
    {
        const char* function;
        QByteArray totals;
        const char* value;
    };
    // The AVG row carries a SUM too and the COUNT row an AVG, so taking the wrong total would
    // show. Totals come out with three decimals (12.3456 as 12.346), while COUNT and OPEN show the
    // 300 records as a whole number.
    const Case cases[] = {
        {"AVG", "<AVG>12.3456</AVG><SUM>99</SUM>", "12.346"},
        {"SUM", "<SUM>-5.5</SUM>", "-5.500"},
        {"MIN", "<MIN>3</MIN>", "3.000"},
        {"MAX", "<MAX>7.25</MAX>", "7.250"},
        {"COUNT", "<AVG>12.3456</AVG>", "300"},
        {"OPEN", "", "300"},
    };
    int id = 15000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        auto entry = command(QStringLiteral("Saldo"), QLatin1String(c.function), ++id);
        auto m = model(*entry, job, QStringLiteral("ROMA"));
        xfDrillDownButton button;
        button.resize(190, 30);
        bind(button, *m, bar);
        xfSQLThread* run = paintAndAnswer(button, answer(300, c.totals));
        ASSERT_NE(run, nullptr);
        // The dash stays as the value until the poll takes the answer, although the file is
        // already written.
        EXPECT_EQ(m->m_valueText, QStringLiteral(" - "));
        // The run's query is the filled-in command with the token appended; m_lastQuery further
        // down keeps the text without it.
        EXPECT_EQ(run->m_query, QStringLiteral("SELECT * FROM QVDEMO/CUSTOMERS WHERE CITY = 'ROMA'<?681=QVCUSTSFLBAL?>"));
        EXPECT_EQ(run->m_job, QStringLiteral("123456/QVDEMO/QPADEV0001"));
        // Copied now, because after the poll the button has let go of the run and the test still
        // has to see that the file is gone.
        const QString file = run->m_resultFile;
        EXPECT_EQ(poll(button), 1);
        EXPECT_EQ(m->m_valueText, QLatin1String(c.value));
        EXPECT_EQ(m->m_caption, QStringLiteral("Saldo( %1 )").arg(QLatin1String(c.value)));
        EXPECT_EQ(button.GetSecondText(), m->m_caption);
        EXPECT_EQ(m->m_lastQuery, QStringLiteral("SELECT * FROM QVDEMO/CUSTOMERS WHERE CITY = 'ROMA'"));
        EXPECT_FALSE(QFile::exists(file));
        EXPECT_EQ(button.GetRunningQuery(), nullptr);
        m_env->m_queryRunner->CountRunning();
    }

    // The record count, else the answer's other count.
    auto entry = command(QStringLiteral("Clienti"), QStringLiteral("COUNT"), ++id);
    auto m = model(*entry, job, QStringLiteral("ROMA"));
    xfDrillDownButton button;
    bind(button, *m, bar);
    // With 0 records the COUNT element supplies the figure, so 42 is shown rather than 0.
    paintAndAnswer(button, answer(0, "<COUNT>42</COUNT>"));
    poll(button);
    EXPECT_EQ(m->m_valueText, QStringLiteral("42"));
}

TEST_F(DrillDownTest, TheSameQueryStartsNothingAndAnAnswerOutsideThePrivateFolderIsNotRead)
{
    useProgram(QByteArray());
    xfJobModel job;
    xfDrillDownBar bar;
    auto entry = command(QStringLiteral("Clienti"), QStringLiteral("COUNT"), 15001);
    auto m = model(*entry, job, QStringLiteral("ROMA"));
    xfDrillDownButton button;
    bind(button, *m, bar);
    paintAndAnswer(button, answer(300, ""));
    poll(button);
    ASSERT_EQ(m->m_valueText, QStringLiteral("300"));
    // Clears the finished run away first, so that an entry in Runs() from here on would mean a
    // newly started query.
    m_env->m_queryRunner->CountRunning();
    ASSERT_TRUE(m_env->m_queryRunner->Runs().empty());

    // The model changes, the query stays: nothing starts, the value stays.
    xfModelEventMessage changed(1);
    m->UpdateAllObservers(nullptr, &changed);
    button.MarkForQuery();
    button.grab();
    EXPECT_TRUE(m_env->m_queryRunner->Runs().empty());
    EXPECT_EQ(button.GetRunningQuery(), nullptr);
    EXPECT_EQ(m->m_valueText, QStringLiteral("300"));
    // With nothing to wait for the poll ends.
    EXPECT_EQ(poll(button), 1);

    // Another city is another query; its answer, put elsewhere, is left
    // alone.
    m->m_commandValues.m_values[0] = QStringLiteral("MILANO");
    button.MarkForQuery();
    xfSQLThread* run = paintAndAnswer(button, QByteArray());
    ASSERT_NE(run, nullptr);
    const QString elsewhere = freshFolder(QStringLiteral("elsewhere")) + QStringLiteral("/answer.xml");
    writeFile(elsewhere, answer(7, ""));
    // The document is a readable answer with 7 records, so the dash that stays shows that the path
    // was turned down, not the content. The poll still ends with 1, and unlike an accepted answer
    // the file is not deleted.
    run->m_resultFile = elsewhere;
    EXPECT_EQ(poll(button), 1);
    EXPECT_EQ(m->m_valueText, QStringLiteral(" - "));
    EXPECT_TRUE(QFile::exists(elsewhere));
}

TEST_F(DrillDownTest, ANewQueryAbandonsTheRunningOne)
{
    // The program keeps running and writes no answer, so the first run is still open when the next
    // query comes.
    useProgram("exec sleep 60");
    xfJobModel job;
    xfDrillDownBar bar;
    auto entry = command(QStringLiteral("Clienti"), QStringLiteral("COUNT"), 15001);
    auto m = model(*entry, job, QStringLiteral("ROMA"));
    xfDrillDownButton button;
    bind(button, *m, bar);
    xfSQLThread* first = paintAndAnswer(button, QByteArray());
    ASSERT_NE(first, nullptr);
    ASSERT_GT(first->m_processId, 0);
    // Still running: the poll waits.
    EXPECT_EQ(poll(button), 0);

    m->m_commandValues.m_values[0] = QStringLiteral("MILANO");
    button.MarkForQuery();
    // A paint is enough to make the second run, without a call to start pending threads. The first
    // run is read after being abandoned, so giving it up must mark it and leave the object in
    // place.
    button.grab();
    xfSQLThread* second = button.GetRunningQuery();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(first->m_givenUp, 1);
    EXPECT_EQ(second->m_givenUp, 0);
    EXPECT_TRUE(second->m_query.contains(QLatin1String("'MILANO'")));
    // Gone with its button, the run is given up too.
    {
        // The inner scope destroys this second button while its run is open. The run's pointer is
        // copied before that, and the run has to outlive its button for the check below.
        xfDrillDownButton other;
        other.SetBar(&bar);
        other.SetModel(m.get());
        other.MarkForQuery();
        m->m_commandValues.m_values[0] = QStringLiteral("TORINO");
        other.grab();
        ASSERT_NE(other.GetRunningQuery(), nullptr);
        second = other.GetRunningQuery();
    }
    EXPECT_EQ(second->m_givenUp, 1);
}

TEST_F(DrillDownTest, ALongLabelLosesOneCharacterAtATimeDownToThreeDots)
{
    xfJobModel job;
    auto entry = command(QStringLiteral("Numero clienti"), QStringLiteral("COUNT"), 15001);
    auto m = model(*entry, job, QString());
    m->m_valueText = QStringLiteral("300");
    xfDrillDownButton button;
    button.SetModel(m.get());
    QFont font = QApplication::font();
    font.setPointSize(8);
    const QFontMetrics metrics(font);
    const auto caption = [&](const QString& text) { return QStringLiteral("%1 (300)").arg(text); };
    // The texts as they shorten.
    QStringList texts{QStringLiteral("Numero clienti")};
    // Cutting four characters and adding three dots makes a text one shorter: 14 characters, then
    // 13, then 12. From 4 characters the next step is the bare dots, which end the list.
    while (texts.last() != QLatin1String("...")) {
        const QString t = texts.last();
        texts << (t.size() >= 5 ? t.left(t.size() - 4) + QStringLiteral("...") : QStringLiteral("..."));
    }
    ASSERT_EQ(texts[1], QStringLiteral("Numero cli..."));
    ASSERT_EQ(texts[2], QStringLiteral("Numero cl..."));
    for (int k = 1; k + 1 < texts.size(); ++k) {
        SCOPED_TRACE(texts[k].toStdString());
        // Room for this text's caption, not for the one before.
        const int available = metrics.horizontalAdvance(caption(texts[k])) + 1;
        if (available > metrics.horizontalAdvance(caption(texts[k - 1])))
            continue; // as wide as the one before in this font
        // Adds the 19 + 4 pixels that are not available to the caption; the 24-pixel rectangle
        // further down leaves 1 that way.
        QRect rect(0, 0, available + 19 + 4, 30);
        QString shown = texts.first();
        QSize extent;
        button.MeasureCaption(metrics, rect, shown, extent);
        // Spaces before the value put it at the right edge.
        const QString text = shown.left(shown.lastIndexOf(QLatin1String(" ("))).trimmed();
        EXPECT_EQ(text, texts[k]);
        EXPECT_TRUE(shown.endsWith(QLatin1String(" (300)")));
        EXPECT_LT(extent.width(), available);
    }
    // No room at all: three dots alone, without the value.
    QRect tiny(0, 0, 24, 30);
    QString shown = QStringLiteral("Numero clienti");
    QSize extent;
    button.MeasureCaption(metrics, tiny, shown, extent);
    EXPECT_EQ(shown, QStringLiteral("..."));
    // Room to spare: the label whole, padded towards the right edge.
    QRect wide(0, 0, 300, 30);
    shown = QStringLiteral("Numero clienti");
    button.MeasureCaption(metrics, wide, shown, extent);
    EXPECT_TRUE(shown.startsWith(QLatin1String("Numero clienti  ")));
    // The padding stops where one more space would reach 300 - 19 = 281 pixels.
    EXPECT_LT(extent.width(), wide.width() - 19);
    EXPECT_GE(extent.width() + metrics.horizontalAdvance(QLatin1Char(' ')), wide.width() - 19);
}

// --- the bar ------------------------------------------------------------------------

// A job whose window format a test sets.
class WindowedJob : public xfJobModel
{
public:
    xfFormatModel* GetWindowFormat() const override { return window; }
    xfFormatModel* window = nullptr;
};

// Adds a shown bar that watches the root format of a job. Its size of 196 by 100 is behind the
// numbers in the tests: buttons 195 wide with tops at 1, 37 and 73, of which two fit.
class DrillDownBarTest : public DrillDownTest
{
protected:
    void SetUp() override
    {
        DrillDownTest::SetUp();
        job = std::make_unique<WindowedJob>();
        // Library and file name identify the screen; the commands made below carry the same pair,
        // or another file name that the check turns down.
        job->GetRootFormat()->m_header[xfFormatModel::DisplayFileLibrary] = QStringLiteral("QVDEMO");
        job->GetRootFormat()->m_header[xfFormatModel::DisplayFileName] = QStringLiteral("CUSTLIST");
        bar = std::make_unique<xfDrillDownBar>();
        bar->resize(196, 100);
        bar->show();
        bar->SetModel(job->GetRootFormat());
    }
    void TearDown() override
    {
        // The bar has the job's root format as its model, so it goes before the job, and both go
        // before the base class empties the command map.
        bar.reset();
        job.reset();
        DrillDownTest::TearDown();
    }
    // `count` drill-down commands (the ones after `valid` for another
    // display), the job's models made and checked, and the screen's event.
    void commands(int count, int valid = -1)
    {
        xfQvCmdMap& map = xfGetCommandMap();
        map.RemoveAll();
        // With count 3 and valid 2, commands 0 and 1 name CUSTLIST and command 2 names ORDERS; a
        // valid of -1 gives CUSTLIST throughout. Ids run from 15000, in step with the index.
        for (int i = 0; i < count; ++i) {
            auto entry = command(QStringLiteral("Drill %1").arg(i), QStringLiteral("COUNT"), 15000 + i);
            entry->m_displayFileLibrary = QStringLiteral("QVDEMO");
            entry->m_displayFileList = {valid >= 0 && i >= valid ? QStringLiteral("ORDERS") : QStringLiteral("CUSTLIST")};
            map.m_all.push_back(std::move(entry));
        }
        // Models are made from the map, then checked against the screen, and then the bar is told;
        // an earlier event would find no valid models.
        job->LoadDrillDownModels();
        job->ValidateDrillDownList();
        screenShown();
    }
    void screenShown(int code = 1)
    {
        // Code 1 makes the bar take up the valid models, while code 2 leaves it alone.
        // processEvents() lets pending layouts and paints happen before the test looks.
        xfModelEventMessage message(code, 5);
        job->GetRootFormat()->UpdateAllObservers(nullptr, &message);
        QApplication::processEvents();
    }
    std::vector<int> shown() const
    {
        std::vector<int> indices;
        for (size_t i = 0; i < bar->GetButtons().size(); ++i)
            if (!bar->GetButtons()[i]->isHidden())
                indices.push_back(int(i));
        return indices;
    }

    std::unique_ptr<WindowedJob> job;
    std::unique_ptr<xfDrillDownBar> bar;
};

TEST_F(DrillDownBarTest, OneButtonPerCommandTheScreensCheckLetsThrough)
{
    commands(3, 2);
    // The bar has its 50 buttons even with three commands; the unused ones are hidden and have no
    // item.
    ASSERT_EQ(bar->GetButtons().size(), 50u);
    EXPECT_EQ(bar->GetButtons()[0]->objectName(), QStringLiteral("5000"));
    EXPECT_EQ(shown(), (std::vector<int>{0, 1}));
    ASSERT_EQ(bar->GetItems().size(), 2u);
    EXPECT_EQ(bar->GetButtons()[1]->text(), QStringLiteral("Drill 1"));
    // Second row: top 1 + 36 = 37, width 196 - 1 = 195.
    EXPECT_EQ(bar->GetButtons()[1]->geometry(), QRect(0, 37, 195, 30));
    EXPECT_EQ(bar->GetDrillDownButton(0)->GetModel(), job->GetDrillDownModels()[0].get());
    // Shown, each button has painted and started its query.
    EXPECT_TRUE(bar->GetDrillDownButton(0)->IsPainted());
    EXPECT_FALSE(bar->GetDrillDownButton(0)->IsPending());
    EXPECT_NE(bar->GetDrillDownButton(1)->GetRunningQuery(), nullptr);
    EXPECT_FALSE(bar->HasPaging());

    // Another code leaves the bar as it is.
    job->GetDrillDownModels()[1]->m_valid = false;
    screenShown(2);
    EXPECT_EQ(shown(), (std::vector<int>{0, 1}));
    EXPECT_EQ(bar->GetItems().size(), 2u);
    EXPECT_EQ(bar->GetDrillDownButton(1)->GetModel(), job->GetDrillDownModels()[1].get());
}

TEST_F(DrillDownBarTest, PagesShareAButtonAndFiftyIsTheMost)
{
    // The third row would span 73 to 102 while the bar ends at 99, so two buttons fit and paging
    // starts.
    commands(5);
    // Rows 36 pixels apart: the third button runs past the bottom.
    EXPECT_TRUE(bar->HasPaging());
    ASSERT_NE(bar->GetPageDownButton(), nullptr);
    // 181 is 196 - 15, flush right; the down arrow ends 2 pixels above the bottom, the up arrow
    // starts at the top.
    EXPECT_EQ(bar->GetPageDownButton()->geometry(), QRect(181, 83, 15, 15));
    EXPECT_EQ(bar->GetPageUpButton()->geometry(), QRect(181, 0, 15, 15));
    EXPECT_EQ(bar->GetLastVisible(), 1);
    QTest::mouseClick(bar->GetPageDownButton(), Qt::LeftButton);
    QApplication::processEvents();
    // The last button of one page opens the next: item 1 moves from top 37 to 1, and item 2
    // follows at 37.
    EXPECT_EQ(bar->GetFirstVisible(), 1);
    EXPECT_TRUE(bar->GetButtons()[0]->isHidden());
    EXPECT_EQ(bar->GetButtons()[1]->geometry().top(), 1);
    EXPECT_EQ(bar->GetButtons()[2]->geometry().top(), 37);

    // A resize lays out again from the first item.
    bar->resize(196, 110);
    QApplication::processEvents();
    EXPECT_EQ(bar->GetFirstVisible(), 0);
    EXPECT_FALSE(bar->GetButtons()[0]->isHidden());
    EXPECT_EQ(bar->GetButtons()[0]->geometry().top(), 1);
}

TEST_F(DrillDownBarTest, FiftyButtonsAtMost)
{
    commands(60);
    EXPECT_EQ(bar->GetButtons().size(), 50u);
    EXPECT_EQ(bar->GetItems().size(), 50u);
    EXPECT_EQ(bar->GetCount(), 50);
    EXPECT_EQ(bar->GetButtons()[49]->objectName(), QStringLiteral("5049"));
}

TEST_F(DrillDownBarTest, ANarrowBarKeepsButtonsSeventyFivePixelsWide)
{
    commands(1);
    // 60 and 75 are raised to the least width of 75; at 76 the bar's width less one gives 75 as
    // well, and 120 gives 119.
    for (int width : {60, 75, 76, 120}) {
        bar->resize(width, 100);
        QApplication::processEvents();
        EXPECT_EQ(bar->GetButtons()[0]->width(), width < 76 ? 75 : width - 1) << width;
    }
}

TEST_F(DrillDownBarTest, APressGoesToTheWindowElseTheActiveElseTheMainFormat)
{
    commands(2);
    // The recorders are declared before the two local formats, so those formats are destroyed
    // first and need no RemoveObserver. The root format belongs to the fixture's job and does need
    // it.
    WindowMessageRecorder root;
    WindowMessageRecorder active;
    WindowMessageRecorder window;
    xfFormatModel activeFormat;
    xfFormatModel windowFormat;
    job->GetRootFormat()->AddObserver(&root);
    activeFormat.AddObserver(&active);
    windowFormat.AddObserver(&window);
    // Button id 5001 is index 1, whose command has id 15001, and that is the id sent.
    const std::vector<std::pair<unsigned, qintptr>> second{{unsigned(xfWM_COMMAND), 15001}};

    // No active job: nothing.
    bar->OnButtonCommand(5001);
    EXPECT_TRUE(root.messages.empty());
    m_env->m_activeSessionJob = job.get();
    // Beyond the items and the ids: nothing.
    for (int id : {5002, 5049, 6000, 4999})
        bar->OnButtonCommand(id);
    EXPECT_TRUE(root.messages.empty());
    QTest::mouseClick(bar->GetButtons()[1], Qt::LeftButton);
    EXPECT_EQ(root.messages, second);
    // From here a newly set format takes the press away from the former one; the counts of 1 at
    // the end show that the others got no copy.
    job->SetMasterFormat(&activeFormat);
    bar->OnButtonCommand(5001);
    EXPECT_EQ(active.messages, second);
    job->window = &windowFormat;
    bar->OnButtonCommand(5001);
    EXPECT_EQ(window.messages, second);
    EXPECT_EQ(root.messages.size(), 1u);
    EXPECT_EQ(active.messages.size(), 1u);

    // The job lives until TearDown, but the formats and recorders end with this function, so the
    // pointers to them are taken out first.
    job->SetMasterFormat(nullptr);
    job->window = nullptr;
    job->GetRootFormat()->RemoveObserver(&root);
    m_env->m_activeSessionJob = nullptr;
}

} // namespace
