#pragma once

#include <libxml/tree.h>

// A handle on one attribute of a tree held by a ZXMLDocument. It owns nothing:
// copying copies the handle and it must not outlive the document.
class ZXMLAttribute
{
public:
    ZXMLAttribute() = default;
    explicit ZXMLAttribute(xmlAttrPtr handle) : m_handle(handle) {}
    ZXMLAttribute(const ZXMLAttribute&) = default;
    ZXMLAttribute& operator=(const ZXMLAttribute&) = default;
    virtual ~ZXMLAttribute() = default;

    xmlAttrPtr GetHandle() const { return m_handle; }
    bool IsNull() const { return m_handle == nullptr; }

private:
    xmlAttrPtr m_handle = nullptr;
};
