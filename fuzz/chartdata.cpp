// Chart data documents and the variables a chart movie is given: any bytes
// read without fault, within the series and value limits; a document that
// reads is read the same way again out of the variables it becomes.
#include "FuzzSupport.h"

#include "controls/core/xfChartData.h"

using qv::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = qv::fuzz::bytes(data, size);
    xfChartData chart;
    const bool read = xfReadChartData(bytes, chart);
    check(chart.series.size() <= size_t(kMaxChartSeries), "no more series than the limit");
    check(chart.labels.size() <= kMaxChartValues, "no more labels than the limit");
    for (const xfChartSeries& series : chart.series)
        check(series.values.size() <= size_t(kMaxChartValues), "no more values than the limit");
    if (!read) {
        check(chart.series.empty() && chart.labels.isEmpty(), "a refused document leaves nothing");
        return 0;
    }
    QString document;
    if (!xfPrepareChartDocument(QString::fromUtf8(bytes), QStringLiteral("d4d0c8"), document))
        return 0;
    QString back;
    int width = 0;
    int height = 0;
    check(xfParseChartVariables(xfChartVariables(document, 320, 200), back, width, height),
          "the variables read back");
    check(back == document && width == 320 && height == 200, "the variables carry the document unchanged");
    return 0;
}
