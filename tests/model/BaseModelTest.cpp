/*
 * Drives xfBaseModel through small subclasses that override just the virtual methods a test needs.
 * Attributes enter through AddAttribute, which takes them over: some identifiers are digested at
 * once into texts, subfile settings or function keys and leave the attribute list, while others
 * stay there to be found, replaced or removed. Further tests cover the observer links, which both
 * sides must undo on destruction, and the help command file, which is written and then parsed
 * back. That file draws on services set process-wide by xfSetModelServices, so the test that sets
 * them puts back null afterwards.
 */
#include "model/xfBaseModel.h"
#include "model/xfModelServices.h"
#include "common/TestSupport.h"
#include "platform/Seams.h"

#include <QXmlStreamReader>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Builds an attribute ready to be handed over. It does not call ParseRule, so a test that needs
// the parts before the handover must do that itself.
std::unique_ptr<xfAttribute> attr(int id, const QString& rule, int sequence = 0)
{
    auto a = std::make_unique<xfAttribute>(id, rule);
    a->m_sequence = sequence;
    return a;
}

} // namespace

TEST(BaseModel, InitialState)
{
    xfBaseModel m(xfBaseModel::FieldModel);
    EXPECT_EQ(m.GetKind(), 2);
    EXPECT_EQ(m.GetRangeWord(), 65535);
    // Conditions are read by fixed slot number, so the lists must have their full length before
    // any attribute arrives: the last flag slot is 14 and the last colour slot is 5.
    EXPECT_EQ(m.GetFlagConditions().size(), 15);
    EXPECT_EQ(m.GetCursorConditions().size(), 10);
    EXPECT_EQ(m.GetColourConditions().size(), 6);
    // Whether value A was set is kept apart from the value itself, so a caller can tell an unset
    // value from a number.
    EXPECT_FALSE(m.IsValueASet());
    m.SetValueA(42);
    EXPECT_TRUE(m.IsValueASet());
    EXPECT_EQ(m.GetValueA(), 42u);
    EXPECT_TRUE(m.GetCommandMarker().isNull());
}

TEST(BaseModel, TextPropertiesAndNullAttributes)
{
    xfBaseModel m;
    // A null attribute or timer event is refused with 0 and nothing is stored.
    EXPECT_EQ(m.AddAttribute(nullptr), 0);
    EXPECT_EQ(m.AddTimerEvent(nullptr), 0);
    EXPECT_EQ(m.AddAttribute(attr(111, "T(01);R(first)")), 1);
    // Only the value part is taken, without the condition 01. A rule without parts, such as
    // "second" below, is the value as a whole.
    EXPECT_EQ(m.GetTextProperty1(), "first");
    EXPECT_EQ(m.GetTextProperty2(), "");
    m.AddAttribute(attr(112, "second"));
    EXPECT_EQ(m.GetTextProperty1(), "first");
    EXPECT_EQ(m.GetTextProperty2(), "second");
    EXPECT_TRUE(m.GetAttributes().IsEmpty()); // both digested
    // This identifier is not digested, so it stays in the list for later lookups.
    m.AddAttribute(attr(2016, "R(x)"));
    EXPECT_EQ(m.GetAttributes().GetSize(), 1);
}

// SetAttribute moves only the new rule into the attribute already held under that identifier.
// Company and sequence stay ACME and 7, not OTHER and 9, and pointers to the old object remain
// valid.
TEST(BaseModel, SetAttributeKeepsTheFirstAttributeAndReparsesIt)
{
    xfBaseModel m;
    auto first = attr(2197, "T(01);R(*MDY)", 7);
    first->m_company = "ACME";
    // Parsing first leaves the old condition 01 and value *MDY in place, so the empty condition
    // expected later proves that the replaced rule was parsed again.
    first->ParseRule();
    // Taken before the move, because the unique_ptr is empty afterwards while the object lives on
    // in the model.
    xfAttribute* kept = first.get();
    m.AddAttribute(std::move(first));

    auto second = attr(2197, "R(*ISO)", 9);
    second->m_company = "OTHER";
    EXPECT_EQ(m.SetAttribute(std::move(second)), 1);
    ASSERT_EQ(m.GetAttributes().GetSize(), 1);
    EXPECT_EQ(m.FindAttribute(2197), kept);
    EXPECT_EQ(kept->m_company, "ACME");
    EXPECT_EQ(kept->m_sequence, 7);
    EXPECT_EQ(kept->m_rule, "R(*ISO)");
    EXPECT_EQ(kept->m_value, "*ISO");
    EXPECT_EQ(kept->m_condition, "");

    // A new identifier is added.
    m.SetAttribute(attr(2198, "R(-)"));
    EXPECT_EQ(m.GetAttributes().GetSize(), 2);
}

