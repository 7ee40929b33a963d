#pragma once

#include "filemanager/core/CxfQFileManagerListItem.h"

#include <QList>
#include <QString>

// A directory listing of a file-manager back end. It sorts itself for the
// browsers' list control and counts files, folders and bytes for their
// status line.
class CxfQFileManagerList
{
public:
    // `keepsPathItem`: SetPathItem also puts a path item first. `ownsItems`:
    // the list deletes its items (RemoveAll and destruction).
    CxfQFileManagerList(int keepsPathItem, int ownsItems);
    virtual ~CxfQFileManagerList();
    CxfQFileManagerList(const CxfQFileManagerList&) = delete;
    CxfQFileManagerList& operator=(const CxfQFileManagerList&) = delete;

    // A new empty item, appended.
    CxfQFileManagerListItem* NewItem();
    // Appends an item (null is ignored); an owning list takes it over.
    void Add(CxfQFileManagerListItem* item);
    int GetCount() const { return int(m_items.size()); }
    CxfQFileManagerListItem* GetAt(int index) const;
    // Empties the list (deleting the items it owns) and clears the counts.
    void RemoveAll();

    // Iteration: ResetPosition, then MoveNext/GetCurrent while MoveNext is 1.
    void ResetPosition() { m_cursor = -1; }
    int MoveNext();
    CxfQFileManagerListItem* GetCurrent() const;

    // Stores the path; a list that keeps a path item puts one first (name
    // the path, type "R").
    void SetPathItem(const QString& path);
    const QString& GetPath() const { return m_path; }

    // Sorts by `column` (1 size, 2 time, 3 user, 99 folder, any other the
    // name); the same column twice in a row turns the direction; -1 sorts
    // again as last time. ".." and "." stay first, then the groups by type
    // (folders before files when ascending), each by the column, then by
    // name.
    void Sort(int column);
    int GetSortColumn() const { return m_sortColumn; }
    int IsAscending() const { return m_ascending; }
    void SetAscending(int ascending) { m_ascending = ascending ? 1 : 0; }

    // Files (type "F" or "P"), folders (type "D") and the bytes of the files.
    int GetFileCount();
    int GetDirCount();
    quint64 GetTotalSize();

    // How two entries compare for a sort (negative, zero or positive); the
    // sorted list is in descending order of it.
    static int Compare(const CxfQFileManagerListItem& a, const CxfQFileManagerListItem& b, int column,
                       int ascending);

private:
    void CountItems();

    QList<CxfQFileManagerListItem*> m_items;
    short m_sortColumn = 0;
    int m_lastSortColumn = -1;
    int m_ascending = 1;
    int m_cursor = -1;
    QString m_path;
    int m_keepsPathItem = 0;
    int m_ownsItems = 0;
    int m_fileCount = 0;
    int m_dirCount = 0;
    quint64 m_totalSize = 0;
    bool m_countsStale = true;
};
