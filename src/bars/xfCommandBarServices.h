#pragma once

// What field viewports and the subfile toolbar ask of the main window's
// command bars: command-services buttons added, shown and reset, and the
// function-key bar. Each does nothing while the main window has no such
// bar.

#include "model/xfButtonInfo.h"

#include <QString>

#include <memory>

class xfFKeysBar;

// Adds a description to the command-services bar.
void xfAddCommandButton(std::unique_ptr<xfButtonInfo> info);
// Lays the command-services bar's buttons out again.
void xfUpdateCommandButtons();
// Resets the command-services bar when it holds descriptions.
void xfRefreshCommandsBar();
// The main window's function-key bar, or null.
xfFKeysBar* xfGetFKeysBar();

// The command kinds of a field viewport's drop buttons.
enum class xfCommandKind { Delete, Edit, Print, Inquiry, Query };
// The drop button of a command kind: its numbered label, its icon and its
// kind mark; a click sends command 0.
std::unique_ptr<xfButtonInfo> xfMakeKindButton(xfCommandKind kind);
// The button of a field's host command `text` with command id `command`:
// the text after its last "/" ("MoreInfo" when that is empty), the whole
// text as its tip.
std::unique_ptr<xfButtonInfo> xfMakeHostCommandButton(const QString& text, int command);
