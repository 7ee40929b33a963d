// The frame's typed command against the gateway simulator: the program
// launcher starts the typed program as a new session document.
#include "ShellSimSupport.h"
#include "common/KeyboardSupport.h"

#include "environment/xfCustomKeys.h"
#include "environment/xfSyncInfo.h"
#include "model/xfAttributeList.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "subfile/xfSubfileControl.h"
#include "shell/xfFormView.h"
#include "foundation/xfResourceStrings.h"
#include "shell/xfDocumentCommands.h"
#include "shell/xfMainFrameCommands.h"
#include "shell/xfServicesToolBar.h"

#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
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

// The recorded synchronisation as the environment would write it, for the
// display file `displayFile` of the demo library.
class SyncServices : public xfFrameCommandServices
{
public:
    bool WriteSyncDocument(int pre, int post, const QString& path) override
    {
        record.m_beforeKey = pre;
        record.m_afterKey = post;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(xfWriteSyncDocument(record)) <= 0)
            return false;
        written = path;
        return true;
    }
    void SetSyncName(const QString& name) override { record.m_name = name; }
    void GetSyncTarget(QString& library, QString& displayFile, int& ccsid) override
    {
        library = QStringLiteral("QVDEMO");
        displayFile = m_displayFile;
        ccsid = 280;
    }
    xfSyncInfo record;
    QString m_displayFile = QStringLiteral("DEMODSPF");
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

namespace {

// A synchronisation recorded on the customer list, saved on the host and
// loaded again by the list's document: its record is filed under the job's
// key and bound to the open list it fits.
class SyncCommandSim : public ShellSimTest
{
protected:
    void SetUp() override
    {
        ShellSimTest::SetUp();
        services.m_displayFile = QStringLiteral("CUSTLIST");
        xfSetFrameCommandServices(&services);
        xfSetDocumentCommandServices(&documents);
        xfSubfileControl::s_delayedActionMs = 30;
    }
    void TearDown() override
    {
        xfSubfileControl::s_delayedActionMs = 1000;
        m_env->m_syncGroups.clear();
        xfSetDocumentCommandServices(nullptr);
        xfSetFrameCommandServices(nullptr);
        ShellSimTest::TearDown();
    }
    // The demo menu's first choice, typed where the keyboard is: the
    // customer list in a new tab.
    xfDoc* openList()
    {
        const qsizetype before = tabs().size();
        xfDoc* document = open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)"));
        if (!document || tabs().size() != before + 1)
            return nullptr;
        QMdiSubWindow* tab = tabs().last();
        typeKeys(tab, QStringLiteral("1"));
        pressKey(tab, Qt::Key_Return);
        settle();
        return document;
    }
    // The list's synchronisation as recorded and saved from the list's own
    // screen: the current customer's code goes into "Posiziona a".
    void saveListSynchronisation()
    {
        xfSyncInfo& record = services.record;
        record.m_screen = QStringLiteral("CUSTLIST");
        record.m_syncFormats = {QStringLiteral("QVCUSTCTL"), QStringLiteral("QVCUSTFTR"),
                                QStringLiteral("QVCUSTHDR"), QStringLiteral("QVCUSTSFL")};
        xfSyncDataField field;
        field.m_fieldName = QStringLiteral("POS");
        field.m_recordName = QStringLiteral("QVCUSTCTL");
        field.m_dataRecordName = QStringLiteral("QVCUSTSFL");
        field.m_sourceFields = {QStringLiteral("CODE")};
        record.m_dataFields.push_back(field);
        xfCustomKeys keys;
        keys.m_user = QStringLiteral("QVDEMO");
        keys.m_userSelected = 1;
        ASSERT_TRUE(xfGetMainFrameCommands(*frame)->SaveSynchronisationOnHost(QStringLiteral("CLIENTI"), keys, -1, 2));
    }
    static QString jobKeyOf(xfDoc* document) { return document->GetRootFormat()->m_header[xfFormatModel::JobKey]; }
    SyncServices services;
    xfDocumentCommands documents;
};

