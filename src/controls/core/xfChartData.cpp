/*
 * Reads chart documents into titles, labels and number series, and packs and unpacks the variable
 * string that carries such a document with its size. The reader goes forward through the XML once,
 * and each helper must leave it at the end of the element it was given. Output limits cut what is
 * stored, not what is parsed, so a broken tail still fails the whole document.
 */
#include "controls/core/xfChartData.h"

#include <QXmlStreamReader>

namespace {

void readSeries(QXmlStreamReader& xr, xfChartData& out)
{
    xfChartSeries series;
    // The attributes belong to the current start element, so they are read before the reader moves
    // on.
    series.name = xr.attributes().value(QLatin1String("name")).toString();
    while (xr.readNextStartElement()) {
        if (xr.name() == QLatin1String("value") && series.values.size() < size_t(kMaxChartValues)) {
            bool ok = false;
            const double v = xr.readElementText().trimmed().toDouble(&ok);
            // Text that is no number counts as 0.0 instead of being left out; "5, x, 7" as three
            // values gives 5, 0, 7, and the 7 still meets the third label.
            series.values.push_back(ok ? v : 0.0);
        } else {
            xr.skipCurrentElement();
        }
    }
    // A surplus series has been read to its end all the same, so the caller's loop goes on at the
    // right element.
    if (out.series.size() < size_t(kMaxChartSeries))
        out.series.push_back(std::move(series));
}

} // namespace

bool xfReadChartData(const QByteArray& document, xfChartData& out)
{
    out = xfChartData();
    QXmlStreamReader xr(document);
    // No external entity is ever read; a DTD's own entities are refused.
    xr.setEntityResolver(nullptr);
    // Empty input or input without a root element ends here, with out already cleared.
    if (!xr.readNextStartElement())
        return false;
    const bool known = xr.name() == QLatin1String("graph") || xr.name() == QLatin1String("chart");
    if (known) {
        out.title = xr.attributes().value(QLatin1String("caption")).toString();
        out.backgroundColour = xr.attributes().value(QLatin1String("bgColor")).toString();
        while (xr.readNextStartElement()) {
            if (xr.name() == QLatin1String("labels")) {
                // The loop ends at the closing tag of the labels element. A second labels element
                // adds to the same list, and the limit holds for both together.
                while (xr.readNextStartElement()) {
                    if (xr.name() == QLatin1String("label") && out.labels.size() < kMaxChartValues)
                        out.labels << xr.readElementText().trimmed();
                    else
                        xr.skipCurrentElement();
                }
            } else if (xr.name() == QLatin1String("series")) {
                readSeries(xr, out);
            } else {
                xr.skipCurrentElement();
            }
        }
    } else {
        xr.skipCurrentElement();
    }
    // The rest must be well-formed too.
    while (!xr.atEnd())
        xr.readNext();
    // An error may show up after data was stored, so the partial chart is thrown away.
    if (xr.hasError()) {
        out = xfChartData();
        return false;
    }
    return true;
}

QString xfChartVariables(const QString& document, int width, int height)
{
    return QStringLiteral("&dataXML=%1&chartWidth=%2&chartHeight=%3").arg(document).arg(width).arg(height);
}

bool xfParseChartVariables(const QString& variables, QString& document, int& width, int& height)
{
    static const QString data = QStringLiteral("&dataXML=");
    static const QString w = QStringLiteral("&chartWidth=");
    static const QString h = QStringLiteral("&chartHeight=");
    if (!variables.startsWith(data))
        return false;
    // The document is passed unescaped: the sizes are the last two parts.
    const qsizetype hAt = variables.lastIndexOf(h);
    // Searched backwards from the height, so the same words inside the document are not taken for
    // the size.
    const qsizetype wAt = hAt < 0 ? -1 : variables.lastIndexOf(w, hAt);
    if (wAt < 0)
        return false;
    bool okW = false;
    bool okH = false;
    // For "&dataXML=<graph/>&chartWidth=300&chartHeight=200" wAt is 17 and hAt 32: the width text
    // starts at 29 and is 32 - 17 - 12 = 3 characters long. A size that is no number is stored as
    // 0 and makes the answer false.
    width = variables.mid(wAt + w.size(), hAt - wAt - w.size()).toInt(&okW);
    height = variables.mid(hAt + h.size()).toInt(&okH);
    document = variables.mid(data.size(), wAt - data.size());
    return okW && okH;
}

bool xfPrepareChartDocument(const QString& serialised, const QString& colour, QString& document)
{
    qsizetype at = serialised.indexOf(QLatin1String("<graph"));
    if (at < 0)
        at = serialised.indexOf(QLatin1String("<chart"));
    if (at < 0)
        return false;
    // Whatever stands before the root, such as an XML declaration, is dropped.
    document = serialised.mid(at);
    // Place 6 is right behind the root's name, as "<graph" and "<chart" both have six characters:
    // <graph caption="A"> becomes <graph bgColor="ffffff" caption="A">.
    if (!document.contains(QLatin1String(" bgColor")))
        document.insert(6, QStringLiteral(" bgColor=\"%1\"").arg(colour));
    return true;
}
