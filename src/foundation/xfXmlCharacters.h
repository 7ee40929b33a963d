#pragma once

#include <QByteArray>
#include <QString>

#include <libxml/tree.h>

// XML 1.0 cannot carry every character: C0 controls other than tab, line
// feed and carriage return, U+FFFE, U+FFFF and surrogates standing alone are
// not allowed anywhere in a document, not even as character references. A
// display station shows such characters as blanks; so does every document we
// write, which keeps each one well-formed.

// True when XML 1.0 can carry the code point.
bool xfIsXmlChar(char32_t codePoint);

// The text with every character XML cannot carry (lone surrogates included)
// replaced by a blank.
QString xfXmlSafeText(const QString& text);

// The same for UTF-8 bytes; a byte that does not belong to a well-formed
// UTF-8 sequence is a blank too. Bytes that need nothing come back as given.
QByteArray xfXmlSafeUtf8(const QByteArray& utf8);

// xfXmlSafeText as UTF-8: the form every text takes on its way into a tree
// or a writer (Qt would write a lone surrogate as "?").
QByteArray xfXmlUtf8(const QString& text);

// Replaces the characters XML cannot carry by blanks in every text, CDATA
// section, comment, processing instruction and attribute value of the tree,
// so that serialising it gives a well-formed document.
void xfXmlCleanTree(xmlDocPtr doc);
