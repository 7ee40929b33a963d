// The one list of action files. A new action file defines
// `void registerXxxActions(ActionTable&)` and is called here.
#include "ActionTable.h"

namespace qvsim {

void registerDisplayProgramActions(ActionTable& t);
void registerUserProfileActions(ActionTable& t);
void registerRequestActions(ActionTable& t);
void registerDisplayFileActions(ActionTable& t);
void registerIfsActions(ActionTable& t);
void registerQueryActions(ActionTable& t);
void registerHostListActions(ActionTable& t);
void registerHelpActions(ActionTable& t);
// The demo application, subfile pages and subfile settings.
void registerSubfileSettingsActions(ActionTable& t);
void registerDemoApplicationActions(ActionTable& t);
void registerReadSubfileActions(ActionTable& t);
// Secondary jobs, service programs and the host menu.
void registerJobActions(ActionTable& t);
void registerMenuActions(ActionTable& t);

void registerAllActions(ActionTable& table)
{
    registerDisplayProgramActions(table);
    registerUserProfileActions(table);
    registerRequestActions(table);
    registerDisplayFileActions(table);
    registerIfsActions(table);
    registerQueryActions(table);
    registerHostListActions(table);
    registerHelpActions(table);
    // The demo application, subfile pages and subfile settings.
    registerSubfileSettingsActions(table);
    registerDemoApplicationActions(table);
    registerReadSubfileActions(table);
    // Secondary jobs, service programs and the host menu.
    registerJobActions(table);
    registerMenuActions(table);
}

} // namespace qvsim
