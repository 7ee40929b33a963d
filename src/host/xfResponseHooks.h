#pragma once

#include <QString>

#include <functional>

class xfQuovane400MessageList;

// What the answer decoders hand to the environment and the format models.
// The environment installs its own at start-up;
// with none installed (tests, qv400up) the quiet defaults below answer.

// The times log: every decode writes the host's and its own duration here.
// Without a sink the lines are dropped.
using xfTimesLogSink = std::function<void(const QString&)>;
void xfSetTimesLogSink(xfTimesLogSink sink);
void xfWriteTimesLog(const QString& line);

// Runs the queued action messages of an answer, emptying the list as it runs
// each. The default runs nothing and leaves the list as it is.
class xfActionMessageSink
{
public:
    virtual ~xfActionMessageSink() = default;
    virtual void RunActionMessages(xfQuovane400MessageList& actions);
};
xfActionMessageSink& xfGetActionMessageSink();
void xfSetActionMessageSink(xfActionMessageSink* sink);
