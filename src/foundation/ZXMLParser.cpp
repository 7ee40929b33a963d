/*
 * An atomic count of live objects makes the first constructor initialise libxml2 and the last
 * destructor clean it up.
 */
#include "foundation/ZXMLParser.h"

#include <libxml/parser.h>

#include <atomic>

namespace {
std::atomic<int> g_live{0};
}

ZXMLParser::ZXMLParser()
{
    if (g_live.fetch_add(1) == 0)
        xmlInitParser();
}

ZXMLParser::~ZXMLParser()
{
    if (g_live.fetch_sub(1) == 1)
        xmlCleanupParser();
}

int ZXMLParser::LiveCount()
{
    return g_live.load();
}
