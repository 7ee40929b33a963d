/*
 * Turns the first records of a subfile into a bar chart. UpdateView and paintEvent both lead to
 * LoadData, which gathers names, labels and values and then has rebuild make the Qt Charts series
 * and axes from them. The loaded flag is set only once a record was found, so an empty subfile is
 * tried again later and a charted one is not read twice. The Set methods only store: nothing shows
 * before rebuild runs.
 */
#include "subfile/xfChartControl.h"

#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfSubfileModel.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QValueAxis>

namespace {

// The number a text starts with after leading blanks; 0 when none.
double leadingNumber(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype end = 0;
    if (end < t.size() && (t.at(end) == QLatin1Char('-') || t.at(end) == QLatin1Char('+')))
        ++end;
    while (end < t.size() && (t.at(end).isDigit() || t.at(end) == QLatin1Char('.') || t.at(end) == QLatin1Char(',')))
        ++end;
    QString number = t.left(end);
    // A decimal comma becomes a point, so "12,5 kg" gives 12.5. Text with two separators, such as
    // "1.234,5", does not parse and counts as 0.
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = number.toDouble(&ok);
    return ok ? v : 0.0;
}

// The value of a field of `format` found by name: its value, else the
// text of its definition.
bool fieldText(xfFormatModel& format, const QString& name, QString& text)
{
    auto* field = dynamic_cast<xfFieldModel*>(format.FindField(name, false));
    if (!field)
        return false;
    text = field->GetValue().trimmed();
    if (text.isEmpty())
        text = field->GetDescription().trimmed();
    // True means the field exists, even if its text is empty; a caller's chain of fallbacks then
    // stops here.
    return true;
}

} // namespace

const QString& xfChartControl::IndexFieldName()
{
    static const QString name = QStringLiteral("QVGRAPHIDX");
    return name;
}

const QString& xfChartControl::FixedSeries1()
{
    static const QString name = QStringLiteral("QVGRAPHS1");
    return name;
}

const QString& xfChartControl::FixedSeries2()
{
    static const QString name = QStringLiteral("QVGRAPHS2");
    return name;
}

xfChartControl::xfChartControl() = default;
xfChartControl::~xfChartControl() = default;

xfSubfileModel* xfChartControl::GetSubfileModel() const
{
    // Null both without a model and with one that is no subfile; LoadData tests for it.
    return dynamic_cast<xfSubfileModel*>(GetModel());
}

bool xfChartControl::Create(xfSubfileModel* model, const QRect& rect, int id, QWidget* parent)
{
    if (!parent)
        return false;
    SetModel(model);
    setParent(parent);
    setProperty("controlId", id);
    setObjectName(QStringLiteral("xfChartControl"));
    setGeometry(rect);
    xfBaseViewport::Create(this, nullptr);
    // This widget is the view's parent and deletes it; the QPointer m_view then turns null by
    // itself.
    auto* view = new QChartView(this);
    view->setObjectName(QStringLiteral("xfChartView"));
    view->setFrameShape(QFrame::NoFrame);
    view->setGeometry(QRect(QPoint(0, 0), rect.size()));
    view->chart()->legend()->setAlignment(Qt::AlignBottom);
    m_view = view;
    show();
    return true;
}

QChart* xfChartControl::GetChart() const
{
    return m_view ? m_view->chart() : nullptr;
}

void xfChartControl::resizeEvent(QResizeEvent* event)
{
    xfStaticControl::resizeEvent(event);
    if (m_view)
        m_view->setGeometry(rect());
}

void xfChartControl::SetTitle(const QString& text)
{
    m_title = text;
}

void xfChartControl::SetIndexLabel(int index, const QString& text)
{
    if (index < 0 || index >= kMaxRecords)
        return;
    // Gaps are filled with empty labels: setting index 2 in an empty list first adds three empty
    // entries.
    while (m_labels.size() <= index)
        m_labels << QString();
    m_labels[index] = text;
}

void xfChartControl::SetSeriesName(int series, const QString& text)
{
    if (series >= 0 && series < m_seriesNames.size())
        m_seriesNames[series] = text;
}

void xfChartControl::SetValue(int index, int series, double value)
{
    // The series range comes from LoadData, so calls made before it has sized the arrays are
    // ignored.
    if (series < 0 || size_t(series) >= m_values.size() || index < 0 || index >= kMaxRecords)
        return;
    m_values[size_t(series)][size_t(index)] = value;
    // Tells a stored 0 from no value at all; rebuild leaves out series without any mark.
    m_set[size_t(series)][size_t(index)] = true;
}

