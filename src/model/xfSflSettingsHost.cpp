// Stored subfile settings on the host: downloading and reading an entry,
// saving one through the host program, deleting one with its rule.
#include "model/xfSflSettingsManager.h"

#include "environment/xfGatewayNames.h"
#include "foundation/CBase64Coder.h"
#include "foundation/xfFileHelpers.h"
#include "host/xfEncodedFileRequest.h"
#include "host/xfQuovane400Response.h"
#include "host/xfQuovane400Session.h"
#include "host/xfXmlHelpers.h"
#include "model/xfAttributeManager.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "environment/xfTrace.h"
#include "model/xfSflSetting.h"

#include <QFile>

#include <memory>

namespace {

using DocHandle = std::unique_ptr<xmlDoc, xfXmlDocDeleter>;

// Accepts a null node, so callers can pass the result of a failed lookup unchecked. The type is
// tested as well as the name because text nodes share the sibling lists walked here.
bool isElement(const xmlNode* node, const char* name)
{
    return node && node->type == XML_ELEMENT_NODE && xfXmlStrCmp(node->name, name) == 0;
}

// Skips text and comments between elements, so indentation in the document does not matter. A null
// or childless node gives null.
const xmlNode* firstElementChild(const xmlNode* node)
{
    for (const xmlNode* child = node ? node->children : nullptr; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE)
            return child;
    return nullptr;
}

// Looks at direct children only. When several have the name, the first one in document order is
// taken.
const xmlNode* childNamed(const xmlNode* node, const char* name)
{
    for (const xmlNode* child = node ? node->children : nullptr; child; child = child->next)
        if (isElement(child, name))
            return child;
    return nullptr;
}

// The element named `path[0]` under the root named "QVDOC", then
// `path[1]` under it, and so on; null when one is missing.
const xmlNode* findPath(xmlDocPtr doc, std::initializer_list<const char*> path)
{
    const xmlNode* node = doc ? xmlDocGetRootElement(doc) : nullptr;
    // The root is checked apart from the path, so {"QVHEAD", "SETTINGS"} stands for QVDOC, QVHEAD,
    // SETTINGS. The node found belongs to the document and is valid only while the caller keeps
    // that document.
    if (!isElement(node, "QVDOC"))
        return nullptr;
    for (const char* name : path) {
        node = childNamed(node, name);
        if (!node)
            return nullptr;
    }
    return node;
}

// Failure and empty input both come back as an empty array; ReadSettingsText and ReadFilterRows
// return at once on that.
QByteArray decodeBase64(const QString& text)
{
    CBase64Coder coder;
    const QByteArray latin = text.toLatin1();
    // A damaged document is left unread rather than read in part.
    if (!coder.Decode(latin.constData(), latin.size()))
        return QByteArray();
    return coder.DecodedBytes();
}

// The format whose header carries the display file's name and library: the parent when there is
// one, otherwise the model itself. The model must not be null.
const xfFormatModel* displayFileOwner(const xfFormatModel* model)
{
    const xfFormatModel* parent = model->GetParentFormat();
    return parent ? parent : model;
}

} // namespace

// Null when there is no model, and also when the model's session is missing or of another class. A
// non-null result therefore proves that m_model is set, which SaveSettingsOnHost, DeleteHostRules
// and DeleteHostSettingsFile rely on.
xfQuovane400Session* xfSflSettingsManager::session() const
{
    return m_model ? dynamic_cast<xfQuovane400Session*>(m_model->GetSession()) : nullptr;
}

// Works on the setting passed in, not on m_setting. Every early return is silent and leaves
// m_text, m_description and the list as they were, so a caller cannot tell a failed download from
// an entry without content.
void xfSflSettingsManager::LoadSettings(xfSflSetting* setting, int mode, xfFilterFieldRows* list)
{
    if (!m_model || !setting || setting->m_value.isEmpty())
        return;
    const xfFormatModel* parent = m_model->GetParentFormat();
    xfQuovane400Session* host = session();
    if (!parent || !host)
        return;
    const QString key = BuildSettingsKey(parent->m_header[xfFormatModel::DisplayFileName], m_model->m_Name,
                                         setting->m_value);
    QString file;
    xfGetTempFileName(file, QStringLiteral("@QV"));
    if (file.isEmpty())
        return;
    xfTempFileGuard guard(file);
    const xfAttribute& a = setting->m_attribute;
    // Sequences below 5000 pass 1 and those from 5000 up pass 0. DeleteHostSettingsFile uses the
    // same split, so an entry is looked for in the same way when it is read and when it is
    // deleted.
    host->GetDefaults(parent->m_header[xfFormatModel::DisplayFileLibrary], a.m_user, a.m_group, a.m_language,
                      a.m_company, key, QString(), QString(), a.m_sequence < 5000 ? 1 : 0, file, 1);
    ReadEncodedSettings(file, mode, list);
}

