#pragma once

#include <QString>

// What the component catalog, the packet files and the installed-products
// list share: their time stamps, their numbers and the rules by which they
// replace a file on disk.

// Local time as "YYYY/MM/DD hh:mm:ss".
QString xfSetupFormatTime(qint64 seconds);

// A time stamp written as above: the date (*ISO) in the first ten characters,
// the time (*ISO) from the twelfth, taken as local time. False, and `seconds`
// untouched, when the date does not read as a real day; a time that does not
// read counts as midnight.
bool xfSetupParseTime(const QString& text, qint64& seconds);

// A number by its leading digits, as the C library's atol reads it (blanks
// and one sign first); 0 when none; out-of-range values stop at the limits.
qint64 xfSetupLeadingNumber(const QString& text);

// True when a save may replace the file at `path`: it is missing, holds only
// blanks, or parses as XML. A file that does not parse is never overwritten,
// so whatever it still holds can be recovered by hand.
bool xfSetupFileReplaceable(const QString& path);

class ZXMLDocument;
class ZXMLNode;

// The element's name; empty for any other node (text, comment, ...).
QString xfSetupElementName(const ZXMLNode& node);

// Sets the attribute to the text; an empty text is written as an empty value
// (the node class sets nothing for a null text).
void xfSetupPutAttribute(ZXMLNode& node, const QString& name, const QString& value);

// Writes the document in UTF-8 through a temporary file and a rename (the
// document class replaces files that way), so a failed write leaves the old
// file whole, and leaves the result private to the user. False when the
// write failed. Callers ask xfSetupFileReplaceable first.
bool xfSetupSaveDocument(ZXMLDocument& document, const QString& path);

// Makes the file private to its owner (0600).
void xfSetupMakePrivate(const QString& path);
