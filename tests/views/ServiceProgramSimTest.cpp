// Host service programs over the IFS, against the gateway simulator's demo
// job: the input lines go up as a host-coded file, the job calls the
// service program (EXECSCMD) and its output file comes back.
#include "DemoSimSupport.h"

#include "common/SimHarness.h"
#include "common/TestSupport.h"
#include "environment/xfProfileSettings.h"
#include "environment/xfSettingsCatalogue.h"
#include "host/xfHostCodePage.h"
#include "model/xfFormatModel.h"
#include "views/xfFormatViewport.h"
#include "views/xfFormatViewportServices.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>

using namespace qv::test;

namespace {

// Runs the program from a real viewport on the demo menu, then judges it from two sides: the
// simulator's request log and the files left in the IFS folder and at the output path.
class ServiceProgramSim : public DemoViewSimTest
{
protected:
    void SetUp() override
    {
        // The IFS folder is added to the simulator's arguments before the base SetUp runs, so that
        // the simulator serves its host files from a folder the test can look into.
        m_ifs = freshFolder(QStringLiteral("ifs"));
        m_simArguments << QStringLiteral("--ifs-root") << m_ifs;
        DemoViewSimTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(openDemoMenu(job));
        viewport = std::make_unique<xfFormatViewport>();
        showInHost(host, *viewport, job->GetRootFormat());
        m_output = QDir(freshFolder(QStringLiteral("out"))).filePath(QStringLiteral("result.txt"));
    }

