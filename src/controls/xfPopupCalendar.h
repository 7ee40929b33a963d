#pragma once

#include <QDate>
#include <QRect>

#include <functional>

class QFrame;
class QWidget;

// The popup calendar of the input fields: a month view in a popup frame
// over `place` (screen coordinates), on `initial` (today when that is not
// a valid date). A day the user picks (double click or Enter) closes the
// popup and goes to `chosen`. One calendar per owner: a previous one of
// `owner` goes first.
QFrame* xfOpenPopupCalendar(QWidget* owner, const QRect& place, QDate initial,
                            const std::function<void(QDate)>& chosen);
