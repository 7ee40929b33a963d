#pragma once

#include "host/xfXmlHelpers.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <QString>

#include <memory>

// The command line handed to an auxiliary program as an XML file: a
// QVCMDLINE document whose QVARGS holds one QVARG (attribute N = name, text
// = value) per argument, in the order added. The program gets the file's
// path after "/F".
class xfXmlCmdLine
{
public:
    xfXmlCmdLine() { CreateDocument(); }
    virtual ~xfXmlCmdLine() = default;
    xfXmlCmdLine(const xfXmlCmdLine&) = delete;
    xfXmlCmdLine& operator=(const xfXmlCmdLine&) = delete;

    // A new document with its QVCMDLINE root and empty QVARGS; 0 when it
    // cannot be created.
    int CreateDocument();
    void AddArgument(const QString& name, const QString& value);
    void AddArgumentA(const char* name, const QString& value);
    // Saved in the process-wide XML mode's encoding, through a temporary
    // file; 1 when written, 0 when there is no document or the save failed.
    int SaveToFile(const QString& path);

private:
    std::unique_ptr<xmlDoc, xfXmlDocDeleter> m_document;
    xmlNodePtr m_root = nullptr;
    xmlNodePtr m_arguments = nullptr;
};

// Whether `path` is a command-line file a program may trust with a secret:
// a regular file of the user (never a link) with no access for others, in a
// folder of the user that only the user may enter.
bool xfIsPrivateCommandFile(const QString& path);
// Whether `path` is a folder of the user that only the user may enter.
bool xfIsPrivateFolder(const QString& path);
// The QVARG values of a command-line file by name; false when the file is
// no command-line file.
bool xfReadCommandLineFile(const QString& path, QHash<QString, QString>& values);
// What an auxiliary program does with its command line: the file named
// after "/F" in `arguments` (the program's own name first) is read when it
// is private, and deleted once read. False after telling standard error
// why (no file named, a file others may reach, no command-line file), with
// `program` and `what` ("command-line file", say) in the text; the XML
// parser must be set up before.
bool xfTakeCommandLineFile(const QStringList& arguments, const char* program, const char* what,
                           QHash<QString, QString>& values);
