#pragma once

#include "foundation/ZXMLAttribute.h"

#include <QString>

#include <libxml/tree.h>

// A handle on one node of a tree held by a ZXMLDocument. It never owns the
// node: copying copies the handle, destroying it leaves the tree untouched,
// and it must not outlive the document that holds the node.
//
// Names are plain ASCII taken as 8-bit text; texts and attribute values are
// UTF-8 in the tree and QString here.
class ZXMLNode
{
public:
    ZXMLNode() = default;
    ZXMLNode(xmlNodePtr handle) : m_handle(handle) {} // NOLINT: handles convert freely
    ZXMLNode(const ZXMLNode&) = default;
    ZXMLNode& operator=(const ZXMLNode&) = default;
    virtual ~ZXMLNode() = default;

    xmlNodePtr GetHandle() const { return m_handle; }
    bool IsNull() const { return m_handle == nullptr; }
    void Assign(const ZXMLNode& other) { m_handle = other.m_handle; }

    // Adds a new element as the last child of this element. `content` is XML
    // text for the library (entity references in it are resolved, so a
    // literal "&" or "<" must be escaped by the caller); a null content adds
    // none. With no namespace the child keeps its parent's.
    ZXMLNode AppendChild(const QString& name, const QString& content = QString(), xmlNsPtr ns = nullptr);
    ZXMLNode AppendChild(const char* name, const QString& content = QString(), xmlNsPtr ns = nullptr);

    // Sets (or replaces) the attribute to the plain-text value; the library
    // escapes it on saving. A null value sets nothing and returns an empty
    // attribute.
    ZXMLAttribute SetAttribute(const QString& name, const QString& value);

    // When the node has content (all text of it and its descendants), assigns
    // it to `text`; otherwise `text` keeps its value. True when `text` is
    // empty afterwards.
    bool GetText(QString& text) const;

    // When the element has the attribute, assigns its value to `value`;
    // otherwise `value` keeps its value (callers pre-load their default).
    // True when `value` is empty afterwards.
    bool GetAttribute(const QString& name, QString& value) const;

    // The value of the first attribute with exactly this (local, case-
    // sensitive) name; a null QString when the element has none, an empty one
    // for an attribute written with an empty value.
    QString GetAttributeValue(const QString& name) const;

    // Points `node` at the first child (next sibling) of this node that is not
    // a blank text node and returns its handle, null when there is none.
    // Comments, processing instructions and non-blank text are not skipped.
    // GetNextSibling(*this) advances this node in place.
    xmlNodePtr GetFirstChild(ZXMLNode& node) const;
    xmlNodePtr GetNextSibling(ZXMLNode& node) const;
    ZXMLNode FirstChild() const;
    ZXMLNode NextSibling() const;

    // Assigns the node's name; an empty node leaves `name` unchanged.
    void GetName(QString& name) const;

    // A blank text node: text or CDATA of blanks, tabs and line ends only.
    static bool IsBlankText(xmlNodePtr node);

private:
    xmlNodePtr m_handle = nullptr;
};
