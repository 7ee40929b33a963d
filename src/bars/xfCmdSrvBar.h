#pragma once

#include "model/xfButtonInfo.h"
#include "views/xfBaseViewport.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QDockWidget;
class xfBarButton;
class xfFormatModel;
class xfJobModel;
class xfModelMessage;

// The docking button bar of the main window: the widget that a bar's
// QDockWidget (named by the bar id) holds. By itself it is the
// command-services bar; the function-key and options bars derive from it
// and keep its pool of buttons, rows, paging and drawing. It keeps a list
// of button descriptions and a pool of xfBarButtons: laying out copies
// description i onto button i and places the buttons in rows, with two
// paging buttons when not all of them fit. It observes the environment.
class xfCmdSrvBar : public QWidget, public xfBaseViewport
{
    Q_OBJECT
public:
    enum BarKind { CommandServicesBar = 0, FunctionKeysBar = 1, OptionsBar = 2 };
    enum {
        IdPageBack = 4998,
        IdPageForward = 4999,
        IdFirstButton = 5000,
        IdLastButton = 6000,
        kMaxButtonIndex = 999,
        kPagingButtonSize = 15
    };

    explicit xfCmdSrvBar(QWidget* parent = nullptr);
    ~xfCmdSrvBar() override;

    BarKind GetBarKind() const { return m_kind; }

    // --- the bar's own virtual operations ---
    // The bar colour of the current drawing style ("CMDBARCLR").
    virtual QColor GetBarColor() const;
    // Lays the buttons out again from the descriptions (nothing while the
    // command-bar lock is on).
    virtual void RebuildButtons();
    // Every pooled button to 0,0 with no size, no texts and no icon.
    virtual void ClearButtons();
    // Clears the buttons, the paging buttons and the descriptions.
    virtual void ResetBar();
    // A pooled button was pressed (ids 5000-6000).
    virtual void OnButtonCommand(int id);

    // --- layout ---
    // Lays out descriptions [first, end) from the first cell; -1 means 0
    // and the count.
    void LayoutButtons(int first, int end);
    // The rectangle of the first button cell; sets pagingNeeded. False
    // when the bar has no area.
    bool CalcButtonCell(QRect& cell);
    void CreateScrollButtons();
    void DestroyScrollButtons();
    void OnPageBack();
    void OnPageForward();
    // Loads the icon a description names, at its icon size.
    void LoadButtonIcon(xfButtonInfo& info);
    void RemoveAllButtonInfos();
    void DeleteButtons();
    // A floating bar cannot be closed: its dock loses DockWidgetClosable
    // while it floats (docked, it keeps the close of its dock).
    void RemoveFloatingClose();

    // --- descriptions ---
    void AddButtonInfo(std::unique_ptr<xfButtonInfo> info);
    const std::vector<std::unique_ptr<xfButtonInfo>>& GetButtonInfos() const { return m_infos; }
    int GetButtonInfoCount() const { return int(m_infos.size()); }
    xfButtonInfo* GetButtonInfo(int index) const;

    // --- the pool and paging, as tests and the concrete bars read them ---
    const QList<xfBarButton*>& GetButtons() const { return m_buttons; }
    xfBarButton* GetButton(int index) const;
    xfBarButton* GetPageUpButton() const { return m_pageUp; }
    xfBarButton* GetPageDownButton() const { return m_pageDown; }
    bool HasPaging() const { return m_hasPaging; }
    int GetCount() const { return m_count; }
    int GetFirstVisible() const { return m_firstVisible; }
    int GetLastVisible() const { return m_lastVisible; }
    int GetPageStep() const { return m_pageStep; }
    int GetPagingNeeded() const { return m_pagingNeeded; }
    int GetButtonHeight() const { return m_buttonHeight; }
    bool AreButtonsCreated() const { return m_buttonsCreated; }
    // Creates the pool now (the first resize does it otherwise).
    void CreateButtonPool();

    // The main frame turns relayout off while it is being sized.
    void SetRelayout(bool on) { m_relayout = on; }
    // The command-bar lock of the main frame: rebuilds and resets of the
    // command-services and function-key bars wait while it is on.
    static void SetCommandBarLock(bool on);
    static bool IsCommandBarLocked();
    static bool IsIntegratedLook();
    // A colour of the drawing style (0x00BBGGRR) as Qt takes it.
    static QColor ColourOf(quint32 bgr);
    // Set while a field viewport has put its own buttons on the
    // command-services bar; an environment update then keeps them.
    static void SetViewportButtonsCreated(bool on);
    static bool ViewportButtonsCreated();

    // The environment's active job model (refreshed by every update).
    xfJobModel* GetJob() const { return m_job; }
    // The format a bar command goes to: the job's window format, else its
    // active format, else its main format.
    static xfFormatModel* CommandTargetFormat(xfJobModel* job);
    static xfFormatModel* ActiveOrMainFormat(xfJobModel* job);

    // The environment's update.
    void OnUpdate(xfObservedModel* model, xfModelMessage* message) override;

Q_SIGNALS:
    // After every layout (tests and the main frame follow it).
    void ButtonsLaidOut();

protected:
    xfCmdSrvBar(BarKind kind, QWidget* parent);

    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The bar's inner rectangle: its client area (the dock draws title and
    // frame outside it).
    QRect InnerRect() const;
    // The description of pooled button `id` (5000-6000); null when the id
    // lies outside the pool or the descriptions.
    xfButtonInfo* PressedButtonInfo(int id) const;
    // Makes the paging buttons again when not all descriptions fit.
    void RefreshPaging();
    // The dock the bar lies in, or null.
    QDockWidget* Dock() const;
    // The cell width that shows the widest caption of the descriptions
    // whole (0 when none has a caption).
    int CaptionCellWidth() const;
    // A dock at a side of the main window, or floating, grows to the width
    // the buttons want (never shrinks: the user may have widened it).
    void WidenDock();
    // A paging button of the bar (id 4998 or 4999).
    xfBarButton* MakePagingButton(int id, const QRect& rect);
    // The job as the environment names it now.
    static xfJobModel* ActiveJob();

    BarKind m_kind = CommandServicesBar;
    QList<xfBarButton*> m_buttons; // children of the bar
    std::vector<std::unique_ptr<xfButtonInfo>> m_infos;
    bool m_rowGap = true;
    int m_count = 0;
    int m_pagingNeeded = 0;
    int m_firstVisible = 0;
    int m_lastVisible = 0;
    int m_pageStep = 0;
    int m_buttonHeight = 25;
    int m_minWidth = 75;
    int m_maxWidth = 100;
    QColor m_backColour;
    QPointer<xfBarButton> m_pageUp;
    QPointer<xfBarButton> m_pageDown;
    bool m_hasPaging = false;
    xfJobModel* m_job = nullptr;
    bool m_resetting = false;
    bool m_buttonsCreated = false;
    bool m_relayout = true;
    int m_widthWanted = 0; // the least width that shows the captions (0: no caption)

private:
    void Init();
};
