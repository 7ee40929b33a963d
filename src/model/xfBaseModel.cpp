/*
 * Holds the state common to all models and creates its rarely used part on demand: ShownW
 * allocates m_shownParts, and OwnedW allocates the OwnedParts inside it. Reads go through Shown
 * and Owned, which answer with shared empty objects, so reading a bare model creates nothing.
 * AddAttribute sorts incoming rules by identifier into texts, colours, conditions, key attributes,
 * help links, subfile settings or the general list; the Find methods and WriteHelpCommandFile read
 * from there. Code that writes a default value should test for existing parts first, or plain
 * subfile cells lose their small size.
 */
#include "model/xfBaseModel.h"

#include "model/xfInd99Model.h"
#include "model/xfModelServices.h"
#include "platform/Seams.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QXmlStreamWriter>

// The mask keeps the kind within its three-bit field. InitMembers is called by its qualified name
// because a derived override cannot run while the base is being constructed.
xfBaseModel::xfBaseModel(int kind)
    : m_kind(quint16(kind) & 7u)
{
    xfBaseModel::InitMembers();
}

xfBaseModel::~xfBaseModel()
{
    // Attributes first, then the key attributes from the last to the first.
    if (ownedParts()) {
        ownedParts()->m_attributes.RemoveAll();
        while (!ownedParts()->m_keyAttributes.empty())
            ownedParts()->m_keyAttributes.pop_back();
    }
    // Observers are dropped after the attributes; what is left of the owned parts goes with
    // m_shownParts when the members are destroyed.
    RemoveAllObservers();
}

// Starts with full-length blank lists, so a condition can be read by index whether or not the
// model has parts of its own.
xfBaseModel::OwnedParts::OwnedParts()
    : m_cursorConditions(blankConditions(10))
    , m_colourConditions(blankConditions(6))
{
}

void xfBaseModel::SetOwnerKeys(const QString& company, const QString& language, const QString& group,
                               const QString& user)
{
    // Empty keys create no parts. Once parts exist they are written all the same, so that old keys
    // are cleared.
    if (!ownedParts() && company.isEmpty() && language.isEmpty() && group.isEmpty() && user.isEmpty())
        return;
    OwnedParts& owned = OwnedW();
    owned.m_company = company;
    owned.m_language = language;
    owned.m_group = group;
    owned.m_user = user;
}

const xfBaseModel::OwnedParts& xfBaseModel::Owned() const
{
    static const OwnedParts none;
    const OwnedParts* owned = ownedParts();
    return owned ? *owned : none;
}

const QStringList& xfFlagConditionSlots::list() const
{
    // Without slots of its own the model reads the shared list of 15 blanks, so both cases have
    // the same length.
    return m_slots ? m_slots->list : xfBaseModel::blankConditions(kCount);
}

QString& xfFlagConditionSlots::write(qsizetype index)
{
    if (!m_slots) {
        m_slots = new Slots;
        m_slots->list = xfBaseModel::blankConditions(kCount);
    }
    // The non-const access through the shared pointer detaches first: a model that shares its
    // slots with a copy gets its own before the write, and the blank list stays untouched. The
    // index must be 0 to 14.
    return m_slots->list[index];
}

const xfBaseModel::ShownParts& xfBaseModel::Shown() const
{
    static const ShownParts none;
    return m_shownParts ? *m_shownParts : none;
}

xfBaseModel::ShownParts& xfBaseModel::ShownW()
{
    if (!m_shownParts)
        m_shownParts = std::make_unique<ShownParts>();
    return *m_shownParts;
}

xfBaseModel::OwnedParts& xfBaseModel::OwnedW()
{
    // Owned parts live inside the shown parts, so the first write here may allocate both.
    ShownParts& parts = ShownW();
    if (!parts.m_owned)
        parts.m_owned = std::make_unique<OwnedParts>();
    return *parts.m_owned;
}