bool xfChartControl::LoadData()
{
    if (m_dataLoaded)
        return true;
    xfSubfileModel* model = GetSubfileModel();
    xfFormatModel* reference = model ? model->GetReferenceFormat() : nullptr;
    // Without a reference set the subfile's own definition names the fields.
    if (model && !reference)
        reference = model;
    if (!model || !reference)
        return false;
    QString title;
    // The title is looked for in the reference format, then in the subfile's own fields; the
    // model's description serves if neither has the field.
    if (!fieldText(*reference, QStringLiteral("QVGRAPHTL"), title)
        && !fieldText(*model, QStringLiteral("QVGRAPHTL"), title))
        title = model->m_Description;
    m_indexField = IndexFieldName();
    m_seriesFields.clear();
    QString group;
    // "A; B" gives the series A and B, and with the two fixed ones four in all. A position in this
    // list is the series number in all the arrays below.
    if (fieldText(*reference, QStringLiteral("QVGRAPHGRP"), group) || fieldText(*model, QStringLiteral("QVGRAPHGRP"), group))
        for (const QString& name : group.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            m_seriesFields << name.trimmed();
    m_seriesFields << FixedSeries1() << FixedSeries2();
    m_seriesNames = QStringList(m_seriesFields.size(), QString());
    // Both arrays get the same size here, with the full record limit per series, so one range
    // check in SetValue covers both.
    m_values.assign(size_t(m_seriesFields.size()), std::vector<double>(kMaxRecords, 0.0));
    m_set.assign(size_t(m_seriesFields.size()), std::vector<bool>(kMaxRecords, false));
    m_labels.clear();
    SetTitle(title);

    const int records = std::min(model->GetRowCount(), kMaxRecords);
    const int fields = model->GetFormatFieldCount();
    bool any = false;
    for (int i = 0; i < records; ++i) {
        // A missing row is skipped but keeps its place: if rows 0 and 2 exist, the count becomes 3
        // and index 1 is charted as 0.
        if (!model->GetRow(i))
            continue;
        any = true;
        m_indexCount = i + 1;
        for (int k = 0; k < fields; ++k) {
            xfFieldModel* format = model->GetFormatField(k);
            xfFieldModel* cell = model->GetRowField(i, k);
            if (!format || !cell)
                continue;
            if (format->IsName(m_indexField)) {
                SetIndexLabel(i, cell->GetValue().trimmed());
                continue;
            }
            // Other data types never become bars, even when the group names them.
            if (format->Def().m_DataType != QLatin1Char('N'))
                continue;
            // There is no break after a match, so a field listed twice fills both series.
            for (int j = 0; j < m_seriesFields.size(); ++j) {
                if (m_seriesFields.at(j) != format->m_Name)
                    continue;
                SetSeriesName(j, format->GetDescription());
                // In record 3 a value of 20 becomes 320, while 500 stays 500; record 0 is never
                // raised. Bars below the limit therefore do not show the host's number.
                double value = leadingNumber(cell->GetValue());
                // Small values climb with the record, so the series stand apart.
                if (value < 500)
                    value += 100.0 * i;
                SetValue(i, j, value);
            }
        }
    }
    // Stays false when no row was there, which lets the next update or paint try again.
    m_dataLoaded = any;
    if (any)
        rebuild();
    return any;
}

void xfChartControl::rebuild()
{
    QChart* chart = GetChart();
    if (!chart)
        return;
    // Old series and axes go first, or a second run would put new axes beside the old ones.
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes())
        chart->removeAxis(axis);
    chart->setTitle(m_title);
    auto* bars = new QBarSeries(chart);
    int count = 0;
    for (size_t j = 0; j < m_values.size(); ++j) {
        // A series no record gave a value has no place in the chart.
        const bool used = std::find(m_set[j].begin(), m_set[j].end(), true) != m_set[j].end();
        if (!used)
            continue;
        auto* set = new QBarSet(m_seriesNames.value(int(j)));
        set->setObjectName(m_seriesFields.value(int(j)));
        // Unset records are added as 0, so that bar i stays above category i.
        for (int i = 0; i < m_indexCount; ++i)
            *set << m_values[j][size_t(i)];
        bars->append(set);
        ++count;
    }
    // Qt Charts attaches an axis only to a series in the same chart, so addSeries and addAxis have
    // to come before attachAxis.
    chart->addSeries(bars);
    auto* categories = new QBarCategoryAxis(chart);
    QStringList labels = m_labels;
    // Records past the last label are numbered from 1: with two labels and four records, "3" and
    // "4" are added.
    while (labels.size() < m_indexCount)
        labels << QString::number(labels.size() + 1);
    categories->append(labels);
    chart->addAxis(categories, Qt::AlignBottom);
    bars->attachAxis(categories);
    auto* values = new QValueAxis(chart);
    chart->addAxis(values, Qt::AlignLeft);
    bars->attachAxis(values);
    chart->legend()->setVisible(count > 0);
    chart->legend()->setAlignment(Qt::AlignBottom);
}

int xfChartControl::UpdateView()
{
    // 1 means the chart has data, whether it was read now or earlier; 0 means no record was found
    // yet.
    if (m_dataLoaded)
        return 1;
    if (!LoadData())
        return 0;
    if (m_view)
        m_view->update();
    return 1;
}

void xfChartControl::paintEvent(QPaintEvent* event)
{
    if (!m_dataLoaded && LoadData() && m_view)
        m_view->update(); // the chart's own view draws what was just read
    xfStaticControl::paintEvent(event);
}