void xfSflSettingsManager::ReadEncodedSettings(const QString& fileName, int mode, xfFilterFieldRows* list)
{
    DocHandle doc(xfXmlParseFile(fileName));
    // A file that could not be parsed gives no root, and the method then ends without reading
    // anything.
    const xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!isElement(root, "QVDOC"))
        return;
    // The name of this element is not checked; the encoded documents are expected directly below
    // the root's first element, whatever it is called.
    const xmlNode* first = firstElementChild(root);
    for (const xmlNode* child = first ? first->children : nullptr; child; child = child->next) {
        if (!isElement(child, "ENCODEDXML"))
            continue;
        const QByteArray document = decodeBase64(xfXmlNodeGetContentW(child));
        // Mode 1 without a list reads nothing; every other mode is read as settings text. With
        // several encoded documents, filter rows add up in the list, while settings text is
        // overwritten by the later one.
        if (mode == 1) {
            if (list)
                ReadFilterRows(document, *list);
        } else {
            ReadSettingsText(document);
        }
    }
}

void xfSflSettingsManager::ReadSettingsText(const QByteArray& document)
{
    if (!m_model || document.isEmpty())
        return;
    DocHandle doc(xfXmlParseMemory(document.constData(), document.size()));
    const xmlNode* settings = findPath(doc.get(), {"QVHEAD", "SETTINGS"});
    // The nodes belong to doc, so it has to stay alive until the loop ends. A missing path gives
    // null and the loop does not run.
    for (const xmlNode* setting = settings ? settings->children : nullptr; setting; setting = setting->next) {
        if (!isElement(setting, "SETTING"))
            continue;
        // Each SETTING replaces the description, but the text is replaced only where an S element
        // exists. With several of either, the last one wins.
        m_description = xfXmlGetPropW(setting, "Description");
        for (const xmlNode* s = setting->children; s; s = s->next)
            if (isElement(s, "S"))
                m_text = xfXmlNodeGetContentW(s);
    }
}

// Appends to the list without clearing it, so a caller that wants only this document's rows has to
// pass an empty list.
void xfSflSettingsManager::ReadFilterRows(const QByteArray& document, xfFilterFieldRows& list)
{
    if (!m_model || document.isEmpty())
        return;
    DocHandle doc(xfXmlParseMemory(document.constData(), document.size()));
    const xmlNode* rows = findPath(doc.get(), {"QVHEAD", "ROWS"});
    for (const xmlNode* row = rows ? rows->children : nullptr; row; row = row->next) {
        if (!isElement(row, "ROW"))
            continue;
        xfFilterFieldRow fields;
        for (const xmlNode* cell = row->children; cell; cell = cell->next) {
            // Any element inside a ROW counts as a field, whatever its name; only text and other
            // node kinds are skipped.
            if (cell->type != XML_ELEMENT_NODE)
                continue;
            auto field = std::make_unique<xfFilterField>();
            // One attribute fills both names. It is the same "O" under which WriteTest writes a
            // field's name.
            field->m_name = field->m_secondName = xfXmlGetPropW(cell, "O");
            // Only the first letter counts and it must be a capital: "Y" and "YES" give 1, "y" and
            // "N" give 0.
            field->m_advanced = xfXmlGetPropW(cell, "A").startsWith(QLatin1Char('Y')) ? 1 : 0;
            field->m_condition = xfXmlNodeGetContentW(cell);
            fields.push_back(std::move(field));
        }
        // A ROW without cells is still added, as an empty row, so the list keeps the document's
        // row count and order.
        list.push_back(std::move(fields));
    }
}

QByteArray xfSflSettingsManager::BuildSaveRequest(int kind, bool forUser, const QString& company,
                                                  const QString& language, const QString& group,
                                                  const QString& user, const QString& localFile, bool isDefault)
{
    // Kind 2 selects the filter actions and any other kind the settings actions. For example, kind
    // 2 with forUser false gives QVWRTCSFLSFLT, and kind 1 with forUser true gives QVWRTSFLSATR.
    const char* action = kind == 2 ? (forUser ? "QVWRTSFLSFLT" : "QVWRTCSFLSFLT")
                                   : (forUser ? "QVWRTSFLSATR" : "QVWRTCSFLSATR");
    // The owner values go out as user, company, group, language, which is not the order of this
    // method's own parameters. All are strings, so a swapped pair would still compile.
    return xfBuildEncodedFileRequest(user, company, group, language, QString::fromLatin1(action),
                                     {{QStringLiteral("DEFAULT"), isDefault ? QStringLiteral("1") : QStringLiteral("0")}},
                                     localFile);
}

