#pragma once

#include "model/xfSubfileModelEx.h"

#include <QString>
#include <QStringList>

class xfFieldModel;

// The model behind the grid of a dynamic SQL field (field kind 47): a
// subfile model whose columns and rows come from a query answer. It takes
// the statement and its option blocks from the owner field's value,
//
//   SELECT ... [602=R(A;);]<?705=PHOTO(&URL);?>
//
// keeps what the grid, the answer reader and the record update need of
// them, empties itself before each run and lays out its columns after each
// answer. The owner field is not owned.
class xfDynamicSQLModel : public xfSubfileModelEx
{
public:
    xfDynamicSQLModel();
    ~xfDynamicSQLModel() override;

    // Reads the owner field's current value again and refreshes every
    // option; the statement part. Without an owner field, the stored text.
    QString ParseQueryText();
    // Empties the model before a run: no rows, and one column copied from
    // the owner field with one row reading "Caricamento in corso...".
    void ResetForQuery();
    // Lays out the columns after an answer: in answer order, each as wide
    // as its edited width or its length.
    void BuildColumnLayout();

    void ParseDirectRunOption(const QString& block);
    void ParseColumnOptions(const QString& block);
    void ParseImageColumns(const QString& assignment);
    void ParseLinkColumns(const QString& assignment);
    void ParseHiddenColumns(const QString& assignment);

    xfFieldModel* m_ownerField = nullptr;
    QString m_queryText;
    // The last option blocks of ids 600-609, 610-629 and 650-679.
    QString m_settingsText;
    QString m_chartText;
    QString m_extraText;
    int m_directRun = 0;
    QStringList m_imageColumnNames;
    QStringList m_imageColumnRules;
    QStringList m_linkColumnNames;
    QStringList m_linkColumnRules;
    QStringList m_hiddenColumnNames;
    // The column list the last layout handed to the base ("%s:W%d;" each).
    QString m_columnLayout;
};