TEST(BaseModel, FindAndRemoveAttributes)
{
    xfBaseModel m;
    m.AddAttribute(attr(101, "R(a)"));
    m.AddAttribute(attr(110, "R(b)"));
    m.AddAttribute(attr(101, "R(c)"));
    xfAttributeRefList found;
    // Fills the list with plain pointers in the order of adding; the model still owns the objects.
    m.FindAttributes(101, found);
    ASSERT_EQ(found.GetSize(), 2);
    EXPECT_EQ(found[0]->m_rule, "R(a)");
    EXPECT_EQ(found[1]->m_rule, "R(c)");

    EXPECT_FALSE(m.RemoveAttribute(nullptr));
    // Ownership passes to the caller, so found[0] stays usable only as long as taken lives.
    std::unique_ptr<xfAttribute> taken = m.RemoveAttribute(found[0]);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->m_rule, "R(a)");
    EXPECT_EQ(m.FindAttribute(101)->m_rule, "R(c)");
    // Removal compares pointers, not identifiers: this attribute also has 101 but was never added,
    // so nothing is removed and two of the three remain.
    xfAttribute stranger(101, "R(z)");
    EXPECT_FALSE(m.RemoveAttribute(&stranger));
    EXPECT_EQ(m.GetAttributes().GetSize(), 2);
}

// Identifiers 7000 and 7001 become entries of list A and 7101 of list B. The rule is cut at the
// first "::", so "ALPHA::x::y" gives the name ALPHA and the value "x::y". Entries with equal names
// stay in the order they came, here "one" before "two".
TEST(BaseModel, SubfileSettingsAreOrderedByNameAndKeepArrivalOrder)
{
    xfBaseModel m;
    // The 7001 form marks the entry as extended, and having company and user set gives it the
    // owner weight 1001.
    auto a = attr(7001, "R(VIEW::one)");
    a->m_company = "C";
    a->m_user = "U";
    m.AddAttribute(std::move(a));
    m.AddAttribute(attr(7000, "R(VIEW::two)"));
    m.AddAttribute(attr(7000, "R(ALPHA::x::y)"));
    m.AddAttribute(attr(7000, "R(nodoublecolon)"));
    m.AddAttribute(attr(7101, "R(B::1)"));

    const xfSflSettingList& s = m.GetSettingsA();
    ASSERT_EQ(s.GetSize(), 4);
    EXPECT_EQ(s.GetAt(0)->m_name, ""); // no "::": empty name and value
    EXPECT_EQ(s.GetAt(0)->m_value, "");
    EXPECT_EQ(s.GetAt(1)->m_name, "ALPHA");
    EXPECT_EQ(s.GetAt(1)->m_value, "x::y");
    EXPECT_EQ(s.GetAt(2)->m_value, "one");
    EXPECT_EQ(s.GetAt(2)->m_ownerWeight, 1001);
    EXPECT_EQ(s.GetAt(2)->m_extended, 1);
    EXPECT_EQ(s.GetAt(3)->m_value, "two");
    EXPECT_EQ(s.GetAt(3)->m_extended, 0);
    EXPECT_EQ(m.GetSettingsB().GetSize(), 1);
    EXPECT_TRUE(m.GetAttributes().IsEmpty());

    // A copy must carry the embedded attribute as well as the weight derived from it.
    xfSflSetting copy;
    copy.CopyFrom(*s.GetAt(2));
    EXPECT_EQ(copy.m_attribute.m_user, "U");
    EXPECT_EQ(copy.m_ownerWeight, 1001);
}

