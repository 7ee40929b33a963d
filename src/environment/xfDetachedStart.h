#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Starts `program` with `arguments` (each one argument, never through a
// shell) as a process of its own that outlives the client, and hands it
// `input` on its standard input, which is then closed. This is how a secret
// reaches a started program: never in its arguments, where every user of
// the machine can read it. `pid` (when given) receives the process id.
// 1 when the program was started (its exec succeeded), else 0.
int xfStartDetachedWithInput(const QString& program, const QStringList& arguments, const QByteArray& input,
                             qint64* pid = nullptr);
