// A change made in one record of a subfile stays in that record: the other
// records and the format's field definition keep what they had.
#include "SubfileTestSupport.h"

#include "model/xfSubfileSummaryFields.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A change and a reading of its effect make one table entry, and two of the tests below walk such
// tables over models with two records. For an entry, the test reads the target record, the other
// record and the format's field, applies the change to the target, then reads all three again. The
// target has to read differently and the other two the same. An entry therefore needs a read that
// shows its change, for either record.
struct PerRowProperty
{
    const char* name;
    // Makes the change in `row` (field 0 is the one changed).
    std::function<void(xfSubfileRow&)> change;
    // What the property reads in a row, or in the format's field when the
    // row is null.
    std::function<QString(xfSubfileRow*, xfFieldModel& definition)> read;
};

// Base 16, so that a failed comparison shows single bits of the flags.
QString flags(quint32 value)
{
    return QString::number(value, 16);
}

// Rows are made by the test with two fields: 0 is text A, 1 is number N. An entry may use these
// indexes only.
const std::vector<PerRowProperty>& properties()
{
    // Built on the first call and shared from then on. The lambdas capture nothing, so an entry
    // carries no state from one model to the next.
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
             // The status belongs to the row and has no counterpart in the definition, so the two
             // branches give texts of different shape. That is harmless because a row's text is
             // compared only with an earlier text of the same row.
             return r ? QStringLiteral("%1 %2").arg(r->GetField(0)->IsChanged()).arg(r->m_status)
                      : QString::number(d.IsChanged());
         }},
        {"indicator",
         [](xfSubfileRow& r) { r.m_indicators.SetIndicator(42, true); },
         [](xfSubfileRow* r, xfFieldModel&) {
             // A format's field has no indicators. The null string returned for it makes the
             // definition check hold trivially, and the two rows carry the test here.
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
             // Binding one reference to either the row's field or the definition lets the same
             // expression read both, so the texts cannot drift apart.
             xfFieldModel& f = r ? *r->GetField(0) : d;
             return flags(f.GetDisplayFlags()) + QLatin1Char(' ') + f.GetAttributeText();
         }},
        {"answer data",
         [](xfSubfileRow& r) {
             // Four separate members are set in one entry. Read joins them, so any one of them
             // reaching the other record or the definition breaks the equality.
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
        // Yes/no flags held as bits beside each other.
        {"flags of a record's field",
         [](xfSubfileRow& r) {
             xfFieldModel* f = r.GetField(0);
             f->m_padded = 1;
             f->m_fieldExitPending = 1;
             f->m_selected = 1;
             // Cleared while its neighbours are set, so bits are written in both directions.
             // m_rulesPending is read below though nothing here writes it: a write that spilled
             // over in the other record or the definition would show there.
             f->m_outOfAnswer = 0;
         },
         [](xfSubfileRow* r, xfFieldModel& d) {
             const xfFieldModel& f = r ? *r->GetField(0) : d;
             return QStringLiteral("%1 %2 %3 %4 %5")
                 .arg(f.m_padded)
                 .arg(f.m_fieldExitPending)
                 .arg(f.m_selected)
                 .arg(f.m_outOfAnswer)
                 .arg(f.m_rulesPending);
         }},
        // Observers are kept beside the models, not in them.
        {"observer of a record's field",
         [](xfSubfileRow& r) {
             // Static because AddObserver is given its address, which has to stay valid after this
             // lambda returns. The same object is added to both records' fields in turn, so the
             // count has to be kept per field and not per observer.
             static struct : xfModelObserver
             {
                 void OnUpdate(xfObservedModel*, xfModelMessage*) override {}
             } observer;
             r.GetField(0)->AddObserver(&observer);
         },
         [](xfSubfileRow* r, xfFieldModel& d) {
             return QString::number((r ? *r->GetField(0) : d).GetObserverCount());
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
             // The row is read through its cell and the definition through the field, as the
             // definition has no cell. Both start from the same width, which the test confirms on
             // a new record.
             return QString::number(r ? r->GetCell(0)->GetWidth() : d.GetWidth());
         }},
        // Parts a record's field shares with the definition until written.
        {"edit code and list A",
         [](xfSubfileRow& r) {
             // EditW() is the access for writing and Edit() the one for reading. The row must have
             // a part of its own before the assignment and the append take place, otherwise "Z"
             // and "FIXED" would turn up in the definition and in the other record.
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
             // The name match is read beside the name itself, as 0 or 1, so a match on "OTHER"
             // that leaked to another record would show even if the stored name did not.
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
             // DefW() is asked for anew at every write. The later calls must return the row's own
             // part with the earlier writes still in it, not a fresh copy of the shared one.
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
             // The key and option members are reached through this parser and not set directly.
             // Read includes both m_saveKey and m_optionFlags, so what the parser stores in either
             // is covered.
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
             // The field index is set first so that SetState runs with field 0 already named as
             // the tree state field. Read then takes the state, that field's value and the row's
             // status, so whichever of them SetState touches has to stay in this row.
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

// Runs the table over plain records, where every field has a cell of its own.
TEST(SubfileRowIsolationTest, AChangeInOneRecordLeavesTheOthersAndTheDefinition)
{
    for (const PerRowProperty& p : properties()) {
        SCOPED_TRACE(p.name);
        // A new model for each entry, so one entry's change cannot hide or cause a difference in
        // the next.
        xfSubfileModelEx model;
        xfFieldModel* definition = subfileField(QStringLiteral("A"), 'A', 5, 2, 5);
        definition->AddAttribute(subfileAttribute(2046, QStringLiteral("R(J)")));
        // The pointer stays in use after the model has the field: the checks below depend on it
        // being the very object the rows are made from.
        model.AddField(definition);
        model.AddField(subfileField(QStringLiteral("N"), 'N', 7, 10, 5, 2));
        xfSubfileRow* first = addRow(model, 1, {"ONE", "1.00"});
        xfSubfileRow* second = addRow(model, 2, {"TWO", "2.00"});
        // Each record in turn is the one changed; the other is looked at.
        for (int changed = 0; changed < 2; ++changed) {
            xfSubfileRow* rows[] = {first, second};
            xfSubfileRow* target = rows[changed];
            xfSubfileRow* other = rows[1 - changed];
            // Readings are taken anew in each round because the first change is left in place. For
            // the entry "value", round one turns ONE into CHANGED while TWO stays; round two turns
            // TWO into CHANGED, and the other record is now expected to keep CHANGED, not ONE.
            const QString otherBefore = p.read(other, *definition);
            const QString definitionBefore = p.read(nullptr, *definition);
            const QString targetBefore = p.read(target, *definition);
            p.change(*target);
            // Without this check a change that did nothing would pass the two equalities below and
            // prove nothing.
            EXPECT_NE(p.read(target, *definition), targetBefore) << "record " << changed + 1;
            EXPECT_EQ(p.read(other, *definition), otherBefore) << "record " << changed + 1;
            EXPECT_EQ(p.read(nullptr, *definition), definitionBefore) << "record " << changed + 1;
        }
        // The definition's own state is what a new record starts from.
        xfSubfileRow* third = model.AddRow(3);
        // A null and an empty QString compare equal, so this accepts either.
        EXPECT_EQ(third->GetField(0)->GetValue(), QString());
        EXPECT_FALSE(third->GetField(0)->IsChanged());
        EXPECT_EQ(third->GetField(0)->GetDisplayFlags(), definition->GetDisplayFlags());
        EXPECT_EQ(third->GetCell(0)->GetWidth(), definition->GetWidth());
        // With both records changed by now, an indicator set in either of them must not appear
        // here: 25 positions, all off.
        EXPECT_EQ(third->m_indicators.PackValues(true), QByteArray(25, '0'));
    }
}

// Records whose cells hold several fields: A and B share one screen
// position under display conditions (one cell, two fields), C has a cell of
// its own until the group C+N merges N into it (cell 1), and N keeps its own
// cell too (cell 2).
struct SharedCellSubfile
{
    // The order matters: attributes go on a field before the model gets it, the columns are
    // complete before the first row is made, and the groups come last because they are built from
    // the fields of an existing row.
    SharedCellSubfile()
    {
        definitionA = subfileField(QStringLiteral("A"), 'A', 5, 2, 5);
        definitionA->AddAttribute(subfileAttribute(2041, QStringLiteral("T(01);R(D)")));
        model.AddField(definitionA);
        xfFieldModel* b = subfileField(QStringLiteral("B"), 'A', 8, 2, 5);
        // B has the same position as A and a condition that differs only in the N, which is what
        // puts the two fields into one cell.
        b->AddAttribute(subfileAttribute(2041, QStringLiteral("T(N01);R(D)")));
        model.AddField(b);
        model.AddField(subfileField(QStringLiteral("C"), 'A', 4, 20, 5));
        model.AddField(subfileField(QStringLiteral("N"), 'N', 7, 30, 5, 2));
        first = addRow(model, 1, {"A1", "B1", "C1", "1.00"});
        second = addRow(model, 2, {"A2", "B2", "C2", "2.00"});
        xfSubfileGroupFields groups;
        // The groups are built from the first row but applied to both. Each row has to find its
        // own N for the merge: if the second row took the first one's field, its cell 1 would show
        // "C2 1.00" instead of "C2 2.00".
        xfBuildGroupFields({QStringLiteral("C+N")}, first, groups);
        first->AddGroupFieldsToCells(groups);
        second->AddGroupFieldsToCells(groups);
    }
    // The pointers below lead into this member, so a copied struct would still point at the rows
    // and field of the original.
    xfSubfileModelEx model;
    // The one definition handed to every read in the shared cell table, also for entries that
    // change B, C or N.
    xfFieldModel* definitionA = nullptr;
    xfSubfileRow* first = nullptr;
    xfSubfileRow* second = nullptr;
};

// Indexes for these entries: fields 0 to 3 are A, B, C and N; cell 0 holds A and B, cell 1 is C
// with N merged in, cell 2 is N alone. Field and cell indexes part from 1 on.
const std::vector<PerRowProperty>& sharedCellProperties()
{
    static const std::vector<PerRowProperty> table = {
        {"value of the second field of a cell",
         [](xfSubfileRow& r) { r.GetField(1)->SetValue(QStringLiteral("OTHER"), true); },
         [](xfSubfileRow* r, xfFieldModel& d) {
             // B is read by both routes, from the row's field list and as the second field of cell
             // 0, so the other record is checked along each.
             return r ? r->GetField(1)->GetValue() + QLatin1Char('|') + r->GetCell(0)->GetFieldAt(1)->GetValue()
                      : d.GetValue();
         }},
        {"value through a cell of two fields",
         [](xfSubfileRow& r) { r.GetCell(0)->SetValue(QStringLiteral("CELL"), true); },
         [](xfSubfileRow* r, xfFieldModel& d) {
             return r ? r->GetCell(0)->GetValue() + QLatin1Char('|') + r->GetField(0)->GetValue() : d.GetValue();
         }},
        {"active field under the row's indicators",
         [](xfSubfileRow& r) {
             // The selection runs once with indicator 1 on and once with it off, ending as the row
             // began. What differs afterwards is the cell's active field or its m_fallback, not
             // the indicator.
             r.m_indicators.SetIndicator(1, true);
             r.GetCell(0)->SelectActiveField(true);
             r.m_indicators.SetIndicator(1, false);
             r.GetCell(0)->SelectActiveField(true);
         },
         [](xfSubfileRow* r, xfFieldModel& d) {
             return r ? r->GetCell(0)->GetActiveField()->m_Name + QString::number(r->GetCell(0)->m_fallback)
                      : d.m_Name;
         }},
        {"value of a merged field",
         [](xfSubfileRow& r) { r.GetField(3)->SetValue(QStringLiteral("9.50"), true); },
         [](xfSubfileRow* r, xfFieldModel& d) {
             // N is written directly and also read through cell 1, whose text is composed from C
             // and N, so the other record's composed text is checked too.
             return r ? r->GetCell(1)->GetValue() + QLatin1Char('|') + r->GetField(3)->GetValue() : d.GetValue();
         }},
        {"value of the merged group's host",
         [](xfSubfileRow& r) { r.GetCell(1)->SetValue(QStringLiteral("HOST"), true); },
         [](xfSubfileRow* r, xfFieldModel& d) {
             // The host field itself shows its own value, not the composed text.
             return r ? r->GetField(2)->GetValue() + QLatin1Char('|') + r->GetCell(1)->GetValue() : d.GetValue();
         }},
        {"number of a field with a cell of its own",
         [](xfSubfileRow& r) { r.GetCell(2)->SetNumber(4.25, false); },
         [](xfSubfileRow* r, xfFieldModel&) {
             // Cell 2 and field 3 both stand for N: the number goes in through the cell and is
             // read back from the field.
             return r ? QString::number(r->GetField(3)->GetNumber()) + QLatin1Char('|') + r->GetCell(2)->GetValue()
                      : QString();
         }},
        {"change mark and display attributes",
         [](xfSubfileRow& r) {
             r.SetFieldValue(r.GetField(1), QStringLiteral("TYPED"), true);
             r.GetField(1)->SetDisplayAttributes(QStringLiteral("2700"));
         },
         [](xfSubfileRow* r, xfFieldModel& d) {
             const xfFieldModel& f = r ? *r->GetField(1) : d;
             return QStringLiteral("%1 %2 %3").arg(f.IsChanged()).arg(flags(f.GetDisplayFlags())).arg(f.GetAttributeText());
         }},
        {"width of a cell of two fields",
         [](xfSubfileRow& r) { r.GetCell(0)->SetWidth(30); },
         [](xfSubfileRow* r, xfFieldModel& d) {
             return QString::number(r ? r->GetCell(0)->GetWidth() : d.GetWidth());
         }},
    };
    return table;
}

TEST(SubfileRowIsolationTest, AChangeInARecordWhoseCellsHoldSeveralFieldsStaysInIt)
{
    for (const PerRowProperty& p : sharedCellProperties()) {
        SCOPED_TRACE(p.name);
        SharedCellSubfile s;
        // An assertion that stops the test, since the entries use cells up to index 2. Four fields
        // give three cells because A and B share one.
        ASSERT_EQ(s.first->GetCellCount(), 3);
        EXPECT_EQ(s.first->GetCell(0)->GetFieldCount(), 2);
        // Compares addresses: the cell refers to the row's own field and holds no copy of it.
        EXPECT_EQ(s.first->GetCell(1)->GetFieldAt(0), s.first->GetField(2));
        EXPECT_EQ(s.first->GetCell(1)->MergedFields().size(), 1u);
        // The merged group shows in its host's cell; each field keeps its own value.
        EXPECT_EQ(s.second->GetCell(1)->GetValue(), QStringLiteral("C2 2.00"));
        // C still reads "C2" although its cell shows "C2 2.00": composing the text must not write
        // it back to the host field.
        EXPECT_EQ(s.second->GetField(2)->GetValue(), QStringLiteral("C2"));
        EXPECT_EQ(s.second->GetCell(0)->GetValue(), QStringLiteral("A2"));
        for (int changed = 0; changed < 2; ++changed) {
            xfSubfileRow* rows[] = {s.first, s.second};
            xfSubfileRow* target = rows[changed];
            xfSubfileRow* other = rows[1 - changed];
            const QString otherBefore = p.read(other, *s.definitionA);
            const QString definitionBefore = p.read(nullptr, *s.definitionA);
            const QString targetBefore = p.read(target, *s.definitionA);
            p.change(*target);
            EXPECT_NE(p.read(target, *s.definitionA), targetBefore) << "record " << changed + 1;
            EXPECT_EQ(p.read(other, *s.definitionA), otherBefore) << "record " << changed + 1;
            EXPECT_EQ(p.read(nullptr, *s.definitionA), definitionBefore) << "record " << changed + 1;
        }
    }
}

// Taking cells out of a record keeps its fields whole: a removed cell takes
// its field with it once, a dropped cell leaves the field in the record.
TEST(SubfileRowIsolationTest, RemovingAndDroppingCellsKeepsTheRecordsFields)
{
    xfSubfileModelEx model;
    model.AddField(subfileField(QStringLiteral("A"), 'A', 5, 2, 5));
    model.AddField(subfileField(QStringLiteral("B"), 'A', 5, 10, 5));
    model.AddField(subfileField(QStringLiteral("C"), 'A', 5, 20, 5));
    xfSubfileRow* row = addRow(model, 1, {"A1", "B1", "C1"});
    ASSERT_EQ(row->GetCellCount(), 3);

    // The cells move up after a removal, so index 0 is B from here on.
    row->RemoveCell(0);
    EXPECT_EQ(row->GetFieldCount(), 2);
    EXPECT_EQ(row->FindField(QStringLiteral("A")), nullptr);
    EXPECT_EQ(row->GetCell(0)->GetValue(), QStringLiteral("B1"));

    // Now B has no cell but is still a field of the record, and cell 0 is C.
    row->DropCell(0);
    EXPECT_EQ(row->GetCellCount(), 1);
    ASSERT_NE(row->FindField(QStringLiteral("B")), nullptr);
    EXPECT_EQ(row->FindField(QStringLiteral("B"))->GetValue(), QStringLiteral("B1"));
    // Writing to B after its cell is gone shows that the field is still a live object of the
    // record, and the check on C shows that the write did not land in the remaining cell.
    row->FindField(QStringLiteral("B"))->SetValue(QStringLiteral("B2"), false);
    EXPECT_EQ(row->FindField(QStringLiteral("B"))->GetValue(), QStringLiteral("B2"));
    EXPECT_EQ(row->GetCell(0)->GetValue(), QStringLiteral("C1"));

    // A copy of the record holds fields and cells of its own.
    xfSubfileRow copy;
    copy.CopyFrom(*row);
    copy.GetCell(0)->SetValue(QStringLiteral("C2"), false);
    EXPECT_EQ(row->GetCell(0)->GetValue(), QStringLiteral("C1"));
    // Reading by field what was written by cell shows that the copy's cell leads to the copy's own
    // field and not to the one in the source row.
    EXPECT_EQ(copy.FindField(QStringLiteral("C"))->GetValue(), QStringLiteral("C2"));
}

// A record's fields of every kind (hidden ones, which get no cell, between
// fields shown in cells) each keep their own value, and deleting single
// cells, then the rows, ends each field once.
TEST(SubfileRowIsolationTest, ARecordsHiddenAndShownFieldsKeepTheirValuesUntilTheRowGoes)
{
    xfSubfileModelEx model;
    model.AddField(subfileField(QStringLiteral("A"), 'A', 5, 2, 5));
    xfFieldModel* hidden = subfileField(QStringLiteral("H"), 'A', 8, 0, 0);
    // Set before the rows are made, because the making of a row decides which fields get a cell.
    hidden->DefW().m_Hidden = 1;
    model.AddField(hidden);
    model.AddField(subfileField(QStringLiteral("N"), 'N', 7, 10, 5, 2));
    xfSubfileRow* first = addRow(model, 1, {"A1", "HIDDEN1", "12.50"});
    xfSubfileRow* second = addRow(model, 2, {"A2", "HIDDEN2", "3"});
    ASSERT_EQ(first->GetFieldCount(), 3);
    // H takes a field index but no cell index, so cell 1 is field 2, N.
    ASSERT_EQ(first->GetCellCount(), 2);
    EXPECT_FALSE(first->GetField(1)->IsMadeAsField());
    EXPECT_EQ(first->GetField(1)->GetValue(), QStringLiteral("HIDDEN1"));
    EXPECT_EQ(second->GetField(1)->GetValue(), QStringLiteral("HIDDEN2"));
    EXPECT_DOUBLE_EQ(first->GetField(2)->GetNumber(), 12.5);
    EXPECT_EQ(second->GetCell(1)->GetValue(), QStringLiteral("3"));

    // Has to remove N, the field behind cell 1, and not H, which is field 1.
    first->RemoveCell(1);
    EXPECT_EQ(first->GetFieldCount(), 2);
    EXPECT_EQ(first->FindField(QStringLiteral("N")), nullptr);
    EXPECT_EQ(first->FindField(QStringLiteral("H"))->GetValue(), QStringLiteral("HIDDEN1"));
    // Puts H into a cell as well, so that the row's list and the cell both refer to it when the
    // rows are deleted below.
    second->SeparateCell(0)->AddField(second->GetField(1));
    EXPECT_EQ(second->GetCell(0)->GetFieldCount(), 2);
    EXPECT_EQ(second->GetField(0)->GetValue(), QStringLiteral("A2"));

    // Both row pointers are dead after this call.
    model.DeleteAllRows();
    EXPECT_EQ(model.GetRows().GetSize(), 0);
    xfSubfileRow* again = addRow(model, 3, {"A3", "HIDDEN3", "1"});
    EXPECT_EQ(again->GetCell(0)->GetValue(), QStringLiteral("A3"));
}

// Everything a row shows of its fields and cells, to compare two rows.
QString describe(xfSubfileRow& row, const xfSubfileModelEx& model)
{
    // Taken before any field is asked for, so a row that holds values only reports here what it
    // knows without being made.
    QString text = QStringLiteral("record %1 owns %2 choice %3 fields %4 cells %5\n")
                       .arg(row.m_recordNumber)
                       .arg(row.m_ownsFields)
                       .arg(row.m_choiceCells)
                       .arg(row.GetFieldCount())
                       .arg(row.GetCellCount());
    for (int i = 0; i < row.GetFieldCount(); ++i) {
        xfFieldModel* f = row.GetField(i);
        // GetFormatField is not a const method, hence the cast. The link goes into the text as a
        // yes or no and not as an address, which keeps the texts of two rows comparable.
        const xfFieldModel* column = const_cast<xfSubfileModelEx&>(model).GetFormatField(i);
        // Each arg() call fills the lowest marker still open, so the calls must follow the
        // numbering, and a test value must not contain a percent sign followed by a digit. The
        // null state is listed apart because GetValue alone prints a null and an empty value
        // alike.
        text += QStringLiteral("field %1 cell-made %2 value [%3] null %4 changed %5 number %6 linked %7 width %8 "
                               "flags %9\n")
                    .arg(f->m_Name)
                    .arg(f->IsMadeAsField())
                    .arg(f->GetValue())
                    .arg(f->m_value.isNull())
                    .arg(f->IsChanged())
                    .arg(f->GetNumber())
                    .arg(f->GetLinkedField() == column)
                    .arg(f->GetWidth())
                    .arg(flags(f->GetDisplayFlags()));
    }
    for (int c = 0; c < row.GetCellCount(); ++c) {
        xfSubfileCell* cell = row.GetCell(c);
        text += QStringLiteral("cell %1 fields %2 own %3 value [%4] width %5 active %6\n")
                    .arg(cell->m_Name)
                    .arg(cell->GetFieldCount())
                    .arg(cell->IsOwnField())
                    .arg(cell->GetValue())
                    .arg(cell->GetWidth())
                    .arg(cell->GetActiveField() ? cell->GetActiveField()->m_Name : QString());
    }
    return text;
}

// A row of an answer that holds its values only is, once anything asks for
// its fields, the row AddRow makes with the same values put in: shared
// cells, hidden fields, numbers, texts beyond Latin-1, empty values and
// values not given alike; the columns' later changes reach neither.
TEST(SubfileRowIsolationTest, ARowOfValuesIsTheRowMadeAtOnceWithItsValues)
{
    // Values stand in column order A, B, H, N, T, C. A null string means the value was not given,
    // an empty one that it was given as empty; the second row has both. The first row's accented
    // letter still fits Latin-1, the second row's two signs do not.
    const QString values[][6] = {
        {"A1", "B1", "HIDDEN1", "12.50", QStringLiteral("Citt\u00e0"), "C1"},
        {"A2", QString(), QStringLiteral(""), "-3", QStringLiteral("\u20ac 5 \u03a9"), QString()},
    };
    xfSubfileModelEx model;
    xfFieldModel* a = subfileField(QStringLiteral("A"), 'A', 5, 2, 5);
    a->AddAttribute(subfileAttribute(2041, QStringLiteral("T(01);R(D)")));
    model.AddField(a);
    xfFieldModel* b = subfileField(QStringLiteral("B"), 'A', 8, 2, 5);
    b->AddAttribute(subfileAttribute(2041, QStringLiteral("T(N01);R(D)")));
    model.AddField(b);
    xfFieldModel* hidden = subfileField(QStringLiteral("H"), 'A', 8, 0, 0);
    hidden->DefW().m_Hidden = 1;
    model.AddField(hidden);
    model.AddField(subfileField(QStringLiteral("N"), 'N', 7, 10, 5, 2));
    model.AddField(subfileField(QStringLiteral("T"), 'A', 12, 20, 5));
    model.AddField(subfileField(QStringLiteral("C"), 'A', 4, 40, 5));

    std::vector<xfSubfileRow*> made;
    for (int r = 0; r < 2; ++r) {
        xfSubfileRow* row = model.AddRow(r + 1);
        for (int i = 0; i < 6; ++i)
            if (!values[r][i].isNull()) {
                row->GetField(i)->SetValue(values[r][i], true);
                // The text compared later includes the change state, so this is also the state a
                // row of values must show for a given value. Null values are skipped and leave
                // their field as AddRow made it.
                row->GetField(i)->SetChanged(1);
            }
        made.push_back(row);
    }
    // Rows of values are added between the start and the end call. They get the same record
    // numbers as the rows above, since the number is part of the compared text.
    model.StartValueRows();
    std::vector<xfSubfileRow*> held;
    for (int r = 0; r < 2; ++r)
        held.push_back(model.AddValueRow(r + 1, values[r], 6));
    model.EndValueRows();
    // The columns change after the rows came.
    b->DefW().m_Width = 30;
    // The second row gave no value for C. If its fields were made from the column as it is now, C
    // would read DEFINITION there; it has to stay null, as checked at the end. The width of B is a
    // like case, seen in the compared text.
    model.GetFormatField(5)->SetValue(QStringLiteral("DEFINITION"), false);

    for (int r = 0; r < 2; ++r) {
        SCOPED_TRACE(r);
        ASSERT_TRUE(held[size_t(r)]->HoldsValuesOnly());
        EXPECT_EQ(held[size_t(r)]->GetFieldCount(), 6);
        // Six fields give four cells: A and B share one, H has none, and N, T and C have one each.
        EXPECT_EQ(held[size_t(r)]->GetCellCount(), 4);
        // Asking for the counts must not make the fields; describing the row does.
        EXPECT_TRUE(held[size_t(r)]->HoldsValuesOnly());
        EXPECT_EQ(describe(*held[size_t(r)], model), describe(*made[size_t(r)], model));
        EXPECT_FALSE(held[size_t(r)]->HoldsValuesOnly());
    }
    EXPECT_EQ(held[1]->GetField(4)->GetValue(), QStringLiteral("\u20ac 5 \u03a9"));
    EXPECT_EQ(held[1]->GetField(2)->GetValue(), QStringLiteral(""));
    // Needed beside the comparison above, which a null string would pass too.
    EXPECT_FALSE(held[1]->GetField(2)->m_value.isNull());
    EXPECT_TRUE(held[1]->GetField(5)->m_value.isNull());
}

// Rows of values take the columns' order as new rows do, before and after
// they came; a field added to the columns meanwhile has the rows made at
// once; rows never asked for go with the model, after the model they came
// from.
TEST(SubfileRowIsolationTest, RowsOfValuesFollowTheColumnsAndOutliveTheirFirstModel)
{
    const QString values[] = {"A1", "B1", "C1"};
    xfSubfileModelEx model;
    // The positions come out as 2, 12 and 22, so no two fields share a cell.
    for (const char* name : {"A", "B", "C"})
        model.AddField(subfileField(QString::fromLatin1(name), 'A', 5, 10 * (name[0] - 'A') + 2, 5));
    model.StartValueRows();
    xfSubfileRow* early = model.AddValueRow(1, values, 3);
    QStringList order = {QStringLiteral("C:W5"), QStringLiteral("A:W5"), QStringLiteral("B:W5")};
    // Done with one row of values already in the model, so that row has to follow the new order as
    // well as the rows added later.
    model.ArrangeColumns(order);
    xfSubfileRow* made = model.AddRow(2);
    // The values are still passed as A, B, C: they go by field and not by the arranged order. With
    // the cells now C, A, B, cell 0 reads C1 and cell 2 reads B1.
    xfSubfileRow* held = model.AddValueRow(3, values, 3);
    for (xfSubfileRow* row : {early, held}) {
        EXPECT_TRUE(row->HoldsValuesOnly());
        EXPECT_EQ(row->CellName(0), QStringLiteral("C"));
    }
    for (int c = 0; c < 3; ++c) {
        // GetCell makes the rows here, and they must agree with a row that AddRow made under the
        // same order.
        EXPECT_EQ(held->GetCell(c)->m_Name, made->GetCell(c)->m_Name) << c;
        EXPECT_EQ(early->GetCell(c)->m_Name, made->GetCell(c)->m_Name) << c;
    }
    EXPECT_EQ(held->GetCell(0)->GetValue(), QStringLiteral("C1"));
    EXPECT_EQ(early->GetCell(2)->GetValue(), QStringLiteral("B1"));

    model.AddField(subfileField(QStringLiteral("D"), 'A', 5, 40, 5));
    EXPECT_FALSE(model.AddValueRow(3, values, 3)->HoldsValuesOnly());
    // Starting again takes in the changed columns: the next row holds values only once more, even
    // with three values for four columns.
    model.StartValueRows();
    EXPECT_TRUE(model.AddValueRow(4, values, 3)->HoldsValuesOnly());

    model.EndValueRows();

    // The rows go over to another model, their first one goes, and they
    // are made (or not) there.
    auto first = std::make_unique<xfSubfileModelEx>();
    first->AddField(subfileField(QStringLiteral("A"), 'A', 5, 2, 5));
    first->StartValueRows();
    first->AddValueRow(1, values, 1);
    first->AddValueRow(2, values, 1);
    first->EndValueRows();
    xfSubfileModelEx second;
    // The second model gets its column from here too, as no field is added to it directly.
    second.TakeAnswer(*first, true);
    // The first model goes while neither row has fields yet, so making them afterwards cannot lean
    // on its columns.
    first.reset();
    ASSERT_EQ(second.GetAllRows().GetSize(), 2);
    EXPECT_EQ(second.GetAllRows().GetAt(0)->GetField(0)->GetValue(), QStringLiteral("A1"));
    EXPECT_EQ(second.GetAllRows().GetAt(0)->GetField(0)->GetLinkedField(), second.GetFormatField(0));
    // Making the first row leaves this one alone. It is never asked for its fields and ends with
    // the second model as it is.
    EXPECT_TRUE(second.GetAllRows().GetAt(1)->HoldsValuesOnly());
}

} // namespace
