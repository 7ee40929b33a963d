/*
 * Does the file work of an install: replacing files, putting off what cannot be replaced now,
 * unpacking archives, setting rights and writing log lines. Copies go to a temporary file beside
 * the target and are renamed over it. xfInstallComponentFile picks a folder, copies, and on a
 * failure that may pass asks the setup service or schedules the replacement; what still cannot be
 * placed waits on a list in the user's configuration folder. xfInstallSetupHooks connects these
 * functions to other modules once per process and then works off that list. The set of targets
 * already scheduled is shared between threads and guarded by a mutex.
 */
#include "setup/core/xfInstallHelpers.h"
#include "setup/core/xfSetupManagerEx.h"

#include "foundation/CEZCompressionLibrary32Wrapper.h"
#include "foundation/xfFileVersionInfo.h"
#include "foundation/xfModuleLog.h"
#include "foundation/xfProcessUtils.h"
#include "foundation/xfProductFolders.h"
#include "platform/Seams.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfComponentPaths.h"
#include "setup/core/CApplicationHandler.h"
#include "setup/core/CZQDTX16Control.h"
#include "setup/core/CZSetupServiceClient.h"
#include "setup/core/CZWindowsService.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>

#include <zip.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <mutex>

namespace {

// Bytes of a log line without its newline: the time stamp counts towards them, and the newline
// makes 4096.
constexpr int kMaxLine = 4095;
constexpr int kBlock = 1024;

QString join(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return name;
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// An archive entry that may be written inside the folder: relative, no
// "..", not a link.
bool zipEntryIsSafe(zip_t* archive, zip_uint64_t index, QString& name)
{
    const char* raw = zip_get_name(archive, index, ZIP_FL_ENC_GUESS);
    if (!raw || !*raw)
        return false;
    name = QString::fromUtf8(raw);
    // Must come before the tests below, so that "..\x" and "\x" are caught like "../x" and "/x".
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.startsWith(QLatin1Char('/')) || (name.size() > 1 && name.at(1) == QLatin1Char(':')))
        return false;
    // Only whole parts count: "a..b" passes, while "a/../b" is refused although it would stay
    // inside.
    for (const QString& part : name.split(QLatin1Char('/')))
        if (part == QLatin1String(".."))
            return false;
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    // For entries made on Unix the upper 16 bits hold the file mode: 0xA1FF0000 gives 0xA1FF, and
    // its type bits 0xA000 mean a link.
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) == 0 && system == ZIP_OPSYS_UNIX
        && ((attributes >> 16) & S_IFMT) == S_IFLNK)
        return false;
    return true;
}

// No link on the way from `root` to <root>/<relative>.
bool noLinksBelow(const QString& root, const QString& relative)
{
    QString path = root;
    // For "a/b.txt" this tests root/a and then root/a/b.txt. The root itself may be a link, and a
    // part that does not exist yet passes.
    for (const QString& part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path = join(path, part);
        if (QFileInfo(path).isSymLink())
            return false;
    }
    return true;
}


