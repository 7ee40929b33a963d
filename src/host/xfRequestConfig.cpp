#include "host/xfRequestConfig.h"

const xfRequestConfig& xfCurrentRequestConfig()
{
    static const xfRequestConfig defaults;
    return defaults;
}
