/*
 * Gives request builders the environment's live session configuration by reference, not a copy.
 */
#include "host/xfRequestConfig.h"

xfRequestConfig& xfCurrentRequestConfig()
{
    return xfCurrentSessionConfig();
}
