#pragma once

#include <QMdiSubWindow>
#include <QPointer>

#include "shell/xfDoc.h"

class xfDoc;
class xfDrillDownBar;
class xfFormatModel;
class xfFormView;
class QMainWindow;

// The frame of a session document in the main frame's workbook: one tab
// holding the form view and, at its right edge, the session's drill-down
// bar (a plain side widget, hidden until the view shows it). It carries
// the company logo as its icon (the workbook sets it on its tabs), opens
// maximised when "MaximizeSession" is on and stays so on every
// activation, and tells the environment it is the last active frame.
class xfChildFrame : public QMdiSubWindow
{
    Q_OBJECT
public:
    // The width the drill-down bar docks with.
    static constexpr int kDrillDownWidth = 196;

    explicit xfChildFrame(xfDoc* document, QWidget* parent = nullptr);
    ~xfChildFrame() override;

    // Puts the view into the frame (the frame takes it).
    void SetView(xfFormView* view);
    xfFormView* GetView() const { return m_view; }
    xfDoc* GetDocument() const { return m_document; }
    // The drill-down bar of the frame (hidden at first).
    xfDrillDownBar* GetDrillDownBar() const { return m_drillDownBar; }
    // The bar observes the format of the frame's view: it fills itself when
    // the view has shown a screen.
    void AttachDrillDownBar(xfFormatModel* format);
    void ShowDrillDownBar(bool show);
    bool IsDrillDownBarShown() const;

    // Shows the frame: maximised when "MaximizeSession" is on, else with
    // the state asked for. A frame that fills a session window of its own
    // shows and activates that window.
    void ActivateFrame(Qt::WindowStates requested = Qt::WindowNoState);
    // The frame became the active one: it is the last active frame, takes
    // the current drawing style and activates its view.
    void OnActivated();

    // Makes the frame the whole client area of `window` (a session window
    // of its own): no caption or border of its own; its title is the
    // window's.
    void EmbedIn(QMainWindow* window);
    bool IsEmbedded() const { return m_embedded; }
    bool IsFirstActivation() const { return m_firstActivation; }

    // The document closes its frames itself: no question is asked then.
    void CloseForDocument();
    // How often an activation redrew the frame for a new drawing style.
    int StyleRedraws() const { return m_styleRedraws; }

    // Sets the frame's icon from the company logo; false when the logo
    // path names no loadable file.
    bool SetFrameIcons();

    // The size the form asked of its frame (the workbook's cascade gives
    // each session that size); the kit's own before the form has sized it.
    QSize sizeHint() const override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void OnStateChanged(Qt::WindowStates oldState, Qt::WindowStates newState);

    QPointer<xfDoc> m_document;
    xfFormView* m_view = nullptr;
    QWidget* m_client = nullptr;
    xfDrillDownBar* m_drillDownBar = nullptr;
    bool m_firstActivation = true;
    bool m_embedded = false;
    bool m_closingForDocument = false;
    const void* m_lastStyle = nullptr;
    int m_styleRedraws = 0;
};
