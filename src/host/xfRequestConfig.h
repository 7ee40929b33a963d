#pragma once

#include "environment/xfSessionConfig.h"

// The session configuration values request documents read are those of the
// session configuration itself: builders take an xfSessionConfig (or read
// the current one when none is passed).
using xfRequestConfig = xfSessionConfig;

// The current session configuration of the environment (all defaults until
// one is chosen).
xfRequestConfig& xfCurrentRequestConfig();