// The first characters of the rule are Y/N flags for the modifiers. The value is a list split at
// semicolons: CA or CF in either case, then key references, then an icon item.
// "ca;K03;I12;save.png:24:n" thus gives command attention, the keys "K03;I12", size 24 and no
// text.
TEST(BaseModel, FunctionKeyAttributes)
{
    xfBaseModel m;
    // Shift and Alt: characters 0 and 4 are "Y".
    m.AddAttribute(attr(5114, "YNNNY T(01);R(ca;K03;I12;save.png:24:n);E(GO)"));
    // A rule shorter than five characters gives flags only for what it has.
    m.AddAttribute(attr(5112, "NY"));
    m.AddAttribute(attr(5113, "T();R(CF;K00;K05;help)"));

    xfKeyAttributes* k = m.FindKeyAttribute(5114, xfKeyAttributes::Shift | xfKeyAttributes::Alt);
    ASSERT_TRUE(k);
    EXPECT_EQ(k->m_commandAttention, 1);
    EXPECT_EQ(k->m_condition, "01");
    EXPECT_EQ(k->m_event, "GO");
    EXPECT_EQ(k->m_keyList, "K03;I12");
    EXPECT_EQ(k->m_iconPath, "/RES/save.png");
    EXPECT_EQ(k->m_iconSize, 24);
    EXPECT_EQ(k->m_textFlag, 0);
    // The modifiers must match exactly; the entry for Shift and Alt is not found without them.
    EXPECT_FALSE(m.FindKeyAttribute(5114, 0));

    xfKeyAttributes* f1 = m.FindKeyAttribute(5112, xfKeyAttributes::Ctrl);
    ASSERT_TRUE(f1);
    EXPECT_EQ(m.FindKeyAttributeForKey(1), f1);
    // Keys 1 and 13, twelve apart, lead to the same entry, although it was stored with Ctrl.
    // Numbers outside 1 to 24 find nothing.
    EXPECT_EQ(m.FindKeyAttributeForKey(13), f1);
    EXPECT_FALSE(m.FindKeyAttributeForKey(0));
    EXPECT_FALSE(m.FindKeyAttributeForKey(25));

    xfKeyAttributes* f2 = m.FindKeyAttributeForKey(2);
    ASSERT_TRUE(f2);
    EXPECT_EQ(f2->m_commandAttention, 0);
    EXPECT_EQ(f2->m_keyList, "K05"); // K00 is no key reference
    // An item with a bare name takes the defaults, size 16 and text shown.
    EXPECT_EQ(f2->m_iconPath, "/RES/help");
    EXPECT_EQ(f2->m_iconSize, 16);
    EXPECT_EQ(f2->m_textFlag, 1);
    EXPECT_TRUE(m.GetAttributes().IsEmpty());
}

TEST(BaseModel, ResourcePathItems)
{
    // Items read name:size:text. A size of 0 or one that is no number leaves 16, and N in either
    // case turns the text off.
    const struct
    {
        const char* item;
        const char* path;
        int size;
        int text;
    } cases[] = {
        {"a.png", "/RES/a.png", 16, 1},
        {"a.png:32", "/RES/a.png", 32, 1},
        {"a.png:0", "/RES/a.png", 16, 1},
        {"a.png:x:N", "/RES/a.png", 16, 0},
        {"a.png:20:y", "/RES/a.png", 20, 1},
    };
    for (const auto& c : cases) {
        QString path;
        // Set anew for each row, so no size or flag from the row before can pass for a result.
        int size = 16, text = 1;
        xfResolveResourcePath(c.item, path, size, text);
        EXPECT_EQ(path, c.path) << c.item;
        EXPECT_EQ(size, c.size) << c.item;
        EXPECT_EQ(text, c.text) << c.item;
    }
}

