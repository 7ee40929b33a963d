#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// One field of a synchronisation record: the field, the record (format) it
// belongs to and its value, kept as text parts that are joined without a
// separator.
struct xfSyncDataField
{
    QString m_fieldName;
    QString m_recordName;
    QStringList m_valueParts;

    QString Value() const { return m_valueParts.join(QString()); }
};

// One synchronisation record of the environment: a recorded action that is
// replayed on every open session view showing the same screen. The key
// numbers are -1 for none; a number below 9000 is a function-key number and
// is turned into its command id (9000 + n) when the record is applied, 9000
// itself being Enter.
class xfSyncInfo
{
public:
    // The screen the record applies to.
    QString m_screen;
    // Set by the environment before it hands the record to the views.
    int m_apply = 0;
    int m_beforeKey = -1;
    int m_afterKey = -1;
    std::vector<xfSyncDataField> m_dataFields;
};
