#pragma once

#include <QString>

#include <cstddef>

// A named shared-memory segment (POSIX shared memory) with a backing file in
// a base folder. The creator makes the backing file (owner-only, truncated)
// and the segment; other processes of the same user open the segment by its
// name. Segment names are per user ("/qv-<uid>-<name>"), so another account
// can neither squat nor read one; a segment not owned by the user is refused.
class CSharedMemory {
public:
    // Step at which the last Create or Open stopped.
    enum Status { Success = 0, BackingFile = 1, Mapping = 2, View = 3, Refused = 4 };

    CSharedMemory();
    virtual ~CSharedMemory();
    CSharedMemory(const CSharedMemory&) = delete;
    CSharedMemory& operator=(const CSharedMemory&) = delete;

    // Creates the backing file <base folder>/<file name> (and its folders),
    // the named segment of `size` bytes, and maps it. The view or null.
    virtual void* Create(const QString& fileName, const QString& mappingName, std::size_t size);
    // Unmaps, closes, and (as creator) removes the segment's name.
    virtual void Close();
    // Opens a segment another object created; null when there is none, when
    // it is not the user's own or is smaller than `size`.
    virtual void* Open(const QString& mappingName, std::size_t size);
    virtual void Unmap();

    int GetStatus() const { return m_status; }
    int GetLastError() const { return m_lastError; }
    void* GetView() const { return m_view; }
    QString GetFilePath() const { return m_filePath; }
    QString GetMappingName() const { return m_mappingName; }
    QString GetBaseFolder() const { return m_baseFolder; }
    void SetBaseFolder(const QString& folder) { m_baseFolder = folder; }
    // The segment's descriptor (-1 when none) and its system name.
    int GetMappingHandle() const { return m_mappingFd; }
    static QByteArray SegmentName(const QString& mappingName);

protected:
    // Called between making the segment and mapping it.
    virtual void OnMappingCreated() {}

    QString m_filePath;
    QString m_mappingName;
    int m_fileFd = -1;
    int m_mappingFd = -1;
    void* m_view = nullptr;
    std::size_t m_viewSize = 0;
    int m_status = Success;
    QString m_baseFolder;
    bool m_createdSegment = false;
    int m_lastError = 0;
};
