/*
 * Sets up the process for a fuzz target and gives it file helpers and a way to stop. The
 * initializer creates the isolated root, then the application object, and registers their removal
 * at exit. Scratch folders lie below that root, so it must run before any input.
 */
#include "FuzzSupport.h"

#include "common/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<QCoreApplication> g_app;

void cleanUp()
{
    // The application object goes first, while its folders still exist and before static
    // destructors run.
    g_app.reset();
    qv::test::removeIsolatedRoot();
}

} // namespace

// libFuzzer calls this once before the first input; the replay program too.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qv::test::prepareIsolatedRoot();
    // QCoreApplication keeps references to argc and argv, so they must outlive this call.
    static int argc = 1;
    static char name[] = "qv-fuzz";
    static char* argv[] = {name, nullptr};
    g_app = std::make_unique<QCoreApplication>(argc, argv);
    std::atexit(cleanUp);
    return 0;
}

namespace qv::fuzz {

QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

QString scratchFolder(const QString& hint)
{
    const QString path = qv::test::isolatedRoot() + QStringLiteral("/scratch/") + hint;
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

void fail(const char* what, const QString& detail)
{
    std::fprintf(stderr, "FINDING: %s\n", what);
    if (!detail.isEmpty())
        std::fprintf(stderr, "  %s\n", detail.toUtf8().constData());
    std::fflush(stderr);
    // abort skips atexit handlers, so cleanUp does not run after a finding.
    std::abort();
}

QStringList listTree(const QString& folder)
{
    QStringList out;
    const QDir base(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << base.relativeFilePath(it.next());
    // QDirIterator promises no order; sorting makes two listings comparable.
    out.sort();
    return out;
}

QStringList linksBelow(const QString& folder)
{
    QStringList out;
    for (const QString& entry : listTree(folder))
        if (QFileInfo(folder + QLatin1Char('/') + entry).isSymLink())
            out << entry;
    return out;
}

} // namespace qv::fuzz
