// IFS files opened in a desktop editor and saved back, with a test launcher
// in place of the desktop, against the simulator.
#include "FileManagerSimFixture.h"

#include "filemanager/core/CZQDQuovaneFileManager.h"
#include "foundation/xfProcessUtils.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <csignal>

#include <atomic>
#include <thread>

using namespace fmtest;

namespace {

// Follows an IFS file through a desktop edit: OpenForEdit downloads it to a local copy and hands
// that to an editor, IsEditorRunning polls, and EndEdit or EndAllEdits closes the edit, asking
// about a changed copy. The fixture stands in for the desktop with a shell handler that records
// every launch in opened, where copyOf finds the path of the copy. Answers to the boxes must be
// queued before the call that asks. The outcome is read from boxes, from the logged uploads and
// from the files on both sides.
const QString kSave = QStringLiteral("Salvare le modifiche al file /home/qv/doc.txt");

// With a command in editor the handler starts a real process and returns its id; with an empty
// editor it starts nothing and returns editorAnswer. Tests set these two before OpenForEdit.
class FilesInEditTest : public FileManagerSimTest
{
protected:
    void SetUp() override
    {
        // First, because it starts the simulator and sets the folders that the next lines use.
        FileManagerSimTest::SetUp();
        hostWrite(QStringLiteral("/home/qv/doc.txt"), "original");
        ASSERT_EQ(1, fm.OpenConnection(QStringLiteral("127.0.0.1"), kUser, kPassword, 0, sim.port()));
        // The editor: a program of the test's choice; the file it was given is kept.
        xfSetShellOpenHandler([this](const QString& verb, const QString& file) -> qint64 {
            // Recorded before anything is started, so refused launches are counted too.
            opened << verb + QLatin1Char(' ') + file;
            if (editor.isEmpty())
                return editorAnswer;
            qint64 pid = 0;
            // Detached, so the program lives on after this handler returns; its id is all that is
            // kept of it.
            if (!QProcess::startDetached(editor.first(), editor.mid(1), QString(), &pid))
                return 0;
            pids << pid;
            return pid;
        });
        // Reads past what has been logged so far, so that a test sees only its own requests.
        requests();
    }
    void TearDown() override
    {
        // The handler captures this fixture and must not outlive it.
        xfSetShellOpenHandler({});
        for (qint64 pid : std::as_const(pids))
            ::kill(pid_t(pid), SIGKILL);
        FileManagerSimTest::TearDown();
    }
    // A negative index means the last launch, and at least one launch must have been recorded.
    // Everything after the first space is the path, so "edit /tmp/a b.txt" gives "/tmp/a b.txt".
    QString copyOf(int index = -1) const
    {
        const QString line = index < 0 ? opened.last() : opened.at(index);
        return line.section(QLatin1Char(' '), 1);
    }
    // The user edits the copy: new content, a later modification time.
    static void edit(const QString& path, const QByteArray& bytes)
    {
        ASSERT_TRUE(qv::test::writeFile(path, bytes));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Five seconds ahead, so that the time differs from that of the download even when both
        // fall within the same second. It is set after the write, which would otherwise replace it
        // with the current time.
        file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    }
    // Each call moves the read mark past all requests logged so far, not just the uploads. It
    // therefore gives the uploads since the last look, and a second call in a row gives none.
    QStringList uploads() { return requests({QStringLiteral("*UPLOAD")}); }

