#pragma once

#include <QString>

class QIODevice;

// Inflates a zlib stream (header and checksum, not raw deflate) from
// `source` into `target` in 16 KB chunks. Returns zlib's codes: 0 when a
// whole stream was inflated; -1 on a read or write error; -3 on corrupt
// data, a dictionary request or input that ends before the stream does
// (what was inflated so far stays written); -4 when memory runs out; -5
// when the output passes the limit of an xfHostDownloadLimitScope of this
// thread (xfInflateFileToFile then removes the target).
int xfInflateStreamToStream(QIODevice& source, QIODevice& target);

// Opens `source` for reading and `target` for writing (created or truncated)
// and inflates one into the other. -1 when either cannot be opened.
int xfInflateFileToFile(const QString& source, const QString& target);
