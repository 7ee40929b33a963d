#pragma once

#include <QString>

#include <deque>
#include <memory>

// One document template of a link class (a row of the host's template
// table): its name, a text the loaders leave empty, the IFS path of its
// model document and its 16 data-source ids.
class xfLinkTemplatesClass
{
public:
    static constexpr int kDataSources = 16;
    virtual ~xfLinkTemplatesClass() = default;

    QString m_name;   // XCLSMO
    QString m_spare;
    QString m_path;   // XM1LNK
    QString m_ids[kDataSources]; // XLICD1 ... XLICD9, XLICDA ... XLICDG
};

// One data source of the selected class (a row of the host's data-source
// table) and the local files prepared for it.
class xfLinkDataSourceClass
{
public:
    QString m_id;           // XLICDF
    QString m_templatePath; // XPAMBD, an IFS path
    int m_hasTemplate = 0;  // XTIPBD exactly "S"
    int m_noXml = 0;        // XSUNBD exactly "S": no XML file is fetched
    QString m_xmlPath;      // local
    QString m_localTemplatePath;
};

// One document class as the attachments dialog loads it from the host.
class xfLinkClass
{
public:
    static constexpr int kDataSources = 16;

    xfLinkClass() = default;
    ~xfLinkClass();
    xfLinkClass(const xfLinkClass&) = delete;
    xfLinkClass& operator=(const xfLinkClass&) = delete;

    // Removes the templates from the front, deleting each, until none is
    // left.
    void RemoveAllTemplates();

    QString m_XCLSDO; // class code
    QString m_XCLSDS; // description
    QString m_XP1LNK; // IFS folder of the stored documents
    QString m_XP2LNK; // a second IFS folder of the class
    QString m_XM1LNK; // IFS path of the model document
    int m_XBLPDF = 0; // host value "S"
    int m_XBLZIP = 0; // host value "S"
    QString m_spare[5];
    QString m_XLICD[kDataSources]; // data-source ids XLICD1 ... XLICD16
    QString m_templateName;        // the template applied to the class
    QString m_XP3LNK;              // IFS folder of signed and PDF copies
    int m_number1 = -1;
    int m_number2 = -1;
    int m_number3 = -1;
    int m_XSSFP7 = 0; // host value "S": the signer writes a ".p7m"
    int m_XSSFPO = 0; // host value "S"
    std::deque<std::unique_ptr<xfLinkTemplatesClass>> m_templates;
};
