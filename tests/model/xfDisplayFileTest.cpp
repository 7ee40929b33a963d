#include "QStringPrinter.h"
#include "common/SimHarness.h"
#include "common/TestSupport.h"

#include "foundation/ZDFFile.h"
#include "host/xfQuovane400Session.h"
#include "host/xfXmlHelpers.h"
#include "model/xfDisplayFile.h"
#include "model/xfField.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>

using namespace simtest;

namespace {

const QString kUser = QStringLiteral("TESTER");
const QString kPassword = QStringLiteral("Pa55-w0rd!");

class DisplayFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (simulatorPath().isEmpty())
            GTEST_SKIP() << "no simulator";
        logFile = qv::test::freshFolder(QStringLiteral("simlog")) + QStringLiteral("/requests.log");
        xfSetXmlUtf8Mode(1);
        QString error;
        ASSERT_TRUE(sim.start({QStringLiteral("--data"), makeDataFolder(), QStringLiteral("--log"), logFile}, &error))
            << error.toStdString();
        session = std::make_unique<xfQuovane400Session>();
        session->SetURL(sim.displayUrl());
        session->m_user = kUser;
        session->m_password = kPassword;
        ASSERT_TRUE(session->Connect(0));
    }
    void TearDown() override { xfSetXmlUtf8Mode(0); }

    int countAction(const QString& action) const
    {
        int n = 0;
        for (const QByteArray& l : qv::test::readFile(logFile).split('\n'))
            if (!l.isEmpty() && QJsonDocument::fromJson(l).object().value(QStringLiteral("action")).toString() == action)
                ++n;
        return n;
    }

    // The definition document as the gateway serves it, packed into a
    // container the way the cache keeps it.
    QString containerOf(const QString& library, const QString& name)
    {
        QByteArray body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><QVDOC><QVHEAD><ACTION>GETDSPF</ACTION>"
                          "<DSPFNAME>" + name.toUtf8() + "</DSPFNAME><QVDSPFLIB>" + library.toUtf8()
            + "</QVDSPFLIB><DSPFCCSID>280</DSPFCCSID></QVHEAD></QVDOC>";
        EXPECT_GT(session->Post(body), 0);
        const QString folder = qv::test::freshFolder(QStringLiteral("dspf"));
        const QString document = folder + QStringLiteral("/doc.xml");
        EXPECT_TRUE(qv::test::writeFile(document, session->GetBody()));
        const QString container = folder + QLatin1Char('/') + name + QStringLiteral(".zdf");
        ZDFFile zdf;
        EXPECT_TRUE(zdf.Open(container, ZDFFile::modeCreate | ZDFFile::modeWrite | ZDFFile::shareDenyWrite));
        EXPECT_EQ(zdf.StoreContent(document), 1);
        zdf.Close();
        return container;
    }

    SimProcess sim;
    QString logFile;
    std::unique_ptr<xfQuovane400Session> session;
};

QStringList formatNames(const xfFormatModel& root)
{
    QStringList names;
    for (xfBaseModel* member : root.GetMembers())
        if (member->GetKind() == xfBaseModel::FormatModel)
            names << member->GetModelName();
    return names;
}

} // namespace

TEST_F(DisplayFileTest, CustomerListParsesIntoATree)
{
    const QString container = containerOf(QStringLiteral("QVDEMO"), QStringLiteral("CUSTLIST"));
    xfFormatModel root;
    xfDisplayFile file;
    ASSERT_EQ(file.ParseFile(container, &root), 1);
    EXPECT_EQ(root.m_Name, QStringLiteral("CUSTLIST"));
    EXPECT_EQ(root.GetTextProperty1(), QStringLiteral("Elenco clienti"));
    // The document lists the formats at rows 22, 6, 1, 3.
    EXPECT_EQ(formatNames(root), (QStringList{QStringLiteral("QVCUSTHDR"), QStringLiteral("QVCUSTCTL"),
                                              QStringLiteral("QVCUSTSFL"), QStringLiteral("QVCUSTFTR")}));
    xfFormatModel* subfile = root.FindFormatByName(QStringLiteral("QVCUSTSFL"));
    ASSERT_NE(subfile, nullptr);
    EXPECT_TRUE(subfile->IsSubfile());
    // A field named after its format loses the prefix; others keep theirs.
    EXPECT_NE(subfile->FindField(QStringLiteral("CODE"), false), nullptr);
    EXPECT_EQ(subfile->FindField(QStringLiteral("QVCUSTSFLCODE"), false), nullptr);
    // The option column (attribute 2322) is a command field of the subfile.
    EXPECT_NE(subfile->FindCommandField(QStringLiteral("OPT")), nullptr);
    auto* balance = dynamic_cast<xfFieldModel*>(subfile->FindField(QStringLiteral("BAL"), false));
    ASSERT_NE(balance, nullptr);
    EXPECT_EQ(balance->m_DataType, QLatin1Char('N'));
    EXPECT_EQ(balance->m_Length, 11);
    EXPECT_EQ(balance->m_Decimals, 2);
    EXPECT_EQ(balance->m_editCode, QStringLiteral("J"));
    auto* header = root.FindFormatByName(QStringLiteral("QVCUSTHDR"));
    ASSERT_NE(header, nullptr);
    EXPECT_NE(header->FindField(QStringLiteral("SYSDATE"), false), nullptr);
    EXPECT_NE(header->FindField(QStringLiteral("TITLE"), false), nullptr);
    // Format attributes landed in members.
    auto* control = root.FindFormatByName(QStringLiteral("QVCUSTCTL"));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->m_displayConditionIndicator, 90);
    EXPECT_EQ(control->m_displayCondition, QStringLiteral("N90"));
}

TEST_F(DisplayFileTest, BadContainersParseNothing)
{
    const QString folder = qv::test::freshFolder(QStringLiteral("bad"));
    ASSERT_TRUE(qv::test::writeFile(folder + QStringLiteral("/junk.zdf"), "not a container"));
    for (const QString& path : {folder + QStringLiteral("/junk.zdf"), folder + QStringLiteral("/missing.zdf")}) {
        xfFormatModel root;
        xfDisplayFile file;
        EXPECT_EQ(file.ParseFile(path, &root), 0);
        EXPECT_EQ(root.GetMembers().GetCount(), 0);
    }
}
