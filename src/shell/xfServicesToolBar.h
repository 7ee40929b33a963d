#pragma once

#include <QToolBar>

class QAction;
class QComboBox;

// The main frame's services tool bar ("QVToolbar"): the bar toggles and
// help, the application box that chooses the information system, the
// command box in which the user types a host program, the editing
// commands, the print box, the system utilities, the chart, the connection
// information and the grid tree commands. The frame handles what the
// buttons and boxes report. The template is chosen once, when the bar is
// made: with the session configuration's shared-commands switch on there is
// a command box and the application box is narrower.
class xfServicesToolBar : public QToolBar
{
    Q_OBJECT
public:
    enum Control { IdApplicationBox = 10002, IdCommandBox = 10003 };
    // Box notifications the frame gets (the kit's codes).
    enum Notification { DropDownOpened = 257, CommandEntered = 513 };

    // `withCommandBox` picks the template (on: application box 170 wide and
    // a command box; off: application box 252 wide, no command box).
    explicit xfServicesToolBar(bool withCommandBox, QWidget* parent = nullptr);
    // The template the current session configuration asks for.
    explicit xfServicesToolBar(QWidget* parent = nullptr);

    // The command numbers of the template, 0 for a separator.
    static QList<int> TemplateEntries(bool withCommandBox);
    QComboBox* GetApplicationBox() const { return m_applicationBox; }
    // Null without the command box.
    QComboBox* GetCommandBox() const { return m_commandBox; }
    // The button of a command number; null for a box or an unknown number.
    QAction* GetCommandAction(int id) const;
    // The command box's text with blanks cut; empty without the box.
    QString CommandText() const;

signals:
    // A button was pressed.
    void commandTriggered(int id);
    // A box reported: its control number and the notification (257 the
    // application box's list is about to open; 513 the command box's text
    // was entered).
    void boxNotified(int control, int notification);
    // The application box's selection changed to `index`.
    void applicationChanged(int index);
    // The command box took the focus (the frame fills it with the recent
    // programs).
    void commandBoxFocused();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build(bool withCommandBox);
    QComboBox* m_applicationBox = nullptr;
    QComboBox* m_commandBox = nullptr;
};
