// Dragging the demo list's selected rows: the drag document the grid
// writes, the drop on a cell of the list, and the drop on the delete
// button of the command-services bar that runs the rows as one batch.
#include "bars/xfCommandDrag.h"
#include "subfile/SubfileCommandBarSupport.h"

#include "host/xfXmlHelpers.h"

#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QRegularExpression>

#include <libxml/tree.h>

#include <gtest/gtest.h>

using namespace qv::test;

namespace {

// One command on the city.
const char kOneCommand[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<XFCMDDOC>
  <XFCMD><CMDKEY>CITYA</CMDKEY><TEXT>Clienti/Citta</TEXT><QVCMD>CITYA '%1'</QVCMD><QVCMDCATG>1</QVCMDCATG>
    <QVCMDPRE>PRE A</QVCMDPRE><QVCMDPOST>POST A</QVCMDPOST><QVCA1>Y</QVCA1>
    <V1 N="CITY" T="A" LF="1" LT="15" D="0"/></XFCMD>
</XFCMDDOC>
)";

// Two commands on the city.
const char kTwoCommands[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<XFCMDDOC>
  <XFCMD><CMDKEY>CITYA</CMDKEY><TEXT>Clienti/Citta</TEXT><QVCMD>CITYA '%1'</QVCMD><QVCMDCATG>1</QVCMDCATG>
    <QVCMDPRE>PRE A</QVCMDPRE><QVCMDPOST>POST A</QVCMDPOST>
    <V1 N="CITY" T="A" LF="1" LT="15" D="0"/></XFCMD>
  <XFCMD><CMDKEY>CITYB</CMDKEY><TEXT>Clienti/Altra</TEXT><QVCMD>CITYB '%1'</QVCMD><QVCMDCATG>1</QVCMDCATG>
    <QVCMDPRE>PRE B</QVCMDPRE><QVCMDPOST>POST B</QVCMDPOST><QVCA3>Y</QVCA3>
    <V1 N="CITY" T="A" LF="1" LT="15" D="0"/></XFCMD>
</XFCMDDOC>
)";

// The drag document as a line per element: "FIELD", "CMD KEY pre?".
struct Document
{
    QStringList lines;
    QString time;
    QString data;
};

Document readDocument(const QString& path)
{
    Document out;
    std::unique_ptr<xmlDoc, xfXmlDocDeleter> doc(xfXmlParseFile(path));
    if (!doc)
        return out;
    for (xmlNode* node = xmlDocGetRootElement(doc.get())->children; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        QString line = QString::fromUtf8(reinterpret_cast<const char*>(node->name));
        for (xmlNode* part = node->children; part; part = part->next) {
            if (part->type != XML_ELEMENT_NODE)
                continue;
            const QString name = QString::fromUtf8(reinterpret_cast<const char*>(part->name));
            const QString text = xfXmlNodeGetContentW(part);
            if (name == QLatin1String("ENV_TIME"))
                out.time = text;
            else if (name == QLatin1String("ENV_DATA"))
                out.data = text;
            else if (name == QLatin1String("KEY"))
                line += QLatin1Char(' ') + text;
            else if (name == QLatin1String("PRE"))
                line += QStringLiteral(" +pre");
        }
        out.lines << line;
    }
    return out;
}

class SubfileRowDrag : public CustomerListWithCommandBar
{
protected:
    xfFieldModel* cellOf(int record, const char* column)
    {
        const int row = grid->GetFirstRowOfRecord(record);
        return model->GetCellField(record, grid->GetFieldIndex(row, columnOf(column)));
    }
    void TearDown() override
    {
        if (grid && !grid->m_dragText.isEmpty())
            xfCommandDrag::RemoveDocument(grid->m_dragText);
        CustomerListWithCommandBar::TearDown();
    }
};

TEST_F(SubfileRowDrag, TheDragDocumentListsEachRowsCommandsAndTheRunsPreAndPostOnce)
{
    ASSERT_FALSE(HasFatalFailure());
    const struct
    {
        const char* xml;
        QStringList lines;
        bool deleteKind;
    } cases[] = {
        {kOneCommand,
         {"FIELD", "CMD CITYA +pre", "CMD CITYA", "CMD CITYA"},
         true},
        {kTwoCommands,
         {"FIELD", "CMD CITYA +pre", "CMD CITYB +pre", "CMD CITYA +pre", "CMD CITYB +pre", "CMD CITYA +pre",
          "CMD CITYB +pre"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.join(u'|').toStdString());
        useCommands(c.xml);
        ASSERT_FALSE(HasFatalFailure());
        selectRecords({0, 1, 2});
        const int written = grid->ValidateDragCommands(grid->GetFirstRowOfRecord(0), columnOf("CITY"));
        EXPECT_EQ(written, int(c.lines.size()));
        ASSERT_FALSE(grid->m_dragText.isEmpty());
        const Document document = readDocument(grid->m_dragText);
        EXPECT_EQ(document.lines, c.lines);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+;\\d{1,3}$")).match(document.time).hasMatch())
            << document.time.toStdString();
        EXPECT_TRUE(document.data.contains(QStringLiteral(";BOLOGNA>"))) << document.data.toStdString();
        EXPECT_EQ(grid->m_dragAbilities[0], c.deleteKind ? 1 : 0);
        // The private file: 0600 in the private temporary folder.
        EXPECT_EQ(QFile(grid->m_dragText).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
        xfCommandDrag::RemoveDocument(grid->m_dragText);
        grid->m_dragText.clear();
    }
    // No command and no row data (a header cell): nothing is written.
    selectRecords({0});
    EXPECT_EQ(grid->ValidateDragCommands(0, columnOf("BAL")), 0);
    EXPECT_TRUE(grid->m_dragText.isEmpty());
}

// The list with a plain input column: the option field without its list
// of allowed values.
class SubfileRowDrop : public SubfileRowDrag
{
protected:
    SubfileRowDrop()
    {
        m_listEdit = [](QByteArray& xml) { xml.replace("<ATTR XFATYP=\"2169\" XFS=\"1\">R(1 2 4 7)</ATTR>", ""); };
    }
};

// A drop on a cell of the list: the value is pasted into an edit cell only
// after a real drag, never into an output cell, and never from another
// program.
TEST_F(SubfileRowDrop, ADroppedValueIsPastedOnlyIntoAnEditCellAfterARealDrag)
{
    ASSERT_FALSE(HasFatalFailure());
    useCommands(kOneCommand);
    ASSERT_FALSE(HasFatalFailure());
    const auto drag = [&] {
        selectRecords({1});
        const int row = grid->GetFirstRowOfRecord(1);
        ASSERT_GT(grid->ValidateDragCommands(row, columnOf("NAME")), 0);
    };
    const auto ageDocument = [&] {
        // The drag began a second ago.
        QFile file(grid->m_dragText);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray text = file.readAll();
        file.close();
        const Document document = readDocument(grid->m_dragText);
        const qint64 seconds = document.time.section(u';', 0, 0).toLongLong() - 1;
        text.replace(document.time.toUtf8(), QByteArray::number(seconds) + ";0");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    };
    const auto drop = [&](int record, const char* column) {
        const QString path = grid->m_dragText;
        std::unique_ptr<QMimeData> data(xfCommandDrag::MakeMimeData(path));
        grid->m_dragText.clear();
        EXPECT_TRUE(grid->ReadDropData(data.get()));
        grid->CompleteDnDCommands(grid->GetFirstRowOfRecord(record), columnOf(column));
        EXPECT_FALSE(QFile::exists(path));
    };
    xfFieldModel* option = cellOf(4, "OPT");
    ASSERT_NE(option, nullptr);
    const QString before = option->GetValue();

    // At once: a click, not a drag.
    drag();
    drop(4, "OPT");
    EXPECT_EQ(option->GetValue(), before);
    // An output cell takes nothing.
    drag();
    ageDocument();
    xfFieldModel* city = cellOf(4, "CITY");
    const QString cityBefore = city->GetValue();
    drop(4, "CITY");
    EXPECT_EQ(city->GetValue(), cityBefore);
    // A real drag onto the option cell.
    drag();
    ageDocument();
    drop(4, "OPT");
    EXPECT_EQ(option->GetValue().left(1), QStringLiteral("B"));

    // Text from another program naming a file is no drag of ours.
    drag();
    QMimeData plain;
    plain.setText(grid->m_dragText);
    const QString path = grid->m_dragText;
    EXPECT_FALSE(grid->ReadDropData(&plain));
    EXPECT_TRUE(grid->m_dragText.isEmpty());
    xfCommandDrag::RemoveDocument(path);
}

// Three rows dropped on the delete button: one batch with the three
// rows' delete commands.
TEST_F(SubfileRowDrag, ThreeRowsDroppedOnTheDeleteButtonRunOneBatch)
{
    ASSERT_FALSE(HasFatalFailure());
    selectRecords({0, 1, 2});
    const int row = grid->GetFirstRowOfRecord(0);
    ASSERT_GT(grid->ValidateDragCommands(row, columnOf("CODE")), 1);
    const QString path = grid->m_dragText;
    std::unique_ptr<QMimeData> data(grid->OnFillDragDataSource());
    ASSERT_NE(data, nullptr);
    QApplication::processEvents();
    xfBarButton* remove = nullptr;
    for (xfBarButton* button : services->GetButtons())
        if (!button->geometry().isEmpty() && button->GetLabel() == QStringLiteral("Elimina"))
            remove = button;
    ASSERT_NE(remove, nullptr);
    QString dragged;
    ASSERT_TRUE(xfCommandDrag::ReadDraggedPath(data.get(), dragged));
    const QPoint at = remove->rect().center();
    QDropEvent event(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    // Straight to the button: outside a running drag the application hands
    // a drop to the drag's current target, of which there is none here.
    static_cast<QObject*>(remove)->event(&event);
    EXPECT_FALSE(QFile::exists(path));
    // One batch of the three rows' delete commands (the session opens it
    // as a secondary job; the walk sees its request).
    const QString batch = remove->GetLastBatchText();
    EXPECT_EQ(batch.count(QStringLiteral("CALL PGM(CUSTDLT)")), 3) << batch.toStdString();
    for (const char* code : {"001000", "001004", "001008"})
        EXPECT_TRUE(batch.contains(QStringLiteral("PARM('%1')").arg(QLatin1String(code)))) << batch.toStdString();
}

} // namespace