// The second argument forces the value in. Without it a model that has no position ignores the
// call; once an X position is set, 6 is accepted unforced.
TEST(BaseModel, AssociatedValueNeedsAPositionOrForce)
{
    xfBaseModel m;
    m.SetAssociatedValue(5, 0);
    EXPECT_EQ(m.GetAssociatedValue(), 0);
    m.SetAssociatedValue(5, 1);
    EXPECT_EQ(m.GetAssociatedValue(), 5);
    m.SetXPosition(3);
    m.SetAssociatedValue(6, 0);
    EXPECT_EQ(m.GetAssociatedValue(), 6);
}

namespace {

// Notes the identifiers of the messages it gets and, if detach is set, removes that observer from
// inside the callback, so the model's list changes while the model is walking it.
class Recorder : public xfModelObserver
{
public:
    void OnUpdate(xfObservedModel* model, xfModelMessage* message) override
    {
        seen << message->GetMessageID();
        if (detach)
            model->RemoveObserver(detach);
    }
    QList<unsigned> seen;
    xfModelObserver* detach = nullptr;
};

} // namespace

TEST(BaseModel, ObserversAreToldExceptTheSender)
{
    xfBaseModel m;
    Recorder a, b, c;
    m.AddObserver(&a);
    m.AddObserver(&b);
    m.AddObserver(&b);
    m.AddObserver(&c);
    // Four calls but three observers: adding b again has no effect.
    EXPECT_EQ(m.GetObserverCount(), 3);
    a.detach = &c; // c leaves while a is being told: c is skipped
    xfShowMessage show(2);
    // Only a is told: b is passed as the sender, and a removes c before its turn.
    m.UpdateAllObservers(&b, &show);
    EXPECT_EQ(a.seen, QList<unsigned>{8});
    EXPECT_TRUE(b.seen.isEmpty());
    EXPECT_TRUE(c.seen.isEmpty());
    m.RemoveAllObservers();
    EXPECT_EQ(m.GetObserverCount(), 0);
}

TEST(BaseModel, ObserverAndModelForgetEachOtherWhenDestroyed)
{
    xfBaseModel m;
    {
        Recorder gone;
        m.AddObserver(&gone);
        EXPECT_EQ(m.GetObserverCount(), 1);
    }
    // The observer's destructor has taken it off the model's list.
    EXPECT_EQ(m.GetObserverCount(), 0);
    xfShowMessage show(1);
    m.UpdateAllObservers(nullptr, &show); // reaches no destroyed observer

    // Declared outside the block, so it is destroyed after the model it watched; by then the model
    // must have removed itself from it.
    Recorder stays;
    {
        xfBaseModel shortLived;
        shortLived.AddObserver(&stays);
    }
    // The observer outlives the model; its destructor must not touch it.
}

namespace {

class Services : public xfModelServices
{
public:
    QString GetHostAndPort() const override { return "host:8080"; }
    QString GetUser() const override { return "QUSER"; }
    // The "<" would break the XML if written raw, so reading it back unchanged proves the
    // escaping. The "&" in the format's title does the same.
    QString GetPassword() const override { return "se<cret"; }
    QString GetApplicationName() const override { return "APP"; }
    QString GetSessionName() const override { return "SES"; }
    QString GetHelpRootPath() const override { return root; }
    bool IsHttps() const override { return true; }
    QString GetLanguageId() const override { return "ITA"; }
    bool GetHelpDocumentPath(const QString& key, const QString& library, QString& path) override
    {
        // Keeps each question as key@library, so a test can see which document was looked up and
        // how often.
        asked << key + "@" + library;
        path = "/QVHLIB/3/doc.htm";
        return true;
    }
    QString root;
    QStringList asked;
};

class Format : public xfBaseModel
{
public:
    Format() : xfBaseModel(FormatModel) {}
    QString GetModelName() const override { return "QVFMT01"; }
    xfDisplayFileIdentity GetDisplayFileIdentity() const override { return {"DSPF", "LIB", "Title & co", 280}; }
};

class Field : public xfBaseModel
{
public:
    Field() : xfBaseModel(FieldModel) {}
    QString GetModelName() const override { return "CUSNAM"; }
};

// Parses the command file and returns its QVARG texts by their N attribute, checking the two outer
// elements on the way.
QMap<QString, QString> readArguments(const QString& path)
{
    QFile f(path);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a map.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&f);
    QMap<QString, QString> args;
    QStringList elements;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        elements << xml.name().toString();
        if (xml.name() == QLatin1String("QVARG")) {
            // The name has to be read first, since readElementText moves the reader on to the end
            // tag.
            const QString name = xml.attributes().value("N").toString();
            args.insert(name, xml.readElementText());
        }
    }
    // The loop also ends at a parse error, so only this check tells a complete document from a
    // broken one.
    EXPECT_FALSE(xml.hasError());
    EXPECT_EQ(elements.value(0), "QVCMDLINE");
    EXPECT_EQ(elements.value(1), "QVARGS");
    return args;
}

} // namespace

