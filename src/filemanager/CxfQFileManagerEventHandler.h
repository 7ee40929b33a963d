#pragma once

#include "filemanager/core/CxfQFileManagerList.h"

#include <QString>
#include <QStringList>

#include <memory>

// What a browser's list control, its owner and the choosers call on a
// browser: connection, transfers and the list's notifications. Lists handed
// over by value become the receiver's.
class CxfQFileManagerEventHandler
{
public:
    virtual ~CxfQFileManagerEventHandler() = default;

    // The owner connects a remote browser; the local browser answers 1.
    virtual int Connect(QString host, QString user, QString password, int connectionOption, int port,
                        const QString& connectionName) = 0;
    virtual void Disconnect() = 0;
    // The browser itself, after a drop or from its menu.
    virtual void Upload(std::unique_ptr<CxfQFileManagerList> list, const QString& destination) = 0;
    virtual void Download(std::unique_ptr<CxfQFileManagerList> list, const QString& destination) = 0;
    // Double click or Enter on a row: the first selected row's entry.
    virtual void OnItemActivated(CxfQFileManagerListItem* entry) = 0;
    // Right click: the selected entries (an empty list with none).
    virtual void OnContextMenu(std::unique_ptr<CxfQFileManagerList> selection) = 0;
    // Delete key: the selected entries.
    virtual void OnDeleteKey(std::unique_ptr<CxfQFileManagerList> selection) = 0;
    // A click on the heading of `column` of the details view.
    virtual void OnColumnClick(int column) = 0;
    // F5, or the browser itself after an operation.
    virtual void OnRefresh() = 0;
    // A file dropped from the desktop (its path), or a drag from another
    // browser list released here (an empty path).
    virtual void OnFileDropped(const QString& path) = 0;
    // A row became selected.
    virtual void OnItemSelected(CxfQFileManagerListItem* entry) = 0;
    // Start of a drag: the paths of the selected rows.
    virtual void CollectSelectedPaths(QStringList& paths) = 0;
};