QString clean(const QString& path)
{
    // Works on the text of the path, taking a relative one from the current folder: "/opt/x/../y/"
    // becomes "/opt/y", but links are not resolved.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool sameFolder(const QString& a, const QString& b)
{
    return clean(a) == clean(b);
}

// `path` is `folder` or lies below it.
bool within(const QString& path, const QString& folder)
{
    const QString p = clean(path);
    const QString f = clean(folder);
    // The added "/" keeps "/opt/appdata" from counting as inside "/opt/app".
    return p == f || p.startsWith(f.endsWith(QLatin1Char('/')) ? f : f + QLatin1Char('/'));
}

mode_t fileModeFor(bool executable)
{
    // Root installs for all users, so others may read and run the file; a user's own install is
    // closed to others.
    if (::geteuid() == 0)
        return executable ? 0755 : 0644;
    return executable ? 0700 : 0600;
}

// Guards scheduledTargets; hold it for each use of the set.
std::mutex& scheduledMutex()
{
    static std::mutex m;
    return m;
}

QSet<QString>& scheduledTargets()
{
    static QSet<QString> targets;
    return targets;
}

// Removes a copy of `file` left in `folder` by an earlier install, only
// inside the install roots.
void deleteOldCopy(const QString& folder, const QString& file)
{
    const QString path = join(folder, file);
    if (xfIsUnderInstallRoot(path) && QFileInfo(path).isFile())
        QFile::remove(path);
}

struct PendingEntry {
    QString copy;
    QString target;
};

QList<PendingEntry> readPending()
{
    QList<PendingEntry> entries;
    QFile in(xfPendingReplacementsFile());
    const QFileInfo info(in.fileName());
    // Only a regular file of the user is read.
    if (!info.isFile() || info.isSymLink() || info.ownerId() != ::geteuid() || !in.open(QIODevice::ReadOnly))
        return entries;
    const QList<QByteArray> lines = in.readAll().split('\n');
    for (const QByteArray& line : lines) {
        // Drops blank lines, among them the one split yields after the last newline. Only the
        // first tab separates, so a target may hold tabs.
        const int tab = line.indexOf('\t');
        if (tab <= 0)
            continue;
        entries.append({QString::fromUtf8(line.left(tab)), QString::fromUtf8(line.mid(tab + 1))});
    }
    return entries;
}

bool writePending(const QList<PendingEntry>& entries)
{
    const QString path = xfPendingReplacementsFile();
    // An empty list is stored as no file at all; a file that was never there counts as success.
    if (entries.isEmpty())
        return !QFile::exists(path) || QFile::remove(path);
    if (!qv::platform::ensurePrivateFolder(QFileInfo(path).absolutePath()))
        return false;
    // The list is built in a temporary file that replaces the old one at commit, so a failure
    // part-way leaves the old list in place.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    for (const PendingEntry& e : entries)
        out.write(e.copy.toUtf8() + '\t' + e.target.toUtf8() + '\n');
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return out.commit();
}

// Keeps a copy of `source` on the pending list for `target`.
bool addPending(const QString& source, const QString& target)
{
    const QString folder = xfPendingReplacementsFolder();
    if (!qv::platform::ensurePrivateFolder(folder))
        return false;
    QList<PendingEntry> entries = readPending();
    // Time and list length help to keep the names distinct: at 5000 ms with two entries, "a.dll"
    // is kept as "5000-2-a.dll".
    const QString copy = join(folder, QStringLiteral("%1-%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(entries.size())
                                          + QLatin1Char('-') + QFileInfo(target).fileName());
    // The copy comes first, so a failure here leaves the list untouched.
    if (xfCopyFileBlocks(copy, source) != 0)
        return false;
    // One pending copy per target: a newer one replaces the older.
    for (int i = entries.size() - 1; i >= 0; --i)
        if (entries[i].target == target) {
            QFile::remove(entries[i].copy);
            entries.removeAt(i);
        }
    entries.append({copy, target});
    if (!writePending(entries)) {
        QFile::remove(copy);
        return false;
    }
    return true;
}

} // namespace

// --- log -----------------------------------------------------------------------

bool xfEnsureLogFolder()
{
    QString folder;
    xfGetLogFolder(folder);
    return !folder.isEmpty() && QDir().mkpath(folder);
}

void xfTraceToFile(const QString& file, const QByteArray& text)
{
    if (file.isEmpty())
        return;
    QString path = file;
    // A relative name keeps only its last part: "sub/a.log" lands as "a.log" in the log folder. An
    // absolute path is used as given.
    if (QFileInfo(file).isRelative()) {
        if (!xfEnsureLogFolder())
            return;
        QString folder;
        xfGetLogFolder(folder);
        path = join(folder, QFileInfo(file).fileName());
    }
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    QByteArray line = QString::asprintf("%02d/%02d/%02d %02d:%02d:%02d ", d.day(), d.month(), d.year() % 100,
                                        t.hour(), t.minute(), t.second())
                          .toLatin1();
    line += text;
    line.truncate(kMaxLine);
    line += '\n';
    QDir().mkpath(QFileInfo(path).absolutePath());
    // O_APPEND places each write at the current end, so writers in several processes do not
    // overwrite each other. O_NOFOLLOW makes the open fail when the last part of the path is a
    // link; the line is then dropped.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW,
                          0600);
    if (fd < 0)
        return;
    [[maybe_unused]] const ssize_t written = ::write(fd, line.constData(), size_t(line.size()));
    ::close(fd);
}

void xfTraceToFileW(const QString& file, const QString& text)
{
    QByteArray narrow = text.toLocal8Bit();
    // The stamp takes 18 bytes, so xfTraceToFile later leaves at most 4095 - 18 = 4077 of these.
    narrow.truncate(4096);
    xfTraceToFile(file, narrow);
}

// --- install folders --------------------------------------------------------------

