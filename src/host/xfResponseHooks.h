#pragma once

#include <QString>

#include <libxml/tree.h>

#include <functional>

class xfFormatModel;
class xfQuovane400MessageList;
class xfQuovane400Response;

// What the answer decoders hand to the environment and the format models.
// The environment and the format-data loader install their own at start-up;
// with none installed (tests, qv400up) the quiet defaults below answer.

// The times log: every decode writes the host's and its own duration here.
// Without a sink the lines are dropped.
using xfTimesLogSink = std::function<void(const QString&)>;
void xfSetTimesLogSink(xfTimesLogSink sink);
void xfWriteTimesLog(const QString& line);

// Loads one format element of a decoded answer into a format model and its
// fields and subfile rows. The default loads nothing and answers false.
class xfFormatDataLoader
{
public:
    virtual ~xfFormatDataLoader() = default;
    virtual bool LoadFormatData(xfQuovane400Response& response, xmlNodePtr formatElement,
                                xfFormatModel* model);
};
// The installed loader (never null). Installing null restores the default.
xfFormatDataLoader& xfGetFormatDataLoader();
void xfSetFormatDataLoader(xfFormatDataLoader* loader);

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
