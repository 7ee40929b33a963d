#pragma once

#include "bars/xfBaseDialog.h"
#include "subfile/grid/GridView.h"

#include <QString>
#include <QStringList>

#include <vector>

class QListWidget;
class xfFormatModel;

// The formats of the "Formati Abilitati" grid: name, library, display file,
// row and height of each, with their headings.
class xfActiveFormatDialogGrid : public GridView
{
    Q_OBJECT
public:
    enum Column { Name = 1, Library, File, PosY, SizeY, ColumnCount };

    explicit xfActiveFormatDialogGrid(QWidget* parent = nullptr);
    void InitGrid(const std::vector<xfFormatModel*>& formats);
    bool GetStyleRowCol(int row, int col, CellStyle& style, int modifyType, int type) override;
    // The text of a cell (row from 1; row 0 the headings).
    QString CellText(int row, int col) const;

private:
    std::vector<xfFormatModel*> m_formats; // borrowed
    QString m_library;
};

// "Formati Abilitati" (command 9115 of a session document): the record
// formats active on the screen with their rows, as text lines, or as a grid
// of the format models while lists read their own pages.
class xfActiveFormatsDlg : public xfBaseDialog
{
    Q_OBJECT
public:
    enum { IdGrid = 7240, IdList = 7249 };

    explicit xfActiveFormatsDlg(QWidget* parent = nullptr);
    int OnInitDialog() override;

    QStringList m_lines;
    std::vector<xfFormatModel*> m_formats; // borrowed

    QListWidget* list() const { return m_list; }
    xfActiveFormatDialogGrid* grid() const { return m_grid; }

private:
    QListWidget* m_list = nullptr;
    xfActiveFormatDialogGrid* m_grid = nullptr;
};

// The list line of a format: its name less the first two characters in 10,
// then "; PosY = " and the row, "; SizeY = " and the height, each in at
// least three digits.
QString xfActiveFormatLine(const QString& name, long row, long height);
// Fills `dialog` from the active formats of `root` (names in screen order);
// false when the screen has none.
bool xfFillActiveFormats(xfActiveFormatsDlg& dialog, xfFormatModel* root);