QStringList xfInstallRoots()
{
    QString main, programs;
    xfGetMainInstallFolder(main);
    xfGetProgramFilesFolder(programs, 0);
    // The library folder of the running install, where the components
    // fetched from the host catalog live.
    QString library;
    if (xf400EnvironmentControl* env = xfGetEnvironment()) {
        const QString install = env->GetInstallDirectory();
        if (QFileInfo(install).isAbsolute())
            library = xfInstallDataFolder(install);
    }
    QStringList roots;
    // A relative root would depend on the current folder, so it is left out together with empty
    // ones.
    for (const QString& r : {main, programs, library})
        if (!r.isEmpty() && QFileInfo(r).isAbsolute())
            roots.append(QDir::cleanPath(r));
    roots.removeDuplicates();
    return roots;
}

bool xfIsUnderInstallRoot(const QString& path)
{
    // A relative path is refused rather than resolved. For the rest `within` removes "..", so
    // "/root/../etc" is judged as "/etc".
    if (path.isEmpty() || !QFileInfo(path).isAbsolute())
        return false;
    for (const QString& root : xfInstallRoots())
        if (within(path, root))
            return true;
    return false;
}

QString xfProductSystemFolder()
{
    QString programs;
    xfGetProgramFilesFolder(programs, 0);
    return join(programs, QStringLiteral("System"));
}

QString xfProductDriversFolder()
{
    return join(xfProductSystemFolder(), QStringLiteral("Drivers"));
}

bool xfIsPlainFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

bool xfIsSafeSubfolder(const QString& subfolder)
{
    if (subfolder.isEmpty())
        return true;
    if (subfolder.startsWith(QLatin1Char('/')) || subfolder.startsWith(QLatin1Char('\\'))
        || (subfolder.size() > 1 && subfolder.at(1) == QLatin1Char(':')) || subfolder.contains(QChar(0)))
        return false;
    QString s = subfolder;
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Trailing separators are allowed: "a\b\" is judged as "a/b". An empty part further in, as in
    // "a//b", is refused.
    while (s.endsWith(QLatin1Char('/')))
        s.chop(1);
    for (const QString& part : s.split(QLatin1Char('/')))
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    return true;
}

// --- placing a file ------------------------------------------------------------------

int xfFindTargetFolder(const QString& file, const QString& defaultFolder, QString& currentFolder,
                       QString& destinationFolder)
{
    QString shared;
    xfGetSharedComponentsFolder(shared);
    // A file already installed stays where it is, with the caller's folder asked first. The two
    // output folders get the same value here and below.
    for (const QString& folder : {defaultFolder, shared, xfProductSystemFolder()}) {
        if (!folder.isEmpty() && QFileInfo(join(folder, file)).isFile()) {
            currentFolder = folder;
            destinationFolder = folder;
            return 1;
        }
    }
    // For a file found nowhere the extension decides: "x.ocx" goes to the system folder, "x.sys"
    // to its drivers folder, others to the caller's folder.
    const QString ext = QFileInfo(file).suffix().toUpper();
    if (ext == QLatin1String("DLL") || ext == QLatin1String("VBX") || ext == QLatin1String("OCX")
        || ext == QLatin1String("386"))
        currentFolder = xfProductSystemFolder();
    else if (ext == QLatin1String("SYS"))
        currentFolder = xfProductDriversFolder();
    else
        currentFolder = defaultFolder;
    destinationFolder = currentFolder;
    return 1;
}

int xfCopyFileBlocks(const QString& target, const QString& source)
{
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kBlock]);
    if (!buffer)
        return -10;
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return -9;
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return -9;
    }
    const QFileInfo info(target);
    // The temporary file lies in the target's own folder because rename works only within one file
    // system; mkostemp replaces the six X with a unique ending.
    QByteArray temp = QFile::encodeName(join(info.absolutePath(), QStringLiteral(".@@@") + info.fileName()))
        + ".XXXXXX";
    const int out = ::mkostemp(temp.data(), O_CLOEXEC);
    if (out < 0) {
        ::close(in);
        return -5;
    }
    ::fchmod(out, fileModeFor(st.st_mode & S_IXUSR));
    // Errors go through here as long as both descriptors are open, so no partial file is left
    // behind.
    auto fail = [&](int code) {
        ::close(in);
        ::close(out);
        ::unlink(temp.constData());
        return code;
    };
    bool first = true;
    for (;;) {
        const ssize_t got = ::read(in, buffer.get(), kBlock);
        // -6 when not even the first block could be read, -11 when reading broke off later.
        if (got < 0)
            return fail(first ? -6 : -11);
        first = false;
        if (got == 0)
            break;
        // write may take fewer bytes than asked: if 600 of 1024 go out, the next round writes the
        // remaining 424.
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out, buffer.get() + done, size_t(got - done));
            if (put <= 0)
                return fail(-14);
            done += put;
        }
    }
    // The data must be on disk before the rename, or a crash could leave the target's name on an
    // incomplete file.
    if (::fsync(out) != 0)
        return fail(-14);
    ::close(in);
    if (::close(out) != 0) {
        ::unlink(temp.constData());
        return -14;
    }
    // Replaces the target in one step: others see the old file or the new one, and a process that
    // has the old one open keeps it.
    if (::rename(temp.constData(), QFile::encodeName(target).constData()) != 0) {
        ::unlink(temp.constData());
        return -5;
    }
    return 0;
}

