#pragma once

#include <QDate>
#include <QPoint>

#include <functional>

class QFrame;
class QWidget;

// The popup calendar of the input fields and the grid's cells: a month
// view in a popup frame whose top left corner is `at` (screen coordinates),
// on `initial` (today when that is not a valid date). A day the user picks (double click or Enter) closes the
// popup and goes to `chosen`. One calendar per owner: a previous one of
// `owner` goes first.
QFrame* xfOpenPopupCalendar(QWidget* owner, const QPoint& at, QDate initial,
                            const std::function<void(QDate)>& chosen);
