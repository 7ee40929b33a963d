#pragma once

// The main window against the gateway simulator with the dynamic SQL grid
// registered and the real query program installed: what the demo screen
// DEMOSQL and the query sessions need.

#include "common/KeyboardSupport.h"
#include "foundation/CQuovaneRegistry.h"
#include "model/xfSubfileRows.h"
#include "queries/core/xfDynamicSQLModel.h"
#include "queries/core/xfSQLThread.h"
#include "queries/core/xfSQLThreadManager.h"
#include "queries/xfDynamicSQLControl.h"
#include "shell/ShellSimSupport.h"
#include "subfile/xfSubfileControl.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QTest>

namespace qv::test {

class DynamicSqlSimTest : public ShellSimTest
{
protected:
    void SetUp() override
    {
        ShellSimTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        xfInstallSubfileGrid();
        xfInstallDynamicSqlControl();
        // The query program the runs start, registered under its component.
        const QFileInfo program(QStringLiteral(QV_SQLRUN_PATH));
        qv::platform::RegistryHive machine(qv::platform::Hive::Machine);
        ASSERT_TRUE(machine.createKey(xfGetProductRootPath()));
        ASSERT_TRUE(xfSetApplicationInstallInfo(QStringLiteral("QSSQLBROKER"), program.absolutePath(),
                                                program.fileName()));
        m_env->m_componentFound[2] = 0;
        m_env->m_queryRunner->LoadConnectionSettings();
    }

    // The runs started by the frames' timer, and the grids' watch, until
    // `grid` has no pending run (or 60 seconds passed: a safety net).
    static bool waitForAnswer(xfDynamicSQLControl* grid)
    {
        QDeadlineTimer deadline(60000);
        while (grid && grid->GetCurrentRun()) {
            if (deadline.hasExpired())
                return false;
            xfGetEnvironment()->m_queryRunner->StartPendingThreads();
            QTest::qWait(50);
        }
        QApplication::processEvents();
        return grid != nullptr;
    }
    // The demo menu, then option 6: `grid` is DEMOSQL's grid once its rows
    // are in.
    void openDemoSql(xfDynamicSQLControl*& grid)
    {
        grid = nullptr;
        ASSERT_NE(open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")), nullptr);
        ASSERT_TRUE(typeKeys(tab(), QStringLiteral("6")));
        ASSERT_TRUE(pressKey(tab(), Qt::Key_Return));
        grid = tab()->findChild<xfDynamicSQLControl*>();
        ASSERT_NE(grid, nullptr);
        ASSERT_TRUE(waitForAnswer(grid));
    }
    static int rowCount(xfDynamicSQLControl* grid)
    {
        return grid && grid->GetDynamicModel() ? grid->GetDynamicModel()->GetAllRows().GetSize() : -1;
    }
    // The text of the first cell of the grid's model.
    static QString firstCell(xfDynamicSQLControl* grid)
    {
        xfDynamicSQLModel* model = grid ? grid->GetDynamicModel() : nullptr;
        xfSubfileRow* row = model && model->GetAllRows().GetSize() > 0 ? model->GetRow(0) : nullptr;
        xfFieldModel* cell = row ? row->GetField(0) : nullptr;
        return cell ? cell->GetValue() : QString();
    }
    // The statements the query program sent that hold `text` (the key
    // icons of the function-key bar come as SQL answers too).
    QStringList statements(const QString& text = QStringLiteral("CUSTOMERS")) const
    {
        QStringList out;
        for (const QJsonObject& o : simtest::readRequestLog(m_log))
            if (o.value(QStringLiteral("action")).toString() == QLatin1String("QVSQLQRY")
                && o.value(QStringLiteral("note")).toString().contains(text))
                out << o.value(QStringLiteral("note")).toString();
        return out;
    }
    int queries(const QString& text = QStringLiteral("CUSTOMERS")) const { return int(statements(text).size()); }
};

} // namespace qv::test
