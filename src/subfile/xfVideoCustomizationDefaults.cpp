// Kind 4 of the customisation dialog: the values typed on a screen saved on
// the host as a named set of field defaults.
#include "subfile/xfVideoCustomizationDlg.h"

#include "bars/xfDialogRunner.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfGatewayNames.h"
#include "environment/xfSessionConfig.h"
#include "environment/xfTrace.h"
#include "foundation/xfFileHelpers.h"
#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfResourceStrings.h"
#include "host/ui/xfMessageBox.h"
#include "host/xfQuovane400Response.h"
#include "host/xfQuovane400Session.h"
#include "host/xfXmlHelpers.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "views/xfFormatViewport.h"

#include <QFile>
#include <QGuiApplication>

#include <memory>

namespace {

constexpr int kDuplicateKeyMessage = 57363;
constexpr int kUploadFailedMessage = 61233;

// Accepts ASCII letters and digits only, so one slash, dot or accented letter fails the whole
// text. Empty text fails too, which keeps SaveDefaults from building a path without a job key.
bool lettersAndDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (!((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
              || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))))
            return false;
    return true;
}

// Drops leading white space and keeps trailing blanks. A key padded by PadKeysTo10 stays ten
// characters long, while ten blanks become empty text, which SaveDefaults reads as a key that is
// not set.
QString trimmedFront(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return text.mid(i);
}

// Lets a unique_ptr own the libxml2 document, so each return from SaveDefaults frees it together
// with its nodes.
struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

// The wait cursor while the document is built and sent.
struct WaitCursor {
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

} // namespace

// Adds one child element named after the field, with the field's value as its text. The control
// types in the table and fields without a value are left out; type 53 is written even when empty.
void xfVideoCustomizationDlg::AddFieldDefault(xfFieldModel* field, xmlNodePtr element)
{
    if (!field || !element)
        return;
    static const int kNotSaved[] = {2, 36, 38, 39, 40, 41, 46, 49, 50, 51, 52, 803, 804, 805, 806};
    const int type = field->GetControlType();
    for (int skipped : kNotSaved)
        if (type == skipped)
            return;
    const QString text = field->GetValueText();
    if (text.isEmpty() && type != 53)
        return;
    xmlNodePtr child = xfXmlNewTextChildW(element, nullptr, field->m_Name, text);
    if (!child)
        return;
    // A numeric field of length 6 or 8 counts as a date by its shape alone; other fields need
    // attribute 2197. The entry points to a node owned by the document, so it is valid only while
    // the document lives.
    const bool numericDate =
        field->Def().m_DataType == QLatin1Char('N') && (field->Def().m_Length == 6 || field->Def().m_Length == 8);
    if (numericDate || field->FindAttribute(2197))
        m_dateFields.push_back({field, child});
}

// Mirrors the nesting of the members: a field becomes an element under the parent, a nested format
// an element holding its own members. A nested format of type 2, or whose name starts with an
// asterisk, is skipped with all it contains.
void xfVideoCustomizationDlg::AddFormatDefaults(xfFormatModel* format, xmlNodePtr parent)
{
    if (!format || !parent)
        return;
    for (const auto& member : format->GetMembers()) {
        xfBaseModel* model = member;
        if (!model)
            continue;
        if (model->GetKind() == xfBaseModel::FormatModel) {
            auto* sub = static_cast<xfFormatModel*>(model);
            if (sub->m_Type == 2 || sub->m_Name.startsWith(QLatin1Char('*')))
                continue;
            // If the element could not be made, the null parent ends the recursion at its first
            // test.
            AddFormatDefaults(sub, xfXmlNewTextChildW(parent, nullptr, sub->m_Name, QString()));
        } else if (model->GetKind() == xfBaseModel::FieldModel) {
            AddFieldDefault(static_cast<xfFieldModel*>(model), parent);
        }
    }
}

// The result is a QVDOC root with one element for each answer format that is found and is not of
// type 2 or 6, and the field elements below those.
void xfVideoCustomizationDlg::BuildDefaultsDocument(xmlDocPtr document, xfFormatModel* root)
{
    if (!document || !root)
        return;
    xmlNodePtr top = xmlNewDocNode(document, nullptr, BAD_CAST "QVDOC", nullptr);
    xmlDocSetRootElement(document, top);
    for (const QString& name : root->m_answerFormats) {
        xfFormatModel* format = root->FindFormatByName(name);
        if (!format || format->m_Type == 2 || format->m_Type == 6)
            continue;
        AddFormatDefaults(format, xfXmlNewTextChildW(top, nullptr, format->m_Name, QString()));
    }
}

