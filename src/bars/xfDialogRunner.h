#pragma once

#include <functional>

class QDialog;

// Runs a modal dialog of the client and answers its result (QDialog::Accepted
// or Rejected). Tests install a runner that shows the dialog, works it
// through its controls and answers without a modal loop.
int xfRunModalDialog(QDialog& dialog);
// Null restores the modal loop.
void xfSetModalDialogRunner(std::function<int(QDialog&)> runner);
