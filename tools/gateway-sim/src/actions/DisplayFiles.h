#pragma once

#include <QDateTime>
#include <QString>

namespace qvsim {

struct ActionContext;

// The folder of the display-file definitions (dspf/ of the data folder, else
// the simulator's own) and the current time stamp of one definition, as
// GETDSPD reports it.
QString displayFileFolder(const ActionContext& c);
QDateTime displayFileStamp(const ActionContext& c, const QString& library, const QString& name);

} // namespace qvsim
