#pragma once

#include <QByteArray>
#include <QString>

#include <libxml/tree.h>

#include <memory>

class xfFormatModel;
class xfQuovane400Session;
class xfBaseModel;

// One display file's definition, kept current in the local cache and loaded
// into a tree of record-format models. Load asks the gateway for the
// definition's time stamp (GETDSPD), downloads the definition document
// (GETDSPF) only when the cached container is missing or its modification
// time differs from that stamp, and parses the container into the root
// format model the caller passes. Short-lived: built on the stack, one Load
// or ParseFile, destroyed.
//
// The cache is "<user XML folder>/<library>/<name>.zdf" (a resource
// container whose modification time is the host's stamp). Library and name
// must be IBM i names: nothing else ever becomes part of a cache path.
class xfDisplayFile
{
public:
    xfDisplayFile(const QString& library = QString(), const QString& name = QString());
    ~xfDisplayFile();
    xfDisplayFile(const xfDisplayFile&) = delete;
    xfDisplayFile& operator=(const xfDisplayFile&) = delete;

    // Makes the cache current and parses it into `root`; 1 when the
    // definition was parsed, 0 otherwise (also for names that are not IBM i
    // names).
    int Load(xfQuovane400Session* session, const QString& library, const QString& name, int ccsid,
             xfFormatModel* root);
    // Parses a container without asking the host; 1 when parsed. The
    // definition unpacked from a container is kept in memory for as long as
    // the container on disk stays as it is.
    int ParseFile(const QString& containerPath, xfFormatModel* root);

    // The host's stamp of the definition (seconds since 1970, local time of
    // DSPFDATE/DSPFTIME); 0 when the answer lacks either element.
    qint64 GetHostTimestamp(const QByteArray& answer) const;
    // Builds the container and document paths; false for a library or name
    // that is not an IBM i name, or when the cache folder cannot be made.
    bool SetCachePaths();

    void ParseChildren(xmlNodePtr node, xfFormatModel* parent);
    void ParseChild(xmlNodePtr node, xfFormatModel* parent);
    void ParseFormat(xmlNodePtr node, xfFormatModel* parent);
    void ParseField(xmlNodePtr node, xfFormatModel* parent);
    void ParseFormatProperties(xmlNodePtr node, xfFormatModel* format);
    void ParseFieldProperties(xmlNodePtr node, xfBaseModel* field);
    void ParseAttributes(xmlNodePtr node, xfBaseModel* model);
    void ParseAttribute(xmlNodePtr node, xfBaseModel* model);

    const QString& GetLibrary() const { return m_library; }
    const QString& GetName() const { return m_name; }
    const QString& GetContainerPath() const { return m_containerPath; }

private:
    // The definition document unpacked from a container; null when it
    // cannot be unpacked.
    std::shared_ptr<const QByteArray> ExtractDefinition(const QString& containerPath);

    QString m_library;
    QString m_name;
    QString m_containerPath;
    QString m_documentPath;
};
