#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Starts `program` with `arguments` as a process of its own that outlives
// this one, with `input` (a secret, say) on its standard input through a
// pipe: it never shows in the arguments or in a file. The process id, or -1
// when it could not be started.
qint64 xfStartDetachedWithInput(const QString& program, const QStringList& arguments, const QByteArray& input);
