#pragma once

#include "model/xfAttribute.h"

#include <QString>

#include <functional>
#include <memory>

// The help document a model keeps for each help-link attribute (6000-6199).
// The on-line help installs a factory that builds its own documents; until
// then the plain record below keeps what the link says.
class xfHelpLink
{
public:
    virtual ~xfHelpLink() = default;
    virtual int GetIdentifier() const = 0;
    virtual QString GetKey() const = 0;
    virtual QString GetPath() const = 0;
    virtual void SetPath(const QString& path) = 0;
    // The record's text (the title); a "*" in it marks a generic document.
    virtual QString GetText() const = 0;
};

// The plain record: value "key::title" (or "key:title") gives key and title,
// any other value is the document path.
class xfHelpLinkRecord : public xfHelpLink
{
public:
    explicit xfHelpLinkRecord(const xfAttribute& link);
    int GetIdentifier() const override { return m_link.m_identifier; }
    QString GetKey() const override { return m_key; }
    QString GetPath() const override { return m_path; }
    void SetPath(const QString& path) override { m_path = path; }
    QString GetText() const override { return m_title; }

    xfAttribute m_link;
    QString m_condition;
    QString m_value;
    QString m_event;
    QString m_key;
    QString m_path;
    QString m_title;
};

// The value part of a help link: "key::title" gives key and title (the
// title starts two characters after the first ":", so "K1:X" has an empty
// one); any value without ":" is the document's path.
void xfSplitHelpValue(const QString& value, QString& key, QString& title, QString& path);

using xfHelpLinkFactory = std::function<std::unique_ptr<xfHelpLink>(const xfAttribute&)>;
// Installs the factory of the help documents (an empty one restores the
// plain record).
void xfSetHelpLinkFactory(xfHelpLinkFactory factory);
std::unique_ptr<xfHelpLink> xfCreateHelpLink(const xfAttribute& link);
