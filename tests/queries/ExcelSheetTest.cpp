// The BIFF2 worksheet: records read back byte by byte, the file's whole-or-
// nothing save, and LibreOffice reading a mixed sheet.
#include "queries/core/excelSheet.h"
#include "queries/ExportTestSupport.h"

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

#include <cstring>

#include <unistd.h>

namespace {

// Checks the BIFF2 writer by saving a sheet into memory and cutting the bytes back into records,
// each a two-byte id, a two-byte length and the data. The helpers `saved`, `records`, `word` and
// `numberOf` form that path, and the tests compare ids, positions and contents with fixed
// expectations. Other tests save to disk, to see what a failed save leaves behind, or have
// LibreOffice read the result. Rows and columns count from 0 here.
struct Record {
    quint16 id = 0;
    QByteArray data;
};

// Reads two bytes, low byte first: 09 00 gives 9. The casts to quint8 keep a byte above 0x7F from
// being sign-extended. The caller must make sure that at + 1 is inside the array.
quint16 word(const QByteArray& b, qsizetype at)
{
    return quint16(quint8(b[at]) | (quint8(b[at + 1]) << 8));
}

// The records of a BIFF2 stream, in order; a short record ends the list
// with an id of 0xFFFF.
QList<Record> records(const QByteArray& bytes)
{
    QList<Record> out;
    qsizetype at = 0;
    // A record needs at least its four header bytes; one to three bytes left over at the end are
    // ignored.
    while (at + 4 <= bytes.size()) {
        Record r;
        r.id = word(bytes, at);
        const quint16 length = word(bytes, at + 2);
        // The length comes from the data under test, so it is checked before the bytes are taken;
        // mid would quietly return fewer.
        if (at + 4 + length > bytes.size()) {
            out.append(Record{0xFFFF, {}});
            break;
        }
        r.data = bytes.mid(at + 4, length);
        out.append(r);
        // The length doesn't include the header: a record with 4 data bytes moves the position by
        // 8.
        at += 4 + length;
    }
    return out;
}

QByteArray saved(excelSheet& sheet)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(sheet.Save(buffer));
    return buffer.data();
}

// The value starts at byte 7, after two bytes of row, two of column and three of attributes. The
// eight bytes are put together low byte first, so the result doesn't depend on the machine's byte
// order. The record must hold at least 15 bytes.
double numberOf(const Record& r)
{
    double v = 0;
    quint64 bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= quint64(quint8(r.data[7 + i])) << (8 * i);
    std::memcpy(&v, &bits, 8);
    return v;
}

} // namespace

TEST(ExcelSheet, AnEmptySheetIsBofAndEofOnly)
{
    excelSheet sheet;
    const QByteArray bytes = saved(sheet);
    // BOF takes 4 + 4 bytes and EOF 4 + 0, which makes 12.
    EXPECT_EQ(bytes.size(), 12);
    EXPECT_EQ(bytes.toHex(), QByteArray("0900040002001000" "0a000000"));
}

TEST(ExcelSheet, NumbersComeBeforeTextsEachInRowAndColumnOrder)
{
    excelSheet sheet;
    // The cells are filled out of order and with the kinds mixed, so the order in the file can
    // only come from the writer.
    sheet.GetCell(2, 0).SetText("Rossi");
    sheet.GetCell(2, 1).SetNumber(1234.5);
    sheet.GetCell(0, 3).SetNumber(-7);
    sheet.GetCell(1, 0).SetText("x");
    const QList<Record> r = records(saved(sheet));
    // BOF, four cells and EOF. The assertion guards the indexing below.
    ASSERT_EQ(r.size(), 6);
    EXPECT_EQ(r[0].id, 9);
    // NUMBER (0,3), NUMBER (2,1), LABEL (1,0), LABEL (2,0), EOF.
    struct Expect {
        quint16 id, row, column;
    };
    const Expect expected[] = {{3, 0, 3}, {3, 2, 1}, {4, 1, 0}, {4, 2, 0}};
    // Index i + 1 steps over the BOF record.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r[i + 1].id, expected[i].id);
        EXPECT_EQ(word(r[i + 1].data, 0), expected[i].row);
        EXPECT_EQ(word(r[i + 1].data, 2), expected[i].column);
        // The three attribute bytes stay 0.
        EXPECT_EQ(r[i + 1].data.mid(4, 3), QByteArray(3, '\0'));
    }
    // Seven bytes of position and attributes plus an eight-byte double.
    EXPECT_EQ(r[1].data.size(), 15);
    EXPECT_EQ(numberOf(r[1]), -7.0);
    EXPECT_EQ(numberOf(r[2]), 1234.5);
    // The text begins at byte 8, since byte 7 holds its length.
    EXPECT_EQ(r[4].data.mid(8), QByteArray("Rossi"));
    EXPECT_EQ(r[5].id, 10);
    EXPECT_TRUE(r[5].data.isEmpty());
}

