// The dialogs of the saved sets of field values and of the format
// position, shown offscreen and worked through their controls; the key a
// screen's sets are stored under.
#include "environment/xfQvDftMap.h"
#include "host/ui/xfMessageBox.h"
#include "foundation/xfMessageBoxHook.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "views/xfDefaultsDialogs.h"
#include "views/xfDefaultsManagmentDialog.h"
#include "views/xfFormatViewport.h"
#include "views/xfPivoraFormatPosDlg.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <libxml/parser.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Controls carry the object name "ctl" plus their id, so id 12 is looked up as "ctl12". An id the
// dialog lacks gives null, and the tests dereference the result directly.
QPushButton* button(QWidget& dialog, int id)
{
    return dialog.findChild<QPushButton*>(QStringLiteral("ctl%1").arg(id));
}

// Same naming as button(); the template type also has to match, so the id of a control that is no
// line edit gives null.
QLineEdit* edit(QWidget& dialog, int id)
{
    return dialog.findChild<QLineEdit*>(QStringLiteral("ctl%1").arg(id));
}

// Message boxes are noted and answered as nobody were there.
class Boxes
{
public:
    // The installed answerer captures this object, so a Boxes has to stay alive while message
    // boxes may still come up. Declared first in a test, it outlives the dialogs declared after
    // it.
    Boxes()
    {
        xfSetMessageBoxAnswerer([this](const QString& text, int kind) {
            texts << text;
            kinds << kind;
            return xfHeadlessMessageBoxAnswer(kind);
        });
    }
    // Puts in an answerer without a capture; otherwise the next box would write into the destroyed
    // lists.
    ~Boxes() { xfSetMessageBoxAnswerer([](const QString&, int kind) { return xfHeadlessMessageBoxAnswer(kind); }); }
    QStringList texts;
    // Runs parallel to texts: entry i of both belongs to the same box.
    QList<int> kinds;
};

// The caller owns the sets. A dialog only gets a pointer to the vector, so the vector has to
// outlive it. "A1" becomes a set with id A1 and description "Set A1".
std::vector<std::unique_ptr<xfQvDft>> sets(std::initializer_list<const char*> codes)
{
    std::vector<std::unique_ptr<xfQvDft>> list;
    for (const char* code : codes) {
        auto set = std::make_unique<xfQvDft>();
        set->m_id = QLatin1String(code);
        set->m_description = QStringLiteral("Set ") + set->m_id;
        list.push_back(std::move(set));
    }
    return list;
}

