/*
 * Builds the tool bar from a list of numbers and reports what the user does with it as signals.
 * Build turns each entry of TemplateEntries into a separator, one of two combo boxes or a button
 * whose texts come from the string table. Buttons, boxes and the event filter on the command box's
 * edit only emit; running a command is left to the receiver. Without a command box m_commandBox
 * stays null, and the code that uses it checks for that.
 */
#include "shell/xfServicesToolBar.h"

#include "environment/xfSessionConfig.h"
#include "foundation/xfResourceStrings.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <functional>

namespace {

constexpr int kApplicationBoxNarrow = 170;
constexpr int kApplicationBoxWide = 252;
constexpr int kCommandBoxWidth = 60;
constexpr int kMinimumBoxWidth = 40;
constexpr int kApplicationCommand = 9034;
constexpr int kCommandBoxCommand = 9037;

// A combo box that tells its tool bar when its list is about to open.
class xfToolBarBox : public QComboBox
{
public:
    using QComboBox::QComboBox;
    // Called before the list opens, so a directly connected receiver can still fill the box in
    // time.
    std::function<void()> onPopup;
    void showPopup() override
    {
        if (onPopup)
            onPopup();
        QComboBox::showPopup();
    }
};

} // namespace

xfServicesToolBar::xfServicesToolBar(bool withCommandBox, QWidget* parent)
    : QToolBar(QStringLiteral("QVToolbar"), parent)
{
    Build(withCommandBox);
}

xfServicesToolBar::xfServicesToolBar(QWidget* parent)
    : QToolBar(QStringLiteral("QVToolbar"), parent)
{
    // Any value but 0 gives the command box. The setting is read only here, so a later change does
    // not alter a bar already built.
    Build(xfCurrentSessionConfig().QVSHRCTP != 0);
}

QList<int> xfServicesToolBar::TemplateEntries(bool withCommandBox)
{
    // The order here is the order on the bar.
    QList<int> entries{9026, 9025, 9118, 0, kApplicationCommand, kCommandBoxCommand, 0, 57635, 57634, 57637, 57607,
                       0,    9053, 9094, 9052, 9054, 0, 9102, 9105, 9104, 9103};
    if (!withCommandBox)
        entries.removeOne(kCommandBoxCommand);
    return entries;
}

void xfServicesToolBar::Build(bool withCommandBox)
{
    setObjectName(QStringLiteral("QVToolbar"));
    setIconSize(QSize(20, 18));
    setMovable(false);
    setFloatable(false);
    for (int id : TemplateEntries(withCommandBox)) {
        if (id == 0) {
            addSeparator();
        } else if (id == kApplicationCommand) {
            auto* box = new xfToolBarBox(this);
            box->setObjectName(QString::number(IdApplicationBox));
            box->setEditable(false);
            // Limits the open list to about 150 pixels: a font height of 15 gives 10 rows. The
            // qMax keeps the divisor from being 0.
            box->setMaxVisibleItems(150 / qMax(1, box->fontMetrics().height()));
            box->setMinimumWidth(kMinimumBoxWidth);
            box->setFixedWidth(withCommandBox ? kApplicationBoxNarrow : kApplicationBoxWide);
            box->onPopup = [this] { emit boxNotified(IdApplicationBox, DropDownOpened); };
            // activated comes only from a choice by the user, so setting the index in code does
            // not report a change.
            connect(box, &QComboBox::activated, this, &xfServicesToolBar::applicationChanged);
            m_applicationBox = box;
            addWidget(box);
        } else if (id == kCommandBoxCommand) {
            auto* box = new xfToolBarBox(this);
            box->setObjectName(QString::number(IdCommandBox));
            box->setEditable(true);
            // Enter must not add the typed text to the list; what the list holds is decided
            // elsewhere.
            box->setInsertPolicy(QComboBox::NoInsert);
            box->setMinimumWidth(kMinimumBoxWidth);
            box->resize(kCommandBoxWidth, box->sizeHint().height());
            // Turns the pixel width into characters: 60 with an average width of 6 gives 10.
            box->setMinimumContentsLength(kCommandBoxWidth / qMax(1, box->fontMetrics().averageCharWidth()));
            // Enter is taken from the line edit's key press: its
            // returnPressed would come twice, as the line edit leaves Enter
            // unhandled and the combo box hands it back to it.
            box->lineEdit()->installEventFilter(this);
            m_commandBox = box;
            addWidget(box);
        } else {
            // Status text, line break, tool tip: the tip is what follows the
            // last line break.
            const QString text = xfLoadResourceString(id);
            // "Open a file\nOpen" gives the tip "Open" and the status text "Open a file". Without
            // a line break lastIndexOf answers -1, so mid(0) takes the whole text, and left(-1)
            // below does the same.
            const QString tip = text.mid(text.lastIndexOf(QLatin1Char('\n')) + 1);
            QAction* action = addAction(tip);
            action->setObjectName(QString::number(id));
            action->setToolTip(tip);
            action->setStatusTip(text.left(text.indexOf(QLatin1Char('\n'))));
            // GetCommandAction finds the button again by this number.
            action->setData(id);
            connect(action, &QAction::triggered, this, [this, id] { emit commandTriggered(id); });
        }
    }
}

QAction* xfServicesToolBar::GetCommandAction(int id) const
{
    // The actions that hold the boxes carry no number, so asking for 9034 or 9037 gives null.
    for (QAction* action : actions())
        if (action->data().toInt() == id && !action->isSeparator())
            return action;
    return nullptr;
}

QString xfServicesToolBar::CommandText() const
{
    return m_commandBox ? m_commandBox->currentText().trimmed() : QString();
}

bool xfServicesToolBar::eventFilter(QObject* watched, QEvent* event)
{
    // The null check comes first because lineEdit() is called on the box. The filter also serves a
    // bar that has no command box.
    if (m_commandBox && watched == m_commandBox->lineEdit()) {
        if (event->type() == QEvent::FocusIn) {
            // Emitted before the edit itself handles the event, which then goes on to the base
            // class as usual.
            emit commandBoxFocused();
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                emit boxNotified(IdCommandBox, CommandEntered);
                // Enter stops here, so neither the edit nor the combo box handles it and each
                // press is reported once. Other keys pass through.
                return true;
            }
        }
    }
    return QToolBar::eventFilter(watched, event);
}
