#pragma once

#include "views/xfFormatViewport.h"

#include <QFont>
#include <QRect>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

#include <vector>

class xfDynamicSQLControl;

// The tab strip of a tab folder in the integrated look: flat tabs on a
// lightened face, the active one bold over a gradient and drawn last, over
// the bar-coloured band at the strip's foot; inactive labels take the
// group-box colour of the drawing style.
class xf3DTabCtrl : public QTabBar
{
    Q_OBJECT
public:
    explicit xf3DTabCtrl(QWidget* parent = nullptr);

    void SetTabFonts(const QFont& active, const QFont& inactive);
    // The colour tabs are filled with: the button highlight with its
    // saturation raised by 100 on the 0-240 scale (cut at 240).
    static QColor LightenedColor(const QColor& highlight);

protected:
    void paintEvent(QPaintEvent* event) override;
    QSize tabSizeHint(int index) const override;

private:
    void drawTab(QPainter& dc, int index) const;
    void drawTabLabel(QPainter& dc, int index, const QRect& rect) const;

    QFont m_activeFont;
    QFont m_inactiveFont;
};

// One page of a tab folder: the viewport of a dynamic SQL field's model,
// holding that field's grid. Its keys and mouse go to the format that holds
// the folder.
class xfTabDialog : public QWidget, public xfFormatViewport
{
    Q_OBJECT
public:
    xfTabDialog();
    ~xfTabDialog() override;

    // Keeps `model`, makes `owner` the page's owner and creates the page's
    // window as a child of the owner's window; false when none was made.
    bool CreatePage(xfFormatModel* model, xfFormatViewport* owner);
    // The page's grid stays on `rect`: a grid wider than its page would
    // lose its scroll bar under the page's edge.
    void KeepGridAt(QWidget* grid, const QRect& rect);

    QWidget* GetSelfWidget() override { return this; }
    int CreateController() override { return 0; }
    void ShowViewport() override;
    bool RouteControlMessage(QEvent* event, xfBaseViewport* field) override;
    int PreTranslateMessage(const xfViewportMessage& message) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_grid;
    QRect m_gridRect;
};

// The tab folder of a record of type 7: a tab window whose pages each hold
// one dynamic SQL field's grid; choosing a tab runs that page's statement.
class xf3DTabControl : public QTabWidget, public xfFormatViewport
{
    Q_OBJECT
public:
    // The strip's height added below the folder's rectangle.
    static constexpr int kStripHeight = 30;
    // How much narrower and shorter a page's grid is than its field.
    static constexpr int kGridRightTrim = 15;
    static constexpr int kGridBottomTrim = 2;

    xf3DTabControl();
    ~xf3DTabControl() override;

    // Binds the folder's model and makes the window a child of the owner's
    // window; false without one.
    bool CreateTabWindow(xfFormatModel& folder, xfFormatViewport& owner);

    QWidget* GetSelfWidget() override { return this; }
    int CreateController() override { return 0; }
    int CreateComponents() override;
    int CreateComponent(xfFormatModel* child) override;
    int CreateDynamicSQLControl(xfFieldModel* field) override;
    int DoDataExchange(int save) override;
    void ShowViewport() override;
    bool RouteControlMessage(QEvent* event, xfBaseViewport* field) override;

    // A tab was chosen: the first time the tab fonts are made; the tab
    // becomes the active one and, when it is not the current tab already,
    // its page's statement runs. 0.
    int OnTabSelected(int index);
    // Makes tab 0 the active one without running its statement.
    void ActivateFirstTab();
    // Runs the active page's statement again when it names `name` as a
    // field reference ("&NAME." or "&" + the name without its first two
    // characters + ".", in any letter case).
    void RefreshQueriesForField(const QString& name);

    int GetCurrentTab() const { return m_currentTab; }
    int GetPageControlCount() const { return int(m_pageControls.size()); }
    xfDynamicSQLControl* GetPageControl(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void makeFonts();

    // The page controls in the order the tabs were made: control i is the
    // grid of tab i. A page whose window was not made adds none.
    std::vector<QPointer<xfDynamicSQLControl>> m_pageControls;
    int m_currentTab = -1;
    bool m_fontsMade = false;
    bool m_creating = false;
};

// The component of a type-7 record: a tab folder made inside `owner`, its
// pages made, placed on the folder's rectangle (with the strip below) and
// its first tab chosen; null when its window could not be made.
xfBaseViewport* xfCreateTabFolder(xfFormatViewport& owner, xfFormatModel& folder);

// The tab folders of a screen that a list's row change concerns: walks the
// components of `viewport` (nothing when its record is not shown), asks every
// tab folder with pages to re-run its active page when its statement names
// `name`, skips subfile records and descends into the other sub-formats.
void xfApplyToTabComponents(xfFormatViewport& viewport, const QString& name);
