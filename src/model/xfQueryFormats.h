#pragma once

#include <QString>

class xfBaseModel;
class xfFormatModel;

// The formats of a query answer. With `queryFlag` the format becomes the
// query format "RQUERY" (type 11, 132 x 27) holding a new subfile named
// `queryName` (type 2, 130 x 35 at column 2, row 2) for the answer's rows;
// without it `queryTextField` becomes the field QUERYTEXT of the format
// QUERYCTL (null when there is none). Answers 0.
int BuildQueryFormats(xfFormatModel* format, bool queryFlag, const QString& queryName,
                      xfBaseModel*& queryTextField);
