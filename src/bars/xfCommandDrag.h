#pragma once

#include "environment/xfCommandValues.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <functional>
#include <vector>

class QMimeData;

// One dragged subfile row as the drag document carries it (element CMD of
// the root CMDS): the host command's key, the command and the texts that
// go before and after it.
struct xfDnDCommands
{
    QString m_key;
    QString m_command;
    QString m_pre;
    QString m_post;
};

// The values of one dropped row: the host command's values with the row's
// command, pre and post, and what the batch needs of the host command:
// its after-key (QVADD) and its six kind flags (QVCA1-QVCA6).
class xfDnDCommandValues : public xfCommandValues
{
public:
    QString m_afterKey;
    std::array<int, 6> m_kinds{};
};

// Dragging subfile rows onto command buttons. The rows travel as a CMDS
// document in a private file of the client's temporary folder (0600 in a
// 0700 folder, name prefix "QVC"); the drag carries its path as plain text
// and, in a format of our own, the same path behind a token that only this
// process knows. A drop is taken only when the token matches, so no other
// program can make the client run host commands or read a file of its
// choice.
namespace xfCommandDrag {

// The private MIME type of a drag of subfile rows.
inline constexpr const char* kMimeType = "application/x-quovane400-dragged-rows";

// The token of this process (random, made on first use).
QByteArray ProcessToken();

// Writes `document` (a CMDS document) to a new private file in the
// temporary folder; the file's path, or empty when it cannot be written.
QString WriteDocument(const QByteArray& document);

// The drag data for the document at `path`: the path as plain text and
// the private format with this process's token.
QMimeData* MakeMimeData(const QString& path);

// True when `data` comes from a drag of this process: the private format
// is there, its token is ours and it names a regular file of ours whose
// name begins with "QVC" directly in the temporary folder. `path` receives
// the file's path.
bool ReadDraggedPath(const QMimeData* data, QString& path);

// The CMD elements of the drag document at `path` and the field data (the
// first ENV_DATA child of a FIELD element); false when the file cannot be
// read as a CMDS document.
bool ReadDocument(const QString& path, std::vector<xfDnDCommands>& commands, QString& fieldData);

// The value of the first "<name;value>" entry of a variable descriptor's
// data list (a drag document's field data): what the dragged field held.
QString DraggedValue(const QString& descriptor);

// Deletes the drag document after its drop (only a file that
// ReadDraggedPath accepted).
void RemoveDocument(const QString& path);

// The host batch of dropped commands, as field drops and command-button
// drops send it: the first value's pre text in <PRE>, each command in
// <CMD1>, <CMD2> ..., and, when the last value has a post text of its
// own, the first value's post text in <POST> (rows of one command carry
// their pre and post only on the first, so their batch ends without it).
// Pre, command and post pass through the request keywords of `format`. A
// "('*DS'" parameter becomes a 100-character block: the batch size and the
// value's position ("%3.3d%3.3d") followed by `mode` of the value.
// `afterKey` receives the first non-empty after-key of the batch.
// `total` (when not negative) is the number of rows dropped, which the
// block names when more were dropped than run.
QString BuildBatchText(const std::vector<xfDnDCommandValues*>& batch, const QString& format,
                       const std::function<QString(const xfDnDCommandValues&)>& mode, QString& afterKey,
                       int total = -1);

} // namespace xfCommandDrag
