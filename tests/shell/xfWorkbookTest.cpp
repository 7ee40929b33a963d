// The workbook: its background fetched once from the signed-on gateway
// into the Logos folder (simulator request log), paths that are refused,
// and the logo icon read again after a tab closed.
#include "common/SimHarness.h"
#include "common/TestSupport.h"
#include "environment/ui/xf400UIEnvironmentControl.h"
#include "shell/xfWorkbook.h"

#include <QApplication>
#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

using namespace simtest;

namespace {

// These tests run a workbook window against a simulated gateway process and judge it by its own
// counters, its painted pixels and the gateway's request log. The fixture starts the simulator
// first, since the environment needs its port, and then shows a workbook. A test sets a background
// or logo path in the environment, calls paint() to make the window act on it, and reads
// requests() to see what was sent. The environment is shared between tests, so both paths are
// cleared before and after a test.
class WorkbookTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        env = xfGetUIEnvironment();
        xfSetEnvironment(env);
        env->SetUser(QStringLiteral("TESTER"));
        env->SetPassword(QStringLiteral("Pa55-w0rd!"));
        env->m_backgroundPath.clear();
        env->m_logoPath.clear();
        data = makeDataFolder();
        // The simulator gets this data folder, so a request for /quovane400/applet/sfondo.bmp
        // returns this picture, and its colour is what the drawn background is compared with.
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(qRgb(10, 120, 200));
        ASSERT_TRUE(picture.save(data + QStringLiteral("/applet/sfondo.bmp"), "BMP"));
        log = qv::test::freshFolder(QStringLiteral("simlog")) + QStringLiteral("/requests.log");
        QString error;
        // A failed assertion leaves SetUp at once and the test body does not run. TearDown still
        // does, with a null workbook, which reset() accepts.
        ASSERT_TRUE(sim.start({QStringLiteral("--data"), data, QStringLiteral("--log"), log}, &error))
            << error.toStdString();
        // The port is read from the running simulator, so the host can't be set before start() has
        // succeeded.
        env->SetHost(QStringLiteral("127.0.0.1:%1").arg(sim.port()));
        workbook = std::make_unique<xfWorkbook>();
        workbook->resize(300, 200);
        workbook->show();
    }
    void TearDown() override
    {
        workbook.reset();
        env->m_backgroundPath.clear();
        env->m_logoPath.clear();
    }
    // grab() renders the window synchronously, so the paint handling has run when it returns,
    // without turning the event loop.
    void paint() { workbook->grab(); }
    QList<QJsonObject> requests() const
    {
        QList<QJsonObject> out;
        // The piece after the last line break, and a line that is no JSON object, parse to an
        // empty object and are dropped, so the size of the result is the number of logged
        // requests.
        for (const QByteArray& line : qv::test::readFile(log).split('\n'))
            if (const QJsonObject o = QJsonDocument::fromJson(line).object(); !o.isEmpty())
                out << o;
        return out;
    }
    QString logos() const { return env->GetUserXmlDirectory() + QStringLiteral("/Logos"); }

    xf400UIEnvironmentControl* env = nullptr;
    SimProcess sim;
    QString data;
    QString log;
    std::unique_ptr<xfWorkbook> workbook;
};

TEST_F(WorkbookTest, PathsThatAreNotPlainGatewayFileNamesShowNoWaitAndFetchNothing)
{
    // The refused shapes are an empty path, a name without a folder, a last part of "..", a
    // backslash, ".." as a folder, and a path with no file name after the last slash.
    for (const char* path : {"", "sfondo.bmp", "/quovane400/applet/..", "/a/b\\c.bmp", "/quovane400/../applet/x.bmp",
                             "/quovane400/applet/"}) {
        // A new workbook for each path starts with its counter at zero and has settled nothing
        // about the path before.
        workbook = std::make_unique<xfWorkbook>();
        env->m_backgroundPath = QString::fromLatin1(path);
        paint();
        EXPECT_EQ(workbook->Client().WaitBoxesShown(), 0) << path;
        EXPECT_TRUE(workbook->Client().BackgroundFile().isEmpty()) << path;
    }
    // Checked once after the loop: the log belongs to the whole test, so it covers the six paths
    // together.
    EXPECT_TRUE(requests().isEmpty());
}

TEST_F(WorkbookTest, TheBackgroundIsFetchedOnceWithTheUsersCredentialsAndDrawn)
{
    env->m_backgroundPath = QStringLiteral("/quovane400/applet/sfondo.bmp");
    paint();
    EXPECT_EQ(workbook->Client().WaitBoxesShown(), 1);
    EXPECT_EQ(workbook->Client().BackgroundFile(), logos() + QStringLiteral("/sfondo.bmp"));
    EXPECT_TRUE(workbook->Client().IsPictureLoaded());
    const QList<QJsonObject> log1 = requests();
    // Stops the test here when the count is wrong, because the next lines index the first entry.
    ASSERT_EQ(log1.size(), 1);
    EXPECT_EQ(log1[0].value(QStringLiteral("path")).toString(), QStringLiteral("/quovane400/applet/sfondo.bmp"));
    EXPECT_EQ(log1[0].value(QStringLiteral("user")).toString(), QStringLiteral("TESTER"));
    // This grab is already a second paint. Pixel (5, 5) lies within an 8 x 8 picture drawn from
    // the top left corner.
    const QImage shown = workbook->grab().toImage();
    EXPECT_EQ(shown.pixel(5, 5), qRgb(10, 120, 200));
    // Later paints neither wait nor fetch again.
    paint();
    EXPECT_EQ(workbook->Client().WaitBoxesShown(), 1);
    EXPECT_EQ(requests().size(), 1);
}

