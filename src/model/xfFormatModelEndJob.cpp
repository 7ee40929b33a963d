#include "model/xfFormatModel.h"

void xfFormatModel::EndJob(int force)
{
    Q_UNUSED(force);
}