// Builds the request, writes it to a local temporary file, uploads that to the host and calls the
// host program on it. The model is changed only after the program's answer has been accepted, so a
// failure at any step leaves the local settings as they were.
int xfSflSettingsManager::SaveSettingsOnHost(int kind, bool forUser, const QString& company,
                                             const QString& language, const QString& group, const QString& user,
                                             const QString& name, const QString& localFile, bool isDefault)
{
    xfQuovane400Session* host = session();
    if (!host)
        return 0;
    const xfFormatModel* owner = displayFileOwner(m_model);
    const QString library = owner->m_header[xfFormatModel::DisplayFileLibrary];
    const QString displayFile = owner->m_header[xfFormatModel::DisplayFileName];
    const int ccsid = owner->m_ccsid;
    const QString format = xfStripQvPrefix(m_model->m_Name);
    // The path depends only on the job key, so settings and filters of one job use the same host
    // file. That is one reason it is removed again after each save.
    const QString hostPath = QStringLiteral("/quovane400/temp/stg%1.xml").arg(owner->m_header[xfFormatModel::JobKey]);

    QByteArray request = BuildSaveRequest(kind, forUser, company, language, group, user, localFile, isDefault);
    if (request.isEmpty())
        return 0;
    QString requestFile;
    xfGetTempFileName(requestFile, QStringLiteral("@XF"));
    if (requestFile.isEmpty())
        return 0;
    xfTempFileGuard guard(requestFile);
    {
        // The inner block closes the file, and so flushes it, before the upload reads it.
        QFile out(requestFile);
        // A short write counts as a failure too; otherwise a cut-off request could be uploaded.
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(request) != request.size()) {
            xfTrace(QStringLiteral("SaveSettingsOnHost: cannot write %1").arg(requestFile));
            return 0;
        }
    }
    if (host->PutFileInIFS(requestFile, hostPath, 0) != 1) {
        // A broken upload may have left part of the file on the host.
        host->RemoveIFSObject(hostPath);
        return 0;
    }

    // Every value is a quoted CL literal: apostrophes doubled.
    const QString command = QStringLiteral("CALL QSSFLSTGS PARM('%1' '%2' '%3' '%4' '%5')")
                                .arg(xfQuoteLiteralText(library), xfQuoteLiteralText(displayFile),
                                     xfQuoteLiteralText(format), xfQuoteLiteralText(name),
                                     xfQuoteLiteralText(hostPath));
    // From here on there is no early return: every outcome has to reach the removal of the host
    // file below.
    int stored = 0;
    if (host->ExecuteCommand(command, QString()) == 1) {
        xfQuovane400Response response;
        const QByteArray answer = host->GetBody();
        const int action = response.DecodeHostResponseBuffer(answer.constData(), answer.size());
        const QString result = response.m_commandResult;
        const qsizetype semi = result.indexOf(QLatin1Char(';'));
        if (action == xfActionProceed && semi >= 0) {
            // The answer has the form sequence, semicolon, value: "12;ABC" gives sequence 12 and
            // value "ABC". Only the first semicolon separates, so the value may contain more of
            // them. An answer without one is not taken as stored.
            const int sequence = int(xfWideToInt(result.left(semi)));
            const QString value = result.mid(semi + 1);
            // The replaced entry leaves the model only now that the host has accepted the new one.
            // Afterwards this manager has no setting, so a following DeleteSettings returns 0.
            if (m_setting) {
                m_model->RemoveSflSetting(m_setting, kind == 2 ? 0 : 1);
                m_setting = nullptr; // removed from the model's list
            }
            m_model->StoreSflSetting(company, language, group, user, sequence, name, value, isDefault ? 1 : 0,
                                     kind == 2);
            // Has to follow StoreSflSetting, so that the rebuilt list can take in the new entry.
            if (kind == 2)
                m_model->BuildFilterList();
            host->UpdateDisplayFileDescription(library, displayFile, ccsid);
            stored = 1;
        }
    }
    host->RemoveIFSObject(hostPath);
    return stored;
}

int xfSflSettingsManager::DeleteSettings()
{
    if (!m_model || !m_setting)
        return 0;
    // Both results are fetched before they are combined, so the settings file is deleted even when
    // deleting the rule failed. Writing the calls directly around && would skip the second one.
    // The model's own list is not changed here.
    const int rules = DeleteHostRules();
    const int file = DeleteHostSettingsFile();
    return rules && file ? 1 : 0;
}

