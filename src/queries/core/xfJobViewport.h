#pragma once

#include <QString>

class xfBaseViewport;
class xfFieldModel;
class xfFormatModel;

// What the job model needs of the views' viewports (format and field
// viewports, built with the user interface): the place of a field viewport
// and the format a format viewport shows. The views install their answer;
// with none installed a viewport describes nothing.
struct xfViewportPlace
{
    xfFieldModel* field = nullptr; // the field model of a field viewport
    int x = 0;                     // the viewport's column and row
    int y = 0;
    int xOverride = -1;            // used instead when positive
    int yOverride = -1;
    QString formatName;            // the format a format viewport shows
    xfFormatModel* format = nullptr; // the model of a format viewport
};

class xfJobViewportServices
{
public:
    virtual ~xfJobViewportServices() = default;
    // False when the viewport is not known.
    virtual bool Describe(const xfBaseViewport* viewport, xfViewportPlace& place) const
    {
        (void)viewport;
        (void)place;
        return false;
    }
};

xfJobViewportServices& xfGetJobViewportServices();
// Installs `services` (not owned; null restores the quiet default).
void xfSetJobViewportServices(xfJobViewportServices* services);

// A movable component of a form (a popup viewport kept until the job ends).
// The job model owns it and deletes it with the job.
class xfJobComponent
{
public:
    virtual ~xfJobComponent() = default;
};
