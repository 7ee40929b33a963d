/*
 * Keeps the records of files open in editors, in the order they were added, and finds them by
 * remote path or editor handle. Lookups hand out plain pointers that stay good while the list
 * grows, because each record has its own heap block, but end with the record's removal.
 */
#include "filemanager/core/CFilesInEditArray.h"

CFilesInEditArray::~CFilesInEditArray()
{
    // Last first.
    while (!m_records.isEmpty())
        m_records.removeLast();
}

void CFilesInEditArray::AddFileInEdit(std::unique_ptr<CFileInEdit> record)
{
    // QList needs copyable elements, so the unique owner becomes a shared one.
    if (record)
        m_records.append(std::shared_ptr<CFileInEdit>(std::move(record)));
}

CFileInEdit* CFilesInEditArray::GetAt(int index) const
{
    return index >= 0 && index < m_records.size() ? m_records.at(index).get() : nullptr;
}

CFileInEdit* CFilesInEditArray::FindByRemotePath(const QString& path) const
{
    for (qsizetype i = m_records.size() - 1; i >= 0; --i)
        if (m_records.at(i)->m_remotePath == path)
            return m_records.at(i).get();
    return nullptr;
}

CFileInEdit* CFilesInEditArray::FindByProcess(xfEditorHandle process) const
{
    for (qsizetype i = m_records.size() - 1; i >= 0; --i)
        if (m_records.at(i)->m_process == process)
            return m_records.at(i).get();
    return nullptr;
}

void CFilesInEditArray::RemoveByProcess(xfEditorHandle process)
{
    for (qsizetype i = 0; i < m_records.size(); ++i) {
        if (m_records.at(i)->m_process == process) {
            m_records.removeAt(i);
            return;
        }
    }
}
