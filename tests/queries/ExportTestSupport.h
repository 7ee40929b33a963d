#pragma once

// Reading exported workbooks back: LibreOffice's headless converter turns
// them into CSV, libzip opens xlsx packages.
#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <zip.h>

namespace exporttest {

inline QString sofficePath()
{
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

// The first sheet of `path` as CSV lines (UTF-8, comma separated); `filter`
// names LibreOffice's import filter when it cannot tell the type itself.
// Numbers come as their cells show them, or, without `asShown`, as plain
// numbers. Empty when the conversion failed.
inline QStringList convertToCsv(const QString& path, const QString& filter = QString(), bool asShown = true)
{
    const QString out = qv::test::freshFolder(QStringLiteral("csv"));
    const QString profile = qv::test::freshFolder(QStringLiteral("lo-profile"));
    QStringList args{QStringLiteral("-env:UserInstallation=file://") + profile, QStringLiteral("--headless"),
                     QStringLiteral("--norestore")};
    if (!filter.isEmpty())
        args << QStringLiteral("--infilter=") + filter;
    // 44 = comma, 34 = quote, 76 = UTF-8; the ninth token: as shown.
    args << QStringLiteral("--convert-to")
         << QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,%1")
                .arg(asShown ? QStringLiteral("true") : QStringLiteral("false"))
         << QStringLiteral("--outdir") << out << path;
    QProcess p;
    p.start(sofficePath(), args);
    if (!p.waitForFinished(180000))
        return {};
    const QString csv = QDir(out).filePath(QFileInfo(path).completeBaseName() + QStringLiteral(".csv"));
    QFile f(csv);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines;
}

// The fields of one CSV line (double quotes around fields, doubled inside).
inline QStringList csvFields(const QString& line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    fields << field;
    return fields;
}

// One entry of a ZIP package, empty when missing.
inline QByteArray zipEntry(const QString& path, const char* name)
{
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return {};
    QByteArray bytes;
    zip_stat_t st;
    if (zip_stat(archive, name, 0, &st) == 0) {
        if (zip_file_t* file = zip_fopen(archive, name, 0)) {
            bytes.resize(qsizetype(st.size));
            if (zip_fread(file, bytes.data(), st.size) != zip_int64_t(st.size))
                bytes.clear();
            zip_fclose(file);
        }
    }
    zip_close(archive);
    return bytes;
}

} // namespace exporttest
