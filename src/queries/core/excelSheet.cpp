// BIFF2 worksheets: the records and the sheet's save.
#include "queries/core/excelSheet.h"

#include <QFile>
#include <QIODevice>
#include <QSaveFile>

#include <cstring>

namespace {
// Buffered bytes that trigger a write to the device.
constexpr qsizetype kFlushSize = 1 << 16;
}

// ---------------------------------------------------------------------------
// Writer

void excelFileWriter::SetFile(QIODevice* device)
{
    // Starts a new output and forgets an earlier failure. A null device counts as failed from the
    // start.
    m_device = device;
    m_buffer.clear();
    // The writers append first and test the size afterwards, so the buffer passes the limit by a
    // little; the extra 512 bytes cover the longest text, 255 bytes, without reallocation.
    m_buffer.reserve(kFlushSize + 512);
    m_good = device != nullptr;
}

void excelFileWriter::flush()
{
    if (m_buffer.isEmpty())
        return;
    // A short write counts as a failure. Later blocks are still attempted, but m_good stays false
    // until the next SetFile.
    if (!m_device || m_device->write(m_buffer) != m_buffer.size())
        m_good = false;
    // Unlike clear(), resize(0) keeps the reserved memory for the next block.
    m_buffer.resize(0);
}

void excelFileWriter::WriteByte(quint8 value)
{
    m_buffer.append(char(value));
    if (m_buffer.size() >= kFlushSize)
        flush();
}

void excelFileWriter::WriteWord(quint16 value)
{
    const char bytes[2] = {char(value & 0xFF), char(value >> 8)};
    WriteBytes(bytes, 2);
}

void excelFileWriter::WriteDouble(double value)
{
    // The bits are taken out by shifting, so the byte order does not depend on the host: 1.0 gives
    // six zero bytes, then F0 and 3F.
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    char bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = char((bits >> (8 * i)) & 0xFF);
    WriteBytes(bytes, 8);
}

void excelFileWriter::WriteBytes(const char* bytes, qsizetype length)
{
    m_buffer.append(bytes, length);
    if (m_buffer.size() >= kFlushSize)
        flush();
}

// The length counts the data only, without these four bytes, and must match what the record then
// writes, or a reader loses its place.
void excelFileWriter::WriteRecordHeader(quint16 id, quint16 length)
{
    WriteWord(id);
    WriteWord(length);
}

bool excelFileWriter::Close()
{
    // Sends what never reached the flush limit, for a small sheet all of it. The device itself is
    // not closed.
    flush();
    m_device = nullptr;
    return m_good;
}

// ---------------------------------------------------------------------------
// Records

void excelBOF::Write(excelFileWriter& writer) const
{
    writer.WriteRecordHeader(kId, 4);
    writer.WriteWord(2);    // version
    writer.WriteWord(0x10); // worksheet
}

void excelNUMBER::Write(excelFileWriter& writer) const
{
    // 15 = row 2 + column 2 + attributes 3 + double 8.
    writer.WriteRecordHeader(kId, 15);
    m_cell.WriteCellHeader(writer);
    writer.WriteDouble(m_cell.GetNumber());
}

void excelLABEL::Write(excelFileWriter& writer) const
{
    const QByteArray& text = m_cell.GetText();
    // The text stops at its first zero byte, as an 8-bit C text does.
    qsizetype n = text.indexOf('\0');
    if (n < 0)
        n = text.size();
    n = qMin<qsizetype>(n, kMaxText);
    // 8 = the cell header's 7 bytes and the count byte; "Total" gives 8 + 5 = 13. The cut to 255
    // above keeps n within that one byte.
    writer.WriteRecordHeader(kId, quint16(8 + n));
    m_cell.WriteCellHeader(writer);
    writer.WriteByte(quint8(n));
    writer.WriteBytes(text.constData(), n);
}

// ---------------------------------------------------------------------------
// Cells

void excelCell::SetNumber(double value)
{
    m_text.clear();
    m_value = value;
    m_kind = Number;
}

void excelCell::SetText(const QByteArray& text)
{
    // An earlier number stays in m_value, so GetKind has to be asked before GetNumber is used.
    m_text = text;
    m_kind = Text;
}

void excelCell::Clear()
{
    m_text.clear();
    m_value = 0.0;
    m_kind = Empty;
}

void excelCell::WriteCellHeader(excelFileWriter& writer) const
{
    // Row and column go out as 16-bit words, so both must stay below 65536.
    writer.WriteWord(quint16(m_row));
    writer.WriteWord(quint16(m_column));
    for (quint8 b : m_attributes)
        writer.WriteByte(b);
}

void excelCell::Write(excelFileWriter& writer) const
{
    if (m_kind == Number)
        excelNUMBER(*this).Write(writer);
    else if (m_kind == Text)
        excelLABEL(*this).Write(writer);
}

// ---------------------------------------------------------------------------
// Sheet

excelCell& excelSheet::GetCell(unsigned row, unsigned column)
{
    // GetCell(2, 3) on an empty sheet makes three rows, of which only the last has cells, four of
    // them. Widening a row can move its cells, so a reference from an earlier call should not be
    // kept.
    if (m_rows.size() <= row)
        m_rows.resize(size_t(row) + 1);
    std::vector<excelCell>& cells = m_rows[row];
    if (cells.size() <= column)
        cells.resize(size_t(column) + 1);
    return cells[column];
}

void excelSheet::WriteEOF(excelFileWriter& writer)
{
    writer.WriteRecordHeader(kEofId, 0);
}

bool excelSheet::Save(QIODevice& device)
{
    excelFileWriter writer;
    writer.SetFile(&device);
    excelBOF().Write(writer);
    // Number cells first, then text cells, each in row and column order.
    for (int kind : {int(excelCell::Number), int(excelCell::Text)}) {
        for (size_t r = 0; r < m_rows.size(); ++r) {
            std::vector<excelCell>& cells = m_rows[r];
            for (size_t c = 0; c < cells.size(); ++c) {
                excelCell& cell = cells[c];
                if (cell.GetKind() != kind)
                    continue;
                // A cell does not know its place until now; its index in the sheet is written into
                // it just before its header goes out.
                cell.SetRow(int(r));
                cell.SetColumn(int(c));
                cell.Write(writer);
            }
        }
    }
    WriteEOF(writer);
    return writer.Close();
}

bool excelSheet::Save(const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Set before the first cell is written, so the contents are readable by the owner alone from
    // the beginning.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!Save(static_cast<QIODevice&>(file))) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
