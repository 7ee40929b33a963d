// The colour management dialog against the gateway simulator: the style
// file written for each level, sent to the gateway's styles folder (but for
// the installation's), a failed send reported with the local file kept, and
// the demo customer list drawn in the saved grid colour.
#include "ColorsDialogSupport.h"

#include "common/SimHarness.h"
#include "environment/xfDrawingStyles.h"
#include "subfile/SubfileGridDemoSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QTableView>

using namespace qv::test;

namespace {

class ColorsDialogSimTest : public SubfileGridDemoSim, public ColorsDialogHelpers
{
protected:
    void SetUp() override
    {
        m_ifs = freshFolder(QStringLiteral("ifs"));
        m_simArguments << QStringLiteral("--ifs-root") << m_ifs;
        SubfileGridDemoSim::SetUp();
        if (IsSkipped())
            return;
        setUpDialogs(*m_env);
    }
    void TearDown() override
    {
        tearDownDialogs();
        SubfileGridDemoSim::TearDown();
    }

    QString hostStylePath(const QString& name) const
    {
        return m_ifs + QStringLiteral("/quovane400/styles/") + name;
    }
    // "ACTION object" of the requests of these actions, in order.
    QStringList requests(const QStringList& actions) const
    {
        QStringList out;
        for (const QJsonObject& o : simtest::readRequestLog(m_log)) {
            const QString action = o.value(QStringLiteral("action")).toString();
            if (actions.contains(action))
                out << action + QLatin1Char(' ') + o.value(QStringLiteral("object")).toString();
        }
        return out;
    }
    QStringList uploads() const { return requests({QStringLiteral("CHKIFSPATH"), QStringLiteral("*UPLOAD")}); }

    // Opens the dialog on the current style, lets `steps` act on it, saves.
    template <typename Steps>
    void save(Steps steps)
    {
        xfColorsDlg dialog(m_env->GetDrawingStyle(), host.get());
        dialog.show();
        steps(dialog);
        click(dialog, xfBaseDialog::IdOk);
        EXPECT_FALSE(dialog.isVisible());
    }

