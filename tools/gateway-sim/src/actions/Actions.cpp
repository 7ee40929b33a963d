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
}

} // namespace qvsim