TEST(ExcelSheet, LabelTextsAreCutTo255Bytes)
{
    struct Case {
        qsizetype length;
        int written;
    };
    // The length is stored in one byte, so 255 is the most it can state. A text of length 0 still
    // gets a LABEL record, unlike a cell that was never set.
    for (const Case c : {Case{300, 255}, Case{255, 255}, Case{0, 0}, Case{1, 1}}) {
        SCOPED_TRACE(c.length);
        excelSheet sheet;
        sheet.GetCell(0, 0).SetText(QByteArray(c.length, 'a'));
        const QList<Record> r = records(saved(sheet));
        ASSERT_EQ(r.size(), 3);
        EXPECT_EQ(r[1].id, 4);
        EXPECT_EQ(r[1].data.size(), 8 + c.written);
        EXPECT_EQ(quint8(r[1].data[7]), c.written);
        EXPECT_EQ(r[1].data.mid(8), QByteArray(c.written, 'a'));
    }
}

TEST(ExcelSheet, GetCellMakesTheRowsAndCellsItNeeds)
{
    excelSheet sheet;
    excelCell& cell = sheet.GetCell(5, 3);
    // Indexes count from 0, so asking for row 5 makes six rows. Only the row asked for gets cells,
    // 0 to 3.
    EXPECT_EQ(sheet.GetRowCount(), 6);
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(sheet.GetCellCount(row), 0) << row;
    EXPECT_EQ(sheet.GetCellCount(5), 4);
    EXPECT_EQ(cell.GetKind(), excelCell::Empty);
    // Empty cells are not written.
    EXPECT_EQ(saved(sheet).size(), 12);
    // A cell copy owns its text.
    cell.SetText("uno");
    // The original is changed after the copy; a shared text would show "due" in both.
    excelCell copy = cell;
    cell.SetText("due");
    EXPECT_EQ(copy.GetText(), QByteArray("uno"));
}

TEST(ExcelSheet, AFailedSaveAnswersFalseAndLeavesNoFile)
{
    excelSheet sheet;
    sheet.GetCell(0, 0).SetNumber(1);
    const QString folder = qv::test::freshFolder(QStringLiteral("biff"));
    // A folder that does not exist: nothing can be written.
    EXPECT_FALSE(sheet.Save(folder + QStringLiteral("/missing/sheet.xls")));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/missing/sheet.xls")));
    // A device that refuses writes.
    QFile closed(folder + QStringLiteral("/closed.xls"));
    // The file object was never opened, so its writes fail. The cast picks the overload that takes
    // a device.
    EXPECT_FALSE(sheet.Save(static_cast<QIODevice&>(closed)));
    // An earlier file stays whole when the new one cannot be written: the
    // folder is read-only.
    const QString path = folder + QStringLiteral("/sheet.xls");
    ASSERT_TRUE(sheet.Save(path));
    const QByteArray before = qv::test::readFile(path);
    // Without write permission on the folder no new file can be created or renamed in it, though
    // the existing one can still be read.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    sheet.GetCell(1, 1).SetText("nuovo");
    const bool saved = sheet.Save(path);
    // Restored before any check, so a failing expectation can't leave a folder that later runs are
    // unable to empty.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (getuid() != 0) { // root writes anyway
        EXPECT_FALSE(saved);
    }
    if (!saved) {
        EXPECT_EQ(qv::test::readFile(path), before);
    }
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
}

TEST(ExcelSheet, LibreOfficeReadsAMixedSheet)
{
    if (exporttest::sofficePath().isEmpty())
        GTEST_SKIP() << "no LibreOffice";
    excelSheet sheet;
    sheet.GetCell(0, 0).SetText("Codice");
    sheet.GetCell(0, 1).SetText("Saldo");
    sheet.GetCell(1, 0).SetText("C001");
    sheet.GetCell(1, 1).SetNumber(1234.5);
    sheet.GetCell(2, 0).SetText("C002");
    sheet.GetCell(2, 1).SetNumber(-3);
    const QString path = qv::test::freshFolder(QStringLiteral("biffcsv")) + QStringLiteral("/mixed.xls");
    // The save must succeed before the conversion. The CSV shows 1234.5 without a thousands
    // separator, since these cells carry no number format.
    ASSERT_TRUE(sheet.Save(path));
    const QStringList lines = exporttest::convertToCsv(path);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Codice,Saldo"), QStringLiteral("C001,1234.5"),
                                  QStringLiteral("C002,-3")}));
}
