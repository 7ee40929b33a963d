#include "host/xfRequestConfig.h"

xfRequestConfig& xfCurrentRequestConfig()
{
    static xfRequestConfig current;
    return current;
}
