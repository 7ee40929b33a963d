// A change made in one record of a subfile stays in that record: the other
// records and the format's field definition keep what they had.
#include "SubfileTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct PerRowProperty
{
    const char* name;
    // Makes the change in `row` (field 0 is the one changed).
    std::function<void(xfSubfileRow&)> change;
    // What the property reads in a row, or in the format's field when the
    // row is null.
    std::function<QString(xfSubfileRow*, xfFieldModel& definition)> read;
};

QString flags(quint32 value)
{
    return QString::number(value, 16);
}

const std::vector<PerRowProperty>& properties()
{
    static const std::vector<PerRowProperty> table = {
        {"value",
         [](xfSubfileRow& r) { r.GetField(0)->SetValue(QStringLiteral("CHANGED"), true); },
         [](xfSubfileRow* r, xfFieldModel& d) { return r ? r->GetField(0)->GetValue() : d.GetValue(); }},
        {"value through the cell",
         [](xfSubfileRow& r) { r.GetCell(0)->SetValue(QStringLiteral("CELL"), true); },
         [](xfSubfileRow* r, xfFieldModel& d) { return r ? r->GetCell(0)->GetValue() : d.GetValue(); }},
        {"change mark",
         [](xfSubfileRow& r) { r.SetFieldValue(r.GetField(0), QStringLiteral("TYPED"), true); },
         [](xfSubfileRow* r, xfFieldModel& d) {
             return r ? QStringLiteral("%1 %2").arg(r->GetField(0)->IsChanged()).arg(r->m_status)
                      : QString::number(d.IsChanged());
         }},
        {"indicator",
         [](xfSubfileRow& r) { r.m_indicators.SetIndicator(42, true); },
         [](xfSubfileRow* r, xfFieldModel&) {
             return r ? QString::fromLatin1(r->m_indicators.PackValues(false)) : QString();
         }},
        {"indicators from an answer",
         [](xfSubfileRow& r) { r.m_indicators.LoadIndicators(QByteArray("1000000000000000000000001"), true); },
         [](xfSubfileRow* r, xfFieldModel&) {
             return r ? QString::fromLatin1(r->m_indicators.PackValues(true)) : QString();
         }},
        {"display attributes",
         [](xfSubfileRow& r) { r.GetField(0)->SetDisplayAttributes(QStringLiteral("2700")); },
         [](xfSubfileRow* r, xfFieldModel& d) {
             xfFieldModel& f = r ? *r->GetField(0) : d;
             return flags(f.GetDisplayFlags()) + QLatin1Char(' ') + f.GetAttributeText();
         }},
        {"answer data",
         [](xfSubfileRow& r) {
             xfFieldModel* f = r.GetField(0);
             f->SetMText(QStringLiteral("M"));
             f->m_bNumber = 7;
             f->m_eFlag = 1;
             f->m_answerAttributes = 1;
         },
         [](xfSubfileRow* r, xfFieldModel& d) {
             xfFieldModel& f = r ? *r->GetField(0) : d;
             return QStringLiteral("%1 %2 %3 %4").arg(f.GetMText()).arg(f.m_bNumber).arg(f.m_eFlag).arg(f.m_answerAttributes);
         }},
        {"previous value",
         [](xfSubfileRow& r) { r.GetField(0)->SetValue(QStringLiteral("NEXT"), false); },
         [](xfSubfileRow* r, xfFieldModel& d) { return (r ? *r->GetField(0) : d).GetPreviousValue(); }},
        {"number",
         [](xfSubfileRow& r) { r.GetField(1)->SetNumber(12.5, false); },
         [](xfSubfileRow* r, xfFieldModel&) { return r ? QString::number(r->GetField(1)->GetNumber()) : QString(); }},
        {"command markers",
         [](xfSubfileRow& r) { r.GetField(0)->ApplyCommandActivation(); },
         [](xfSubfileRow* r, xfFieldModel& d) {
             xfFieldModel& f = r ? *r->GetField(0) : d;
             return QStringLiteral("%1").arg(f.m_commandMarkers[0]);
         }},
        {"width of a cell",
         [](xfSubfileRow& r) { r.GetCell(0)->SetWidth(40); },
         [](xfSubfileRow* r, xfFieldModel& d) {
             return QString::number(r ? r->GetCell(0)->GetWidth() : d.GetWidth());
         }},
        // Parts a record's field shares with the definition until written.
        {"edit code and list A",
         [](xfSubfileRow& r) {
             r.GetField(0)->EditW().m_editCode = QStringLiteral("Z");
             r.GetField(0)->EditW().m_listAValues << QStringLiteral("FIXED");
         },
         [](xfSubfileRow* r, xfFieldModel& d) {
             const xfFieldModel& f = r ? *r->GetField(0) : d;
             return f.Edit().m_editCode + f.Edit().m_listAValues.join(QLatin1Char(','));
         }},
        {"alternate name",
         [](xfSubfileRow& r) { r.GetField(0)->SetAlternateName(QStringLiteral("OTHER")); },
         [](xfSubfileRow* r, xfFieldModel& d) {
             const xfFieldModel& f = r ? *r->GetField(0) : d;
             return f.GetAlternateName() + QString::number(f.IsName(QStringLiteral("OTHER")));
         }},
        {"value list",
         [](xfSubfileRow& r) { r.GetField(0)->LoadValueList(QStringLiteral("A B")); },
         [](xfSubfileRow* r, xfFieldModel& d) {
             const xfFieldModel& f = r ? *r->GetField(0) : d;
             return f.GetValueList().join(QLatin1Char(','));
         }},
        {"fixed definition",
         [](xfSubfileRow& r) {
             xfFieldModel* f = r.GetField(0);
             f->DefW().m_Length = 99;
             f->DefW().m_ControlType = 804;
             f->DefW().m_KeyboardShift = QLatin1Char('N');
             f->SetHostSafeName(QStringLiteral("SAFE"));
         },
         [](xfSubfileRow* r, xfFieldModel& d) {
             const xfFieldDefinition& f = (r ? *r->GetField(0) : d).Def();
             return QStringLiteral("%1 %2 %3 %4").arg(f.m_Length).arg(f.m_ControlType).arg(f.m_KeyboardShift).arg(f.m_HostSafeName);
         }},
        {"definition position and size",
         [](xfSubfileRow& r) {
             r.GetField(0)->SetDefinitionXPos(30);
             r.GetField(0)->SetDefinitionWidth(9);
         },
         [](xfSubfileRow* r, xfFieldModel& d) {
             const xfFieldModel& f = r ? *r->GetField(0) : d;
             return QStringLiteral("%1 %2").arg(f.GetDefinitionXPos()).arg(f.GetDefinitionWidth());
         }},
        {"date format, fixed width and command keys",
         [](xfSubfileRow& r) {
             xfFieldModel* f = r.GetField(0);
             f->SettingsW().m_dateType = 3;
             f->SettingsW().m_displayDateCode = 11;
             f->SettingsW().m_fixedWidth = 1;
             f->ParseControlOptions(QStringLiteral("S:F5"));
             f->SetDisplayWidthSetting(12);
             f->SettingsW().m_definitionFlags = xfFieldModel::kConditionedDefinition;
         },
         [](xfSubfileRow* r, xfFieldModel& d) {
             const xfFieldModelSettings& f = (r ? *r->GetField(0) : d).Settings();
             return QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                 .arg(f.m_displayWidthSetting)
                 .arg(f.m_definitionFlags)
                 .arg(f.m_dateType)
                 .arg(f.m_displayDateCode)
                 .arg(f.m_fixedWidth)
                 .arg(f.m_saveKey)
                 .arg(f.m_optionFlags, 0, 16);
         }},
        {"hidden",
         [](xfSubfileRow& r) { r.GetField(0)->DefW().m_Hidden = 1; },
         [](xfSubfileRow* r, xfFieldModel& d) { return QString::number((r ? *r->GetField(0) : d).IsHidden()); }},
        {"tree state",
         [](xfSubfileRow& r) {
             r.m_treeStateFieldIndex = 0;
             r.SetState(2, false);
         },
         [](xfSubfileRow* r, xfFieldModel& d) {
             return r ? QStringLiteral("%1 %2 %3").arg(r->m_treeState).arg(r->GetField(0)->GetValue()).arg(r->m_status)
                      : d.GetValue();
         }},
    };
    return table;
}