void xfBaseModel::InitMembers()
{
    // Resets the values in place and creates no parts. The attribute, key, timer and help lists
    // are not emptied here.
    m_displayed = 0;
    m_cursorPriority = 0;
    m_protected = 0;
    if (m_shownParts) {
        m_shownParts->m_associatedValue = 0;
        m_shownParts->m_range = 65535;
    }
    m_width = m_height = m_y = m_x = 0;
    m_flagConditions.clear();
    if (ownedParts()) {
        ownedParts()->m_cursorConditions = blankConditions(10);
        ownedParts()->m_colourConditions = blankConditions(6);
    }
    m_owner = m_root = nullptr;
    if (m_shownParts)
        m_shownParts->m_jobModel = nullptr;
    if (ownedParts()) {
        ownedParts()->m_valueA = ownedParts()->m_valueB = 0;
        ownedParts()->m_valueASet = ownedParts()->m_valueBSet = 0;
    }
}

const QStringList& xfBaseModel::blankConditions(int count)
{
    // Shared by every model until one of its conditions is set: the copies
    // of a field in the rows of a subfile need none of their own.
    static const QStringList six(6, QString());
    static const QStringList ten(10, QString());
    static const QStringList fifteen(15, QString());
    switch (count) {
    case 6: return six;
    case 10: return ten;
    case 15: return fifteen;
    default: break;
    }
    // Only 6, 10 and 15 are supported. Another count asserts in a debug build and otherwise yields
    // a list without slots, which must not be indexed.
    static const QStringList none;
    Q_ASSERT(false);
    return none;
}

int xfBaseModel::AddTimerEvent(std::unique_ptr<xfTimerEvent> event)
{
    if (!event)
        return 0;
    OwnedW().m_timerEvents.push_back(std::move(event));
    return 1;
}

int xfBaseModel::RemoveTimerEvents(int kind)
{
    if (!ownedParts())
        return 0;
    return int(std::erase_if(ownedParts()->m_timerEvents, [kind](const std::unique_ptr<xfTimerEvent>& event) {
        return event->GetKind() == kind;
    }));
}

bool xfBaseModel::RemoveTimerEvent(const xfTimerEvent* event)
{
    if (!ownedParts())
        return false;
    // Compares addresses only. After a true result the caller's pointer is dangling, because the
    // event has been deleted.
    return std::erase_if(ownedParts()->m_timerEvents,
                         [event](const std::unique_ptr<xfTimerEvent>& e) { return e.get() == event; })
           > 0;
}

int xfBaseModel::AddAttribute(std::unique_ptr<xfAttribute> attribute)
{
    if (!attribute)
        return 0;
    const int id = attribute->m_identifier;
    QString condition, value, event;
    switch (id) {
    // Only the value part of the rule is kept and the attribute is dropped, so a later 111 or 112
    // replaces the earlier text and FindAttribute does not see either.
    case 111:
    case 112:
        attribute->SplitRule(condition, value, event);
        (id == 111 ? OwnedW().m_textProperty1 : OwnedW().m_textProperty2) = value;
        return 1;
    case 2031:
        SetColourAttribute(*attribute);
        return 1;
    case 2041:
    case 2184:
    case 2210:
    case 2211:
        AddReferenceAttribute(std::move(attribute), true);
        return 1;
    case 2052:
    case 2053:
    case 2054:
        // The condition is taken from the attribute before it moves into the list; after the move
        // the pointer would be null.
        SetCursorCondition(*attribute);
        OwnedW().m_attributes.Add(std::move(attribute));
        return 1;
    default:
        break;
    }
    // These twelve ids are the function keys as FindKeyAttributeForKey computes them, 5111 + 1 to
    // 5111 + 12. The attribute is converted and not kept.
    if (id >= 5112 && id <= 5123) {
        OwnedW().m_keyAttributes.push_back(xfKeyAttributes::FromAttribute(*attribute));
        return 1;
    }
    if (id >= 6000 && id <= 6199) {
        OwnedW().m_helpDocuments.push_back(xfCreateHelpLink(*attribute));
        return 1;
    }
    if (id == 7000 || id == 7001) {
        OwnedW().m_settingsA.Insert(xfSflSetting::FromAttribute(*attribute));
        return 1;
    }
    if (id == 7100 || id == 7101) {
        OwnedW().m_settingsB.Insert(xfSflSetting::FromAttribute(*attribute));
        return 1;
    }
    OwnedW().m_attributes.Add(std::move(attribute));
    return 1;
}

