#pragma once

#include <QString>
#include <QStringList>

// The exchange with the document converter: the program is started with
// "/F<source> /O<output> /R<ready marker> /E<error marker>" and leaves the
// ready marker (success) or the error marker (failure) in the source's
// folder. Markers are named after a fresh "@HL" temporary file, so two
// conversions never share them.
enum class xfHelpConversion { ToHtml, ToDocument };

struct xfHelpConverterMarkers
{
    QString m_readyName;   // "<base>rdy"
    QString m_errorName;   // "<base>err"
    QString m_readyPath;   // in the source's folder
    QString m_errorPath;
};

// The markers of a conversion of `sourcePath` whose base is the temporary
// file name `tempFile` up to and including its last ".".
xfHelpConverterMarkers xfHelpMarkersFor(const QString& sourcePath, const QString& tempFile);
// The converter's arguments, one per list item (never through a shell).
QStringList xfHelpConverterArguments(const QString& sourcePath, const QString& outputPath,
                                     const xfHelpConverterMarkers& markers);
// How often and how many times the converter is looked at: every 500 ms
// 120 times towards HTML, every 1000 ms 60 times towards the document.
int xfHelpConverterPollInterval(xfHelpConversion direction);
int xfHelpConverterPollCount(xfHelpConversion direction);

// Runs `program` on `sourcePath`, writing `outputPath`; true when it left
// the ready marker as a regular file (the marker is used up). A converter
// that cannot start, leaves no marker, or is still running after the time
// limit (`limitMs`, or the direction's 60 seconds when negative) fails and
// is stopped; an error marker is removed.
bool xfRunHelpConverter(const QString& program, const QString& sourcePath, const QString& outputPath,
                        xfHelpConversion direction, int limitMs = -1);