TEST_F(WorkbookTest, AFailedDownloadLeavesNoFileAndIsNotTriedAgain)
{
    // The served folder holds no manca.bmp, so the simulator answers 404. The wait box is shown
    // all the same, because the failure is known only after the request.
    env->m_backgroundPath = QStringLiteral("/quovane400/applet/manca.bmp");
    paint();
    EXPECT_EQ(workbook->Client().WaitBoxesShown(), 1);
    EXPECT_FALSE(workbook->Client().IsPictureLoaded());
    EXPECT_FALSE(QFile::exists(workbook->Client().BackgroundFile()));
    paint();
    // Still one request after two paints: the workbook remembers a failure as well as a success.
    EXPECT_EQ(requests().size(), 1);
    EXPECT_EQ(requests().first().value(QStringLiteral("status")).toInt(), 404);
}

TEST_F(WorkbookTest, ABackgroundAlreadyInTheLogosFolderSendsNoRequest)
{
    QDir().mkpath(logos());
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(qRgb(200, 30, 30));
    ASSERT_TRUE(picture.save(logos() + QStringLiteral("/locale.bmp"), "BMP"));
    // The picture is found by the last part of the path, locale.bmp; the folder before it plays no
    // part. The colour differs from the gateway's picture, so the pixel tells which one was drawn.
    env->m_backgroundPath = QStringLiteral("/somewhere/locale.bmp");
    paint();
    EXPECT_TRUE(workbook->Client().IsPictureLoaded());
    EXPECT_TRUE(requests().isEmpty());
    EXPECT_EQ(workbook->grab().toImage().pixel(5, 5), qRgb(200, 30, 30));
}

// An icon file with one 16 x 16 PNG image.
QByteArray iconFile(QRgb colour)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    QByteArray ico;
    QDataStream out(&ico, QIODevice::WriteOnly);
    // The icon format is little-endian, while QDataStream writes big-endian unless told otherwise.
    out.setByteOrder(QDataStream::LittleEndian);
    // The 6-byte file header: reserved, type 1 for an icon, one image.
    out << quint16(0) << quint16(1) << quint16(1);
    // The 16-byte directory entry ends with the size of the image and its offset. The offset is 6
    // + 16 = 22, so it has to change if more entries are written. The PNG is encoded beforehand
    // because its size is needed here.
    out << quint8(16) << quint8(16) << quint8(0) << quint8(0) << quint16(1) << quint16(32) << quint32(png.size())
        << quint32(22);
    // Appended to the array and not streamed, since QDataStream would put a length in front of the
    // bytes and the image would no longer start at offset 22.
    ico.append(png);
    return ico;
}

TEST_F(WorkbookTest, ClosingATabMakesTheNextPaintReadTheLogoAgain)
{
    QDir().mkpath(logos());
    ASSERT_TRUE(qv::test::writeFile(logos() + QStringLiteral("/ditta.ico"), iconFile(qRgb(0, 160, 0))));
    env->m_logoPath = QStringLiteral("/loghi/ditta.ico");
    workbook->SetWorkbookMode(true);
    // Two tabs, so that one is left to show the logo after the other is closed.
    for (int i = 0; i < 2; ++i) {
        QMdiSubWindow* tab = workbook->addSubWindow(new QWidget);
        tab->setWindowTitle(QStringLiteral("S%1").arg(i));
        tab->show();
    }
    QApplication::processEvents();
    paint();
    EXPECT_EQ(workbook->LogoFile(), logos() + QStringLiteral("/ditta.ico"));
    EXPECT_EQ(workbook->LogoLoads(), 1);
    ASSERT_TRUE(workbook->IsLogoLoaded());
    // Every tab shows the logo.
    for (QMdiSubWindow* tab : workbook->subWindowList())
        EXPECT_EQ(tab->windowIcon().pixmap(16, 16).toImage().pixel(8, 8), qRgb(0, 160, 0));
    paint();
    // A repaint alone keeps the loaded logo: the count goes 1, 1, and then 2 after the close.
    EXPECT_EQ(workbook->LogoLoads(), 1);
    workbook->subWindowList().first()->close();
    // Lets the events queued by the close be handled before the next paint is judged.
    QApplication::processEvents();
    paint();
    EXPECT_EQ(workbook->LogoLoads(), 2);
    EXPECT_TRUE(requests().isEmpty()); // the logo is not fetched here
}

} // namespace
