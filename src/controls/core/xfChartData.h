#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// A chart data document as the chart field reads it: a <graph> or <chart>
// root with optional "caption" and "bgColor" attributes, one <labels>
// child whose <label> children name the categories in order, and <series
// name="..."> children whose <value> children hold the numbers in the same
// order. A root of another name, or unknown children, give an empty chart.
struct xfChartSeries
{
    QString name;
    std::vector<double> values;
};

struct xfChartData
{
    QString title;
    QString backgroundColour; // six hexadecimal digits, empty for none
    QStringList labels;
    std::vector<xfChartSeries> series;
};

// Reads the document; false when it is not well-formed XML (nothing is
// fetched over the network and no entity is expanded). Series and labels
// past the limits below are left out.
bool xfReadChartData(const QByteArray& document, xfChartData& out);

inline constexpr int kMaxChartSeries = 32;
inline constexpr int kMaxChartValues = 1000;

// The variables a chart movie takes: "&dataXML=%s&chartWidth=%d&chartHeight=%d"
// (the document unescaped); and read back. False when `variables` is not of
// that form.
QString xfChartVariables(const QString& document, int width, int height);
bool xfParseChartVariables(const QString& variables, QString& document, int& width, int& height);

// The data document's text made ready for the movie: from "<graph" (else
// "<chart") to its end, with bgColor set to `colour` (six lower-case hex
// digits) when it carries none. False when neither root occurs.
bool xfPrepareChartDocument(const QString& serialised, const QString& colour, QString& document);
