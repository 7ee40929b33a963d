#pragma once

#include <QList>
#include <QString>

#include <libxml/tree.h>

#include <memory>
#include <vector>

// The records of a document-link answer: the host's document-link program
// writes a gateway answer whose QVDATA holds the link (LINKS), its class
// (LINKDOCCLASS), its stored versions (LINKPATHS), its parameter records
// (LINKPARAMS, one child each), its authorisations (LINKAUTH) and four
// scalar values. Names are compared exactly.

// A record of named texts: each child element whose name is one of the
// record's field names gives that field its text (a later one wins); other
// children are passed over. Blank text between elements is no child.
class CLinkRecord
{
public:
    virtual ~CLinkRecord();
    // 1 when the element has at least one child, else 0.
    int Load(const xmlNode* element);
    // The text of the field `name`; empty for a name the record lacks.
    QString Value(const char* name) const;
    int FieldCount() const { return int(m_values.size()); }

protected:
    CLinkRecord(const char* const* names, int count);

private:
    const char* const* m_names;
    std::vector<QString> m_values;
};

// The link itself (25 texts, XPALNK ... XCLSMO).
class CLinks : public CLinkRecord
{
public:
    CLinks();
};

// The document class of the link (27 texts, XCLSDO ... XSSFPO).
class CLinkDocClass : public CLinkRecord
{
public:
    CLinkDocClass();
};

// The authorisations of the link (10 texts): XLKDDE "S" allows deleting
// stored versions, XLKAFI "S" the signed and time-stamped ones.
class CLinkAuth : public CLinkRecord
{
public:
    CLinkAuth();
};

// One parameter record (20 texts).
class CLinkParams : public CLinkRecord
{
public:
    CLinkParams();
};

// The stored versions of the document: one IFS path per kind, with the kinds
// the answer named (present mask) and those whose file is really on the IFS
// (exists mask, attribute file_exist exactly "Y"). Kind i has bit 1 << i.
class CLinkPaths
{
public:
    static constexpr int kKinds = 19;
    // The element name of kind `index` (0 to 18); null outside.
    static const char* KindName(int index);

    int Load(const xmlNode* element);

    QString m_paths[kKinds];
    quint32 m_presentMask = 0;
    quint32 m_existsMask = 0;
};

// The whole answer.
class CLinksResponse
{
public:
    CLinksResponse();
    ~CLinksResponse();
    CLinksResponse(const CLinksResponse&) = delete;
    CLinksResponse& operator=(const CLinksResponse&) = delete;

    // Decodes the answer file: an action code other than PROCEED (1) is
    // returned as it is and the records stay untouched; with PROCEED the
    // result of ReadLinks on QVDATA (0 without one).
    int ParseAnswer(const QString& answerFile);
    // Reads the children of QVDATA in document order; 1 when it has any.
    // Parameter records are appended to those already read.
    int ReadLinks(const xmlNode* data);

    CLinks m_links;
    CLinkDocClass m_docClass;
    CLinkPaths m_paths;
    std::vector<std::unique_ptr<CLinkParams>> m_params;
    CLinkAuth m_auth;
    QString m_requestedPath; // REQUESTEDPATH
    QString m_publicPath;    // PUBLICPATH
    int m_publicExists = 0;  // PUBLICEXIST exactly "1"
    int m_isPublicPath = 0;  // ISPUBLICPATH exactly "1"
};