TEST(SubfileRowIsolationTest, AChangeInOneRecordLeavesTheOthersAndTheDefinition)
{
    for (const PerRowProperty& p : properties()) {
        SCOPED_TRACE(p.name);
        xfSubfileModelEx model;
        xfFieldModel* definition = subfileField(QStringLiteral("A"), 'A', 5, 2, 5);
        definition->AddAttribute(subfileAttribute(2046, QStringLiteral("R(J)")));
        model.AddField(definition);
        model.AddField(subfileField(QStringLiteral("N"), 'N', 7, 10, 5, 2));
        xfSubfileRow* first = addRow(model, 1, {"ONE", "1.00"});
        xfSubfileRow* second = addRow(model, 2, {"TWO", "2.00"});
        // Each record in turn is the one changed; the other is looked at.
        for (int changed = 0; changed < 2; ++changed) {
            xfSubfileRow* rows[] = {first, second};
            xfSubfileRow* target = rows[changed];
            xfSubfileRow* other = rows[1 - changed];
            const QString otherBefore = p.read(other, *definition);
            const QString definitionBefore = p.read(nullptr, *definition);
            const QString targetBefore = p.read(target, *definition);
            p.change(*target);
            EXPECT_NE(p.read(target, *definition), targetBefore) << "record " << changed + 1;
            EXPECT_EQ(p.read(other, *definition), otherBefore) << "record " << changed + 1;
            EXPECT_EQ(p.read(nullptr, *definition), definitionBefore) << "record " << changed + 1;
        }
        // The definition's own state is what a new record starts from.
        xfSubfileRow* third = model.AddRow(3);
        EXPECT_EQ(third->GetField(0)->GetValue(), QString());
        EXPECT_FALSE(third->GetField(0)->IsChanged());
        EXPECT_EQ(third->GetField(0)->GetDisplayFlags(), definition->GetDisplayFlags());
        EXPECT_EQ(third->GetCell(0)->GetWidth(), definition->GetWidth());
        EXPECT_EQ(third->m_indicators.PackValues(true), QByteArray(25, '0'));
    }
}

} // namespace
