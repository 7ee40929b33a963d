/*
 * Runs the document commands that work on a document's job or root format: the report export, the
 * customisation dialog and the recorded synchronisations. A synchronisation starts as a 7200 rule
 * of the root format, becomes a key sent to the host, comes back as an XML file and ends as
 * records in the environment's groups. One static object serves all documents, so its two "last"
 * members describe the latest command of whichever document ran it.
 */
#include "shell/xfDocumentCommands.h"

#include "environment/ui/xfSyncGroups.h"
#include "environment/xfSyncInfo.h"
#include "environment/xfTrace.h"
#include "foundation/CBase64Coder.h"
#include "foundation/xfFileHelpers.h"
#include "host/xfQuovane400Session.h"
#include "host/xfXmlHelpers.h"
#include "model/xfAttributeList.h"
#include "model/xfFormatModel.h"
#include "queries/core/xfSnaprepExportDataModel.h"
#include "shell/xfDoc.h"
#include "subfile/xfVideoCustomizationDlg.h"

#include <QApplication>

#include <memory>

void xfDocumentCommands::ExportReport(xfDoc& document)
{
    m_lastReportFolder = xfSnaprepExportDataModel::ExportJob(document.GetJobModel());
}

bool xfDocumentCommands::Offers(int command) const
{
    // The report product's export is written but the product is not started
    // yet: "Snaprep" waits for it.
    switch (command) {
    case xfDoc::CmdLanguage:
    case xfDoc::CmdObjectAttributes:
    case xfDoc::CmdTabs:
    case xfDoc::CmdAddColumns: return true;
    // Both ends belong to the range, 10100 to 10200; "Snaprep" (9224) lies outside it and is
    // answered with false.
    default: return command >= xfDoc::CmdSyncFirst && command <= xfDoc::CmdSyncLast;
    }
}

void xfDocumentCommands::RunSyncCommand(xfDoc& document, int index)
{
    xfFormatModel* root = document.GetRootFormat();
    // A missing root, a missing session or one of another class all give null here, and the
    // command ends without effect.
    auto* host = root ? dynamic_cast<xfQuovane400Session*>(root->GetSession()) : nullptr;
    if (!host)
        return;
    xfAttributeRefList rules;
    root->FindAttributes(7200, rules);
    if (index < 0 || index >= rules.GetSize())
        return;
    const xfAttribute& rule = *rules.GetAt(index);
    QString condition, value, event;
    rule.SplitRule(condition, value, event);
    // The rule's value must hold a name and a remainder parted by "::"; without the separator no
    // key can be built.
    const qsizetype separator = value.indexOf(QStringLiteral("::"));
    if (separator < 0)
        return;
    const QString displayFile = root->m_header[xfFormatModel::DisplayFileName];
    // The key has fixed columns: two names cut or padded to ten characters, then the remainder
    // from position 20. Display file "ORDERS" with value "CUST::A1" gives "ORDERS" and four
    // blanks, "CUST" and six blanks, then "A1".
    const QString key = displayFile.left(10).leftJustified(10, QLatin1Char(' '))
        + value.left(separator).left(10).leftJustified(10, QLatin1Char(' ')) + value.mid(separator + 2);
    QString file;
    xfGetTempFileName(file, QStringLiteral("@QV"));
    if (file.isEmpty())
        return;
    const xfTempFileGuard guard(file);
    // The answer arrives through the file, so this call has to come before the parse. A rule with
    // sequence 4999 sends 1, one with 5000 sends 0.
    host->GetDefaults(root->m_header[xfFormatModel::DisplayFileLibrary], rule.m_user, rule.m_group, rule.m_language,
                      rule.m_company, key, QString(), QString(), rule.m_sequence < 5000 ? 1 : 0, file, 1);

    // The pointer owns the whole tree; top, part and child point into it and are valid only while
    // it lives. An unreadable file leaves it null and ends the command below.
    std::unique_ptr<xmlDoc, xfXmlDocDeleter> answer(xfXmlParseFile(file));
    const xmlNode* top = answer ? xmlDocGetRootElement(answer.get()) : nullptr;
    if (!top || top->type != XML_ELEMENT_NODE || xfXmlStrCmp(top->name, "QVDOC") != 0)
        return;
    const xfFormatModel* active = root->GetActiveFormat();
    QString activeDisplayFile = active ? active->m_header[xfFormatModel::DisplayFileName] : QString();
    // Without an active format, or with one that names no display file, the records carry the
    // root's display file.
    if (activeDisplayFile.isEmpty())
        activeDisplayFile = displayFile;
    const QString groupKey = root->m_header[xfFormatModel::JobKey];
    // The documents stand under the answer's head, each Base64 in an
    // ENCODEDXML element.
    for (const xmlNode* part = top->children; part; part = part->next) {
        if (part->type != XML_ELEMENT_NODE)
            continue;
        for (const xmlNode* child = part->children; child; child = child->next) {
            if (child->type != XML_ELEMENT_NODE || xfXmlStrCmp(child->name, "ENCODEDXML") != 0)
                continue;
            const QByteArray text = xfXmlNodeGetContentW(child).toLatin1();
            CBase64Coder coder;
            // A damaged document is left out rather than read in part.
            if (!coder.Decode(text.constData(), text.size()))
                continue;
            std::shared_ptr<xfSyncInfo> record = xfParseSyncDocument(coder.DecodedBytes());
            if (!record)
                continue;
            // The job key and display file are filled in before the record is handed to the
            // groups, since the document itself does not supply them here.
            record->m_groupKey = groupKey;
            record->m_dataDisplay = activeDisplayFile;
            xfSyncInfoGroups::AddSyncInfo(record);
            xfTrace(QStringLiteral("synchronisation %1 loaded for %2").arg(record->m_name, groupKey));
        }
        // Reached at the first element under the root, the answer's head; text nodes before it
        // were skipped above, and later elements are not read.
        break;
    }
}

void xfDocumentCommands::OpenCustomization(xfDoc& document, int mode)
{
    xfFormatModel* root = document.GetRootFormat();
    if (!root)
        return;
    auto* dialog = new xfVideoCustomizationDlg(QApplication::activeWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The keys are filled in before the dialog is shown. open() returns at once, so the command
    // ends while the dialog is still up, and the guarded pointer turns null when it deletes
    // itself.
    dialog->FillKeys(root, root->m_answerFormats, mode);
    m_lastCustomization = dialog;
    dialog->open();
}

void xfInstallDocumentCommands()
{
    // The object is static because the services keep just its address; a second call installs the
    // same object again.
    static xfDocumentCommands commands;
    xfSetDocumentCommandServices(&commands);
}
