/*
 * Supplies the constructor, which registers a plain model, and the destructor.
 */
#include "model/xfDrillDownModel.h"

xfDrillDownModel::xfDrillDownModel()
    : xfBaseModel(PlainModel)
{
}

xfDrillDownModel::~xfDrillDownModel() = default;
