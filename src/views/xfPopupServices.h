#pragma once

#include <QString>

class xfFormatModel;
class xfFormatViewport;

// What a popup asks of the on-line help and of the spoken captions. The
// defaults do nothing: the help and speech parts of the client install
// theirs.
class xfPopupServices
{
public:
    virtual ~xfPopupServices() = default;
    // The help properties dialog for `format`, shown by `viewport`.
    virtual void ShowHelpProperties(xfFormatViewport& viewport, xfFormatModel* format)
    {
        (void)viewport;
        (void)format;
    }
    // The help of `format` sent to the help agent; null sends an empty key.
    virtual void OpenFormatHelp(xfFormatModel* format) { (void)format; }
    // Queues `text` for speech. Without `repeat`, a text equal to the last
    // one spoken is not spoken again but clears that memory.
    virtual void SpeakText(const QString& text, bool repeat)
    {
        (void)text;
        (void)repeat;
    }
};

xfPopupServices& xfGetPopupServices();
// Null restores the quiet services.
void xfSetPopupServices(xfPopupServices* services);