// An empty array means there is nothing to send: no model, no setting, or a document that could
// not be built. DeleteHostRules checks for it before posting.
QByteArray xfSflSettingsManager::BuildDeleteRuleRequest() const
{
    if (!m_model || !m_setting)
        return {};
    const xfFormatModel* owner = displayFileOwner(m_model);
    const xfAttribute& a = m_setting->m_attribute;
    DocHandle doc(xfXmlNewDocument());
    if (!doc)
        return {};
    xmlNodePtr root = xfXmlNewDocNode(doc.get(), nullptr, "QVDOC", nullptr);
    // From here the tree belongs to the document and is freed with it, so no return below needs to
    // free nodes.
    xmlDocSetRootElement(doc.get(), root);
    xmlNodePtr head = xfXmlNewChild(root, nullptr, "QVHEAD", QString());
    // The action follows the sequence: 4999 still gives QVDELATR, 5000 gives QVDELCATR.
    xfXmlNewTextChildA(head, nullptr, "ACTION", a.m_sequence > 4999 ? "QVDELCATR" : "QVDELATR");
    const std::pair<const char*, QString> owners[] = {
        {"XFCOMP", a.m_company}, {"XFLANG", a.m_language}, {"XFGRP", a.m_group}, {"XFUSER", a.m_user}};
    // Owner values that are empty are left out altogether instead of being sent as empty elements.
    for (const auto& [element, value] : owners)
        if (!value.isEmpty())
            xfXmlNewTextChild(head, nullptr, element, value);
    xfXmlNewTextChild(head, nullptr, "DSPFLIB", owner->m_header[xfFormatModel::DisplayFileLibrary]);
    xfXmlNewTextChild(head, nullptr, "XDSPFN", owner->m_header[xfFormatModel::DisplayFileName]);
    // The format goes out without its prefix, as it does in the command that saves an entry.
    xfXmlNewTextChild(head, nullptr, "XFFMTN", xfStripQvPrefix(m_model->m_Name));
    xfXmlNewTextChild(head, nullptr, "XFATYP", QString::number(a.m_identifier));
    xfXmlNewTextChild(head, nullptr, "XFSEQA", QString::number(a.m_sequence));
    xfXmlNewTextChild(head, nullptr, "XFRULE", a.m_rule);
    QByteArray buffer;
    if (xfXmlDocumentToBuffer(doc.get(), buffer) <= 0)
        return {};
    return buffer;
}

int xfSflSettingsManager::DeleteHostRules()
{
    xfQuovane400Session* host = session();
    if (!host || !m_setting)
        return 0;
    QByteArray body = BuildDeleteRuleRequest();
    if (body.isEmpty() || host->Post(body) <= 0)
        return 0;
    const QByteArray answer = host->GetBody();
    xfQuovane400Response response;
    // A successful post is not enough; the host's decoded answer must also say to proceed.
    if (response.DecodeHostResponseBuffer(answer.constData(), answer.size()) != xfActionProceed)
        return 0;
    const xfFormatModel* owner = displayFileOwner(m_model);
    const xfFormatModel* parent = m_model->GetParentFormat();
    // Done only after a confirmed deletion, with library, name and character set all taken from
    // the same format, just as after a save.
    host->UpdateDisplayFileDescription(owner->m_header[xfFormatModel::DisplayFileLibrary],
                                       owner->m_header[xfFormatModel::DisplayFileName],
                                       (parent ? parent : m_model)->m_ccsid);
    return 1;
}

int xfSflSettingsManager::DeleteHostSettingsFile()
{
    xfQuovane400Session* host = session();
    if (!host || !m_setting)
        return 0;
    const xfFormatModel* owner = displayFileOwner(m_model);
    const xfAttribute& a = m_setting->m_attribute;
    // Must be built from the same parts as the key in LoadSettings, or another entry would be
    // addressed. Unlike there, a model without a parent is accepted and supplies the display-file
    // name itself.
    const QString key = BuildSettingsKey(owner->m_header[xfFormatModel::DisplayFileName], m_model->m_Name,
                                         m_setting->m_value);
    // Any positive answer is reduced to 1, anything else to 0.
    return host->DeleteDefaults(owner->m_header[xfFormatModel::DisplayFileLibrary], a.m_user, a.m_company,
                                a.m_group, a.m_language, key, QString(), QString(), a.m_sequence < 5000 ? 1 : 0,
                                QString()) > 0
        ? 1
        : 0;
}
