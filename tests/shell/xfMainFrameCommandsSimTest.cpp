// The frame's typed command against the gateway simulator: the program
// launcher starts the typed program as a new session document.
#include "ShellSimSupport.h"

#include "environment/xfCustomKeys.h"
#include "foundation/xfResourceStrings.h"
#include "shell/xfMainFrameCommands.h"
#include "shell/xfServicesToolBar.h"

#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QLineEdit>
#include <QTest>

using namespace qv::test;

namespace {

using MainFrameCommandsSim = ShellSimTest;

TEST_F(MainFrameCommandsSim, TypedCommandOpensASessionDocument)
{
    // The program typed in the tool bar's command box, then Enter.
    QComboBox* box = frame->GetToolBar() ? frame->GetToolBar()->GetCommandBox() : nullptr;
    ASSERT_NE(box, nullptr);
    const int before = count("START");
    box->lineEdit()->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(box->lineEdit(), QStringLiteral(" demomenu "));
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    settle();
    EXPECT_EQ(count("START"), before + 1);
    // The launcher ran the demo program: its job goes on in a tab.
    EXPECT_EQ(tabs().size(), 1);
    EXPECT_EQ(sessions()->GetDocumentCount(), 1);
    EXPECT_TRUE(boxes.empty());
    // It is the first recent program now.
    QStringList recent;
    m_env->LoadRecentPrograms(recent);
    ASSERT_FALSE(recent.isEmpty());
    EXPECT_EQ(recent.first(), QStringLiteral("DEMOMENU"));
}

TEST_F(MainFrameCommandsSim, TheDefaultLayoutShowsBothBoxesBesideTheCommandServicesBar)
{
    // The tool bar shares the top row with the command-services bar; both
    // boxes lie inside it, left of the row's end, and the other bar keeps a
    // place of its own.
    xfServicesToolBar* bar = frame->GetToolBar();
    ASSERT_NE(bar, nullptr);
    for (QComboBox* box : {bar->GetApplicationBox(), bar->GetCommandBox()}) {
        ASSERT_NE(box, nullptr);
        SCOPED_TRACE(box->objectName().toStdString());
        EXPECT_TRUE(box->isVisible());
        EXPECT_LE(box->geometry().right(), bar->width());
    }
    QDockWidget* tools = qobject_cast<QDockWidget*>(bar->parentWidget());
    QDockWidget* commands = frame->findChild<QDockWidget*>(QStringLiteral("59138"));
    ASSERT_NE(tools, nullptr);
    ASSERT_NE(commands, nullptr);
    EXPECT_TRUE(commands->isVisible());
    EXPECT_EQ(commands->y(), tools->y());
    EXPECT_GE(commands->x(), tools->geometry().right());
    EXPECT_GT(commands->width(), 0);
}

} // namespace

namespace {

// The recorded synchronisation as the environment would write it.
class SyncServices : public xfFrameCommandServices
{
public:
    bool WriteSyncDocument(int pre, int post, const QString& path) override
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(QStringLiteral("<SYNC PRE=\"%1\" POST=\"%2\"/>").arg(pre).arg(post).toLatin1());
        written = path;
        return true;
    }
    void GetSyncTarget(QString& library, QString& displayFile, int& ccsid) override
    {
        library = QStringLiteral("QVDEMO");
        displayFile = QStringLiteral("DEMODSPF");
        ccsid = 280;
    }
    QString written;
};

class SyncSaveSim : public ShellSimTest
{
protected:
    void SetUp() override
    {
        ShellSimTest::SetUp();
        xfSetFrameCommandServices(&services);
    }
    void TearDown() override
    {
        xfSetFrameCommandServices(nullptr);
        ShellSimTest::TearDown();
    }
    bool save()
    {
        xfCustomKeys keys;
        keys.m_user = QStringLiteral("O'BRIEN");
        keys.m_userSelected = 1;
        return xfGetMainFrameCommands(*frame)->SaveSynchronisationOnHost(QStringLiteral("MY'SYNC"), keys, -1, 2);
    }
    SyncServices services;
};

TEST_F(SyncSaveSim, SavedOnTheHostAndCleanedUpEitherWay)
{
    // Upload, the settings program, the display file's description (the
    // answer names the stored entry), then the host copy goes; no message.
    ASSERT_TRUE(save());
    EXPECT_TRUE(boxes.empty());
    const QStringList seen = actions();
    const qsizetype upload = seen.indexOf(QStringLiteral("*UPLOAD"));
    ASSERT_GE(upload, 0);
    EXPECT_EQ(seen.mid(upload, 4), (QStringList{QStringLiteral("*UPLOAD"), QStringLiteral("QVCMDEXC"),
                                                QStringLiteral("UPDDSPD"), QStringLiteral("RMIFSOBJ")}));
    EXPECT_FALSE(QFile::exists(services.written));

    // A failed upload is reported and leaves no local file behind.
    boxes.clear();
    fault("action=*UPLOAD&count=1&status=500");
    EXPECT_FALSE(save());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, xfLoadResourceString(57391));
    EXPECT_FALSE(QFile::exists(services.written));
}

} // namespace
