#pragma once

// The attachments dialog against the gateway simulator's demo: the customer
// list, option 7 on a customer and Enter open the dialog through the format
// controller; the test's body runs while the dialog is up (no modal loop),
// and a dialog the body left open is left with "Abbandona modifiche".

#include "attachments/core/xfAttachmentRules.h"
#include "attachments/xfAttachmentsDialog.h"
#include "attachments/xfAttachmentsServices.h"
#include "attachments/xfDocLinkDetailsDialog.h"
#include "attachments/xfPinDialog.h"
#include "attachments/xfPrintBoxSelectDialog.h"
#include "attachments/xfScanDialog.h"
#include "environment/ui/xf400UIEnvironmentControl.h"
#include "model/xfSubfileModelEx.h"
#include "model/xfModelMessage.h"
#include "subfile/xfSubfileControl.h"
#include "subfile/xfSubfileControlEx.h"
#include "views/DemoSimSupport.h"
#include "views/xfFormatController.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QJsonObject>
#include <QKeyEvent>
#include <QTest>
#include <QLineEdit>
#include <QProcess>

#include <functional>
#include <ostream>

// Lists shown as text in failures.
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '[' << l.join(QStringLiteral(" | ")).toStdString() << ']';
}

namespace qv::test {

// Runs the dialog without a modal loop, answers the exit choice and the
// file dialogs as told.
class TestAttachmentsServices : public xfAttachmentsServices
{
public:
    int RunAttachments(xfAttachmentsDialog& dialog) override
    {
        ++runs;
        dialog.show();
        QApplication::processEvents();
        if (body)
            body(dialog);
        if (!dialog.Ended() && !leaveOpen) {
            exitChoice = xfExitOptionsDialog::IdDiscard;
            dialog.OnCancel();
        }
        dialog.hide();
        return dialog.result();
    }
    int RunExitOptions(xfExitOptionsDialog& dialog) override
    {
        dialog.OnInitDialog();
        dialog.Check(exitChoice);
        dialog.OnConfirm();
        return QDialog::Accepted;
    }
    // Types `pin` where the keyboard is and presses OK; an empty `pin`
    // closes the dialog with Esc.
    int RunPinDialog(xfPinDialog& dialog) override
    {
        ++pinAsked;
        dialog.show();
        // The keys go where the keyboard is once the dialog has it. The
        // window closed before hands the keyboard back to its owner later,
        // on a busy machine after this dialog took it: typed then, the PIN
        // would reach the owner. So the PIN waits, as a user waits for the
        // dialog to have the keyboard, asking for it again as a window
        // manager would.
        QElapsedTimer clock;
        clock.start();
        QWidget* target = nullptr;
        int steady = 0;
        while (clock.elapsed() < 10000 && steady < 3) {
            if (!dialog.isActiveWindow())
                dialog.activateWindow();
            QTest::qWait(20);
            target = QApplication::focusWidget();
            const bool here = dialog.isActiveWindow() && target && target->window() == &dialog;
            steady = here ? steady + 1 : 0;
        }
        EXPECT_TRUE(target && target->window() == &dialog)
            << (target ? target->objectName().toStdString() + " in " + target->window()->objectName().toStdString()
                       : std::string("no focus"));
        if (!target || target->window() != &dialog)
            return QDialog::Rejected;
        if (pin.isEmpty()) {
            QTest::keyClick(target, Qt::Key_Escape);
        } else {
            QTest::keyClicks(target, pin);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        QApplication::processEvents();
        dialog.hide();
        return dialog.result();
    }
    // The print box up (initialised, shown); `printBox` answers it.
    int RunPrintBox(xfPrintBoxSelectDialog& dialog) override
    {
        if (!printBox)
            return QDialog::Rejected;
        dialog.show();
        QApplication::processEvents();
        const int answer = printBox(dialog);
        dialog.hide();
        return answer;
    }
    // The scanner up (initialised, shown); `scanner` answers it.
    int RunScanner(xfScanDialog& dialog) override
    {
        if (!scanner)
            return QDialog::Rejected;
        dialog.show();
        QApplication::processEvents();
        const int answer = scanner(dialog);
        dialog.hide();
        return answer;
    }
    void OpenReceivedFile(const QString& path) override
    {
        received << path;
        if (realOpener)
            xfAttachmentsServices::OpenReceivedFile(path);
    }
    QString SelectDestinationFolder(QWidget*) override { return destination; }
    void OpenFolder(const QString& folder) override { foldersShown << folder; }
    int RunDocLinkDetails(xfDocLinkDetailsDialog& dialog) override
    {
        dialog.show();
        QApplication::processEvents();
        if (details)
            details(dialog);
        dialog.hide();
        return dialog.result();
    }
    QString OpenFile(QWidget*, const QString&) override { return openFile; }
    QString SaveFile(QWidget*, const QString&, const QString& suggested) override
    {
        suggestedSave = suggested;
        return saveFile;
    }

    std::function<void(xfAttachmentsDialog&)> body;
    // The dialog the body left open stays so (as a gateway that is gone
    // leaves it): nothing more is sent.
    bool leaveOpen = false;
    int exitChoice = xfExitOptionsDialog::IdDiscard;
    QString openFile;
    QString saveFile;
    QString pin;
    int pinAsked = 0;
    std::function<int(xfPrintBoxSelectDialog&)> printBox;
    std::function<void(xfDocLinkDetailsDialog&)> details;
    std::function<int(xfScanDialog&)> scanner;
    QStringList received;
    // The client's own opener runs too (the desktop of the test gets it).
    bool realOpener = false;
    QString destination;
    QStringList foldersShown;
    QString suggestedSave;
    int runs = 0;
};

// The OLE object broker and the mail agent: the editor is a process that
// runs until the test ends it.
class FakeOutsidePrograms : public xfOutsidePrograms
{
public:
    int StartOleObjectBroker(const xfObjectURL& link, const QString& localFile,
                             std::unique_ptr<QProcess>& editor) override
    {
        opened << localFile;
        Q_UNUSED(link);
        if (!editorRuns)
            return 1;
        editor = std::make_unique<QProcess>();
        editor->start(QStringLiteral("sleep"), {QStringLiteral("30")});
        editor->waitForStarted(5000);
        return 1;
    }
    int StartMailAgent(const QString& listFile) override
    {
        mailed << listFile;
        return 1;
    }
    bool editorRuns = false;
    QStringList opened;
    QStringList mailed;
};

class AttachmentsSimTest : public DemoListSimTest
{
protected:
    void SetUp() override
    {
        DemoListSimTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        xfInstallSubfileGrid();
        xfSetAttachmentsServices(&services);
        xfGetUIEnvironment()->SetOutsidePrograms(&programs);
    }
    void TearDown() override
    {
        xfSetAttachmentsServices(nullptr);
        xfSetTemplateChooser(nullptr);
        xfGetUIEnvironment()->SetOutsidePrograms(nullptr);
        DemoListSimTest::TearDown();
    }