    CZQDQuovaneFileManager fm;
    QStringList editor{QStringLiteral("sleep"), QStringLiteral("60")};
    qint64 editorAnswer = 0;
    QStringList opened;
    QList<qint64> pids;
};

TEST_F(FilesInEditTest, OneFileIsOpenOnceAtATime)
{
    const xfEditorHandle h = fm.OpenForEdit(QStringLiteral("/home/qv/doc.txt"));
    ASSERT_NE(0, h);
    ASSERT_EQ(1, opened.size());
    EXPECT_TRUE(opened.first().startsWith(QStringLiteral("edit ")));
    const QFileInfo copy(copyOf());
    EXPECT_TRUE(copy.fileName().startsWith(QStringLiteral("@TP")));
    // The copy keeps the extension of the IFS file after its own ".tmp".
    EXPECT_TRUE(copy.fileName().endsWith(QStringLiteral(".tmp.txt")));
    // Mode 0600. Qt reports the owner's rights a second time as those of the current user, hence
    // four flags for two bits.
    EXPECT_EQ(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser,
              copy.permissions());
    EXPECT_EQ(QByteArray("original"), qv::test::readFile(copy.filePath()));
    EXPECT_EQ(1, fm.HasFilesInEdit());
    EXPECT_EQ(1, fm.IsEditorRunning(h));

    EXPECT_EQ(0, fm.OpenForEdit(QStringLiteral("/home/qv/doc.txt")));
    EXPECT_EQ(QStringList{QStringLiteral("/home/qv/doc.txt\nè già aperto in un editor...")}, boxes);
    // The second attempt ended at the box, before the launcher.
    EXPECT_EQ(1, opened.size());

    // Closed unchanged: no question, the copy goes.
    fm.EndEdit(h);
    EXPECT_FALSE(QFileInfo::exists(copy.filePath()));
    EXPECT_EQ(0, fm.HasFilesInEdit());
    EXPECT_EQ(1, boxes.size());
    EXPECT_TRUE(uploads().isEmpty());
    const xfEditorHandle again = fm.OpenForEdit(QStringLiteral("/home/qv/doc.txt"));
    EXPECT_NE(0, again);
    // The file can be opened again after EndEdit, and under a new handle, so the old one cannot be
    // mistaken for this edit.
    EXPECT_NE(h, again);

    // A file without extension: a copy without one; a relative name is taken
    // in the current folder.
    hostWrite(QStringLiteral("/home/qv/README"), "plain");
    ASSERT_EQ(1, fm.ChangeDirectory(QStringLiteral("/home/qv")));
    // doc.txt is still open from above: the limit is one edit for each file, not one in all.
    ASSERT_NE(0, fm.OpenForEdit(QStringLiteral("README")));
    const QFileInfo plain(copyOf());
    EXPECT_TRUE(plain.fileName().startsWith(QStringLiteral("@TP")));
    EXPECT_TRUE(plain.fileName().endsWith(QStringLiteral(".tmp")));
    EXPECT_EQ(QByteArray("plain"), qv::test::readFile(plain.filePath()));

    // An unknown editor handle.
    fm.EndEdit(987654);
    EXPECT_EQ(QStringLiteral("Si è verificato un errore nel trasferimento del file"), boxes.last());
}

TEST_F(FilesInEditTest, AChangedCopyIsSavedBackOnlyWhenTheUserSaysSo)
{
    // Yes: uploaded and the copy goes.
    xfEditorHandle h = fm.OpenForEdit(QStringLiteral("/home/qv/doc.txt"));
    ASSERT_NE(0, h);
    edit(copyOf(), "edited once");
    // The message box hook takes the first entry for each box; when none are left it answers as if
    // nobody were there.
    answers = {xfIdYes};
    fm.EndEdit(h);
    EXPECT_EQ(QStringList{kSave}, boxes);
    EXPECT_EQ(xfMbYesNo | xfMbIconQuestion, kinds.last());
    // This also moves the log mark, so the check for no uploads further down covers the second
    // edit alone.
    EXPECT_EQ(QStringList{QStringLiteral("*UPLOAD /home/qv/doc.txt")}, uploads());
    EXPECT_EQ(QByteArray("edited once"), qv::test::readFile(hostFile(QStringLiteral("/home/qv/doc.txt"))));
    EXPECT_FALSE(QFileInfo::exists(copyOf()));

    // No: nothing is uploaded and the copy stays.
    boxes.clear();
    h = fm.OpenForEdit(QStringLiteral("/home/qv/doc.txt"));
    ASSERT_NE(0, h);
    edit(copyOf(), "edited twice");
    answers = {xfIdNo};
    fm.EndEdit(h);
    EXPECT_EQ(QStringList{kSave}, boxes);
    EXPECT_TRUE(uploads().isEmpty());
    EXPECT_EQ(QByteArray("edited once"), qv::test::readFile(hostFile(QStringLiteral("/home/qv/doc.txt"))));
    // After a No the user's text exists only in this copy, while the edit itself is closed.
    EXPECT_EQ(QByteArray("edited twice"), qv::test::readFile(copyOf()));
    EXPECT_EQ(0, fm.HasFilesInEdit());
}

TEST_F(FilesInEditTest, AFailedSaveKeepsTheCopyAndSaysWhereItIs)
{
    const xfEditorHandle h = fm.OpenForEdit(QStringLiteral("/home/qv/doc.txt"));
    ASSERT_NE(0, h);
    edit(copyOf(), "work of an hour");
    // Only now, since the download in OpenForEdit needed the simulator. The upload is the first
    // thing to fail.
    sim.stop();
    answers = {xfIdYes};
    fm.EndEdit(h);
    // The question, the failed connection and the place of the copy, in this order. Only the first
    // finds a queued answer.
    ASSERT_EQ(3, boxes.size());
    EXPECT_EQ(kSave, boxes[0]);
    EXPECT_EQ(QStringLiteral("Non sei connesso a nessun server..."), boxes[1]);
    EXPECT_EQ(QStringLiteral("Trasferimento fallito!\nLa copia modificata si trova in %1\nSi consiglia di "
                             "effettuarne una copia di sicurezza e provare a trasferirla manualmente")
                  .arg(copyOf()),
              boxes[2]);
    EXPECT_EQ(xfMbIconError, kinds[2]);
    EXPECT_EQ(QByteArray("work of an hour"), qv::test::readFile(copyOf()));
    // The edit is over even though the save failed; the last box is what leads the user to the
    // copy.
    EXPECT_EQ(0, fm.HasFilesInEdit());
}

TEST_F(FilesInEditTest, AnEditorThatHandsTheFileOnIsFollowedByTheCopy)
{
    // The launcher's program ends at once, as one that passes the file to
    // an instance already running.
    editor = {QStringLiteral("true")};
    const xfEditorHandle h = fm.OpenForEdit(QStringLiteral("/home/qv/doc.txt"));
    ASSERT_NE(0, h);
    const QString copy = copyOf();
    // Gives the program time to end before the first poll.
    QThread::msleep(300);
    // Still 1 although the process is gone: from here the copy shows whether there is something to
    // save. Polling twice checks that an unchanged copy raises no question.
    EXPECT_EQ(1, fm.IsEditorRunning(h));
    EXPECT_EQ(1, fm.IsEditorRunning(h));
    EXPECT_TRUE(boxes.isEmpty());

    edit(copy, "saved in the running editor");
    answers = {xfIdYes};
    // This poll notices the change, asks and uploads. The next one must compare with the saved
    // state, or it would ask again.
    EXPECT_EQ(1, fm.IsEditorRunning(h));
    EXPECT_EQ(1, fm.IsEditorRunning(h));
    EXPECT_EQ(QStringList{kSave}, boxes); // asked once
    EXPECT_EQ(QStringList{QStringLiteral("*UPLOAD /home/qv/doc.txt")}, uploads());
    EXPECT_EQ(QByteArray("saved in the running editor"),
              qv::test::readFile(hostFile(QStringLiteral("/home/qv/doc.txt"))));

    // The browser closes: the saved copy is unchanged since and goes.
    fm.EndAllEdits();
    EXPECT_EQ(1, boxes.size());
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_EQ(0, fm.HasFilesInEdit());
    EXPECT_EQ(0, fm.IsEditorRunning(h));

    // A desktop that started the editor without telling its process.
    editor.clear();
    // The launch succeeded but there is no process id to watch, so this edit too is followed by
    // its copy.
    editorAnswer = xfShellStartedWithoutProcess;
    const xfEditorHandle unknown = fm.OpenForEdit(QStringLiteral("/home/qv/doc.txt"));
    ASSERT_NE(0, unknown);
    EXPECT_EQ(1, fm.IsEditorRunning(unknown));
    edit(copyOf(), "changed, then the browser closes");
    // One answer for the poll and one for the closing. The No does not mark the change as dealt
    // with, which is why EndAllEdits asks once more.
    answers = {xfIdNo, xfIdYes};
    EXPECT_EQ(1, fm.IsEditorRunning(unknown)); // No: not now
    fm.EndAllEdits();                          // asked again, Yes
    // One question from the first half of the test and two from this edit.
    EXPECT_EQ((QStringList{kSave, kSave, kSave}), boxes);
    EXPECT_EQ(QByteArray("changed, then the browser closes"),
              qv::test::readFile(hostFile(QStringLiteral("/home/qv/doc.txt"))));
}

TEST_F(FilesInEditTest, AnEditorThatRunsAWhileEndsTheEditWhenItEnds)
{
    // Runs long enough to count as the editor itself, unlike the program above that ends at once.
    editor = {QStringLiteral("sleep"), QStringLiteral("2.5")};
    const xfEditorHandle h = fm.OpenForEdit(QStringLiteral("/home/qv/doc.txt"));
    ASSERT_NE(0, h);
    EXPECT_EQ(1, fm.IsEditorRunning(h));
    QElapsedTimer wait;
    wait.start();
    // The limit of 20 seconds keeps a poll that never turns 0 from hanging the test; the check
    // after the loop then fails.
    while (fm.IsEditorRunning(h) && wait.elapsed() < 20000)
        QThread::msleep(250);
    EXPECT_EQ(0, fm.IsEditorRunning(h));
    // A poll of 0 only reports the end of the editor; the caller still closes the edit. The copy
    // was not touched, so no box appears.
    fm.EndEdit(h);
    EXPECT_EQ(0, fm.HasFilesInEdit());
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(FilesInEditTest, AnEditorThatCannotBeStarted)
{
    editor.clear();
    // Refuses both verbs: after "edit" fails, the file is offered once more with "open" before the
    // box appears.
    editorAnswer = 0;
    EXPECT_EQ(0, fm.OpenForEdit(QStringLiteral("/home/qv/doc.txt")));
    EXPECT_EQ(QStringList{QStringLiteral("Impossibile aprire il file in modifica")}, boxes);
    ASSERT_EQ(2, opened.size()); // "edit", then "open"
    EXPECT_TRUE(opened[1].startsWith(QStringLiteral("open ")));
    // Nobody can have changed the copy, so it is removed with the failed launch.
    EXPECT_FALSE(QFileInfo::exists(copyOf()));
    EXPECT_EQ(0, fm.HasFilesInEdit());
    // A missing IFS file: no copy, no editor.
    EXPECT_EQ(0, fm.OpenForEdit(QStringLiteral("/home/qv/none.txt")));
    EXPECT_EQ(QStringLiteral("Impossibile trasferire /home/qv/none.txt"), boxes.last());
    // Still the two launches from before: the failed download ended the call before the launcher.
    EXPECT_EQ(2, opened.size());
}

} // namespace
