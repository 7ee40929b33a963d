#pragma once

#include "filemanager/core/CFileInEdit.h"

#include <QList>

#include <memory>

// The files open in editors; it owns its records.
class CFilesInEditArray
{
public:
    CFilesInEditArray() = default;
    virtual ~CFilesInEditArray();
    CFilesInEditArray(const CFilesInEditArray&) = delete;
    CFilesInEditArray& operator=(const CFilesInEditArray&) = delete;

    void AddFileInEdit(std::unique_ptr<CFileInEdit> record);
    int CountFilesInEdit() const { return int(m_records.size()); }
    CFileInEdit* GetAt(int index) const;
    // The last record with exactly this remote path (case included), or null.
    CFileInEdit* FindByRemotePath(const QString& path) const;
    // The last record of this editor, or null.
    CFileInEdit* FindByProcess(xfEditorHandle process) const;
    // Deletes the first record of this editor; nothing without one.
    void RemoveByProcess(xfEditorHandle process);

private:
    QList<std::shared_ptr<CFileInEdit>> m_records;
};