    // The simulator again, on a copy of the demo data whose "attach/" files
    // `edit` changes (file name -> new content).
    void useAttachData(const QList<QPair<QString, QByteArray>>& files)
    {
        const QString folder = demoDataCopy(QStringLiteral("CUSTLIST"), [](QByteArray&) {});
        m_simData = folder;
        for (const auto& [name, content] : files) {
            const QString path = QDir::cleanPath(folder + QStringLiteral("/attach/") + name);
            QFile::remove(path);
            if (!content.isNull())
                writeFile(path, content);
        }
        m_sim.stop();
        ASSERT_TRUE(startDemoSim(*m_env, m_sim, &m_log, {QStringLiteral("--data"), folder}));
    }
    // The link record of customer `record` (its records.txt line).
    void useRecord(int record, const QString& fields, QList<QPair<QString, QByteArray>> more = {})
    {
        more.append({QStringLiteral("records.txt"), QStringLiteral("%1|%2\n").arg(record).arg(fields).toUtf8()});
        useAttachData(more);
    }

    xfFormatController* controller() const { return dynamic_cast<xfFormatController*>(viewport->GetController()); }

    // The list, option 7 on `record`, Enter; `body` runs with the dialog up.
    void openDialog(int record, std::function<void(xfAttachmentsDialog&)> body)
    {
        services.body = std::move(body);
        openList();
        auto* grid = host->findChild<xfSubfileControlEx*>();
        ASSERT_NE(grid, nullptr);
        QItemSelectionModel* selection = grid->selectionModel();
        selection->clearSelection();
        selection->select(grid->model()->index(record + 1, 1), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        const QString option = QStringLiteral("7");
        xfSubfileMessage message(1, reinterpret_cast<std::uintptr_t>(&option));
        grid->GetSubfileModelEx()->UpdateAllObservers(nullptr, &message);
        ASSERT_EQ(controller()->OnEnterKey(), 1);
        QApplication::processEvents();
        ASSERT_EQ(services.runs, 1);
    }

    // "ACTION note" of each logged request from the first `from` on (the
    // note only where there is one; uploads as "UPLOAD <host path>").
    QStringList requests(int from = 0) const
    {
        QStringList out;
        const QList<QJsonObject> log = simtest::readRequestLog(m_log);
        for (int i = from; i < log.size(); ++i) {
            const QJsonObject& o = log.at(i);
            QString line = o.value(QStringLiteral("action")).toString();
            if (line.isEmpty() && o.value(QStringLiteral("method")).toString() == QLatin1String("POST"))
                line = QStringLiteral("UPLOAD");
            const QString note = o.value(QStringLiteral("note")).toString();
            const QString object = o.value(QStringLiteral("object")).toString();
            if (!note.isEmpty())
                line += QLatin1Char(' ') + note;
            else if (!object.isEmpty())
                line += QLatin1Char(' ') + object;
            out << line;
        }
        return out;
    }
    int logSize() const { return int(simtest::readRequestLog(m_log).size()); }
    static QStringList matching(const QStringList& lines, const QString& start)
    {
        QStringList out;
        for (const QString& l : lines)
            if (l.startsWith(start))
                out << l;
        return out;
    }

    static QLineEdit* edit(xfAttachmentsDialog& d, int id) { return qobject_cast<QLineEdit*>(d.Control(id)); }
    static QComboBox* combo(xfAttachmentsDialog& d)
    {
        return qobject_cast<QComboBox*>(d.Control(xfAttachmentsDialog::IdClassCombo));
    }
    // Types `text` where the keyboard is, in the control `id`.
    static void typeInto(xfAttachmentsDialog& d, int id, const QString& text)
    {
        QWidget* w = d.Control(id);
        ASSERT_NE(w, nullptr);
        d.activateWindow();
        w->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), w);
        for (const QChar c : text) {
            QWidget* target = QApplication::focusWidget();
            if (c.unicode() < 128) {
                QTest::keyClick(target, c.toLatin1());
                continue;
            }
            // What a keyboard with that letter sends.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(target, &press);
            QApplication::sendEvent(target, &release);
        }
    }

    QString m_simData; // the simulator's data folder when a test gave one
    TestAttachmentsServices services;
    FakeOutsidePrograms programs;
};

} // namespace qv::test
