#pragma once

#include "environment/xfCommandValues.h"
#include "model/xfButtonInfo.h"
#include "model/xfBaseModel.h"

#include <QString>
#include <QStringList>

#include <vector>

// The model of one drill-down command of a host job. The job model makes
// one per drill-down definition of the job and keeps it in its list; the
// drill-down bar's buttons observe it.
class xfDrillDownModel : public xfBaseModel
{
public:
    xfDrillDownModel();
    ~xfDrillDownModel() override;

    quint32 m_stateWord1 = 0;
    int m_stateWord2 = 1;
    // the command the drill-down sends, filled by the job model
    xfCommandValues m_commandValues;
    const void* m_definition = nullptr; // the environment's, not owned
    xfButtonInfo m_button;
    QString m_caption;
    QString m_separator = QStringLiteral(" _ ");
    // Set by the job's drill-down check: the command applies to the screen
    // shown (the drill-down bar shows only these).
    bool m_valid = false;
    // The query its button last ran, and the figure it answered (" _ "
    // before any; " - " while a query runs).
    QString m_lastQuery;
    QString m_valueText = QStringLiteral(" _ ");
};