int xfCopyFileForInstall(const QString& file, const QString& sourceFolder, const QString& destinationFolder)
{
    const int result = xfCopyFileBlocks(join(destinationFolder, file), join(sourceFolder, file));
    if (result == 0)
        return 0;
    // A source that cannot be read is not something a restart would mend.
    if (result == -9 || result == -10)
        return result;
    return 1;
}

int xfInstallComponentFile(const QString& file, const QString& downloadFolder, const QString& destinationFolder,
                           QString& outputFolder, bool system, bool shared)
{
    QString current, destination;
    xfFindTargetFolder(file, destinationFolder, current, destination);
    QString chosen = current;
    if (!system && !shared) {
        if (!sameFolder(current, destinationFolder)) {
            deleteOldCopy(current, file);
            chosen = destinationFolder;
        }
    } else {
        QString target;
        if (shared)
            xfGetSharedComponentsFolder(target);
        else
            target = xfProductSystemFolder();
        // A file already somewhere below the target folder is updated there; `shared` wins when
        // both flags are set.
        if (!within(current, target)) {
            deleteOldCopy(current, file);
            chosen = target;
        }
    }
    QDir().mkpath(chosen);
    outputFolder = chosen;
    const QString source = join(downloadFolder, file);
    const int result = xfCopyFileForInstall(file, downloadFolder, chosen);
    if (result == 1) {
        const QString target = join(chosen, file);
        bool asked = false;
        // Only a user without machine rights asks the service. An administrator, or a user whose
        // request could not be written, takes the schedule below.
        if (!xfIsUserAdmin()) {
            CZSetupServiceClient service;
            service.Connect();
            if (service.IsConnected())
                asked = service.SendRequest(QStringLiteral("MoveAtReboot"), {source, target}) != 0;
        }
        // Without the service a user's own install is replaced by this
        // process at its next start.
        if (!asked)
            xfScheduleReplaceAtRestart(source, target);
    }
    QFile::remove(source);
    // Stays 1 when a replacement was arranged, so the caller can tell it from a file that was
    // copied directly.
    return result;
}

int xfScheduleReplaceAtRestart(const QString& source, const QString& target)
{
    const QString key = clean(target);
    {
        std::lock_guard lock(scheduledMutex());
        if (scheduledTargets().contains(key))
            return 1;
    }
    if (!xfIsUnderInstallRoot(key))
        return 0;
    // First try to replace the file now: "x.dll.bck" is written beside "x.dll" and renamed over
    // it. Only when that fails does a copy go on the pending list.
    const QString backup = key + QStringLiteral(".bck");
    bool done = false;
    if (xfCopyFileBlocks(backup, source) == 0) {
        done = std::rename(QFile::encodeName(backup).constData(), QFile::encodeName(key).constData()) == 0;
        if (!done)
            QFile::remove(backup);
    }
    if (!done)
        done = addPending(source, key);
    if (done) {
        // Only a success is recorded, so a failed target can be tried again in the same run.
        std::lock_guard lock(scheduledMutex());
        scheduledTargets().insert(key);
    }
    return done ? 1 : 0;
}

