// Subfile rows dropped on command buttons: only drags of this process are
// taken, the rows become numbered host commands of the button's kind, a
// popup chooses between two commands, at most 100 run, and the after-key
// follows.
#include "bars/xfBarButton.h"
#include "bars/xfCmdSrvBar.h"
#include "environment/EnvTestSupport.h"
#include "environment/xfQvCmdMap.h"
#include "environment/xfSessionConfig.h"
#include "queries/core/xfJobModel.h"
#include "subfile/SubfileGridTestSupport.h"
#include "views/xfViewportEvents.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>

#include <gtest/gtest.h>

using namespace qv::test;

namespace {

// Feeds rows to a command button the way a drag would and reads back the batch text and wait text
// the button keeps. Rows become an XML document, the document a temporary file, and MIME data
// naming that file reaches the button through a drag-enter and a drop event. The button looks up
// the row keys in the shared command map, which must be filled beforehand, and runs the rows whose
// command fits its marks. Messages sent afterwards are caught by an observer on the job's root
// format.
struct Row
{
    const char* key;
    QString command;
};

class DroppedCommandsTest : public EnvironmentTest
{
protected:
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        m_env->m_integratedLook = 0;
        addHostCommand(QStringLiteral("DLTCUS"), 15001, QStringLiteral("Clienti/Elimina cliente"), 0);
        addHostCommand(QStringLiteral("DLTORD"), 15002, QStringLiteral("Elimina ordine"), 0);
        // The delete mark ties the button to commands with m_QVCA entry 0 set, as both commands
        // above have, and puts DLT as the mode into the data structure.
        button.m_commandsMark = true;
        button.m_deleteMark = true;
    }
    void TearDown() override
    {
        // The chooser is set for the whole class and holds references to a test's locals, so it
        // must not stay after the test.
        xfBarButton::SetDropMenuChooser(nullptr);
        m_env->m_activeSessionJob = nullptr;
        EnvironmentTest::TearDown();
    }
    xfQvCmd& addHostCommand(const QString& key, int id, const QString& text, int kind)
    {
        auto command = std::make_unique<xfQvCmd>();
        command->m_commandKey = key;
        command->m_id = id;
        command->m_text = text;
        command->m_QVCA[size_t(kind)] = 1;
        // Taken before the pointer moves into the map; the object itself stays where it is, so the
        // reference is still good for the caller.
        xfQvCmd& ref = *command;
        xfGetCommandMap().m_all.push_back(std::move(command));
        return ref;
    }
    static QByteArray document(const std::vector<Row>& rows)
    {
        QByteArray xml = "<?xml version=\"1.0\"?><CMDS>";
        // The outer CMD is the row and the inner one its command text. Of the special characters
        // just the apostrophe is escaped, so a row's text must not contain an ampersand or a
        // less-than sign.
        for (const Row& row : rows)
            xml += "<CMD><KEY>" + QByteArray(row.key) + "</KEY><CMD>" + row.command.toUtf8().replace("'", "&apos;")
                + "</CMD></CMD>";
        return xml + "</CMDS>";
    }
    static std::vector<Row> rowsOf(const char* key, int count)
    {
        std::vector<Row> rows;
        // Numbers from 1 in five digits, 7 as '00007', so the rows can be told apart in the batch.
        // The text calls DLTCUS whatever the key.
        for (int i = 1; i <= count; ++i)
            rows.push_back({key, QStringLiteral("CALL DLTCUS PARM('*DS' '%1')").arg(i, 5, 10, QLatin1Char('0'))});
        return rows;
    }
    // Drops `data` on `target`; whether the drag was taken on entering.
    static bool drop(xfBarButton& target, QMimeData* data)
    {
        // The drop is sent even if the enter event was refused, so the tests of refusals cover the
        // drop handler by itself too.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&target, &enter);
        QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&target, &dropped);
        return enter.isAccepted();
    }
    bool dropRows(const std::vector<Row>& rows, xfBarButton* target = nullptr)
    {
        path = xfCommandDrag::WriteDocument(document(rows));
        EXPECT_FALSE(path.isEmpty());
        std::unique_ptr<QMimeData> data(xfCommandDrag::MakeMimeData(path));
        return drop(target ? *target : button, data.get());
    }
    static QString field(int n, int k, const char* mode)
    {
        // Three digits for the number of rows, three for the row, then the mode, filled with
        // spaces to 100: field(3, 1, "DLT") is 003001DLT and 91 spaces.
        return QStringLiteral("%1%2%3").arg(n, 3, 10, QLatin1Char('0')).arg(k, 3, 10, QLatin1Char('0'))
            .arg(QLatin1String(mode)).leftJustified(100, QLatin1Char(' '));
    }

    xfBarButton button;
    QString path;
};

