#pragma once

#include "model/xfFieldRule.h"
#include "model/xfFilterField.h"

#include <QByteArray>
#include <QString>

class xfFieldModel;
class xfFiltersGridField;
class xfFormatModel;
class xfQuovane400Session;
class xfSflSetting;
class ZXMLWriter;

// A short-lived helper around the stored settings and filters of one
// subfile format: it downloads a stored entry from the host and reads it,
// saves and deletes entries on the host, and writes the filter conditions
// of a field into a query document ("FLDCOND" with one "TEST" per
// condition). The model and the setting are borrowed; either may be null
// (the query document uses a manager without model to write conditions).
class xfSflSettingsManager
{
public:
    xfSflSettingsManager();
    xfSflSettingsManager(xfFormatModel* model, xfSflSetting* setting);
    virtual ~xfSflSettingsManager();

    xfSflSettingsManager(const xfSflSettingsManager&) = delete;
    xfSflSettingsManager& operator=(const xfSflSettingsManager&) = delete;

    // --- stored entries on the host ---
    // Downloads the stored entry that `setting` names and reads it: mode 0
    // the settings text (GetText), mode 1 the filter rows into `list`.
    virtual void LoadSettings(xfSflSetting* setting, int mode, xfFilterFieldRows* list);
    // Reads a downloaded defaults answer file (its "ENCODEDXML" elements).
    virtual void ReadEncodedSettings(const QString& fileName, int mode, xfFilterFieldRows* list);
    // The decoded stored documents.
    virtual void ReadSettingsText(const QByteArray& document);
    virtual void ReadFilterRows(const QByteArray& document, xfFilterFieldRows& list);
    // Uploads the local file as a settings (kind 1) or filters (kind 2)
    // entry and has the host program store it; 1 when the host stored it.
    virtual int SaveSettingsOnHost(int kind, bool forUser, const QString& company, const QString& language,
                                   const QString& group, const QString& user, const QString& name,
                                   const QString& localFile, bool isDefault);
    virtual int DeleteSettings();
    virtual int DeleteHostRules();
    virtual int DeleteHostSettingsFile();

    // --- filter conditions of a query document ---
    virtual void WriteFieldConditions(ZXMLWriter& writer, xfFiltersGridField* field);
    virtual void WriteTest(ZXMLWriter& writer, xfFieldModel* field, const QString& condition,
                           const QString& previousConnector);
    // Splits the field's typed filter at " AND "/" OR " (either case) into
    // normalised rules; answers the number of rules.
    virtual int SplitConditions(xfFieldModel* field, xfFieldRuleList& rules);
    // Rewrites one condition into the grammar the host reads (an operator,
    // then a quoted operand for text fields; upper case).
    virtual void NormalizeCondition(const QString& condition, QString& output, xfFieldModel* field);

    // The documents the save and the rule delete send (tests read them).
    static QByteArray BuildSaveRequest(int kind, bool forUser, const QString& company, const QString& language,
                                       const QString& group, const QString& user, const QString& localFile,
                                       bool isDefault);
    QByteArray BuildDeleteRuleRequest() const;

    const QString& GetText() const { return m_text; }
    // The description of the last stored setting read.
    const QString& GetDescription() const { return m_description; }
    xfFormatModel* GetModel() const { return m_model; }
    xfSflSetting* GetSetting() const { return m_setting; }

    // The key of a stored entry: display-file name and record-format name
    // (without "QV") each cut or padded to 10, then the setting's value.
    static QString BuildSettingsKey(const QString& displayFile, const QString& recordFormat, const QString& value);

protected:
    xfQuovane400Session* session() const;

    xfFormatModel* m_model = nullptr; // borrowed
    xfSflSetting* m_setting = nullptr; // borrowed
    QString m_text;
    QString m_description;
};

// True when the text, upper-cased with its leading blanks removed (both in
// place), starts with ANY, ALL or SOME followed by optional blanks and "(".
bool xfIsQuantifiedCondition(QString& text);
