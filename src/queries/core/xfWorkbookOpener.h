#pragma once

#include <QString>

#include <functional>

// Spreadsheet types the exports hand to the desktop.
inline constexpr const char* kXlsxMimeType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
inline constexpr const char* kSpreadsheetMLMimeType = "application/vnd.ms-excel";

// How a finished workbook is shown to the user: the user interface installs
// an opener that starts the desktop's default application for the type
// (with an argument list, never a shell line). Without one (headless, tests
// that install their own recorder) nothing is started and the call answers
// false.
using xfWorkbookOpener = std::function<bool(const QString& path, const QString& mimeType)>;
void xfSetWorkbookOpener(xfWorkbookOpener opener);
bool xfOpenWorkbook(const QString& path, const QString& mimeType);
