// The one list of action files. A new action file defines
// `void registerXxxActions(ActionTable&)` and is called here.
#include "ActionTable.h"

namespace qvsim {

void registerDisplayProgramActions(ActionTable& t);
void registerUserProfileActions(ActionTable& t);
void registerRequestActions(ActionTable& t);
void registerQueryActions(ActionTable& t);
void registerIfsStandInActions(ActionTable& t); // stand-in, removed when the IFS actions merge

void registerAllActions(ActionTable& table)
{
    registerDisplayProgramActions(table);
    registerUserProfileActions(table);
    registerRequestActions(table);
    registerQueryActions(table);
    registerIfsStandInActions(table);
}

} // namespace qvsim
