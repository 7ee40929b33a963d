#pragma once

#include <QString>
#include <QUrl>

// What the client may hand to the desktop to open. Every road that gives a
// file or an address to the desktop (the shell's open and print verbs, the
// desktop opening of the file managers and the attachments, the help
// agent) asks here first, so that none of them can be made to start a
// program through a link or a file name.
//
// Allowed are addresses of the schemes http, https, ftp, mailto, tel and
// sip ("www." counts as http) and local documents; refused are local files that
// are programs (executable, scripts, desktop entries, Java archives,
// Windows programs) and every other scheme. A mailto address keeps only its
// recipients, subject and body: a query such as "attach=" never reaches
// the mail program.

// True when the file at `path` is a program or a script the desktop would run.
bool xfIsProgramFile(const QString& path);

// The address the desktop gets for `target` (an address or a local path);
// an invalid URL when the target is refused.
QUrl xfDesktopOpenUrl(const QString& target);

// `mailto` with only its recipients, "subject" and "body" (in that order).
QUrl xfReducedMailtoUrl(const QUrl& mailto);
