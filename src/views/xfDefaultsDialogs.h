#pragma once

#include "bars/xfBaseDialog.h"
#include "subfile/grid/GridView.h"

#include <libxml/tree.h>

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

class xfDefaultsDateDialog;
class xfFieldModel;

// "Salvataggio Defaults": the code (two characters, upper case) and the
// description (50 characters) of a new set of field values; both are
// needed.
class xfDefaultsSaveDialog : public xfBaseDialog
{
    Q_OBJECT
public:
    enum { IdCode = 7251, IdDescription = 7252, IdCodeLabel = 7307, IdDescriptionLabel = 7310, IdBox = 7309 };
    static constexpr int kCodeLength = 2;
    static constexpr int kDescriptionLength = 50;

    explicit xfDefaultsSaveDialog(QWidget* parent = nullptr);
    int OnInitDialog() override;
    // "Conferma": both values taken; a missing one shows 57367 and the
    // dialog stays.
    void accept() override;

    QString m_code;
    QString m_description;
};

// One date field of a set being saved and the element of the set's
// document that carries its value.
struct xfDefaultsDateEntry
{
    xfFieldModel* field = nullptr;
    xmlNodePtr element = nullptr;
};

// The cells of the date grid: the field's name and text, then the meaning,
// the sign, the offset and the date format the user picks.
class xfDefaultsDateGrid : public GridView
{
    Q_OBJECT
public:
    enum Column { Name = 1, Current, Meaning, Sign, Offset, Format, ColumnCount };
    // The drop-down cells' control id.
    static constexpr int kListControl = 7251;

    explicit xfDefaultsDateGrid(QWidget* parent = nullptr);
    void InitGrid(const std::vector<xfDefaultsDateEntry>& entries);
    bool GetStyleRowCol(int row, int col, CellStyle& style, int modifyType, int type) override;
    bool StoreStyleRowCol(int row, int col, const CellStyle& style, int modifyType, int type) override;
    // The text of a cell (row from 1).
    QString CellText(int row, int col) const;

    static const QStringList& Choices(int col);

private:
    std::vector<std::array<QString, ColumnCount>> m_cells;
};

// "Impostazioni Campi Data": lets the user replace the values of a new
// set's date fields by relative dates (today, start or end of month or
// year, plus or minus days). "Salva" writes them into the entries'
// elements; the dialog always closes as cancelled.
class xfDefaultsDateDialog : public xfBaseDialog
{
    Q_OBJECT
public:
    enum { IdGrid = 7250, IdBox = 7302, IdHelp = 7304, IdActions = 7305 };

    explicit xfDefaultsDateDialog(QWidget* parent = nullptr);
    int OnInitDialog() override;
    void OnSave();

    std::vector<xfDefaultsDateEntry> m_entries;
    xfDefaultsDateGrid* grid() const { return m_grid; }

private:
    xfDefaultsDateGrid* m_grid = nullptr;
};

// The code a relative date is stored as: "*TODAY" is "*TDY", "*ENDYEAR"
// "*ENDYR" ...; the sign and offset follow when both are given. Empty for
// an unknown meaning.
QString xfRelativeDateCode(const QString& meaning, const QString& sign, const QString& offset);
// An offset as typed, cut before its first letter ("5d" is "5").
QString xfCutOffsetText(const QString& text);
