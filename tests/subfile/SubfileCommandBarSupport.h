#pragma once

// The demo customer list against the simulator with the command-services
// bar the main window docks, the demo's own command list read.

#include "bars/xfBarButton.h"
#include "bars/xfCmdSrvBar.h"
#include "bars/xfCommandBarServices.h"
#include "controls/xfFieldController.h"
#include "environment/xfSessionConfig.h"
#include "shell/xfMainFrame.h"
#include "shell/xfMainFrameServices.h"
#include "common/TestSupport.h"
#include "subfile/SubfileGridDemoSupport.h"

#include <QDockWidget>
#include <QItemSelectionModel>
#include <QMainWindow>

namespace qv::test {

// The customer list with the bars the main window docks.
class CustomerListWithCommandBar : public CustomerListGridTest
{
protected:
    void SetUp() override
    {
        m_data = m_listEdit ? demoDataCopy(QStringLiteral("CUSTLIST"), m_listEdit) : demoDataCopy();
        m_simArguments << QStringLiteral("--data") << m_data;
        xfInstallFieldController();
        m_config = xfCurrentSessionConfig();
        CustomerListGridTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_env->m_integratedLook = 0;
        window = std::make_unique<QMainWindow>();
        window->setObjectName(QStringLiteral("mainFrame"));
        window->resize(640, 480);
        window->setCentralWidget(new QWidget(window.get()));
        auto* dock = new QDockWidget(window.get());
        dock->setObjectName(QString::number(xfMainFrame::IdCmdSrvBar));
        dock->setWidget(xfGetMainFrameParts().CreateBarContent(xfMainFrame::IdCmdSrvBar, dock));
        window->addDockWidget(Qt::RightDockWidgetArea, dock);
        window->show();
        services = xfGetMainFrameParts().GetCommandBar(xfMainFrame::IdCmdSrvBar);
        ASSERT_NE(services, nullptr);
        // The demo's own command list, as the sign-on reads it.
        reopenWithCommands(m_data, nullptr);
        ASSERT_FALSE(HasFatalFailure());
        m_env->m_activeSessionJob = job.get();
        host->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        xfSubfileControl::s_toolbarWorkerHook = nullptr;
        m_env->m_uiSwitches[2] = 0;
        window.reset();
        m_env->m_activeSessionJob = nullptr;
        xfCurrentSessionConfig() = m_config;
        xfGetCommandMap().RemoveAll();
        xfSetFieldControllerFactory({});
        CustomerListGridTest::TearDown();
    }
    QStringList labels() const
    {
        QStringList texts;
        for (const auto& info : services->GetButtonInfos())
            texts << info->m_label;
        return texts;
    }
    // The current cell put on a record as the keyboard's arrows put it.
    void moveTo(int record, const char* column)
    {
        grid->SetCurrentCell(grid->GetFirstRowOfRecord(record), columnOf(column));
    }
    // Long enough for the 50 ms timer, its worker and the posted answer.
    void settle()
    {
        for (int i = 0; i < 20; ++i)
            QTest::qWait(20);
    }

    // The list opened again with the host's command list `xml`.
    void useCommands(const char* xml)
    {
        m_env->m_activeSessionJob = nullptr;
        reopenWithCommands(m_data, xml);
        m_env->m_activeSessionJob = job.get();
        host->show();
        QApplication::processEvents();
    }
    void selectRecords(std::initializer_list<int> records)
    {
        QItemSelectionModel* selection = grid->selectionModel();
        selection->clearSelection();
        for (int record : records)
            selection->select(grid->model()->index(grid->GetFirstRowOfRecord(record), 1),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Set before SetUp: the demo list's display file as the simulator
    // serves it.
    std::function<void(QByteArray&)> m_listEdit;
    QString m_data;
    std::unique_ptr<QMainWindow> window;
    xfCmdSrvBar* services = nullptr;
    xfSessionConfig m_config;
};

} // namespace qv::test
