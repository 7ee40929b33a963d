#pragma once

#include "host/xfQVHDC.h"

#include <QString>

#include <memory>
#include <vector>

class xfFormatModel;

// One help class of an application library (table QVHCL).
struct xfQVHCL
{
    xfQVHCL() = default;
    ~xfQVHCL() { m_documents.clear(); } // the documents belong to others
    xfQVHCL(const xfQVHCL&) = delete;
    xfQVHCL& operator=(const xfQVHCL&) = delete;

    int m_helpClass = 0; // XHLPCL
    QString m_code;      // XHLPCD, the description shown for the class
    QString m_path;      // XPATHA
    QString m_language;  // XHLPLN
    // The documents of the class that the help tree shows (not owned).
    xfQVHDCList m_documents;
    // The class's item in the help tree.
    void* m_treeItem = nullptr;
};

// The help classes, read from an SQL query answer. The list owns its
// classes.
class xfQVHCLList
{
public:
    // Replaces the list with one class per row of the answer's "RECORDS"
    // (read with the query-answer reader; hidden columns are passed over)
    // and answers the number of classes. An answer that brings no "RECORDS"
    // rows format (no query answer, no columns) leaves the list as it was.
    int LoadFromFile(const QString& path);
    // The same from a format model the answer was read into.
    int LoadFromFormat(xfFormatModel& answer);

    int GetCount() const { return int(m_classes.size()); }
    const xfQVHCL& At(int index) const { return *m_classes.at(size_t(index)); }
    xfQVHCL& At(int index) { return *m_classes.at(size_t(index)); }
    // The first class with this number; null when there is none.
    xfQVHCL* FindClass(int helpClass) const;
    void RemoveAll() { m_classes.clear(); }

private:
    std::vector<std::unique_ptr<xfQVHCL>> m_classes;
};
