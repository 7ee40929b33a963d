#include "subfile/xfSubfileControl.h"

#include "help/core/xfHelpEditor.h"
#include "help/xfHelpPropertiesDialog.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"

void xfSubfileControl::OpenFieldHelp(int view, xfFieldModel* field)
{
    if (!field)
        return;
    if (view) {
        QString file;
        if (field->WriteHelpCommandFile(file))
            xfSendToHelpAgent(file);
        return;
    }
    // The cell's own pages: its format's help would take their place.
    xfShowHelpProperties(this, field, nullptr);
}
