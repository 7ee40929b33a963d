/*
 * Turns a cached display-file container into a tree of format and field models under a root the
 * caller owns. ParseFile gets the unpacked XML from a cache shared by the process, finds the
 * DSPFILE element and descends through CHILDREN and ATTRS elements. Formats can hold further
 * formats, so ParseFormat, ParseChildren and ParseChild call each other in turn, while fields end
 * a branch. An XML attribute that is absent leaves the model's present value, so defaults come
 * from the models. Layout and subfile links follow once the tree is complete. SetCachePaths and
 * GetHostTimestamp serve the download step, which needs the cache path and the host's stamp before
 * it parses.
 */
#include "model/xfDisplayFile.h"

#include "environment/xf400EnvironmentControl.h"
#include "foundation/ZDFFile.h"
#include "environment/xfGatewayNames.h"
#include "host/xfXmlHelpers.h"
#include "model/xfAttribute.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfModelServices.h"
#include "model/xfSubfileModel.h"
#include "platform/FileReadCache.h"
#include "platform/Seams.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstring>
#include <memory>

namespace {

// A button field (59) whose display rules (2041) carry indicator
// conditions is a two-state button: it is marked conditioned and keeps
// those conditions, in the order of its rules, for its lamp and pressed
// look. Other fields are left unmarked: the answer's data rules read the
// mark of edit, text and check-box fields for a purpose of their own.
void markConditioned(xfFieldModel& field)
{
    if (field.GetControlType() != 59)
        return;
    QStringList conditions;
    for (const auto& attribute : field.GetAttributes()) {
        if (!attribute || attribute->m_identifier != 2041)
            continue;
        // SplitRule fills three texts; value and event are dropped here, and a rule without a
        // condition adds nothing to the list.
        QString condition, value, event;
        attribute->SplitRule(condition, value, event);
        if (!condition.trimmed().isEmpty())
            conditions << condition.trimmed();
    }
    if (conditions.isEmpty())
        return;
    field.SettingsW().m_definitionFlags |= xfFieldModel::kConditionedDefinition;
    field.RareW().m_conditionTexts = conditions;
}

// Accepts null and answers false, so callers can pass the result of a child search straight in.
// The element test comes first because text nodes carry a name too.
bool named(const xmlNode* node, const char* name)
{
    return node && node->type == XML_ELEMENT_NODE && node->name
        && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// Comments and processing instructions count as blank along with whitespace text, so they can
// stand between elements without disturbing the "first child" tests below. Whitespace inside a
// CDATA section is blank as well.
bool isBlank(const xmlNode* node)
{
    if (!node)
        return true;
    if (node->type == XML_COMMENT_NODE || node->type == XML_PI_NODE)
        return true;
    return (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) && xmlIsBlankNode(const_cast<xmlNode*>(node));
}

// The search starts at the node given, not after it. Loops must therefore pass node->next to move
// on; passing the current element would return it again without end.
xmlNodePtr nextNonBlank(xmlNodePtr node)
{
    while (node && isBlank(node))
        node = node->next;
    return node;
}

xmlNodePtr firstNonBlankChild(xmlNodePtr node)
{
    return node ? nextNonBlank(node->children) : nullptr;
}

// `out` is overwritten even when the attribute is missing, and is then null. Callers that want to
// keep an earlier value read into a scratch text and copy it on true. An attribute that is present
// but empty counts as found as long as its text is not null.
bool prop(xmlNodePtr node, const char* name, QString& out)
{
    out = xfXmlGetPropW(node, name);
    return !out.isNull();
}

int intProp(xmlNodePtr node, const char* name, int fallback)
{
    const QString text = xfXmlGetPropW(node, name);
    if (text.isNull())
        return fallback;
    return int(xfWideToInt(text));
}

// Style words can use the top bit, so the text is read as unsigned first: "2147483648" would not
// fit an int. Text that toUInt refuses, such as one with a minus sign, goes through xfWideToInt,
// and the cast keeps the bit pattern of a negative result.
quint32 unsignedProp(xmlNodePtr node, const char* name, quint32 fallback)
{
    const QString text = xfXmlGetPropW(node, name).trimmed();
    if (text.isNull())
        return fallback;
    bool ok = false;
    const quint32 v = text.toUInt(&ok, 10);
    return ok ? v : quint32(xfWideToInt(text));
}

// Starts from the keys the model already has, so an element that names just one owner changes that
// one and keeps the other three. SetOwnerKeys takes the group before the user, unlike the order in
// which they are read here.
void readOwners(xmlNodePtr node, xfBaseModel* model)
{
    QString company = model->GetCompany();
    QString language = model->GetLanguage();
    QString user = model->GetUser();
    QString group = model->GetGroup();
    QString v;
    if (prop(node, "XFC", v))
        company = v;
    if (prop(node, "XFL", v))
        language = v;
    if (prop(node, "XFU", v))
        user = v;
    if (prop(node, "XFG", v))
        group = v;
    model->SetOwnerKeys(company, language, group, user);
}

void trace(const QString& line)
{
    xfGetModelServices().Trace(line);
}

} // namespace

xfDisplayFile::xfDisplayFile(const QString& library, const QString& name)
    : m_library(library)
    , m_name(name)
{
}

xfDisplayFile::~xfDisplayFile()
{
    // The path is set during ExtractDefinition and emptied before it returns normally, so a file
    // is left to remove here only when unpacking was cut short, for instance by an exception.
    if (!m_documentPath.isEmpty())
        QFile::remove(m_documentPath);
}

bool xfDisplayFile::SetCachePaths()
{
    // Emptied first, so after a failure GetContainerPath gives an empty text and not the path of
    // an earlier name.
    m_containerPath.clear();
    // Both names are checked before they become part of a path or a folder is made from them.
    if (!xfIsValidIbmiName(m_library) || !xfIsValidIbmiName(m_name)) {
        trace(QStringLiteral("xfDisplayFile: refused the display-file name %1/%2").arg(m_library, m_name));
        return false;
    }
    const QString base = xfGetEnvironment()->GetUserXmlDirectory();
    if (base.isEmpty())
        return false;
    const QString folder = base + QLatin1Char('/') + m_library;
    // mkpath also succeeds when the folder exists, so this can run on each load.
    if (!QDir().mkpath(folder))
        return false;
    m_containerPath = folder + QLatin1Char('/') + m_name + QStringLiteral(".zdf");
    return true;
}

// Returns 0 for an answer that is not XML, has another structure or holds an impossible date. Load
// takes 0 as "stamp unknown" and then does not treat the cached copy as current.
qint64 xfDisplayFile::GetHostTimestamp(const QByteArray& answer) const
{
    xmlDocPtr doc = xfXmlParseMemory(answer.constData(), answer.size());
    if (!doc)
        return 0;
    qint64 stamp = 0;
    xmlNodePtr root = xmlDocGetRootElement(doc);
    // QVHEAD has to be the first child of QVDOC that is not blank; a later one is not looked for.
    xmlNodePtr head = named(root, "QVDOC") ? firstNonBlankChild(root) : nullptr;
    if (named(head, "QVHEAD")) {
        QString date, time;
        bool hasDate = false, hasTime = false;
        for (xmlNodePtr n = head->children; n; n = n->next) {
            if (named(n, "DSPFDATE")) {
                date = xfXmlNodeGetContentW(n).trimmed();
                hasDate = true;
            } else if (named(n, "DSPFTIME")) {
                time = xfXmlNodeGetContentW(n).trimmed();
                hasTime = true;
            }
        }
        if (hasDate && hasTime && date.size() >= 6 && time.size() >= 6) {
            // The date is read as YYMMDD with the year in 20xx, the time as HHMMSS: "240315" and
            // "093005" give 15 March 2024, 09:30:05 local time. Characters after the sixth are
            // ignored.
            const QDate d(2000 + date.mid(0, 2).toInt(), date.mid(2, 2).toInt(), date.mid(4, 2).toInt());
            const QTime t(time.mid(0, 2).toInt(), time.mid(2, 2).toInt(), time.mid(4, 2).toInt());
            const QDateTime local(d, t);
            // toInt gives 0 for text that is not a number, and month or day 0 makes the date
            // invalid, so the stamp stays 0.
            if (local.isValid())
                stamp = local.toSecsSinceEpoch();
        }
    }
    xmlFreeDoc(doc);
    return stamp;
}

std::shared_ptr<const QByteArray> xfDisplayFile::ExtractDefinition(const QString& containerPath)
{
    // The unpacked document lives only while it is read, in the client's
    // private temporary folder.
    const QString temp = qv::platform::clientTempFolder();
    if (temp.isEmpty())
        return nullptr;
    {
        // Opening the temporary file reserves a unique name. The inner block closes it again
        // before the container writes to that path, and auto-removal is off so that the end of the
        // block does not delete it.
        QTemporaryFile placeholder(temp + QStringLiteral("/@XFXXXXXX.xml"));
        placeholder.setAutoRemove(false);
        if (!placeholder.open())
            return nullptr;
        m_documentPath = placeholder.fileName();
    }
    std::shared_ptr<const QByteArray> document;
    {
        ZDFFile container;
        if (container.Open(containerPath, ZDFFile::modeRead)) {
            QFile::remove(m_documentPath);
            // A result of 0 or less leaves `document` null, which ParseFile reports as 0.
            if (container.ExtractContent(m_documentPath) > 0) {
                QFile unpacked(m_documentPath);
                if (unpacked.open(QIODevice::ReadOnly))
                    document = std::make_shared<const QByteArray>(unpacked.readAll());
            }
            container.Close();
        }
    }
    // Runs whether or not unpacking worked. The text has been copied to memory by now, and
    // clearing the path leaves the destructor nothing to do.
    QFile::remove(m_documentPath);
    m_documentPath.clear();
    return document;
}

int xfDisplayFile::ParseFile(const QString& containerPath, xfFormatModel* root)
{
    if (!root)
        return 0;
    // Each format the host names is read from its container: the unpacked
    // definition is kept for each state of the container on disk, since
    // unpacking it (a password-protected archive inside) costs more than
    // the rest of showing the format.
    static qv::platform::TypedFileReadCache<QByteArray> unpacked;
    // The loader ignores the bytes the cache hands it, because ZDFFile opens a container by its
    // path.
    const auto read = unpacked.readOrRetry(containerPath, [&](const QByteArray&) { return ExtractDefinition(containerPath); });
    const std::shared_ptr<const QByteArray> document = read.parsed;

    // Help documents and layout signatures of an earlier definition are dropped before the outcome
    // is known, so they are gone even when this call returns 0.
    if (root->ownedParts())
        root->ownedParts()->m_helpDocuments.clear();
    root->m_laidOutSignatures.clear();

    int result = 0;
    if (document) {
        // The definition's stamp is the container's modification time.
        const qint64 stamp = QFileInfo(containerPath).lastModified().toSecsSinceEpoch();
        // The 64-bit stamp is split into its low half [0] and high half [1]: 1700000000 gives
        // 1700000000 and 0, while 4294967301 gives 5 and 1. It is set before the XML is parsed, so
        // a document that fails to parse still leaves it on the root.
        root->m_displayFileTime[0] = int(quint32(quint64(stamp) & 0xffffffffu));
        root->m_displayFileTime[1] = int(quint32(quint64(stamp) >> 32));
        if (xmlDocPtr doc = xfXmlParseMemory(document->constData(), document->size())) {
            xmlNodePtr dspf = nullptr;
            for (xmlNodePtr n = xmlDocGetRootElement(doc); n && !dspf; n = n->next)
                if (named(n, "DSPFILE"))
                    dspf = n;
            if (dspf) {
                // The root takes its own properties from the DSPFILE element, by the same routine
                // that nested formats use.
                ParseFormatProperties(dspf, root);
                for (xmlNodePtr child = nextNonBlank(dspf->children); child; child = nextNonBlank(child->next)) {
                    if (named(child, "CHILDREN")) {
                        for (xmlNodePtr c = firstNonBlankChild(child); c; c = nextNonBlank(c->next))
                            ParseChild(c, root);
                    } else if (named(child, "ATTRS")) {
                        ParseAttributes(child, root);
                    }
                }
                // The document can go before the layout runs, since the parse hands texts and
                // numbers to the models and no node pointers.
                xmlFreeDoc(doc);
                root->LayoutFormat();
                root->ApplySubfileLinks();
                result = 1;
            } else {
                xmlFreeDoc(doc);
            }
        }
    }
    return result;
}

void xfDisplayFile::ParseChildren(xmlNodePtr node, xfFormatModel* parent)
{
    for (xmlNodePtr c = firstNonBlankChild(node); c; c = nextNonBlank(c->next))
        ParseChild(c, parent);
}

// XFSTYP picks the branch: 0 is a format, 1 a field. An element with another number, or without
// the attribute, is skipped together with what it contains.
void xfDisplayFile::ParseChild(xmlNodePtr node, xfFormatModel* parent)
{
    if (!node || node->type != XML_ELEMENT_NODE)
        return;
    const QString kind = xfXmlGetPropW(node, "XFSTYP");
    if (kind.isNull())
        return;
    const int type = int(xfWideToInt(kind));
    if (type == 0)
        ParseFormat(node, parent);
    else if (type == 1)
        ParseField(node, parent);
}

void xfDisplayFile::ParseFormat(xmlNodePtr node, xfFormatModel* parent)
{
    QString name, typeText;
    // The type is needed before the object exists, because it chooses which model class is
    // created. A format lacking either attribute is dropped with its children.
    if (!prop(node, "XFFMTN", name) || !prop(node, "XFTYPE", typeText))
        return;
    std::unique_ptr<xfFormatModel> format = xfCreateFormatModel(int(xfWideToInt(typeText)));
    format->SetName(name);
    // Must come before the search below, which compares the row read here.
    ParseFormatProperties(node, format.get());

    // Formats stand in the order of their rows among the parent's formats.
    xfFormatModel* made = format.get();
    qsizetype at = -1;
    for (qsizetype i = 0; i < parent->m_members.GetCount(); ++i) {
        xfBaseModel* member = parent->m_members.GetAt(i);
        // The comparison is strict, so formats on the same row keep document order: with formats
        // on rows 1, 5 and 9, a new one on row 5 goes in front of the 9. `at` indexes the whole
        // member list; members of other kinds are passed over but still counted.
        if (member->GetKind() == xfBaseModel::FormatModel && member->GetYPosition() > made->GetY()) {
            at = i;
            break;
        }
    }
    if (at >= 0) {
        // Inserting in the middle bypasses AddFormat, so the job link and the attachment to the
        // parent are made by hand. `made` stays usable after release() because the parent's list
        // now holds the object.
        made->SetJobModelLink(parent->GetJobModelLink());
        parent->attach(made);
        parent->m_members.InsertAt(at, format.release());
    } else {
        parent->AddFormat(format.release());
    }

    for (xmlNodePtr child = firstNonBlankChild(node); child; child = nextNonBlank(child->next)) {
        if (named(child, "CHILDREN"))
            ParseChildren(child, made);
        else if (named(child, "ATTRS"))
            ParseAttributes(child, made);
    }
    // A subfile counts the lines its record lies on once its fields are
    // read; the grid's multi-row switch asks for it.
    if (auto* subfile = dynamic_cast<xfSubfileModel*>(made))
        subfile->IsMultiLineRecord();
    // The bottom row recorded on the format replaces the height from XFSIZY: with XFSIZY 3 and a
    // largest bottom row of 7 the height becomes 7. Without a recorded row XFSIZY stands. The
    // qualified call runs the base class's SetHeight even where a derived class has its own.
    if (made->m_largestBottomRow > 0) {
        made->SetDefinitionHeight(made->m_largestBottomRow);
        made->xfBaseModel::SetHeight(made->m_largestBottomRow);
    }
}

void xfDisplayFile::ParseField(xmlNodePtr node, xfFormatModel* parent)
{
    QString name;
    if (!prop(node, "XFFLDN", name))
        return;
    // Removes the format's name from the front of the field's: in format "HDR", "HDRCUST" becomes
    // "CUST". A field called just "HDR" keeps its name, as nothing would be left of it.
    if (!parent->m_Name.isEmpty() && name.startsWith(parent->m_Name) && name.size() > parent->m_Name.size())
        name = name.mid(parent->m_Name.size());
    auto field = std::make_unique<xfFieldModel>();
    field->SetName(name);
    ParseFieldProperties(node, field.get());
    field->SetOwnerModel(parent);
    // For a field, ATTRS is read only as the first child that is not blank, whereas a format
    // accepts it at any place among its children.
    xmlNodePtr first = firstNonBlankChild(node);
    if (named(first, "ATTRS"))
        ParseAttributes(first, field.get());
    // Needs the control type from ParseFieldProperties and the rules from ParseAttributes, so it
    // has to follow both.
    markConditioned(*field);
    parent->AddField(field.release());
}

void xfDisplayFile::ParseFormatProperties(xmlNodePtr node, xfFormatModel* format)
{
    QString v;
    if (prop(node, "XFFMTN", v))
        format->SetName(v);
    if (prop(node, "XFTYPE", v))
        format->m_Type = int(xfWideToInt(v));
    if (prop(node, "XFFMTT", v))
        format->SetHostSafeName(v);
    if (prop(node, "XFFMTE", v))
        format->SetExternalName(v);
    if (prop(node, "XFDESC", v))
        format->m_Description = v;
    // Exactly "Y" hides the format; another text, "y" included, shows it. A missing attribute
    // leaves the flag alone.
    if (prop(node, "XFHIDD", v))
        format->m_Hidden = v == QLatin1String("Y") ? 1 : 0;
    format->m_Style = unsignedProp(node, "XFBSTY", format->m_Style);
    format->m_ExStyle = unsignedProp(node, "XFXSTY", format->m_ExStyle);
    format->SetDefinitionWidth(intProp(node, "XFSIZX", format->GetDefinitionWidth()));
    format->SetDefinitionHeight(intProp(node, "XFSIZY", format->GetDefinitionHeight()));
    format->SetDefinitionXPos(intProp(node, "XFPOSX", format->GetDefinitionXPos()));
    format->SetDefinitionYPos(intProp(node, "XFPOSY", format->GetDefinitionYPos()));
    if (prop(node, "XDPOSX", v))
        format->SetDisplayXPos(int(xfWideToInt(v)));
    if (prop(node, "XDPOSY", v))
        format->SetDisplayYPos(int(xfWideToInt(v)));
    readOwners(node, format);
}

void xfDisplayFile::ParseFieldProperties(xmlNodePtr node, xfBaseModel* model)
{
    auto* field = dynamic_cast<xfFieldModel*>(model);
    if (!field)
        return;
    QString v;
    if (prop(node, "XFFLXT", v))
        field->SetHostSafeName(v);
    if (prop(node, "XFFLNE", v))
        field->SetAlternateName(v);
    if (prop(node, "XFDESC", v))
        field->SetDescription(v);
    // An empty type text is skipped, since at(0) needs at least one character.
    if (prop(node, "XFFLDT", v) && !v.isEmpty())
        field->DefW().m_DataType = v.at(0);
    if (prop(node, "XFHIDD", v))
        field->DefW().m_Hidden = v == QLatin1String("Y") ? 1 : 0;
    field->DefW().m_Length = intProp(node, "XFLEN", field->Def().m_Length);
    // Depends on the data type set just above. For types other than 'N', XFDECP is ignored and the
    // decimals stay as they were.
    if (field->Def().m_DataType == QLatin1Char('N'))
        field->DefW().m_Decimals = intProp(node, "XFDECP", field->Def().m_Decimals);
    // The name was already shortened by ParseField, so "HDRQLOB_1" in format "HDR" matches as
    // "QLOB_1". Such a field becomes type 54 whatever XFCTYP says.
    if (field->m_Name.startsWith(QLatin1String("QLOB_"))) {
        field->DefW().m_ControlType = 54;
    } else if (prop(node, "XFCTYP", v)) {
        const int type = int(xfWideToInt(v));
        // Two types are folded into others: 807 is stored as 804 and 56 as 2; other numbers pass
        // unchanged. Later code, markConditioned included, sees the stored number.
        field->DefW().m_ControlType = type == 807 ? 804 : type == 56 ? 2 : type;
    }
    field->DefW().m_Style = unsignedProp(node, "XFBSTY", field->Def().m_Style);
    field->DefW().m_ExStyle = unsignedProp(node, "XFXSTY", field->Def().m_ExStyle);
    field->SetDefinitionWidth(intProp(node, "XFSIZX", field->GetDefinitionWidth()));
    field->SetDefinitionHeight(intProp(node, "XFSIZY", field->GetDefinitionHeight()));
    field->SetDefinitionXPos(intProp(node, "XFPOSX", field->GetDefinitionXPos()));
    field->SetDefinitionYPos(intProp(node, "XFPOSY", field->GetDefinitionYPos()));
    if (prop(node, "XDPOSX", v))
        field->SetDisplayXPos(int(xfWideToInt(v)));
    if (prop(node, "XDPOSY", v))
        field->SetDisplayYPos(int(xfWideToInt(v)));
    readOwners(node, field);
    if (prop(node, "XKEYSH", v))
        field->SetKeyboardShift(v);
}

void xfDisplayFile::ParseAttributes(xmlNodePtr node, xfBaseModel* model)
{
    xmlNodePtr first = firstNonBlankChild(node);
    // The first child that is not blank decides for the whole list: if it is not ATTR, nothing is
    // read. After that, other elements are passed on too, and ParseAttribute drops those without
    // XFATYP.
    if (!named(first, "ATTR"))
        return;
    for (xmlNodePtr n = first; n; n = nextNonBlank(n->next))
        if (n->type == XML_ELEMENT_NODE)
            ParseAttribute(n, model);
}

void xfDisplayFile::ParseAttribute(xmlNodePtr node, xfBaseModel* model)
{
    QString id;
    if (!prop(node, "XFATYP", id))
        return;
    auto attribute = std::make_unique<xfAttribute>();
    attribute->m_identifier = int(xfWideToInt(id));
    QString v;
    if (prop(node, "XFC", v))
        attribute->m_company = v;
    if (prop(node, "XFL", v))
        attribute->m_language = v;
    if (prop(node, "XFU", v))
        attribute->m_user = v;
    if (prop(node, "XFG", v))
        attribute->m_group = v;
    if (prop(node, "XFO", v))
        attribute->m_object = v;
    if (prop(node, "XFF", v))
        attribute->m_format = v;
    attribute->m_sequence = intProp(node, "XFS", 0);
    xmlNodePtr first = firstNonBlankChild(node);
    // The kind of the first child decides whether there is a rule, but the content is taken from
    // the whole element, so a rule split between plain text and a CDATA section is not cut at the
    // join.
    if (first && (first->type == XML_TEXT_NODE || first->type == XML_CDATA_SECTION_NODE))
        attribute->m_rule = xfXmlNodeGetContentW(node);
    // Parses the text stored just above, so it must come after m_rule is set and before the model
    // takes ownership. It also runs when the element had no rule text.
    attribute->ParseRule();
    model->AddAttribute(std::move(attribute));
}
