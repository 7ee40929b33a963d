#pragma once

#include "foundation/ZXMLNode.h"

#include <QString>

#include <libxml/tree.h>

#include <vector>

// One XML tree held by the library. The document owns the whole tree: freeing
// it (Free, a new Load or Create, destruction) invalidates every ZXMLNode and
// ZXMLAttribute taken from it.
class ZXMLDocument
{
public:
    ZXMLDocument() = default;
    ZXMLDocument(const ZXMLDocument&) = delete;
    ZXMLDocument& operator=(const ZXMLDocument&) = delete;
    virtual ~ZXMLDocument();

    // Parses the file into a tree: 0 when a tree was built, -1 otherwise
    // (no tree is then held). No validation; external entities and DTDs are
    // never fetched.
    int Load(const QString& path);

    // A new empty document of version "1.0" with no root element.
    bool Create();

    void Free();

    // Writes the whole tree, indented, with an XML declaration naming
    // `encoding`, and makes that the document's declared encoding. The file is
    // replaced as a whole (written aside and renamed). Returns the number of
    // bytes written, or -1 for a missing path, no tree, an unknown encoding or
    // a write error (the old file then stays as it was).
    int Save(const QString& path, const QString& encoding);

    xmlDocPtr GetHandle() const { return m_handle; }

    // A new element of this document, not yet linked into the tree. Until it
    // is linked it stays valid and is freed with the document (so never free
    // it by other means). `content` is XML text for the library, as in
    // ZXMLNode::AppendChild.
    ZXMLNode CreateNode(const QString& name, const QString& content = QString(), xmlNsPtr ns = nullptr);
    ZXMLNode CreateNode(const char* name, const QString& content = QString(), xmlNsPtr ns = nullptr);

    // The root element, or an empty node.
    ZXMLNode GetRootNode() const;

    // Makes the node the root element, unlinking it from wherever it was. A
    // previous root is unlinked and stays valid until the document is freed.
    void SetRootNode(const ZXMLNode& node);

private:
    xmlDocPtr m_handle = nullptr;
    // Elements of this document that may be outside its tree: made by
    // CreateNode or replaced as root. Those still unlinked are freed with it.
    std::vector<xmlNodePtr> m_detached;
};
