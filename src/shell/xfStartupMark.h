#pragma once

// The moments of the client's start, for the start-up benchmark: when the
// variable QV_STARTUP_MARK names a file, the client notes the monotonic
// clock (CLOCK_MONOTONIC, in nanoseconds) when main begins, when its
// environment is loaded, when the sign-on is complete and when the first
// screen of a session has been painted, then writes them there on one line:
// "main=N environment=N signon=N painted=N" (0600, through a temporary file
// and a rename). Without the variable nothing is noted or watched.
inline constexpr const char* xfStartupMarkVariable = "QV_STARTUP_MARK";

enum class xfStartupStep { Main, Environment, SignOn };

// Notes the step's moment (the first time only).
void xfNoteStartupStep(xfStartupStep step);

// Watches for the first paint of a screen (once the application object
// exists); the line is written on the next turn of the event loop, when the
// paint is done.
void xfWatchFirstScreenPaint();