// Builds and uploads the document once, then sends the request with the code and description from
// the save dialog. It expects the keys as accept leaves them: padded to ten, and blank where not
// ticked.
void xfVideoCustomizationDlg::SaveDefaults()
{
    xfFormatModel* root = m_formatModel ? m_formatModel->GetTopFormat() : nullptr;
    if (!root || root->m_answerFormats.isEmpty())
        return;
    xfQuovane400Session* host = session();
    if (!host)
        return;
    std::unique_ptr<xmlDoc, DocFree> document(xfXmlNewDocument());
    xfDefaultsSaveDialog saveDialog(this);
    QString key;
    QString ifsPath;
    int system = 1;
    bool built = false;
    for (;;) {
        const int chosen = xfRunModalDialog(saveDialog);
        if (chosen != QDialog::Accepted)
            return;
        WaitCursor wait;
        // Runs in the first accepted round only. Document, path, key and system flag are declared
        // outside the loop, so a retry after a duplicate reuses them with the newly typed code and
        // description.
        if (!built) {
            built = true;
            BuildDefaultsDocument(document.get(), root);
            // The date dialog gets the nodes before the document is written to the local file, so
            // a change it makes to a node still reaches the host.
            if (!m_dateFields.empty()) {
                xfDefaultsDateDialog dates(this);
                dates.m_entries = m_dateFields;
                xfRunModalDialog(dates);
            }
            // The host keeps the document under the job's key: letters and
            // digits only make a path there.
            const QString jobKey = root->m_header[xfFormatModel::JobKey].trimmed();
            QString local;
            xfGetTempFileName(local, QStringLiteral("@XF"));
            bool uploaded = false;
            if (lettersAndDigits(jobKey) && !local.isEmpty()) {
                xfTempFileGuard guard(local);
                // Job key 123456 gives /quovane400/temp/123456dft.xml.
                ifsPath = QStringLiteral("/quovane400/temp/%1dft.xml").arg(jobKey);
                if (xfXmlSaveFile(local, document.get()) > 0) {
                    QFile::setPermissions(local, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
                    uploaded = host->PutFileInIFS(local, ifsPath, 0) == 1;
                }
            } else {
                xfTrace(QStringLiteral("SaveDefaults: refused the job key %1").arg(jobKey));
            }
            if (!uploaded) {
                // Without the document the host would store a set under no
                // key: nothing is sent.
                xfShowMessageBox(this, xfLoadResourceString(kUploadFailedMessage, "Si è verificato un errore nel trasferimento del file"),
                                 xfMbOk | xfMbIconError);
                return;
            }
            key = xfDefaultsKeyOf(m_displayFile.trimmed(), root->m_answerFormats);
            // A single key with text left turns system to 0; it stays 1 when all four are blank.
            for (QString* k : {&m_language, &m_company, &m_group, &m_user}) {
                *k = trimmedFront(*k);
                if (!k->isEmpty())
                    system = 0;
            }
        }
        host->SaveDefaults(xfCurrentSessionConfig(), m_user, m_company, m_group, m_language, key,
                           saveDialog.m_code, saveDialog.m_description, system, ifsPath);
        const QByteArray answer = host->GetBody();
        xfQuovane400Response response;
        response.DecodeHostResponseBuffer(answer.constData(), answer.size());
        if (response.m_action != QLatin1String("ERROR")) {
            host->RemoveIFSObject(ifsPath);
            return;
        }
        // Only the duplicate key code leads to another round. The uploaded document stays on the
        // host for it, since the next request names the same path.
        if (response.m_errorCodeText.trimmed() != QLatin1String("DFTADDEERR"))
            return;
        xfShowMessageBox(this,
                         xfLoadResourceString(kDuplicateKeyMessage,
                                  "Impossibile aggiungere il default, chiave duplicata.\nProvare a modificare il codice."),
                         xfMbOk | xfMbIconError);
    }
}
