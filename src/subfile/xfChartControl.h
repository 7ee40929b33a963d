#pragma once

#include "controls/xfStaticControl.h"

#include <QPointer>
#include <QStringList>

#include <vector>

class QChart;
class QChartView;
class xfSubfileModel;

// The chart beside a subfile's grid: up to ten records of the subfile, one
// chart index per record (labelled by the index field), one series per
// named numeric field: the fields the reference format's QVGRAPHGRP lists
// (";"-separated), then the two fixed series. The title is the reference
// format's QVGRAPHTL. The data is read once, by the first load of the list
// or the first paint that finds records. Drawn with Qt Charts: title above, plot, legend below.
class xfChartControl : public xfStaticControl
{
    Q_OBJECT
public:
    // The host fields every charted subfile uses: the index field and the
    // two fixed series.
    static const QString& IndexFieldName();
    static const QString& FixedSeries1();
    static const QString& FixedSeries2();
    static constexpr int kMaxRecords = 10;

    xfChartControl();
    ~xfChartControl() override;

    // Binds the subfile model and makes the window at `rect` with `id`
    // inside `parent`; false when it cannot.
    bool Create(xfSubfileModel* model, const QRect& rect, int id, QWidget* parent);
    virtual void SetTitle(const QString& text);
    virtual void SetIndexLabel(int index, const QString& text);
    virtual void SetSeriesName(int series, const QString& text);
    virtual void SetValue(int index, int series, double value);
    // Reads the records into the chart while nothing was read; true once
    // some record was charted.
    bool LoadData();
    // The chart offers no toolbar commands.
    void FindToolbarCommand() override {}
    // The list's records were loaded: read them while nothing was read. The
    // chart's own view covers this window, so a paint of it may never come.
    int UpdateView() override;

    bool IsDataLoaded() const { return m_dataLoaded; }
    const QStringList& GetSeriesFieldNames() const { return m_seriesFields; }
    // The chart as Qt Charts holds it.
    QChart* GetChart() const;
    xfSubfileModel* GetSubfileModel() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();

    QPointer<QChartView> m_view;
    QString m_title;
    QString m_indexField;
    QStringList m_seriesFields;
    QStringList m_seriesNames;
    QStringList m_labels;
    std::vector<std::vector<double>> m_values; // [series][index]
    std::vector<std::vector<bool>> m_set;
    int m_indexCount = 0;
    bool m_dataLoaded = false;
};