int xfApplyPendingReplacements()
{
    const QList<PendingEntry> entries = readPending();
    if (entries.isEmpty())
        return 0;
    const QString folder = xfPendingReplacementsFolder();
    QList<PendingEntry> kept;
    int placed = 0;
    for (const PendingEntry& e : entries) {
        // Only copies this list made, for targets inside the install roots.
        const bool ours = within(e.copy, folder) && QFileInfo(e.copy).isFile() && !QFileInfo(e.copy).isSymLink();
        // Entries that fail the tests leave the list. Their copy is deleted only when it lies in
        // the pending folder, so a line in the list cannot get another file removed.
        if (!ours || !xfIsUnderInstallRoot(e.target)) {
            if (ours)
                QFile::remove(e.copy);
            continue;
        }
        if (xfCopyFileBlocks(e.target, e.copy) == 0) {
            QFile::remove(e.copy);
            ++placed;
        } else {
            // Stays for the next start. With three entries, one placed, one outside the roots and
            // one failing, the answer is 1 and one entry is kept.
            kept.append(e);
        }
    }
    writePending(kept);
    return placed;
}

QString xfPendingReplacementsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/quovane400/pending-replacements");
}

QString xfPendingReplacementsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/quovane400/pending");
}

void xfForgetScheduledReplacements()
{
    // Clears only the memory of this process; the list and the copies on disk stay.
    std::lock_guard lock(scheduledMutex());
    scheduledTargets().clear();
}

// --- rights ----------------------------------------------------------------------------

namespace {

bool lookUpAccount(const QString& account, uid_t& uid, gid_t& gid)
{
    // "DOMAIN\\user" names the user after the separator.
    QString name = account;
    const qsizetype cut = name.lastIndexOf(QLatin1Char('\\'));
    if (cut >= 0)
        name = name.mid(cut + 1);
    const QByteArray n = name.toLocal8Bit();
    struct passwd pw {};
    struct passwd* found = nullptr;
    char buffer[4096];
    // An account such as "DOMAIN\" leaves an empty name, which is refused here; an unknown one
    // gives 0 with a null `found`.
    if (n.isEmpty() || ::getpwnam_r(n.constData(), &pw, buffer, sizeof buffer, &found) != 0 || !found)
        return false;
    uid = found->pw_uid;
    gid = found->pw_gid;
    return true;
}

// Calls `visit` on `path` and, when `recursive`, on everything below it;
// links are never followed.
template <typename Visit> void walkTree(const QString& path, bool recursive, Visit visit)
{
    // The folder itself comes before its contents, so a right granted to it already holds when it
    // is listed.
    visit(path);
    if (!recursive || !QFileInfo(path).isDir() || QFileInfo(path).isSymLink())
        return;
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        visit(it.next());
}

} // namespace

int xfChangeAccess(const QString& path, const QString& account, const QString&, const QString& options, bool grant)
{
    const bool recursive = options.contains(QLatin1String("/T"), Qt::CaseInsensitive);
    uid_t uid = 0;
    gid_t gid = 0;
    // A grant for another account ends here before anything is touched. Withdrawing does not look
    // at the account: it takes the rights of group and others away.
    if (grant && (!lookUpAccount(account, uid, gid) || uid != ::geteuid()))
        return 5; // access denied: only the owner is ever given rights
    int failures = 0;
    walkTree(path, recursive, [&](const QString& p) {
        struct stat st {};
        const QByteArray native = QFile::encodeName(p);
        // Links and entries of other owners are passed over and do not count as failures.
        if (::lstat(native.constData(), &st) != 0 || S_ISLNK(st.st_mode) || st.st_uid != ::geteuid())
            return;
        // Granting turns a file's 0440 into 0640 and a folder's 0500 into 0700; withdrawing turns
        // 0755 into 0700.
        mode_t mode = st.st_mode & 07777;
        if (grant)
            mode |= S_ISDIR(st.st_mode) ? S_IRWXU : (S_IRUSR | S_IWUSR);
        else
            mode &= ~mode_t(S_IRWXG | S_IRWXO);
        if (::chmod(native.constData(), mode) != 0)
            ++failures;
    });
    return failures ? 1 : 0;
}

int xfEnableInheritance(const QString&)
{
    return 0;
}

int xfSetOwner(const QString& path, const QString& account, const QString& options)
{
    uid_t uid = 0;
    gid_t gid = 0;
    if (!lookUpAccount(account, uid, gid))
        return 1;
    int failures = 0;
    walkTree(path, options.contains(QLatin1String("/T"), Qt::CaseInsensitive), [&](const QString& p) {
        // lchown changes a link itself and not the file it points to.
        if (::lchown(QFile::encodeName(p).constData(), uid, gid) != 0)
            ++failures;
    });
    return failures ? 1 : 0;
}

