/*
 * Holds the process-wide hooks through which answer decoding reports timings and queued action
 * messages, with quiet defaults until others are installed.
 */
#include "host/xfResponseHooks.h"

#include "host/xfQuovane400Message.h"

#include <mutex>

namespace {

std::mutex g_timesMutex;
xfTimesLogSink g_timesSink;

xfActionMessageSink g_defaultSink;
xfActionMessageSink* g_sink = nullptr;

} // namespace

void xfSetTimesLogSink(xfTimesLogSink sink)
{
    std::lock_guard lock(g_timesMutex);
    g_timesSink = std::move(sink);
}

void xfWriteTimesLog(const QString& line)
{
    xfTimesLogSink sink;
    {
        // Copy under the lock, call outside it: a sink may then write or replace the sink itself
        // without deadlocking.
        std::lock_guard lock(g_timesMutex);
        sink = g_timesSink;
    }
    if (sink)
        sink(line);
}

void xfActionMessageSink::RunActionMessages(xfQuovane400MessageList&)
{
}

xfActionMessageSink& xfGetActionMessageSink()
{
    return g_sink ? *g_sink : g_defaultSink;
}

void xfSetActionMessageSink(xfActionMessageSink* sink)
{
    // Not owned; null brings the default back.
    g_sink = sink;
}
