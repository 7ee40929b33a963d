#pragma once

// Installs the workbook opener of the desktop: the default application that
// GIO knows for the workbook's type, started with the file as its argument.
void xfInstallWorkbookOpener();