TEST_F(SyncCommandSim, TheListsSavedSynchronisationCarriesTheCurrentCustomerToTheOtherTab)
{
    saveListSynchronisation();
    ASSERT_FALSE(HasFatalFailure());
    // Two tabs of the demo's customer list; the first one's document loads
    // the synchronisation its display file lists.
    xfDoc* first = openList();
    ASSERT_NE(first, nullptr);
    xfDoc* second = openList();
    ASSERT_NE(second, nullptr);
    xfFormatModel* root = first->GetRootFormat();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->m_header[xfFormatModel::DisplayFileName], QStringLiteral("CUSTLIST"));
    xfAttributeRefList rules;
    root->FindAttributes(7200, rules);
    ASSERT_EQ(rules.GetSize(), 1);
    EXPECT_TRUE(first->IsCommandEnabled(xfDoc::CmdSyncFirst));

    // An entry the display file does not have asks nothing.
    const int before = count("GETDFT");
    EXPECT_TRUE(first->OnCommand(xfDoc::CmdSyncFirst + 1));
    EXPECT_EQ(count("GETDFT"), before);
    EXPECT_TRUE(m_env->m_syncGroups.empty());

    ASSERT_TRUE(first->OnCommand(xfDoc::CmdSyncFirst));
    EXPECT_EQ(count("GETDFT"), before + 1);
    ASSERT_FALSE(jobKeyOf(first).isEmpty());
    ASSERT_NE(jobKeyOf(first), jobKeyOf(second));
    ASSERT_EQ(m_env->m_syncGroups.size(), 1u);
    const auto& group = m_env->m_syncGroups.front();
    EXPECT_EQ(group->m_key, jobKeyOf(first));
    ASSERT_EQ(group->m_records.size(), 1u);
    const xfSyncInfo& loaded = *group->m_records.front();
    // The name is given after the document was written, as the frame's
    // save does: the document holds none, and none is read (not the
    // document's layout blanks).
    EXPECT_EQ(loaded.m_name, QString());
    EXPECT_EQ(loaded.m_dataDisplay, QStringLiteral("CUSTLIST"));
    EXPECT_EQ(loaded.m_afterKey, 2);
    ASSERT_EQ(loaded.m_dataFields.size(), 1u);
    EXPECT_EQ(loaded.m_dataFields[0].m_sourceFields, QStringList{QStringLiteral("CODE")});
    // Both tabs fit the record; the later one in the workbook is its screen.
    EXPECT_EQ(loaded.m_jobKey, jobKeyOf(second));
    EXPECT_TRUE(boxes.empty());

    // The first tab's list moves down a row, as the keyboard moves it: a
    // moment later the other tab's "Posiziona a" holds that customer's code.
    xfFormatViewport* otherView = tabs().last()->findChild<xfFormView*>();
    ASSERT_NE(otherView, nullptr);
    xfFormatModel* control = otherView->GetFormatModel()->GetTopFormat()->FindFormat(QStringLiteral("QVCUSTCTL"));
    ASSERT_NE(control, nullptr);
    auto* position = dynamic_cast<xfFieldModel*>(control->FindField(QStringLiteral("POS"), false));
    ASSERT_NE(position, nullptr);
    const QString positionBefore = position->GetValue();
    frame->GetWorkbook()->setActiveSubWindow(tabs().first());
    settle();
    auto* grid = tabs().first()->findChild<xfSubfileControl*>();
    ASSERT_NE(grid, nullptr);
    const QRect cell = grid->visualRect(grid->model()->index(grid->GetFirstRowOfRecord(0), 3));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    settle();
    ASSERT_TRUE(pressKey(tabs().first(), Qt::Key_Down));
    for (int i = 0; i < 50 && loaded.m_apply == 0; ++i)
        QTest::qWait(10);
    settle();
    EXPECT_EQ(loaded.m_apply, 1);
    ASSERT_EQ(loaded.m_dataFields[0].m_valueParts.size(), 1);
    const QString code = loaded.m_dataFields[0].m_valueParts[0].section(QLatin1Char(';'), 1).chopped(1);
    ASSERT_FALSE(code.isEmpty());
    EXPECT_TRUE(position->GetValue().contains(code))
        << position->GetValue().toStdString() << " was " << positionBefore.toStdString();

    // A failing answer files nothing more and says nothing.
    fault("action=GETDFT&count=1&status=500");
    EXPECT_TRUE(first->OnCommand(xfDoc::CmdSyncFirst));
    EXPECT_EQ(m_env->m_syncGroups.front()->m_records.size(), 1u);
}

} // namespace
