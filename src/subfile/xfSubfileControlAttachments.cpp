// The attachments check of the subfile grid: which records have a
// document for an attachment command, marked in their row headers.

#include "subfile/xfSubfileControl.h"

void xfSubfileControl::OnCheckAttachments()
{
}

void xfSubfileControl::OnClearAttachmentMarks()
{
}

void xfSubfileControl::RepeatAttachmentCheck()
{
}
