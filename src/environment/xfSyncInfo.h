#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// One field of a synchronisation record: the field, the record (format) it
// belongs to and its value, kept as text parts that are joined without a
// separator.
struct xfSyncDataField
{
    // "O": the synchronised field; "FS": the record it is set in.
    QString m_fieldName;
    QString m_recordName;
    // What the subfile fills: one "<name;value>" text per source field.
    QStringList m_valueParts;
    // "FD": the record of the data display the values come from, and the
    // source fields (the "O" attributes of the field's sub-entries).
    QString m_dataRecordName;
    QStringList m_sourceFields;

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
    // The record's name, the group it is filed in and the job key of the
    // open screen it was bound to.
    QString m_name;
    QString m_groupKey;
    QString m_jobKey;
    // The screen the record applies to (the synchronised display) and the
    // display the values are recorded on.
    QString m_screen;
    QString m_dataDisplay;
    // The text and number passed with the last recorded step.
    QString m_stepText;
    int m_stepNumber = 0;
    // Set by the environment before it hands the record to the views.
    int m_apply = 0;
    int m_spare = 0;
    // PRE and POST.
    int m_beforeKey = -1;
    int m_afterKey = -1;
    std::vector<xfSyncDataField> m_dataFields;
    QStringList m_dataFormats;
    QStringList m_syncFormats;
};

// The synchronisation document of a record (root QVDOC, QVHEAD, SYNC),
// always well-formed XML 1.0; and its reader, which answers null for a
// text that is no well-formed document or has no QVDOC with a QVHEAD.
QByteArray xfWriteSyncDocument(const xfSyncInfo& record);
std::unique_ptr<xfSyncInfo> xfParseSyncDocument(const QByteArray& text);

// One group of loaded synchronisation records, found by its key.
class xfSyncInfoList
{
public:
    QString m_key;
    std::vector<std::shared_ptr<xfSyncInfo>> m_records;

    // The first record bound to the screen of job key `jobKey` (exact).
    xfSyncInfo* FindByKey(const QString& jobKey) const
    {
        for (const auto& record : m_records)
            if (record && record->m_jobKey == jobKey)
                return record.get();
        return nullptr;
    }
};
