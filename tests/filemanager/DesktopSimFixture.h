#pragma once

// The simulator with the demo file /home/demo/a.txt, and the desktop
// answered by the test: its folder and file pickers, its programs (an
// editor command of the test's choice, run by sh with the file as $0) and
// the transfer dialogs, each run to the end of its batch and closed.

#include "BrowserTestSupport.h"
#include "FileManagerSimFixture.h"

#include "filemanager/CZQDFileTransferDlg.h"
#include "foundation/xfProcessUtils.h"

#include <QProcess>
#include <QPushButton>

#include <csignal>

namespace fmtest {

class DesktopSimTest : public FileManagerSimTest
{
protected:
    void SetUp() override
    {
        FileManagerSimTest::SetUp();
        xfSetFilePicker(&picker);
        CZQDFileTransferDlg::SetModalRunner([this](CZQDFileTransferDlg& dialog) {
            transfers << QStringLiteral("%1 %2").arg(dialog.GetDirection() ? "down" : "up").arg(dialog.GetItemCount());
            dialog.show();
            QPushButton* close = dialog.findChild<QPushButton*>(QStringLiteral("ctl11029"));
            EXPECT_TRUE(waitFor([close] { return close->isEnabled(); }));
            close->click();
            return dialog.result();
        });
        xfSetShellOpenHandler([this](const QString& verb, const QString& file) -> qint64 {
            opened << verb + QLatin1Char(' ') + file;
            if (editor.isEmpty())
                return 1;
            qint64 pid = 0;
            if (!QProcess::startDetached(QStringLiteral("sh"), {QStringLiteral("-c"), editor, file}, QString(), &pid))
                return 0;
            pids << pid;
            return pid;
        });
        hostWrite(QStringLiteral("/home/demo/a.txt"), "demo file\n");
        requests();
    }
    void TearDown() override
    {
        xfSetShellOpenHandler({});
        CZQDFileTransferDlg::SetModalRunner({});
        xfSetFilePicker(nullptr);
        xfSetMessageBoxAnswerer(nullptr);
        for (qint64 pid : std::as_const(pids))
            ::kill(pid_t(pid), SIGKILL);
        FileManagerSimTest::TearDown();
    }

    qv::test::TestPicker picker;
    // "down N" or "up N" for each transfer dialog run, N its items.
    QStringList transfers;
    // "verb file" for each file handed to the desktop.
    QStringList opened;
    // Empty: the desktop opens files and answers no process.
    QString editor;
    QList<qint64> pids;
};

} // namespace fmtest
