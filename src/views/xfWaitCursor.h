#pragma once

#include <QApplication>

// The wait cursor for the length of a scope.
class xfWaitCursor
{
public:
    xfWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~xfWaitCursor() { QApplication::restoreOverrideCursor(); }
    xfWaitCursor(const xfWaitCursor&) = delete;
    xfWaitCursor& operator=(const xfWaitCursor&) = delete;
};
