#pragma once

#include "bars/xfPaneInfo.h"

#include <QList>
#include <QPixmap>
#include <QStatusBar>
#include <QVector>

// The status bar of the main frames. It keeps its own panes (indicator id,
// width text, style, pane text) with an xfPaneInfo each and paints the
// whole bar itself; a left click is handed to the owner, which asks the
// bar which pane was hit.
class xfStatusBar : public QStatusBar
{
    Q_OBJECT
public:
    // Pane styles.
    enum : quint32 {
        SBPS_NORMAL = 0x0000,
        SBPS_NOBORDERS = 0x0100,
        SBPS_POPOUT = 0x0200,
        SBPS_DISABLED = 0x04000000,
        SBPS_STRETCH = 0x08000000,
    };
    enum { IdStatusBar = 59393, IdSeparator = 0 };

    explicit xfStatusBar(QWidget* parent = nullptr);
    ~xfStatusBar() override;

    // Creates the panes under `owner`; pane 0 takes `firstPaneStyle`. False
    // (after message 57376) when the panes cannot be made.
    bool CreateBar(QWidget* owner, const int* ids, int count, quint32 firstPaneStyle);
    // One pane per id, each with a default pane info (again: every pane
    // loses its colours, texts, flags and font). The id's table text sizes
    // the pane; id 0 is an empty pane.
    bool SetIndicators(const int* ids, int count);
    // Answers the old style.
    quint32 ChangePaneStyle(int index, quint32 style);
    quint32 GetPaneStyle(int index) const;
    int GetPaneCount() const { return int(m_panes.size()); }

    // The pane's info; the index must be inside the panes.
    xfPaneInfo& GetPane(int index);
    void SetPaneTextColor(int index, quint32 colour);
    void SetPaneBackColors(int index, quint32 enabled, qint64 disabled = -1);
    void SetPaneImage(int index, const QString& name, const QString& disabledText = QString());
    void SetPaneTexts(int index, const QString& enabled, const QString& disabled = QString());
    // The bar's own text of a pane, shown when the pane info has none.
    void SetPaneText(int index, const QString& text);
    QString GetPaneText(int index) const;

    // The pane whose rectangle holds `point` (bar client coordinates); -1
    // when none.
    int PaneFromPoint(const QPoint& point) const;
    QRect GetItemRect(int index) const;

    // The picture of a bitmap id of the panes (arrows and logo); null for
    // an unknown id.
    static QPixmap LoadBitmap(int id);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // A left button press at `point` (bar coordinates), for the owner.
    void leftButtonDown(const QPoint& point);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    struct Pane {
        int id = 0;
        quint32 style = SBPS_NORMAL;
        int width = 0;
        QString text;
    };
    void Check(int index) const;
    int BarHeight() const;
    void DrawPane(QPainter& dc, int index, const QRect& rect, quint32 light, quint32 dark);

    QVector<Pane> m_panes;
    QList<xfPaneInfo> m_infos;
    QWidget* m_owner = nullptr;
};
