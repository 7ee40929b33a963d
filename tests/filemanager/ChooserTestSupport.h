#pragma once

// What the path-field tests share: the simulator with the demo file, a
// fixture tree of PC files, chooser dialogs run by the test instead of
// exec(), transfers run to their end, the desktop's pickers and programs
// answered by the test, and every message box recorded.

#include "BrowserTestSupport.h"
#include "FileManagerSimFixture.h"

#include "filemanager/CZQDFileTransferDlg.h"
#include "filemanager/CxfQBrowserDlg.h"
#include "filemanager/CxfQFileChooser.h"
#include "filemanager/CxfQListCtrl.h"
#include "foundation/xfProcessUtils.h"
#include "host/xfGatewayPrograms.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <csignal>

namespace fmtest {

class ChooserSimTest : public FileManagerSimTest
{
protected:
    void SetUp() override
    {
        FileManagerSimTest::SetUp();
        tree.makeStandard();
        // The question to save an edited copy is answered Yes; every
        // other box as nobody is there.
        const auto answer = [this](const QString& text, int kind) {
            boxes << text;
            if (text.startsWith(QStringLiteral("Salvare le modifiche")))
                return int(xfIdYes);
            return xfHeadlessMessageBoxAnswer(kind);
        };
        xfSetMessageBoxHook(answer);
        xfSetMessageBoxAnswerer(answer);
        xfSetFilePicker(&picker);
        CxfQFileChooser::SetModalRunner([this](CxfQFileChooser& dialog) {
            dialog.show();
            ++dialogs;
            if (!inDialog)
                return int(QDialog::Rejected);
            inDialog(dialog);
            return dialog.isVisible() ? int(QDialog::Rejected) : dialog.result();
        });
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
        CxfQFileChooser::SetModalRunner({});
        xfSetFilePicker(nullptr);
        xfSetMessageBoxAnswerer(nullptr);
        for (qint64 pid : std::as_const(pids))
            ::kill(pid_t(pid), SIGKILL);
        FileManagerSimTest::TearDown();
    }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(sim.port()); }
    // The users of the gateway's command-program requests (the IFS
    // listings), each once.
    QStringList users()
    {
        QStringList out;
        for (const QJsonObject& line : simtest::readRequestLog(log))
            if (line.value(QStringLiteral("action")).toString() == xfCommandProgramName())
                out << line.value(QStringLiteral("user")).toString();
        out.removeDuplicates();
        return out;
    }
    // How many recorded boxes begin with `text`.
    qsizetype boxesStartingWith(const QString& text) const
    {
        qsizetype n = 0;
        for (const QString& box : boxes)
            n += box.startsWith(text) ? 1 : 0;
        return n;
    }

    qv::test::BrowserFixtureTree tree{QStringLiteral("pc")};
    qv::test::TestPicker picker;
    // What the user does in a chooser dialog the test runs; without it the
    // dialog is cancelled.
    std::function<void(CxfQFileChooser&)> inDialog;
    int dialogs = 0;
    QStringList transfers;
    QStringList opened;
    QString editor;
    QList<qint64> pids;
};

// Clicks the row named `name` in the chooser's browser, as a mouse does.
inline void clickRow(CxfQFileChooser& dialog, const QString& name)
{
    CxfQListCtrl* list = dialog.Browser()->FileList();
    const int row = qv::test::rowOf(*list, name);
    ASSERT_GE(row, 0) << name.toStdString();
    QAbstractItemView* view = list->CurrentView();
    const QRect cell = view->visualRect(list->Model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
}

// "Seleziona", clicked.
inline void clickSelect(CxfQFileChooser& dialog)
{
    auto* button = dialog.findChild<QPushButton*>(QStringLiteral("ctl1"));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace fmtest