TEST(BaseModel, HelpCommandFileIsPrivateAndNamesTheChosenDocument)
{
    Services services;
    services.root = "HLP";
    xfSetModelServices(&services);
    Format format;
    Field field;
    field.SetOwnerModel(&format);
    field.SetRootModel(&format);
    // Added with the preferred one last, so the choice cannot come from the order: 6001 beats
    // 6002, which drops K9, and K1 loses to K2 because of its "*".
    field.AddAttribute(attr(6002, "R(K9::low priority)"));
    field.AddAttribute(attr(6001, "R(K1::generic *)"));
    field.AddAttribute(attr(6001, "R(K2::exact)"));

    QString path;
    ASSERT_TRUE(field.WriteHelpCommandFile(path));
    xfSetModelServices(nullptr);

    const QFileInfo info(path);
    EXPECT_TRUE(info.fileName().startsWith("@XF"));
    EXPECT_EQ(info.absolutePath(), QFileInfo(qv::platform::clientTempFolder()).absoluteFilePath());
    // The mask leaves the bits for user, group and others. Once the user's read and write are
    // taken out nothing may remain, so the group and other users have no access to the file with
    // the password.
    EXPECT_EQ(info.permissions() & 0x0FFF & ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner | QFile::WriteOwner),
              QFile::Permissions());
    const auto args = readArguments(path);
    EXPECT_EQ(args.value("HOST"), "host:8080");
    EXPECT_EQ(args.value("PWD"), "se<cret");
    EXPECT_EQ(args.value("DSPFN"), "DSPF");
    EXPECT_EQ(args.value("DSPFL"), "LIB");
    EXPECT_EQ(args.value("FMTN"), "QVFMT01");
    EXPECT_EQ(args.value("FLDN"), "QVFMT01CUSNAM");
    EXPECT_EQ(args.value("HPTH"), "HLP");
    EXPECT_EQ(args.value("KEYUN"), "K2"); // lowest id, the one without "*"
    EXPECT_EQ(services.asked, QStringList{"K2@LIB"});
    // Built from the root HLP, the identifier 6001 and the service's answer; the double slash
    // comes from the answer's own leading slash.
    EXPECT_EQ(args.value("PATH"), "/HLP/6001//QVHLIB/3/doc.htm");
    EXPECT_EQ(args.value("SSL"), "Y");
    EXPECT_EQ(args.value("DSPFT"), "Title & co");
    EXPECT_EQ(args.value("CCSID"), "280");
    EXPECT_EQ(args.value("LANGID"), "ITA");
    QFile::remove(path);
}

TEST(BaseModel, HelpCommandFileOfAFormatWithoutHelpRoot)
{
    Format format;
    format.AddAttribute(attr(6000, "R(rel/doc.htm)"));
    QString path;
    ASSERT_TRUE(format.WriteHelpCommandFile(path));
    const auto args = readArguments(path);
    // contains is needed here, because value returns an empty string both for a missing argument
    // and for an empty one.
    EXPECT_FALSE(args.contains("FLDN"));
    EXPECT_FALSE(args.contains("HPTH"));
    EXPECT_FALSE(args.contains("SSL"));
    EXPECT_EQ(args.value("KEYUN"), "");
    // A rule without "::" has no key; its text is used as the path unchanged.
    EXPECT_EQ(args.value("PATH"), "rel/doc.htm");
    QFile::remove(path);
}
