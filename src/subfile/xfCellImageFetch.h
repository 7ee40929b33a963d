#pragma once

#include <QString>

class xfTimerEventObject;

// Fetching the picture of an image cell for the grid's timer: the image
// cell's work fills it. The quiet default fetches nothing.
class xfCellImageFetch
{
public:
    virtual ~xfCellImageFetch() = default;
    // Fetches the event's link in the background; 3 when the local copy is
    // ready, its path in `localFile`.
    virtual int FetchImage(xfTimerEventObject* link, QString& localFile)
    {
        (void)link, (void)localFile;
        return 0;
    }
    // The fetched file becomes the image cell's text.
    virtual void SetImageText(xfTimerEventObject* link, const QString& localFile)
    {
        (void)link, (void)localFile;
    }
};

// The installed fetch (the quiet default when none is); null restores it.
xfCellImageFetch& xfGetCellImageFetch();
void xfSetCellImageFetch(xfCellImageFetch* fetch);