int xfBaseModel::SetAttribute(std::unique_ptr<xfAttribute> attribute)
{
    if (!attribute)
        return 0;
    // Only the general list is searched. Identifiers that AddAttribute converts into other forms
    // are not found there, so they go through AddAttribute again.
    if (xfAttribute* kept = FindAttribute(attribute->m_identifier)) {
        // The rule text is replaced first and then parsed, so that the parsed parts match the new
        // text.
        kept->SetValue(attribute->m_rule);
        kept->ParseRule();
        return 1;
    }
    AddAttribute(std::move(attribute));
    return 1;
}

std::unique_ptr<xfAttribute> xfBaseModel::RemoveAttribute(const xfAttribute* attribute)
{
    if (!attribute)
        return nullptr;
    return ownedParts() ? ownedParts()->m_attributes.Remove(attribute) : nullptr;
}

void xfBaseModel::SetAssociatedValue(int value, int force)
{
    // A refused value stores 0 and does not leave the old one: 5 at x position 0 with force 0
    // gives 0, with force 1 it gives 5. The 0 is written only when parts already exist.
    const int kept = (value != 0 && (GetXPosition() > 0 || force > 0)) ? value : 0;
    if (m_shownParts || kept != 0)
        ShownW().m_associatedValue = kept;
}

QString xfBaseModel::GetCommandMarker() const
{
    return GetAttributeText().isEmpty() ? QString() : GetAttributeText();
}

xfAttribute* xfBaseModel::FindAttribute(int id) const
{
    // Returns the first match in list order. The model keeps ownership, so the pointer ends with
    // the attribute.
    for (const auto& a : Owned().m_attributes)
        if (a->m_identifier == id)
            return a.get();
    return nullptr;
}

void xfBaseModel::FindAttributes(int id, xfAttributeRefList& list) const
{
    // Appends without clearing the caller's list; the pointers stay owned by the model.
    for (const auto& a : Owned().m_attributes)
        if (a->m_identifier == id)
            list.Add(a.get());
}

xfKeyAttributes* xfBaseModel::FindKeyAttribute(int id, quint8 modifiers) const
{
    for (const auto& k : Owned().m_keyAttributes)
        if (k->m_id == id && k->m_modifiers == modifiers)
            return k.get();
    return nullptr;
}

xfKeyAttributes* xfBaseModel::FindKeyAttributeForKey(int n) const
{
    // F3 gives 5114 and F15 gives 5111 + 3, the same id. Modifiers are not compared here, unlike
    // in FindKeyAttribute.
    int id = 0;
    if (n >= 1 && n <= 12)
        id = 5111 + n;
    else if (n >= 13 && n <= 24)
        id = 5111 + (n - 12);
    else
        return nullptr;
    for (const auto& k : Owned().m_keyAttributes)
        if (k->m_id == id)
            return k.get();
    return nullptr;
}

const xfInd99Model& xfBaseModel::GetConditionIndicators() const
{
    static const xfInd99Model allOff;
    // Only the direct owner is asked. A model without an owner, or whose owner has no indicators,
    // is evaluated with the static set.
    if (m_owner)
        if (const xfInd99Model* indicators = m_owner->GetIndicators())
            return *indicators;
    return allOff;
}

xfBaseModel* xfBaseModel::FindFieldByFormatAndName(const QString& format, const QString& field, bool restricted) const
{
    Q_UNUSED(format);
    Q_UNUSED(field);
    Q_UNUSED(restricted);
    return nullptr;
}

// ---------------------------------------------------------------------------
// Help program's command file

namespace {
void addArgument(QXmlStreamWriter& xml, const QString& name, const QString& value)
{
    xml.writeStartElement(QStringLiteral("QVARG"));
    xml.writeAttribute(QStringLiteral("N"), name);
    // The writer escapes markup characters, so values can be passed in as they are.
    xml.writeCharacters(value);
    xml.writeEndElement();
}
} // namespace