void xfGrantFolderAccess(const QString& folder, const QString&)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    const bool machine = ::geteuid() == 0;
    walkTree(folder, true, [&](const QString& p) {
        struct stat st {};
        const QByteArray native = QFile::encodeName(p);
        if (::lstat(native.constData(), &st) != 0 || S_ISLNK(st.st_mode))
            return;
        if (machine) {
            if (st.st_uid != 0 || st.st_gid != 0)
                [[maybe_unused]] const int r = ::lchown(native.constData(), 0, 0);
        } else if (st.st_uid != ::geteuid()) {
            return;
        }
        // Folders need the execute bit to be entered, and a file keeps it when its owner had it:
        // as root 0744 becomes 0755 and 0664 becomes 0644, as a user 0700 and 0600.
        const bool program = S_ISDIR(st.st_mode) || (st.st_mode & S_IXUSR);
        ::chmod(native.constData(), machine ? (program ? 0755 : 0644) : (program ? 0700 : 0600));
    });
}

void xfPrepareFolderAccess(const QString& folder)
{
    QString user;
    xfGetCurrentUserName(user);
    xfGrantFolderAccess(folder, user);
}

int xfGetCurrentUserName(QString& out)
{
    struct passwd pw {};
    struct passwd* found = nullptr;
    char buffer[4096];
    // Asks for the effective user, the account whose rights apply to file work; `out` is left
    // alone when the lookup fails.
    if (::getpwuid_r(::geteuid(), &pw, buffer, sizeof buffer, &found) != 0 || !found || !found->pw_name)
        return 0;
    out = QString::fromLocal8Bit(found->pw_name);
    return out.isEmpty() ? 0 : 1;
}

// --- start-up --------------------------------------------------------------------------

void xfInstallSetupHooks()
{
    static std::once_flag once;
    // A second caller waits until the first is through, then does nothing.
    std::call_once(once, [] {
        xfSetLogLineWriter([](const QString& path, const QString& text) { xfTraceToFileW(path, text); });
        xfSetRegisterServerHandler([](const QString& path) { return xfRegisterComponentServer(path); });
        xfComponentSetupHooks hooks;
        hooks.installTextControl = [](const QString& controlFolder, const QString& controlFile,
                                      const QString& package) {
            return xfInstallTextControlPackage(controlFolder, controlFile, package);
        };
        hooks.runSetupManager = [](const QString& registrationName) {
            return xfRunSetupManagerForComponent(registrationName);
        };
        xfSetComponentSetupHooks(std::move(hooks));
        xfApplyPendingReplacements();
    });
}

// --- installed files ----------------------------------------------------------------

QString xfRecordedFileVersion(const QString& path)
{
    xfFileVersionInfo info;
    if (info.Load(path) && !info.GetFileVersion().isEmpty())
        return info.GetFileVersion();
    // The fallback for files without version data of their own: for "a.ocx" the text in
    // "a.ocx.ver", at most 256 bytes.
    QFile marker(path + QStringLiteral(".ver"));
    if (marker.open(QIODevice::ReadOnly))
        return QString::fromUtf8(marker.read(256)).trimmed();
    return QString();
}

int xfExtractArchiveChecked(const QString& archive, const QString& folder,
                            const std::function<void(const QString&)>& log)
{
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error);
    if (!zip) {
        if (log)
            log(QStringLiteral("%1 is not a readable archive").arg(archive));
        return 0;
    }
    // An archive with one entry that would land outside the folder is
    // refused whole: nothing of it replaces an installed file.
    int result = 1;
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    QStringList names;
    for (zip_int64_t i = 0; i < count; ++i) {
        QString name;
        if (!zipEntryIsSafe(zip, zip_uint64_t(i), name) || !noLinksBelow(folder, name)) {
            if (log)
                log(QStringLiteral("Archive entry \"%1\" of %2 refused").arg(name, archive));
            // The pass goes on after a refusal, so that the log names each refused entry.
            result = 0;
        }
        names.append(name);
    }
    if (!result) {
        zip_discard(zip);
        return 0;
    }
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString& name = names[i];
        const QString target = join(folder, name);
        if (name.endsWith(QLatin1Char('/'))) {
            QDir().mkpath(target);
            continue;
        }
        // The links are tested again right before the write, as the folder may have changed since
        // the first pass. A failed entry does not stop the others, and what was written stays
        // although the answer is 0.
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !noLinksBelow(folder, name)
            || xfZipWriteEntry(zip, zip_uint64_t(i), nullptr, target) < 0)
            result = 0;
    }
    zip_discard(zip);
    return result;
}
