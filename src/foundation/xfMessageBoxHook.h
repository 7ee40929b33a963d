#pragma once

#include <QString>

#include <functional>

// The one road of core code to a message box. Kinds combine the buttons
// with an icon; answers are the numbers the user interface gives back.
enum xfMessageBoxKind : int {
    // Buttons.
    xfMbOk = 0x00,
    xfMbOkCancel = 0x01,
    xfMbYesNoCancel = 0x03,
    xfMbYesNo = 0x04,
    xfMbRetryCancel = 0x05,
    xfMbButtonsMask = 0x0F,
    // Icons.
    xfMbIconError = 0x10,
    xfMbIconQuestion = 0x20,
    xfMbIconWarning = 0x30,
    xfMbIconInformation = 0x40,
    xfMbIconMask = 0xF0,
};

enum xfMessageBoxAnswer : int {
    xfIdOk = 1,
    xfIdCancel = 2,
    xfIdRetry = 4,
    xfIdYes = 6,
    xfIdNo = 7,
};

// What a box of that kind answers when nobody is there to press a button:
// Ok to an OK box, Cancel where a Cancel button exists, else No.
int xfHeadlessMessageBoxAnswer(int kind);

// The user interface installs its message box here at start-up; an empty
// hook restores the headless answer (the text is traced).
using xfMessageBoxHook = std::function<int(const QString& text, int kind)>;
void xfSetMessageBoxHook(xfMessageBoxHook hook);
bool xfHasMessageBoxHook();

// Shows `text` in a box of `kind` through the installed hook and answers
// the button pressed. Called on a worker thread, the box is shown on the
// application's thread and the worker waits for the answer.
int xfMessageBox(const QString& text, int kind);