bool xfBaseModel::WriteHelpCommandFile(QString& path) const
{
    xfModelServices& services = xfGetModelServices();
    const xfBaseModel* root = m_root ? m_root : this;
    // A field takes its format from its owner; other kinds stand for the format themselves.
    const xfBaseModel* format = m_kind == FieldModel ? m_owner : this;
    const xfDisplayFileIdentity file = root->GetDisplayFileIdentity();

    // The document of the lowest identifier; on a tie one whose text has no
    // "*" wins over one whose text has it.
    xfHelpLink* chosen = nullptr;
    for (const auto& doc : Owned().m_helpDocuments) {
        // With 6002, then 6001 with a star in its text, then 6001 without one, the third is
        // chosen. Between equals the earlier one stays.
        if (!chosen || doc->GetIdentifier() < chosen->GetIdentifier()
            || (doc->GetIdentifier() == chosen->GetIdentifier() && chosen->GetText().contains(QLatin1Char('*'))
                && !doc->GetText().contains(QLatin1Char('*'))))
            chosen = doc.get();
    }
    QString key, docPath;
    long identifier = 0;
    if (chosen) {
        // The path is looked up only while the link has none, and a hit is stored in the link, so
        // later calls skip the lookup. This changes the link although the method is const.
        if (chosen->GetPath().isEmpty()) {
            QString found;
            if (services.GetHelpDocumentPath(chosen->GetKey(), file.library, found) && !found.isEmpty())
                chosen->SetPath(found);
        }
        key = chosen->GetKey();
        docPath = chosen->GetPath();
        identifier = chosen->GetIdentifier();
    }

    const QString folder = qv::platform::clientTempFolder();
    if (folder.isEmpty() || !qv::platform::ensurePrivateFolder(folder))
        return false;
    // The file holds the signed-on password: owner-only, in the private
    // folder; the help launcher removes it after use.
    QTemporaryFile out(QDir(folder).filePath(QStringLiteral("@XFXXXXXX")));
    // Without this the file would be deleted when the local object goes out of scope, before the
    // help program could read it.
    out.setAutoRemove(false);
    if (!out.open())
        return false;
    // Set before the first write, so the password is not in the file under wider permissions.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    const QString helpRoot = services.GetHelpRootPath();
    QXmlStreamWriter xml(&out);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("QVCMDLINE"));
    xml.writeStartElement(QStringLiteral("QVARGS"));
    addArgument(xml, QStringLiteral("HOST"), services.GetHostAndPort());
    addArgument(xml, QStringLiteral("USR"), services.GetUser());
    addArgument(xml, QStringLiteral("PWD"), services.GetPassword());
    addArgument(xml, QStringLiteral("DSPFN"), file.name);
    addArgument(xml, QStringLiteral("DSPFL"), file.library);
    const QString formatName = format ? format->GetModelName() : QString();
    addArgument(xml, QStringLiteral("FMTN"), formatName);
    // FLDN is the format name directly followed by the field name, and is written for field models
    // only.
    if (m_kind == FieldModel)
        addArgument(xml, QStringLiteral("FLDN"), formatName + GetModelName());
    addArgument(xml, QStringLiteral("APP"), services.GetApplicationName());
    addArgument(xml, QStringLiteral("SES"), services.GetSessionName());
    if (!helpRoot.isEmpty())
        addArgument(xml, QStringLiteral("HPTH"), helpRoot);
    // KEYUN and PATH are written even when no document was chosen; both are then empty.
    addArgument(xml, QStringLiteral("KEYUN"), key);
    if (docPath.startsWith(QLatin1Char('/')) && !helpRoot.isEmpty())
        addArgument(xml, QStringLiteral("PATH"),
                    QStringLiteral("/%1/%2/%3").arg(helpRoot).arg(identifier).arg(docPath));
    else
        addArgument(xml, QStringLiteral("PATH"), docPath);
    if (services.IsHttps())
        addArgument(xml, QStringLiteral("SSL"), QStringLiteral("Y"));
    addArgument(xml, QStringLiteral("DSPFT"), file.text);
    addArgument(xml, QStringLiteral("CCSID"), QString::number(file.ccsid));
    addArgument(xml, QStringLiteral("LANGID"), services.GetLanguageId());
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();

    // Flushing here brings out write errors while the file can still be removed. Automatic removal
    // is off, so a failed file would otherwise stay behind with the password in it.
    if (xml.hasError() || !out.flush()) {
        out.remove();
        return false;
    }
    // The caller's path is set only on success; after false it keeps its old value.
    path = out.fileName();
    out.close();
    return true;
}