TEST(DefaultsKey, ARecordNotSmallerThanEveryListedOneStaysOut)
{
    struct Case {
        QStringList records;
        QString key;
    };
    // Each name fills a slot of 10 characters, padded with blanks. A record goes in before the
    // first listed one that is greater, and is dropped if there is none. In the third case HDR
    // starts the list, CTL goes in front of it, SFL is greater than both and is dropped, and FTR
    // lands between CTL and HDR.
    const Case cases[] = {
        {{QStringLiteral("A1"), QStringLiteral("QVB2"), QStringLiteral("C3")}, QStringLiteral("DSPF      A1        ")},
        {{QStringLiteral("C3"), QStringLiteral("A1")}, QStringLiteral("DSPF      A1        C3        ")},
        {{QStringLiteral("QVCUSTHDR"), QStringLiteral("QVCUSTCTL"), QStringLiteral("QVCUSTSFL"),
          QStringLiteral("QVCUSTFTR")},
         QStringLiteral("DSPF      CUSTCTL   CUSTFTR   CUSTHDR   ")},
        // Only a leading "QV" goes, exactly; long names are cut at 10.
        {{QStringLiteral("qvLOWER"), QStringLiteral("ABCDEFGHIJKLMN")}, QStringLiteral("DSPF      ABCDEFGHIJqvLOWER   ")},
        {{}, QStringLiteral("DSPF      ")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(xfDefaultsKeyOf(QStringLiteral("DSPF"), c.records), c.key) << c.records.join(QLatin1Char(',')).toStdString();
    // The leading name is cut at 10 characters too, and without records the key ends there.
    EXPECT_EQ(xfDefaultsKeyOf(QStringLiteral("AVERYLONGNAME"), {}), QStringLiteral("AVERYLONGN"));
}

TEST(DefaultsManagementDialog, TheTypedCodeOrTheSelectedRowChoosesAndAnUnknownCodeIsSaid)
{
    Boxes boxes;
    // Shared by the three dialogs below; each block builds a new dialog so that no choice or
    // result carries over.
    auto list = sets({"A1", "B2"});
    {
        xfDefaultsManagmentDialog dialog;
        dialog.m_list = &list;
        dialog.show();
        QApplication::processEvents();
        EXPECT_FALSE(button(dialog, xfDefaultsManagmentDialog::IdModify)->isEnabled());
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Gestione Defaults"));
        QLineEdit* search = edit(dialog, xfDefaultsManagmentDialog::IdSearch);
        search->setFocus();
        QTest::keyClicks(search, QStringLiteral("B2"));
        QTest::keyClick(search, Qt::Key_Return);
        // m_chosen is the zero-based index in the list: A1 is 0, B2 is 1.
        EXPECT_EQ(dialog.m_chosen, 1);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    {
        xfDefaultsManagmentDialog dialog;
        dialog.m_list = &list;
        dialog.show();
        QApplication::processEvents();
        edit(dialog, xfDefaultsManagmentDialog::IdSearch)->setText(QStringLiteral("B2"));
        // Grid rows count from 1, so row 1 is A1. The typed B2 loses against the selected row, and
        // the choice is index 0.
        dialog.grid()->selectRow(1);
        button(dialog, xfDefaultsManagmentDialog::IdExecute)->click();
        EXPECT_EQ(dialog.m_chosen, 0);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    {
        xfDefaultsManagmentDialog dialog;
        dialog.m_list = &list;
        dialog.show();
        QApplication::processEvents();
        edit(dialog, xfDefaultsManagmentDialog::IdSearch)->setText(QStringLiteral("ZZ"));
        button(dialog, xfDefaultsManagmentDialog::IdExecute)->click();
        EXPECT_EQ(dialog.m_chosen, -1);
        EXPECT_TRUE(dialog.isVisible());
        // Comparing the whole list also proves that the two earlier blocks raised no box.
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Il default cercato non esiste.")});
        // Without a session nothing is deleted.
        dialog.grid()->selectRow(1);
        button(dialog, xfDefaultsManagmentDialog::IdDelete)->click();
        EXPECT_EQ(list.size(), 2u);
    }
}

TEST(DefaultsSaveDialog, CodeAndDescriptionAreBothNeededAndTheDescriptionStopsAtFifty)
{
    Boxes boxes;
    xfDefaultsSaveDialog dialog;
    dialog.show();
    QApplication::processEvents();
    QLineEdit* code = edit(dialog, xfDefaultsSaveDialog::IdCode);
    QLineEdit* description = edit(dialog, xfDefaultsSaveDialog::IdDescription);
    code->setFocus();
    // Typed key by key, because setText() would bypass a validator: the letters arrive as capitals
    // and the 9 does not get in.
    QTest::keyClicks(code, QStringLiteral("ab9"));
    EXPECT_EQ(code->text(), QStringLiteral("AB"));
    button(dialog, 1)->click();
    EXPECT_TRUE(dialog.isVisible());
    // Stops the test here if no box came, since first() needs a non-empty list.
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts.first(), QStringLiteral("Indicare un codice e una descrizione per identificare il Default."));
    // The kind combines several flags; the mask leaves just the icon part to compare.
    EXPECT_EQ(boxes.kinds.first() & xfMbIconMask, xfMbIconError);
    description->setFocus();
    // One character more than fits: the 51st is dropped, and no error is needed for the save to go
    // through.
    QTest::keyClicks(description, QString(51, QLatin1Char('x')));
    EXPECT_EQ(description->text().size(), 50);
    button(dialog, 1)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_code, QStringLiteral("AB"));
    EXPECT_EQ(dialog.m_description.size(), 50);
}

TEST(DefaultsDateDialog, SaveWritesRelativeDatesAndLeavesRowsWithoutAMeaning)
{
    EXPECT_EQ(xfCutOffsetText(QStringLiteral("5d")), QStringLiteral("5"));
    EXPECT_EQ(xfCutOffsetText(QStringLiteral("12")), QStringLiteral("12"));
    // The code is built from three parts: *TODAY shortens to *TDY, then the sign, then the offset.
    EXPECT_EQ(xfRelativeDateCode(QStringLiteral("*TODAY"), QStringLiteral("+"), QStringLiteral("10")),
              QStringLiteral("*TDY+10"));

    // Written without blanks between the elements: libxml2 would keep them as text nodes, and the
    // loop below would collect those as elements.
    const QByteArray xml = "<QVDOC><F><D1>01012026</D1><D2>02022026</D2><D3>03032026</D3></F></QVDOC>";
    xmlDocPtr doc = xmlReadMemory(xml.constData(), int(xml.size()), nullptr, nullptr, 0);
    ASSERT_NE(doc, nullptr);
    xmlNodePtr f = xmlDocGetRootElement(doc)->children;
    std::vector<xmlNodePtr> elements;
    for (xmlNodePtr e = f->children; e; e = e->next)
        elements.push_back(e);
    ASSERT_EQ(elements.size(), 3u);
    // The dialog's entries point into this array, so it is declared before the dialog and never
    // moves.
    xfFieldModel fields[3];
    xfDefaultsDateDialog dialog;
    for (int i = 0; i < 3; ++i) {
        fields[i].m_Name = QStringLiteral("D%1").arg(i + 1);
        // Entry i is shown in grid row i + 1, as the grid's rows count from 1.
        dialog.m_entries.push_back({&fields[i], elements[size_t(i)]});
    }
    dialog.show();
    QApplication::processEvents();
    xfDefaultsDateGrid* grid = dialog.grid();
    // "*ENDYEAR", "-", "5d", no format.
    EXPECT_TRUE(grid->StoreCellValue(1, xfDefaultsDateGrid::Meaning, QStringLiteral("*ENDYEAR")));
    EXPECT_TRUE(grid->StoreCellValue(1, xfDefaultsDateGrid::Sign, QStringLiteral("-")));
    EXPECT_TRUE(grid->StoreCellValue(1, xfDefaultsDateGrid::Offset, QStringLiteral("5d")));
    EXPECT_EQ(grid->CellText(1, xfDefaultsDateGrid::Offset), QStringLiteral("5"));
    // A sign without an offset: the code alone, in the chosen format.
    grid->StoreCellValue(2, xfDefaultsDateGrid::Meaning, QStringLiteral("*STRMONTH"));
    grid->StoreCellValue(2, xfDefaultsDateGrid::Sign, QStringLiteral("+"));
    grid->StoreCellValue(2, xfDefaultsDateGrid::Format, QStringLiteral("*YMD"));
    // No meaning: the row's other cells do not count.
    grid->StoreCellValue(3, xfDefaultsDateGrid::Sign, QStringLiteral("+"));
    grid->StoreCellValue(3, xfDefaultsDateGrid::Offset, QStringLiteral("3"));
    // A meaning the grid does not know is refused, so row 3 keeps its sign and offset but has no
    // meaning.
    EXPECT_FALSE(grid->StoreCellValue(3, xfDefaultsDateGrid::Meaning, QStringLiteral("*YESTERDAY")));
    button(dialog, 1)->click();
    // Saving ends with Rejected as well, so result() does not tell whether anything was written;
    // the nodes below do.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);

    // xmlNodeGetContent returns a copy that the caller frees; the text is taken into a QString
    // first.
    const auto text = [](xmlNodePtr e) {
        xmlChar* c = xmlNodeGetContent(e);
        const QString s = QString::fromUtf8(reinterpret_cast<const char*>(c));
        xmlFree(c);
        return s;
    };
    const auto type = [](xmlNodePtr e) {
        xmlChar* c = xmlGetProp(e, reinterpret_cast<const xmlChar*>("T"));
        const QString s = c ? QString::fromUtf8(reinterpret_cast<const char*>(c)) : QStringLiteral("<none>");
        xmlFree(c);
        return s;
    };
    EXPECT_EQ(text(elements[0]), QStringLiteral("*ENDYR-5"));
    // No format was chosen in row 1, and *DMY is written for it.
    EXPECT_EQ(type(elements[0]), QStringLiteral("*DMY"));
    EXPECT_EQ(text(elements[1]), QStringLiteral("*STRMNT"));
    EXPECT_EQ(type(elements[1]), QStringLiteral("*YMD"));
    EXPECT_EQ(text(elements[2]), QStringLiteral("03032026"));
    EXPECT_EQ(type(elements[2]), QStringLiteral("<none>"));
    // Frees the elements as well, so neither they nor the dialog's entries may be used from here
    // on.
    xmlFreeDoc(doc);
}

TEST(FormatPositionDialog, ShowsTheRecordAndAnswersTheTypedRowOrReset)
{
    struct Case {
        const char* name;
        int type;
        const char* typed; // null: Reset
        const char* shownName;
        const char* kind;
        int answer;
    };
    // Only a leading "QV" is taken off the shown name, so HDRQV stays whole. An empty row or one
    // that is no number, such as "x7", answers 0; Reset answers 999.
    const Case cases[] = {
        {"QVHDR", 1, "12", "HDR", "Formato Standard", 12},
        {"HDRQV", 1, "", "HDRQV", "Formato Standard", 0},
        {"QVCTL", 4, "x7", "CTL", "Subfile Control", 0},
        {"QVCTL", 4, nullptr, "CTL", "Subfile Control", 999},
    };
    for (const Case& c : cases) {
        xfFormatModel format;
        format.SetName(QLatin1String(c.name));
        format.m_Type = c.type;
        // The base and current rows get different numbers, so a dialog that swapped the two fields
        // would fail.
        format.SetDefinitionYPos(7);
        format.SetY(9);
        xfPivoraFormatPosDlg dialog;
        dialog.m_format = &format;
        dialog.show();
        QApplication::processEvents();
        EXPECT_EQ(edit(dialog, xfPivoraFormatPosDlg::IdName)->text(), QLatin1String(c.shownName)) << c.name;
        EXPECT_EQ(edit(dialog, xfPivoraFormatPosDlg::IdKind)->text(), QLatin1String(c.kind)) << c.name;
        EXPECT_EQ(edit(dialog, xfPivoraFormatPosDlg::IdCurrent)->text(), QStringLiteral("9"));
        EXPECT_EQ(edit(dialog, xfPivoraFormatPosDlg::IdBase)->text(), QStringLiteral("7"));
        EXPECT_FALSE(edit(dialog, xfPivoraFormatPosDlg::IdName)->isEnabled());
        EXPECT_TRUE(edit(dialog, xfPivoraFormatPosDlg::IdNew)->text().isEmpty());
        if (c.typed) {
            edit(dialog, xfPivoraFormatPosDlg::IdNew)->setText(QLatin1String(c.typed));
            button(dialog, 1)->click();
        } else {
            // A valid row is typed before Reset to show that Reset wins: the answer is 999, not
            // 12.
            edit(dialog, xfPivoraFormatPosDlg::IdNew)->setText(QStringLiteral("12"));
            button(dialog, xfPivoraFormatPosDlg::IdReset)->click();
        }
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.m_newRow, c.answer) << c.name;
    }
    xfFormatModel format;
    format.SetName(QStringLiteral("QVHDR"));
    xfPivoraFormatPosDlg dialog;
    dialog.m_format = &format;
    // Preset to a value the dialog would not produce by itself here, so that cancelling can be
    // seen to leave it alone.
    dialog.m_newRow = 5;
    dialog.show();
    button(dialog, 2)->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.m_newRow, 5);
}

} // namespace