TEST_F(DroppedCommandsTest, ThreeRowsOnTheDeleteButtonBecomeThreeNumberedPaddedCommands)
{
    EXPECT_TRUE(dropRows(rowsOf("DLTCUS", 3)));
    QString expected;
    // In row 1 of 3 '*DS' gives way to that 100-character field, while the second parameter stays
    // '00001'.
    for (int k = 1; k <= 3; ++k)
        expected += QStringLiteral("<CMD%1>CALL DLTCUS PARM('%2' '%3')</CMD%1>")
                        .arg(k)
                        .arg(field(3, k, "DLT"))
                        .arg(k, 5, 10, QLatin1Char('0'));
    EXPECT_EQ(button.GetLastBatchText(), expected);
    // One command: no popup, its text in the wait box.
    EXPECT_EQ(button.GetLastWaitText(), QStringLiteral("Clienti/Elimina cliente"));
    // The drag document is gone after the drop.
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(DroppedCommandsTest, ACommandWithoutTheDataStructureParameterIsSentUnchanged)
{
    dropRows({{"DLTCUS", QStringLiteral("CALL DLTCUS PARM('A' 'B')")}});
    EXPECT_EQ(button.GetLastBatchText(), QStringLiteral("<CMD1>CALL DLTCUS PARM('A' 'B')</CMD1>"));
}

TEST_F(DroppedCommandsTest, OnlyTheFirstHundredOf150RowsRunAndTheWaitBoxSaysSo)
{
    // Row 100 carries 100100DLT, not 150100DLT: the cut comes before the numbering.
    dropRows(rowsOf("DLTCUS", 150));
    const QString text = button.GetLastBatchText();
    EXPECT_TRUE(text.contains(QStringLiteral("<CMD100>")));
    EXPECT_FALSE(text.contains(QStringLiteral("<CMD101>")));
    // The batch counts the rows that run.
    EXPECT_TRUE(text.contains(field(100, 100, "DLT")));
    EXPECT_EQ(button.GetLastWaitText(),
              QStringLiteral("Clienti/Elimina cliente\nVerranno eseguiti solamente i primi 100 comandi selezionati"));
}

TEST_F(DroppedCommandsTest, RowsOfTwoCommandsOpenAPopupListingBoth)
{
    QStringList listed;
    int answer = 15002;
    // The chooser stands in for the user and returns the id picked, 0 for none. It reads `answer`
    // by reference, so changing the variable later is enough.
    xfBarButton::SetDropMenuChooser([&](QMenu& menu, const QPoint&) {
        for (QAction* action : menu.actions()) {
            listed << action->text();
            if (action->menu())
                for (QAction* sub : action->menu()->actions())
                    listed << QStringLiteral("  ") + sub->text();
        }
        return answer;
    });
    std::vector<Row> rows = rowsOf("DLTCUS", 2);
    rows.push_back({"DLTORD", QStringLiteral("CALL DLTORD PARM('*DS')")});
    dropRows(rows);
    // A "/" makes a sub-menu.
    EXPECT_EQ(listed, (QStringList{QStringLiteral("Clienti"), QStringLiteral("  Elimina cliente"),
                                   QStringLiteral("Elimina ordine")}));
    // Only the rows of the chosen command run.
    EXPECT_EQ(button.GetLastBatchText(),
              QStringLiteral("<CMD1>CALL DLTORD PARM('%1')</CMD1>").arg(field(1, 1, "DLT")));

    // Dismissing the popup runs nothing.
    answer = 0;
    listed.clear();
    const QString before = button.GetLastBatchText();
    dropRows(rows);
    // Three entries again show that the popup did open, so the unchanged batch comes from the
    // answer 0.
    EXPECT_EQ(listed.size(), 3);
    EXPECT_EQ(button.GetLastBatchText(), before);
}

TEST_F(DroppedCommandsTest, KeysOfAnotherKindRunNothing)
{
    // Kind 1 sets m_QVCA entry 1 instead of 0, so the delete button runs nothing for the row
    // although its key is in the map.
    addHostCommand(QStringLiteral("EDTCUS"), 15003, QStringLiteral("Modifica"), 1);
    dropRows({{"EDTCUS", QStringLiteral("CALL EDTCUS PARM('*DS')")}});
    EXPECT_TRUE(button.GetLastBatchText().isEmpty());
}

TEST_F(DroppedCommandsTest, FunctionKeyAndOptionsButtonsRefuseTheDrop)
{
    for (int kind = 0; kind < 2; ++kind) {
        xfBarButton target;
        (kind == 0 ? target.m_fkeyMark : target.m_optionsMark) = true;
        target.m_deleteMark = true;
        EXPECT_FALSE(dropRows(rowsOf("DLTCUS", 1), &target)) << kind;
        EXPECT_TRUE(target.GetLastBatchText().isEmpty()) << kind;
        // The document is left to its drag.
        EXPECT_TRUE(QFile::exists(path));
    }
}

TEST_F(DroppedCommandsTest, ADropFromAnotherProgramIsRefused)
{
    // A real drag document, so the first two cases are refused for the data around the path and
    // not for the file.
    const QString file = xfCommandDrag::WriteDocument(document(rowsOf("DLTCUS", 1)));
    ASSERT_FALSE(file.isEmpty());
    // Plain text naming the file, and our format with a token not ours.
    QMimeData plain;
    plain.setText(file);
    QMimeData forged;
    forged.setText(file);
    forged.setData(QLatin1String(xfCommandDrag::kMimeType), QByteArray(64, '0') + '\n' + file.toUtf8());
    // Our own token naming a file outside the temporary folder.
    QFile outside(m_root + QStringLiteral("/QVC1.tmp"));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write(document(rowsOf("DLTCUS", 1)));
    outside.close();
    // Here the token is right and the name looks like a drag document's, but the folder differs.
    // The file must still exist at the end, since a refused drop leaves it alone.
    std::unique_ptr<QMimeData> elsewhere(xfCommandDrag::MakeMimeData(outside.fileName()));
    for (QMimeData* data : {&plain, &forged, elsewhere.get()}) {
        EXPECT_FALSE(drop(button, data));
        EXPECT_TRUE(button.GetLastBatchText().isEmpty());
    }
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(QFile::exists(outside.fileName()));
}

TEST_F(DroppedCommandsTest, TheDragDocumentIsPrivate)
{
    const QString file = xfCommandDrag::WriteDocument("<CMDS/>");
    ASSERT_FALSE(file.isEmpty());
    EXPECT_TRUE(QFileInfo(file).fileName().startsWith(QLatin1String("QVC")));
    EXPECT_EQ(QFile::permissions(file) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
}

TEST_F(DroppedCommandsTest, TheAfterKeyFollowsTheBatch)
{
    xfJobModel job;
    m_env->m_activeSessionJob = &job;
    WindowMessageRecorder recorder;
    job.GetRootFormat()->AddObserver(&recorder);
    // Takes the front entry as DLTCUS, which holds while the map is empty before SetUp adds its
    // two commands.
    xfQvCmd& command = *xfGetCommandMap().m_all.front();
    using Sent = std::vector<std::pair<unsigned, qintptr>>;
    const struct
    {
        const char* afterKey;
        Sent sent;
    } cases[] = {
        {"", {}},
        {"enter", {{unsigned(xfWM_KEYDOWN), qintptr(xfVK_RETURN)}}},
        {"ENTER", {{unsigned(xfWM_KEYDOWN), qintptr(xfVK_RETURN)}}},
        // A function key goes as its own command, F3 as 9003.
        {"F3", {{unsigned(xfWM_COMMAND), 9003}}},
        {"F99", {}},
    };
    for (const auto& c : cases) {
        command.m_QVADD = QLatin1String(c.afterKey);
        recorder.messages.clear();
        dropRows(rowsOf("DLTCUS", 2));
        EXPECT_EQ(recorder.messages, c.sent) << c.afterKey;
    }
    // The recorder is destroyed before the job, which was declared first, so it has to be detached
    // here.
    job.GetRootFormat()->RemoveObserver(&recorder);
}

} // namespace

namespace {

TEST_F(DroppedCommandsTest, FieldDataDroppedOnTheQueryButtonCallsTheQueryProgram)
{
    xfJobModel job;
    m_env->m_activeSessionJob = &job;
    xfBarButton query;
    query.m_commandsMark = true;
    query.m_queryMark = true;
    const QByteArray xml = "<CMDS><FIELD><ENV_DATA>O'Brien</ENV_DATA></FIELD></CMDS>";
    const struct
    {
        const char* library;
        const char* program;
        const char* call;
    } cases[] = {
        // The apostrophe of the data is doubled inside the literal.
        {"", "", "CALL QVAQRY PARM('O''Brien')"},
        {"", "MYQRY", "CALL MYQRY PARM('O''Brien')"},
        {"MYLIB", "MYQRY", "CALL MYLIB/MYQRY PARM('O''Brien')"},
    };
    // An empty program falls back to QVAQRY, and an empty library leaves out the library and its
    // slash. This batch text is the bare call, without the numbered tags of the row commands.
    for (const auto& c : cases) {
        xfCurrentSessionConfig().QVAQLIB = QLatin1String(c.library);
        xfCurrentSessionConfig().QVAQCMD = QLatin1String(c.program);
        // Written anew for each case, because the drop deletes the document.
        path = xfCommandDrag::WriteDocument(xml);
        std::unique_ptr<QMimeData> data(xfCommandDrag::MakeMimeData(path));
        drop(query, data.get());
        EXPECT_EQ(query.GetLastBatchText(), QLatin1String(c.call)) << c.program;
        EXPECT_FALSE(QFile::exists(path));
    }
    // The session configuration is shared, so the defaults are put back for later tests.
    xfCurrentSessionConfig() = xfSessionConfig();
}

} // namespace
