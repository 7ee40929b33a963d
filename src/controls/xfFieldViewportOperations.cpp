// The field's own operations of its context menu: properties, paste, help,
// the linked file's save and mail, and the screen customisation commands.
#include "controls/xfFieldViewport.h"

#include "controls/xfFieldFileServices.h"
#include "controls/xfPropertiesDlg.h"
#include "environment/xfSessionConfig.h"
#include "help/core/xfHelpEditor.h"
#include "help/xfHelpPropertiesDialog.h"
#include "host/xfQuovane400Session.h"
#include "model/xfAttributeManager.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "platform/VirtualKeys.h"
#include "queries/core/xfObjectURL.h"
#include "views/xfWaitCursor.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// The longest text the clipboard gives a field.
constexpr int kClipboardLimit = 4097;

// The first subfile record format of the display file, depth first in the
// members' order.
xfFormatModel* firstSubfileFormat(const xfFormatModel& format)
{
    // A nested format is tested before its own members are searched, so an outer subfile wins over
    // one inside it. The format passed in is not tested itself.
    for (xfBaseModel* member : format.GetMembers()) {
        auto* child = dynamic_cast<xfFormatModel*>(member);
        if (!child)
            continue;
        if (child->m_Type == 2)
            return child;
        if (xfFormatModel* found = firstSubfileFormat(*child))
            return found;
    }
    return nullptr;
}

} // namespace

bool xfFieldViewport::IsValueHidden() const
{
    xfFieldModel* field = GetFieldModel();
    // A viewport without a field counts as hidden, so a caller needs no null test of its own.
    return !field || field->IsNonDisplay() || !field->IsDisplayed();
}

void xfFieldViewport::ShowProperties()
{
    xfFieldModel* field = GetFieldModel();
    if (!field)
        return;
    xfFormatModel* format = GetOwningFormat();
    xfShowFieldProperties(GetWindow(), field, format ? format->m_Name : QString(), IsValueHidden());
}

void xfFieldViewport::PasteFromClipboard()
{
    xfFieldModel* field = GetFieldModel();
    QWidget* window = GetWindow();
    if (!field || !window)
        return;
    // The cut comes before the insert, so a longer text loses its tail. An empty clipboard ends
    // here and leaves the user's selection as it is.
    const QString text = QGuiApplication::clipboard()->text().left(kClipboardLimit);
    if (text.isEmpty())
        return;
    // The model takes a whole value, not a fragment. For an input field this becomes the window's
    // full text after the insert: "AB" with "CD" pasted at its end gives "ABCD". In the other
    // cases the clipboard text replaces the value.
    QString taken = text;
    if (field->GetControlType() == 1) {
        // An input field: the text goes where the user's selection is.
        if (auto* line = qobject_cast<QLineEdit*>(window)) {
            line->insert(text);
            taken = line->text();
        } else if (auto* edit = qobject_cast<QPlainTextEdit*>(window)) {
            edit->textCursor().insertText(text);
            taken = edit->toPlainText();
        }
    }
    QString stored;
    field->ParseDisplayText(stored, taken);
    // The window keeps what it shows: only the model learns the text.
    field->SetValue(stored, false);
    // Both marks are set without comparing old and new text, so pasting an identical value still
    // counts as a change.
    field->SetChanged(1);
    m_modified = 1;
}

void xfFieldViewport::ShowHelp(int kind)
{
    xfFieldModel* field = GetFieldModel();
    if (!field)
        return;
    if (kind) {
        QString file;
        // A command file that could not be written ends the request; the dialog below is not a
        // fallback for it.
        if (field->WriteHelpCommandFile(file))
            xfSendToHelpAgent(file);
        return;
    }
    // The field's own pages: its format's help would take their place.
    xfShowHelpProperties(GetWindow(), field, nullptr);
}

int xfFieldViewport::OnUnhandledFunctionKey(int key, int modifiers)
{
    xfFieldModel* field = GetFieldModel();
    // A zero leaves the key to the caller. F1 with a modifier, or on a field without help
    // documents, is therefore not taken here.
    if (key != qv::platform::VK_F1 || modifiers != 0 || !field || field->GetHelpDocuments().empty())
        return 0;
    ShowHelp(1);
    return 1;
}

QString xfFieldViewport::GetLinkText()
{
    return xfFieldLinkText(GetFieldModel(), -1);
}

bool xfFieldViewport::HasFileLink()
{
    return xfObjectURL::GetURLType(GetLinkText()) == xfObjectURL::kindHttp;
}

void xfFieldViewport::SaveAs()
{
    const QString link = GetLinkText();
    xfFormatModel* record = GetRecordFormat();
    if (link.isEmpty() || !record)
        return;
    xfLinkedFile file;
    // The link is resolved against the library in the record format's header, which is why a
    // missing record format stops the command earlier.
    if (!xfResolveLinkedFile(link, record->m_header[xfFormatModel::DisplayFileLibrary], file)) {
        xfReportUnsavableLink();
        return;
    }
    xfSaveLinkedFiles(GetWindow(), {file});
}

void xfFieldViewport::SendByMail()
{
    const QString link = GetLinkText();
    xfFormatModel* record = GetRecordFormat();
    if (link.isEmpty() || !record)
        return;
    xfMailLinkedFiles({link}, record->m_header[xfFormatModel::DisplayFileLibrary]);
}

int xfFieldViewport::WriteCustomization(int attribute, bool regenerate)
{
    xfFieldModel* field = GetFieldModel();
    xfFormatModel* format = GetOwningFormat();
    xfFormatModel* record = GetRecordFormat();
    // A missing record, a record without a session and a session of another class all end as null,
    // so the one test below stops them before anything is written.
    auto* session = record ? dynamic_cast<xfQuovane400Session*>(record->GetSession()) : nullptr;
    if (!field || !format || !session)
        return 0;
    xfWaitCursor wait;
    xfAttributeManager manager;
    // Session, language, model and field are set before the first write, because WriteAttribute
    // itself is passed just the attribute, its text and a flag.
    manager.SetSession(session);
    manager.m_language = xfCurrentSessionConfig().QVLANGID;
    manager.SetModel(format);
    manager.m_field = field->m_Name;
    const QString plain = QStringLiteral("T();R();E();");
    int written = manager.WriteAttribute(attribute, plain, QStringLiteral("1"));
    // The search starts at the record format, not at the field's own format, so a subfile in a
    // sibling branch is found too. Without one, this second attribute is left out.
    if (attribute == 2322) {
        // The option's list: the display file's subfile, named as the host
        // files name it.
        if (xfFormatModel* subfile = firstSubfileFormat(*record))
            written += manager.WriteAttribute(2196, QStringLiteral("T();R(%1);E();").arg(xfStripQvPrefix(subfile->m_Name)),
                                              QStringLiteral("1"));
    }
    // The order matters: the attributes are written first, then the display file is refreshed,
    // then the format program runs if asked for, and Enter goes out last. The value of written
    // does not stop these steps.
    manager.RefreshDisplayFile();
    if (regenerate)
        manager.CallFormatProgram();
    SubmitEnter();
    return written;
}

void xfFieldViewport::SetAsTitle()
{
    // The title is the one command here that skips the format program.
    WriteCustomization(3001, false);
}

void xfFieldViewport::SetAsOption()
{
    WriteCustomization(2322, true);
}

void xfFieldViewport::SetAsCommand()
{
    WriteCustomization(2323, true);
}

void xfFieldViewport::IgnoreField()
{
    WriteCustomization(2324, true);
}
