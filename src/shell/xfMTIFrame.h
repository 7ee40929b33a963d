#pragma once

#include "shell/xfMainFrame.h"

#include <QPointer>

class xfChildFrame;

// A session opened outside the workbook: a top-level window of its own
// with the main frame's bars, status bar, timer and commands around the
// one session. It has no workbook, no workspace bar with the user's host
// menu, no output bar and no menu; a command typed in its command box is
// never one of the user's menu, and it keeps its session when the
// information system changes. Closing it ends its session; its session
// ending closes it. Its placement is kept under the main frame's keys, so
// the last window closed sets where the main frame opens next time.
class xfMTIFrame : public xfMainFrame
{
    Q_OBJECT
public:
    explicit xfMTIFrame(QWidget* parent = nullptr);
    ~xfMTIFrame() override;

    // The frame of the session (its view and drill-down bar) becomes the
    // window's client area.
    void SetSessionFrame(xfChildFrame* frame);
    xfChildFrame* GetSessionFrame() const;

    // The window takes the size the session's form asked of its frame,
    // kept inside the screen; a maximised window keeps its size.
    void FitToSession();

    // The session ended, or the main frame closes (it asked already): the
    // window closes without asking.
    void CloseWithoutAsking();

    xfMenuNode* FindMenuCommand(const QString& text) const override;
    void ToggleWorkspace() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QPointer<xfChildFrame> m_session;
    bool m_noQuestion = false;
};