    QString m_ifs;
};

TEST_F(ColorsDialogSimTest, AUserLevelStyleIsNamedAfterUserAndInformationSystemAndSent)
{
    // "Utente" and "Company" as the dialog starts for a user without design right.
    save([](xfColorsDlg&) {});
    EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(QFileInfo::exists(stylePath(QStringLiteral("QVDEMO_A.xml"))));
    // Private to the user.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                      | QFile::WriteOther | QFile::ExeOther;
    EXPECT_FALSE(QFileInfo(stylePath(QStringLiteral("QVDEMO_A.xml"))).permissions() & others);
    EXPECT_EQ(readFile(hostStylePath(QStringLiteral("QVDEMO_A.xml"))), readFile(stylePath(QStringLiteral("QVDEMO_A.xml"))));
    EXPECT_EQ(uploads(), (QStringList{QStringLiteral("CHKIFSPATH /quovane400/styles/"),
                                      QStringLiteral("*UPLOAD /quovane400/styles/QVDEMO_A.xml")}));
    // The styles were loaded again afterwards.
    EXPECT_FALSE(requests({QStringLiteral("GETDIRFL")}).isEmpty());
    for (const QJsonObject& o : simtest::readRequestLog(m_log)) {
        if (o.value(QStringLiteral("action")).toString() == QLatin1String("*UPLOAD")) {
            EXPECT_EQ(o.value(QStringLiteral("user")).toString(), QStringLiteral("QVDEMO"));
        }
    }

    // With "Company" cleared the file is the user's.
    save([this](xfColorsDlg& d) {
        click(d, xfColorsDlg::IdCompany);
        EXPECT_EQ(levels(d), QStringLiteral("--U"));
    });
    EXPECT_TRUE(QFileInfo::exists(stylePath(QStringLiteral("QVDEMO.xml"))));
    EXPECT_TRUE(QFileInfo::exists(hostStylePath(QStringLiteral("QVDEMO.xml"))));
    EXPECT_EQ(uploads().mid(2), (QStringList{QStringLiteral("CHKIFSPATH /quovane400/styles/"),
                                             QStringLiteral("*UPLOAD /quovane400/styles/QVDEMO.xml")}));
}

TEST_F(ColorsDialogSimTest, ADesignersDefaultStyleIsWrittenAsDefaultXmlAndNotSent)
{
    xfCurrentSessionConfig().QVDESIGNChar = 'Y';
    save([this](xfColorsDlg& d) { EXPECT_EQ(levels(d), QStringLiteral("D--")); });
    EXPECT_TRUE(m_boxes.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(stylePath(QStringLiteral("default.xml"))));
    EXPECT_TRUE(uploads().isEmpty()) << uploads().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(QFileInfo::exists(hostStylePath(QStringLiteral("default.xml"))));
    // The simulator keeps its styles folder whether or not anything was sent.
    EXPECT_TRUE(QFileInfo(m_ifs + QStringLiteral("/quovane400/styles")).isDir());
}

// A refused upload or a gateway that cannot be reached is reported; the
// style file stays in the local styles folder.
TEST_F(ColorsDialogSimTest, AFailedSendIsReportedAndTheLocalFileStays)
{
    const QString message = QStringLiteral("Lo stile non è stato inviato al server.\nIl file resta nella cartella "
                                           "locale:\n%1")
                                .arg(stylePath(QStringLiteral("QVDEMO_A.xml")));

    ASSERT_TRUE(m_sim.setFault("count=1&status=500&action=*UPLOAD"));
    save([](xfColorsDlg&) {});
    EXPECT_EQ(m_boxes, QStringList{message});
    EXPECT_TRUE(QFileInfo::exists(stylePath(QStringLiteral("QVDEMO_A.xml"))));
    EXPECT_FALSE(QFileInfo::exists(hostStylePath(QStringLiteral("QVDEMO_A.xml"))));

    m_boxes.clear();
    QFile::remove(stylePath(QStringLiteral("QVDEMO_A.xml")));
    m_env->SetHost(QStringLiteral("127.0.0.1:1")); // nothing listens there
    save([](xfColorsDlg&) {});
    EXPECT_EQ(m_boxes, QStringList{message});
    EXPECT_TRUE(QFileInfo::exists(stylePath(QStringLiteral("QVDEMO_A.xml"))));
}

// Pixels of `colour` in the grid's data rows.
int pixelsOf(xfSubfileControlEx& grid, const QColor& colour)
{
    const QImage image = grid.grab().toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) == colour;
    return n;
}

TEST_F(ColorsDialogSimTest, TheCustomerListRedrawsInTheSavedGridColour)
{
    m_env->m_integratedLook = 1;
    xfSubfileControlEx* grid = openCustomerList();
    ASSERT_NE(grid, nullptr);
    const QColor chosen(90, 200, 120);
    EXPECT_EQ(pixelsOf(*grid, chosen), 0);

    xfCurrentSessionConfig().QVDESIGNChar = 'Y';
    m_chooser.answer = xfRGB(chosen.red(), chosen.green(), chosen.blue());
    save([this](xfColorsDlg& d) {
        click(d, xfColorsDlg::IdUser); // the user's own style
        QTest::mouseClick(picker(d, 59103), Qt::LeftButton); // "Sfondo griglia"
        EXPECT_EQ(picker(d, 59103)->GetColor(), m_chooser.answer);
    });
    EXPECT_TRUE(m_boxes.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(hostStylePath(QStringLiteral("QVDEMO.xml"))));
    EXPECT_EQ(m_env->GetDrawingStyle()->m_window, m_chooser.answer);
    EXPECT_GT(pixelsOf(*grid, chosen), 2000);
}

} // namespace