    QString key() const { return job->GetRootFormat()->m_header[xfFormatModel::JobKey].trimmed(); }
    QString input() const { return QStringLiteral("/quovane400/temp/%1Input.txt").arg(key()); }
    // Keeps the order of the log and any repeated request, so comparing the result with a list
    // checks the number and order of the requests as well as their objects.
    QStringList objectsOf(const char* action) const
    {
        QStringList objects;
        for (const QJsonObject& line : simtest::readRequestLog(m_log))
            if (line.value(QStringLiteral("action")).toString() == QLatin1String(action))
                objects << line.value(QStringLiteral("object")).toString();
        return objects;
    }
    QStringList outputLines() const
    {
        QFile file(m_output);
        // A missing file gives a marker line instead of an empty list, so a test that expects no
        // lines can't pass just because nothing was downloaded.
        if (!file.open(QIODevice::ReadOnly))
            return {QStringLiteral("<no output file>")};
        QStringList lines = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'));
        // A file that ends in a newline splits into one empty piece too many: "OK a\nOK b\n" gives
        // three, and the last is dropped. Blank lines elsewhere stay in the list and would fail a
        // comparison.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

    QString m_ifs;
    QString m_output;
};

TEST_F(ServiceProgramSim, ThreeLinesComeBackAndTheInputFileIsRemoved)
{
    ASSERT_FALSE(key().isEmpty());
    EXPECT_TRUE(viewport->RunHostServiceProgram(
        {QStringLiteral("alpha"), QStringLiteral("Città d'Ivrea"), QStringLiteral("gamma")}, m_output));
    EXPECT_EQ(outputLines(), (QStringList{QStringLiteral("OK alpha"), QStringLiteral("OK Città d'Ivrea"),
                                          QStringLiteral("OK gamma")}));
    EXPECT_EQ(count("*UPLOAD"), 1);
    EXPECT_EQ(count("EXECSCMD"), 1);
    EXPECT_EQ(objectsOf("GETIFSOBJ"), QStringList{QStringLiteral("/quovane400/temp/%1Output.txt").arg(key())});
    // Only the input file has a remove request of its own; a second one for the output file would
    // break this comparison.
    EXPECT_EQ(objectsOf("RMIFSOBJ"), QStringList{input()});
    // Neither file stays on the host: the output goes with its download.
    EXPECT_TRUE(QDir(m_ifs + QStringLiteral("/quovane400/temp")).isEmpty());
}

TEST_F(ServiceProgramSim, NoLinesStillUploadAnEmptyFileAndRunTheProgram)
{
    EXPECT_TRUE(viewport->RunHostServiceProgram({}, m_output));
    EXPECT_EQ(count("*UPLOAD"), 1);
    EXPECT_EQ(count("EXECSCMD"), 1);
    EXPECT_TRUE(outputLines().isEmpty());
}

TEST_F(ServiceProgramSim, LinesAreFixedRecordsOf256Bytes)
{
    // 300 characters are cut to the 256 of one record, and the answer puts "OK " in front of what
    // is left. The second line still comes back whole, so the cut doesn't shift the record after
    // it.
    const QString longLine = QString(300, QLatin1Char('x'));
    EXPECT_TRUE(viewport->RunHostServiceProgram({longLine, QStringLiteral("0123456789")}, m_output));
    EXPECT_EQ(outputLines(), (QStringList{QStringLiteral("OK ") + QString(256, QLatin1Char('x')),
                                          QStringLiteral("OK 0123456789")}));

    // A short line is filled with zero bytes, which the translation maps
    // like every other byte of the record.
    const QByteArray record = xfServiceProgramRecord(QStringLiteral("0123456789"), 7);
    ASSERT_EQ(record.size(), 256);
    EXPECT_EQ(record.left(10), QByteArray("0123456789"));
    EXPECT_EQ(record.mid(10), QByteArray(246, '\0'));
    EXPECT_EQ(xfServiceProgramRecord(longLine, 7), QByteArray(256, 'x'));
    // The PC side follows the host tables: code 2 converts to code page 437.
    EXPECT_EQ(xfServiceProgramRecord(QStringLiteral("é"), 2).at(0), char(0x82));
    // The same letter is byte 0x82 under code 2 and 0xE9 under code 7, so the code passed in
    // decides the bytes of the record.
    EXPECT_EQ(xfServiceProgramRecord(QStringLiteral("é"), 7).at(0), char(0xE9));
}

TEST_F(ServiceProgramSim, TwoJobsUseTheirOwnFileNames)
{
    std::unique_ptr<xfJobModel> second;
    ASSERT_TRUE(openDemoMenu(second));
    // Declared after the second job, so it is destroyed before the model it shows.
    xfFormatViewport other;
    std::unique_ptr<QWidget> otherHost;
    showInHost(otherHost, other, second->GetRootFormat());
    const QString otherKey = second->GetRootFormat()->m_header[xfFormatModel::JobKey].trimmed();
    // The test proves nothing unless the two jobs have different keys, since the file names are
    // built from them.
    ASSERT_NE(otherKey, key());

    EXPECT_TRUE(viewport->RunHostServiceProgram({QStringLiteral("one")}, m_output));
    EXPECT_TRUE(other.RunHostServiceProgram({QStringLiteral("two")}, m_output));
    EXPECT_EQ(objectsOf("RMIFSOBJ"),
              (QStringList{input(), QStringLiteral("/quovane400/temp/%1Input.txt").arg(otherKey)}));
    // Both runs write to the same local path, and the second replaces the first result instead of
    // adding to it.
    EXPECT_EQ(outputLines(), QStringList{QStringLiteral("OK two")});
}

TEST_F(ServiceProgramSim, AFailedUploadStopsBeforeTheCommand)
{
    // The fault is set for a single upload. The count of one upload below shows that the failure
    // is not retried, and no local output file is left behind.
    ASSERT_TRUE(m_sim.setFault("action=*UPLOAD&status=500&count=1"));
    EXPECT_FALSE(viewport->RunHostServiceProgram({QStringLiteral("alpha")}, m_output));
    EXPECT_EQ(count("*UPLOAD"), 1);
    EXPECT_EQ(count("EXECSCMD"), 0);
    EXPECT_EQ(count("GETIFSOBJ"), 0);
    EXPECT_FALSE(QFile::exists(m_output));
}

TEST_F(ServiceProgramSim, AProgramNameThatIsNoIbmiNameSendsNothing)
{
    const QString section = QString::fromLatin1(xfSettings::kSectionClientServer);
    const QString settingKey = QString::fromLatin1(xfServiceProgramKey);
    // Put into the command as it stands, this value would close PGM( early and bring in a PARM of
    // its own. The name is therefore checked before the upload, and a bad one reads back as an
    // empty string.
    xfWriteProfileString(section, settingKey, QStringLiteral("X) PARM('/etc"));
    EXPECT_EQ(xfServiceProgramName(), QString());
    EXPECT_FALSE(viewport->RunHostServiceProgram({QStringLiteral("alpha")}, m_output));
    EXPECT_EQ(count("*UPLOAD"), 0);
    EXPECT_EQ(count("EXECSCMD"), 0);
    xfWriteProfileString(section, settingKey, QStringLiteral("mysrv"));
    // A valid name is turned to upper case, and clearing the setting brings back the default,
    // QVSRVPGM.
    EXPECT_EQ(xfServiceProgramName(), QStringLiteral("MYSRV"));
    xfWriteProfileString(section, settingKey, QString());
    EXPECT_EQ(xfServiceProgramName(), QStringLiteral("QVSRVPGM"));
}

TEST_F(ServiceProgramSim, AJobKeyThatIsNoPlainKeyNamesNoIfsFile)
{
    // The key becomes part of the IFS path, so one with slashes and dots could lead out of the
    // temp folder. The run is refused before the first request.
    job->GetRootFormat()->m_header[xfFormatModel::JobKey] = QStringLiteral("../../etc/x");
    EXPECT_FALSE(viewport->RunHostServiceProgram({QStringLiteral("alpha")}, m_output));
    EXPECT_EQ(count("*UPLOAD"), 0);
    EXPECT_EQ(count("EXECSCMD"), 0);
}

// In a CL string an apostrophe is written twice, so O'K.txt becomes O''K.txt inside its quotes.
// Without that the first parameter would end after the O.
TEST(ServiceProgramCommand, PathsAreQuotedWithApostrophesDoubled)
{
    EXPECT_EQ(xfServiceProgramCommand(QStringLiteral("QVSRVPGM"), QStringLiteral("/a/O'K.txt"),
                                      QStringLiteral("/b.txt")),
              QStringLiteral("CALL PGM(QVSRVPGM) PARM('/a/O''K.txt' '/b.txt')"));
}

} // namespace
