// What the job model learns of a viewport: the field a field viewport shows
// and where, the format a format viewport shows.
#include "controls/xfFieldViewport.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "queries/core/xfJobViewport.h"
#include "views/xfFormatViewport.h"

namespace {
class ViewportPlaces : public xfJobViewportServices
{
public:
    bool Describe(const xfBaseViewport* viewport, xfViewportPlace& place) const override
    {
        // A job may still name a viewport of a screen rebuilt since.
        if (!xfIsLiveViewport(viewport))
            return false;
        xfBaseModel* model = viewport->GetModel();
        if (viewport->GetKind() == xfBaseViewport::FieldViewport) {
            auto* field = dynamic_cast<xfFieldModel*>(model);
            if (!field)
                return false;
            place.field = field;
            place.x = field->GetXPos();
            place.y = field->GetYPos();
            if (auto* owner = dynamic_cast<xfFormatModel*>(field->GetOwnerModel())) {
                place.formatName = owner->m_Name;
                place.format = owner;
            }
            return true;
        }
        auto* format = dynamic_cast<xfFormatModel*>(model);
        if (!format)
            return false;
        place.format = format;
        place.formatName = format->m_Name;
        place.x = format->GetX();
        place.y = format->GetY();
        return true;
    }
};
} // namespace

void xfInstallViewportPlaces()
{
    static ViewportPlaces places;
    static bool installed = false;
    if (!installed) {
        xfSetJobViewportServices(&places);
        installed = true;
    }
}
