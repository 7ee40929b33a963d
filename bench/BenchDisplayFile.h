#pragma once

// A display file as the client keeps it, parsed from a definition in the
// simulator's form (a file, or text made by a benchmark), and the client's
// folders moved to a fresh place for a benchmark's run.

#include "foundation/ZDFFile.h"
#include "model/xfDisplayFile.h"
#include "model/xfFormatModel.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace qvbench {

struct BenchDisplayFile
{
    // From a definition file.
    explicit BenchDisplayFile(const QString& definition) { parse(definition); }
    // From the text of a definition.
    static QString writeDefinition(const QTemporaryDir& folder, const QByteArray& text)
    {
        const QString path = folder.path() + QStringLiteral("/definition.xml");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
            std::fprintf(stderr, "the definition %s cannot be written\n", qPrintable(path));
            std::exit(2);
        }
        return path;
    }

    QTemporaryDir folder;
    xfFormatModel root;

private:
    void parse(const QString& definition)
    {
        const QString container = folder.path() + QStringLiteral("/file.zdf");
        ZDFFile zdf;
        if (zdf.Open(container, ZDFFile::modeCreate | ZDFFile::modeWrite | ZDFFile::shareDenyWrite)) {
            zdf.StoreContent(definition);
            zdf.Close();
        }
        xfDisplayFile file;
        if (file.ParseFile(container, &root) != 1) {
            std::fprintf(stderr, "the display file %s cannot be parsed\n", qPrintable(definition));
            std::exit(2);
        }
    }
};

// The client's folders in a fresh place, so that nothing of the user's is read
// or written.
inline void isolate(const QString& root)
{
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "TMPDIR"}) {
        const QString path = root + QLatin1Char('/') + QLatin1String(name);
        QDir().mkpath(path);
        qputenv(name, QFile::encodeName(path));
    }
    const QString machine = root + QStringLiteral("/machine");
    QDir().mkpath(machine);
    qputenv("QV_MACHINE_ROOT", QFile::encodeName(machine));
}

// The demo's folders in a fresh place and the simulator the demo harness
// starts: for the benchmarks that show the demo against it.
inline void isolateDemo(const QString& root, const char* simulator)
{
    for (const char* sub : {"machine", "config", "data", "tmp"})
        QDir().mkpath(QDir(root).filePath(QLatin1String(sub)));
    setenv("QV_MACHINE_ROOT", qPrintable(root + QStringLiteral("/machine")), 1);
    setenv("XDG_CONFIG_HOME", qPrintable(root + QStringLiteral("/config")), 1);
    setenv("XDG_DATA_HOME", qPrintable(root + QStringLiteral("/data")), 1);
    setenv("TMPDIR", qPrintable(root + QStringLiteral("/tmp")), 1);
    if (qEnvironmentVariableIsEmpty("QV_GATEWAY_SIM"))
        qputenv("QV_GATEWAY_SIM", simulator);
}

} // namespace qvbench
