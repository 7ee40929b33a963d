#pragma once

#include "host/xfQuovane400Request.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class xfFormatModel;
class xfQuovane400Session;

// Writes and deletes the user's screen customisations on the host: attribute
// rules of the display file (QVATR, through the gateway's rule actions) and
// rows of the field-placement file (QVFDB, through SQL statements run by the
// host's SQL-runner program). Built on the stack, bound to a session and a
// record-format model, asked for one or two operations, destroyed; it owns
// neither the session nor the model.
//
// Every operation answers 0 without a session or a model. The request
// operations answer 1 only when the gateway answered PROCEED.
class xfAttributeManager
{
public:
    xfAttributeManager() = default;
    ~xfAttributeManager() = default;
    xfAttributeManager(const xfAttributeManager&) = delete;
    xfAttributeManager& operator=(const xfAttributeManager&) = delete;

    void SetSession(xfQuovane400Session* session) { m_session = session; }
    // Binds the manager to a record-format model: library and display-file
    // name from the root model, the format name without a leading "QV".
    void SetModel(xfFormatModel* model);

    int WriteAttribute(int identifier, const QString& rule, const QString& sequence);
    int DeleteAttribute(int identifier, const QString& sequence);
    int WriteCompanyAttribute(int identifier, const QString& rule, const QString& sequence);
    int DeleteCompanyAttribute(int identifier, const QString& sequence);
    // UPDDSPD: the host renews the definition's stamp.
    int RefreshDisplayFile();
    // CALL PGM(QVRUNFMTRP) PARM('library' 'display file').
    int CallFormatProgram();

    int SetFormatPosition(int row);
    int ClearFieldCustomization();
    int DeleteTitleRules() { return deleteRules(3001); }
    int DeleteCommandRules() { return deleteRules(2323); }
    int DeleteOptionRules() { return deleteRules(2322); }
    int DeleteIgnoreRules() { return deleteRules(2324); }

    // The QVHEAD values of a rule action, in the order they are sent.
    xfRequestPairs RuleFields(const QString& action, int identifier, const QString* rule,
                              const QString& sequence) const;
    // The request document of a rule action (QVDOC/QVHEAD), as it is posted.
    QByteArray BuildRuleDocument(const QString& action, int identifier, const QString* rule,
                                 const QString& sequence) const;

    QString m_company;  // XFCOMP
    QString m_language; // XFLANG
    QString m_user;     // XFUSER
    QString m_group;    // XFGRP
    QString m_library;  // DSPFLIB
    QString m_displayFile; // XDSPFN
    QString m_format;   // XFFMTN
    QString m_field;    // XFFLDN

private:
    // A session and a model are bound, and the library is an IBM i name
    // (it is written into SQL statements and commands).
    bool bound() const;
    int postRule(const QString& action, int identifier, const QString* rule, const QString& sequence);
    int runSql(const QString& statement);
    int deleteRules(int identifier);
    QStringList answerFormats() const;

    xfQuovane400Session* m_session = nullptr; // borrowed
    xfFormatModel* m_model = nullptr;         // borrowed
};

// Names as the host files key them: a leading "QV" removed.
QString xfStripQvPrefix(const QString& name);
// A name padded with blanks or cut to exactly `width` characters
// ("%-10.10s"), with every apostrophe doubled for an SQL literal.
QString xfSqlName(const QString& name, int width = 10);
// The host command that runs an SQL statement: the SQL-runner program with
// one parameter, the statement (its apostrophes doubled once more, since it
// sits in a quoted CL parameter) padded or cut to exactly 2048 characters;
// a cut never splits a doubled apostrophe.
QString xfBuildSqlRunnerCommand(const QString& program, const QString& statement);
// The SQL-runner program's name: the "SqlRunnerProgram" setting, default
// "QVRUNSQLR".
QString xfSqlRunnerProgram();
