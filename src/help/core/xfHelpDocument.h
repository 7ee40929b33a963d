#pragma once

#include "host/xfQVHDC.h"
#include "model/xfHelpLink.h"

#include <QString>

#include <memory>

// The help document of a model, built from one help-link attribute: the
// rule's condition, value and event, and the document record it describes
// (class = the link's type id; a value "key::title" names a stored document
// by key and title, any other value is the document's path).
class xfHelpDocument : public xfHelpLink
{
public:
    explicit xfHelpDocument(const xfAttribute& link);
    ~xfHelpDocument() override;

    int GetIdentifier() const override { return m_document.m_link.m_identifier; }
    QString GetKey() const override { return m_document.m_key; }
    QString GetPath() const override { return m_document.m_documentPath; }
    void SetPath(const QString& path) override { m_document.m_documentPath = path; }
    QString GetText() const override { return m_document.m_title; }

    QString m_condition;
    QString m_event;
    QString m_value;
    xfQVHDC m_document;
};

// Makes the models build xfHelpDocument for their help links.
void xfInstallHelpDocuments();
