#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// What the install engine does with files and folders: its plain log
// writer, the placement of one component file (a file that cannot be
// replaced now is replaced at the program's next start), the rights of an
// installed tree, and the folders an install may write to.

// --- log -----------------------------------------------------------------------

// Appends "dd/mm/yy hh:mm:ss <text>" as one line (at most 4095 bytes) to
// `file`. A name that is not an absolute path is taken as a bare file name
// in the product's LOG folder, which is made first. The file is private to
// its owner. Errors are ignored.
void xfTraceToFile(const QString& file, const QByteArray& text);
// The same with wide text, converted to the local encoding (at most 4096
// bytes) first.
void xfTraceToFileW(const QString& file, const QString& text);
// Makes the product's LOG folder; true when it exists afterwards.
bool xfEnsureLogFolder();

// --- install folders --------------------------------------------------------------

// The folders an install may write below: the product's main install
// folder and its program files folder.
QStringList xfInstallRoots();
// True when `path` (made absolute and clean) is one of those roots or lies
// below one.
bool xfIsUnderInstallRoot(const QString& path);
// The product's own folder for "System" components (in place of the
// machine's system folder) and its drivers folder.
QString xfProductSystemFolder();
QString xfProductDriversFolder();
// A name from a catalog or packet that may name a file: a non-empty base
// name without separators, not "." or "..".
bool xfIsPlainFileName(const QString& name);
// A sub-folder from a catalog: relative, without ".." or empty parts
// ("\\" and "/" both separate); empty is allowed.
bool xfIsSafeSubfolder(const QString& subfolder);

// --- placing a file ------------------------------------------------------------------

// Where `file` is now and where it goes. When it is found in the default
// folder, the shared-components folder or the product's system folder, both
// outputs are that folder. Otherwise its extension decides: ".DLL", ".VBX",
// ".OCX" and ".386" the product's system folder, ".SYS" its drivers folder,
// anything else the default folder. Always 1.
int xfFindTargetFolder(const QString& file, const QString& defaultFolder, QString& currentFolder,
                       QString& destinationFolder);

// Copies `source` to `target` in 1024-byte blocks through a temporary file
// beside the target that is renamed over it, so a failed copy leaves the old
// target whole. 0, or: -10 no buffer, -9 source not opened, -5 target not
// created or not renamed into place, -6 first read failed, -11 read failed,
// -14 write failed. The copy is private to the user (0700 for a program,
// 0600 for data); a copy made by root is 0755 or 0644.
int xfCopyFileBlocks(const QString& target, const QString& source);

// Copies <source folder>/<file> to <destination folder>/<file>. 0 copied;
// 1 when the target could not be replaced now and is to be replaced at the
// next start; -9 when the source cannot be read.
int xfCopyFileForInstall(const QString& file, const QString& sourceFolder, const QString& destinationFolder);

// Places <download folder>/<file> (Algorithms of the install engine):
// chooses the folder (the shared-components folder for `shared`, the
// product's system folder for `system`, else the destination), deletes a
// copy found in another folder of the install roots, copies the file and,
// when it cannot be replaced now, schedules it for the next start (the
// setup service for a user without rights, else this process). The
// download is deleted in every case. `outputFolder` receives the chosen
// folder. The answer of xfCopyFileForInstall.
int xfInstallComponentFile(const QString& file, const QString& downloadFolder, const QString& destinationFolder,
                           QString& outputFolder, bool system, bool shared);

// Replaces `target` by a copy of `source`: a second request for a target
// already scheduled by this process answers 1 at once. The copy is placed
// beside the target as <target>.bck and renamed over it at once (a program
// in use keeps running from the old file); only when that fails is it kept
// on the user's pending list, applied at the next start. Targets outside
// the install roots are refused. Non-zero on success.
int xfScheduleReplaceAtRestart(const QString& source, const QString& target);
// Applies the pending list: each entry whose target lies under the install
// roots is copied into place; entries outside them are dropped with their
// copies. Entries that still cannot be placed stay. The number placed.
int xfApplyPendingReplacements();
// The pending list file (0600, in the user's config folder) and the folder
// of the copies it names (0700).
QString xfPendingReplacementsFile();
QString xfPendingReplacementsFolder();
// Forgets the targets this process has scheduled (a new process, in tests).
void xfForgetScheduledReplacements();

// --- rights ----------------------------------------------------------------------------

// Files here have one owner and no access lists: rights are the owner's
// alone. Grants to other accounts are refused (nothing is made writable by
// anyone but the owner). Each answers 0 on success, as a command's exit
// code would.
//
// Grant (`grant`) or remove `rights` of `account` on `path`: only the
// owning account can be granted (owner read and write, and search on
// folders); removing takes group and other access off.
int xfChangeAccess(const QString& path, const QString& account, const QString& rights, const QString& options,
                   bool grant);
// Access here is not inherited: nothing to enable. 0.
int xfEnableInheritance(const QString& path);
// Gives `path` (the whole tree with "/T" in `options`) to `account`; links
// are left alone.
int xfSetOwner(const QString& path, const QString& account, const QString& options);
// Makes the tree below `folder` owned by the installer and writable by it
// alone: a user's install is 0700 folders and programs, 0600 data; root's
// (the setup service's machine install) is owned by root, 0755 and 0644.
// Links and entries of other owners are left alone.
void xfGrantFolderAccess(const QString& folder, const QString& userName);
void xfPrepareFolderAccess(const QString& folder);
// The effective user's login name from the password database. Non-zero when
// one was found.
int xfGetCurrentUserName(QString& out);

// --- installed files ------------------------------------------------------------------

// The version recorded for an installed file: its version record, else the
// marker "<path>.ver" written beside it when it was installed; empty when
// neither is there.
QString xfRecordedFileVersion(const QString& path);

// Unpacks every entry of the ZIP archive `archive` into `folder`, over the
// files there. An entry that would land outside the folder (absolute, with
// "..", a link, or a link already on its way) is reported through `log` and
// refuses the whole archive before anything is written; an entry that
// cannot be written is reported too. 1 when the archive opened and every
// entry was written, else 0.
int xfExtractArchiveChecked(const QString& archive, const QString& folder,
                            const std::function<void(const QString&)>& log);

// --- start-up --------------------------------------------------------------------------

// Installs the setup's log-line writer (xfTraceToFileW) and its component
// registration (xfRegisterComponentServer) in the foundation, once per
// process, and applies the pending replacements. The client and qv400up
// call it at start-up; the install engine calls it too.
void xfInstallSetupHooks();
