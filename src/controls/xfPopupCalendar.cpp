/*
 * Opens a month view in a popup frame and hands the picked day to a callback.
 */
#include "controls/xfPopupCalendar.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QVBoxLayout>

QFrame* xfOpenPopupCalendar(QWidget* owner, const QPoint& at, QDate initial,
                            const std::function<void(QDate)>& chosen)
{
    // Searches direct children alone, so a calendar belonging to a nested widget stays open.
    // Deleting a null result does nothing.
    delete owner->findChild<QFrame*>(QStringLiteral("xfCalendarPopup"), Qt::FindDirectChildrenOnly);
    auto* popup = new QFrame(owner, Qt::Popup);
    popup->setObjectName(QStringLiteral("xfCalendarPopup"));
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setFrameShape(QFrame::Box);
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(1, 1, 1, 1);
    auto* calendar = new QCalendarWidget(popup);
    calendar->setObjectName(QStringLiteral("xfCalendar"));
    calendar->setSelectedDate(initial.isValid() ? initial : QDate::currentDate());
    layout->addWidget(calendar);
    QObject::connect(calendar, &QCalendarWidget::activated, popup, [popup, chosen](QDate date) {
        // Delete-on-close is deferred to the event loop, so the popup and this handler's copy of
        // the callback outlive the next call.
        popup->close();
        chosen(date);
    });
    popup->adjustSize();
    popup->move(at);
    popup->show();
    calendar->setFocus();
    return popup;
}
