#pragma once

#include "bars/xfButton.h"
#include "views/xfBaseViewport.h"

class xfDrillDownModel;
class xfSQLThread;

// The small viewport base that gives an owner-drawn button a model, an
// observer connection and a controller.
class xfButtonViewport : public xfBaseViewport
{
public:
    xfButtonViewport()
        : xfBaseViewport(PlainViewport)
    {
    }
};

// One button of the drill-down bar, bound to a drill-down model: a host
// command whose result is one figure (a count, sum, minimum, maximum or
// average). Painted for the first time after its model was set or changed,
// it starts the external query program for its query, polls the run every
// 200 ms and shows the answer in brackets after its label.
class xfDrillDownButton : public xfButton, public xfButtonViewport
{
    Q_OBJECT
public:
    // The kind of the model's timer event that polls the run.
    static constexpr int kPollEvent = 5;
    static constexpr unsigned kPollPeriod = 200;

    explicit xfDrillDownButton(QWidget* parent = nullptr);
    ~xfDrillDownButton() override;

    // Binds the model (null lets it go) with both flags cleared.
    void SetModel(xfBaseModel* model) override;
    xfDrillDownModel* GetDrillDownModel() const;
    // The bar's viewport; a query starts only while it has its window.
    void SetBar(xfBaseViewport* bar) { m_bar = bar; }
    // Not painted, and pending: the next paint queries the value again.
    void MarkForQuery()
    {
        m_painted = false;
        m_pending = true;
    }
    bool IsPainted() const { return m_painted; }
    bool IsPending() const { return m_pending; }
    // The run whose answer is awaited (null for none).
    xfSQLThread* GetRunningQuery() const { return m_run; }

    // The token that names the drill-down field to the query program, as
    // the gateway of `release` reads it.
    static QString QueryToken(const QString& release, const QString& field);
    // The command text expanded with the model's values, without its scheme
    // and its own marks; empty for none.
    QString ExpandedQuery() const;

    void StartQuery();
    int TimerEventExecute(xfModelMessage* event) override;
    void OnUpdate(xfObservedModel* model, xfModelMessage* message) override;

    QString GetCaption() const override;
    void MeasureCaption(const QFontMetrics& metrics, QRect& rect, QString& caption, QSize& extent) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void OnViewportTimer() override;

private:
    // The run, while the query-run manager still holds it.
    xfSQLThread* liveRun();
    // The poll event and the viewport timer.
    void startPolling();

    bool m_painted = false;
    bool m_pending = false;
    xfSQLThread* m_run = nullptr;
    xfViewportPointer<xfBaseViewport> m_bar;
};
