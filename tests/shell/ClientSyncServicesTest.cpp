// The client's side of saving a recorded synchronisation: the document
// written with the keys chosen, the name kept, and the display file the
// save is for.
#include "environment/EnvTestSupport.h"

#include "environment/xfSyncRecording.h"
#include "shell/xfClientCommandServices.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace qv::test;

namespace {

class ClientSyncServices : public EnvironmentTest
{
};

TEST_F(ClientSyncServices, TheRecordingIsWrittenWithTheChosenKeys)
{
    xfClientFrameCommandServices services;
    const QString path = m_root + QStringLiteral("/sync.xml");
    // Nothing recorded: nothing written.
    xfStartSyncRecording(*m_env);
    EXPECT_FALSE(services.WriteSyncDocument(0, 1, path));
    EXPECT_FALSE(QFile::exists(path));

    xfStartSyncRecording(*m_env);
    xfRecordSyncStep(*m_env, {QStringLiteral("QVCUSTSFL")}, {QStringLiteral("QVCARD")}, QStringLiteral("CUSTLIST"),
                     QStringLiteral("QVCUSTSFL"), QStringLiteral("POS"), QStringLiteral("QVCUSTCTL"),
                     {QStringLiteral("CODE")}, QStringLiteral("CUSTCARD"), QString(), 0);
    EXPECT_TRUE(services.WriteSyncDocument(0, 1, path));
    EXPECT_EQ(m_env->m_syncRecording, 0);
    services.SetSyncName(QStringLiteral("CLIENTI"));
    EXPECT_EQ(m_env->m_currentSync->m_name, QStringLiteral("CLIENTI"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::unique_ptr<xfSyncInfo> read = ParseSyncDocument(file.readAll());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_beforeKey, 0);
    EXPECT_EQ(read->m_afterKey, 1);
    EXPECT_EQ(read->m_dataDisplay, QStringLiteral("CUSTLIST"));

    // Without an active session the data display is all that is known.
    QString library = QStringLiteral("X");
    QString displayFile;
    int ccsid = -1;
    services.GetSyncTarget(library, displayFile, ccsid);
    EXPECT_EQ(displayFile, QStringLiteral("CUSTLIST"));
    EXPECT_TRUE(library.isEmpty());
    EXPECT_EQ(ccsid, 0);
}

} // namespace
