// The grid's customisations kept by the host: the number of rows the subfile
// shows and the heading of a column.
#include "subfile/xfSubfileControl.h"

#include "subfile/xfVideoCustomizationDlg.h"

void xfSubfileControl::OnSubfileSize()
{
    xfOpenSubfileSizeDialog(*this);
}

void xfSubfileControl::OnColumnHeading(xfFieldModel* field)
{
    if (field)
        xfOpenSubfileHeadingDialog(*this, field, GetFieldHeading(field));
}
