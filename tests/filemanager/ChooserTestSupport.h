#pragma once

// What the path-field tests share: the simulator and the desktop answered
// by the test, a fixture tree of PC files, chooser dialogs run by the test
// instead of exec(), and every message box recorded.

#include "DesktopSimFixture.h"

#include "filemanager/CxfQBrowserDlg.h"
#include "filemanager/CxfQFileChooser.h"
#include "filemanager/CxfQListCtrl.h"
#include "host/xfGatewayPrograms.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace fmtest {

class ChooserSimTest : public DesktopSimTest
{
protected:
    void SetUp() override
    {
        DesktopSimTest::SetUp();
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
        CxfQFileChooser::SetModalRunner([this](CxfQFileChooser& dialog) {
            dialog.show();
            ++dialogs;
            if (!inDialog)
                return int(QDialog::Rejected);
            inDialog(dialog);
            return dialog.isVisible() ? int(QDialog::Rejected) : dialog.result();
        });
    }
    void TearDown() override
    {
        CxfQFileChooser::SetModalRunner({});
        DesktopSimTest::TearDown();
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
    // What the user does in a chooser dialog the test runs; without it the
    // dialog is cancelled.
    std::function<void(CxfQFileChooser&)> inDialog;
    int dialogs = 0;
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
