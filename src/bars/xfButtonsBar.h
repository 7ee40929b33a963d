#pragma once

#include "bars/xfButton.h"
#include "model/xfButtonInfo.h"
#include "views/xfBaseViewport.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <vector>

class QPainter;
class xfDrillDownButton;

// A paged column or grid of buttons for a list of items: button i shows
// item i, a click sends the item's command to the active job's screen, and
// two paging buttons appear at the right edge when not all items fit. The
// window it lays out in is its bar's (xfButtonsBar).
class xfButtonsBarViewport : public xfBaseViewport
{
public:
    enum {
        IdPageBack = 4998,
        IdPageForward = 4999,
        IdFirstButton = 5000,
        kMaxButtonIndex = 999,
        kPagingButtonSize = 15
    };

    xfButtonsBarViewport();
    ~xfButtonsBarViewport() override;

    virtual void CreateButtons(int first, int count);
    virtual void CreateScrollButtons();
    virtual xfScrollButton* CreateScrollUpButton();
    virtual xfScrollButton* CreateScrollDownButton();
    // Lays out items [first, end) from the first cell; -1 means 0 and the
    // count.
    virtual void LayoutButtons(int first, int end);
    virtual void DestroyButtons();
    virtual void DestroyScrollButtons();
    virtual void RemoveAllItems();
    virtual void LoadItemIcon(xfButtonInfo& item);
    virtual void Rebuild();
    virtual void ShowButtons();
    virtual void Clear();
    // The tool tip of button `id` (its second text).
    virtual QString FindButtonByWindow(int id) const;
    virtual void PageBack();
    virtual void PageForward();
    // The first button's cell; sets pagingNeeded. False without an area.
    virtual bool CalcPageSize(QRect& cell);
    virtual void PositionScrollButtons(bool show);
    virtual void ExecuteItem(int id, const xfButtonInfo& item);
    virtual void PaintBackground(QPainter& dc);
    virtual void OnResize();
    virtual void OnButtonCommand(int id);

    // --- as the bar's owner and tests read it ---
    const std::vector<xfButton*>& GetButtons() const { return m_buttons; }
    const std::vector<xfButtonInfo>& GetItems() const { return m_items; }
    xfScrollButton* GetPageUpButton() const { return m_pageUp; }
    xfScrollButton* GetPageDownButton() const { return m_pageDown; }
    bool HasPaging() const { return m_hasPaging; }
    int GetCount() const { return m_count; }
    int GetFirstVisible() const { return m_firstVisible; }
    int GetLastVisible() const { return m_lastVisible; }
    int GetPageStep() const { return m_pageStep; }
    int GetPagingNeeded() const { return m_pagingNeeded; }
    int GetButtonHeight() const { return m_buttonHeight; }
    bool AreButtonsCreated() const { return m_buttonsCreated; }

protected:
    // The client area of the bar's window.
    QRect ClientRect() const;

    std::vector<xfButton*> m_buttons;
    // Copies of the item descriptions: the models they came from may go
    // before the bar lays out again.
    std::vector<xfButtonInfo> m_items;
    bool m_buttonsCreated = false;
    int m_rowGap = 1;
    bool m_sized = false;
    int m_count = 0;
    int m_pagingNeeded = 0;
    int m_firstVisible = 0;
    int m_lastVisible = 0;
    int m_pageStep = 0;
    int m_buttonHeight = 25;
    QPointer<xfScrollButton> m_pageUp;
    QPointer<xfScrollButton> m_pageDown;
    bool m_hasPaging = false;
};

// The buttons-bar viewport in a child window of its own, which a frame
// places beside its view.
class xfButtonsBar : public QWidget, public xfButtonsBarViewport
{
    Q_OBJECT
public:
    explicit xfButtonsBar(QWidget* parent = nullptr);
    ~xfButtonsBar() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// The drill-down bar of a session frame: one drill-down button per valid
// drill-down command of the session's job (at most 50), each querying its
// own figure. It observes the format model of its session's view and fills
// itself again at every model event of code 1 (sent after every screen).
class xfDrillDownBar : public xfButtonsBar
{
    Q_OBJECT
public:
    static constexpr int kMaxButtons = 50;

    explicit xfDrillDownBar(QWidget* parent = nullptr);
    ~xfDrillDownBar() override;

    void CreateButtons(int first, int count) override;
    bool CalcPageSize(QRect& cell) override;
    void RemoveAllItems() override;
    void Rebuild() override;
    void OnUpdate(xfObservedModel* model, xfModelMessage* message) override;

    xfDrillDownButton* GetDrillDownButton(int index) const;
};
