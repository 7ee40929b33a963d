#pragma once

#include <QString>

#include <vector>

// One help class of an application library (table QVHCL).
struct xfQVHCL
{
    int m_helpClass = 0; // XHLPCL
    QString m_code;      // XHLPCD
    QString m_path;      // XPATHA
    QString m_language;  // XHLPLN
};

// The help classes, read from an SQL query answer.
class xfQVHCLList
{
public:
    // Empties the list and appends one class per row of the answer's
    // RECORDS; the number of classes afterwards (0 when the file is not a
    // query answer).
    int LoadFromFile(const QString& path);

    int GetCount() const { return int(m_classes.size()); }
    const xfQVHCL& At(int index) const { return m_classes.at(size_t(index)); }
    void RemoveAll() { m_classes.clear(); }

private:
    std::vector<xfQVHCL> m_classes;
};
