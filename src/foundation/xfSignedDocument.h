#pragma once

#include <QString>

// True when the file is a digitally signed document: its extension, in any
// case, is ".p7m" (a PKCS#7 envelope; the file is not read), or it is ".pdf"
// and xfCountPdfSignatures finds at least one signature. False otherwise,
// also for a PDF that cannot be read.
bool xfIsSignedDocument(const QString& path);

// Number of signature dictionaries of a PDF file, recognised by their
// PKCS#7 sub-filter names ("adbe.pkcs7.sha1", "adbe.pkcs7.detached");
// -1 when the file cannot be opened or read whole.
int xfCountPdfSignatures(const QString& path);
