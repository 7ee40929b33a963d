#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

class QIODevice;

// A byte writer for BIFF records: little-endian words and doubles, buffered
// in memory and handed to the device in large blocks. Any failed write of
// the device is remembered; Close answers whether everything arrived.
class excelFileWriter
{
public:
    void SetFile(QIODevice* device);
    void WriteByte(quint8 value);
    // Low byte first.
    void WriteWord(quint16 value);
    // The 8 bytes of the IEEE 754 double, little endian.
    void WriteDouble(double value);
    void WriteBytes(const char* bytes, qsizetype length);
    // Id word, then length word.
    void WriteRecordHeader(quint16 id, quint16 length);
    // Flushes the buffer; true when every byte reached the device.
    bool Close();
    bool IsGood() const { return m_good; }

private:
    void flush();

    QIODevice* m_device = nullptr;
    QByteArray m_buffer;
    bool m_good = true;
};

// One BIFF record (id and length, then its data).
class BIFFRecord
{
public:
    virtual ~BIFFRecord() = default;
    virtual void Write(excelFileWriter& writer) const = 0;
};

// BOF: version 2, type 16 (worksheet).
class excelBOF : public BIFFRecord
{
public:
    static constexpr quint16 kId = 9;
    void Write(excelFileWriter& writer) const override;
};

// One cell of a sheet: empty, a number or an 8-bit text (the caller's code
// page). A cell owns its text; copies carry their own.
class excelCell
{
public:
    enum Kind { Empty = 0, Number = 1, Text = 2 };

    excelCell() = default;

    void SetNumber(double value);
    // An earlier text goes; the cell keeps a copy of `text`.
    void SetText(const QByteArray& text);
    void SetText(const char* text) { SetText(QByteArray(text)); }
    void SetRow(int row) { m_row = row; }
    void SetColumn(int column) { m_column = column; }
    // Back to an empty cell.
    void Clear();

    int GetKind() const { return m_kind; }
    double GetNumber() const { return m_value; }
    const QByteArray& GetText() const { return m_text; }

    // Row word, column word, the three attribute bytes.
    void WriteCellHeader(excelFileWriter& writer) const;
    // NUMBER for a number cell, LABEL for a text cell, nothing when empty.
    void Write(excelFileWriter& writer) const;

private:
    qint32 m_row = 0;
    qint32 m_column = 0;
    quint8 m_attributes[3] = {0, 0, 0};
    double m_value = 0.0;
    qint32 m_kind = Empty;
    QByteArray m_text;
};

// NUMBER (id 3, length 15) of a number cell.
class excelNUMBER : public BIFFRecord
{
public:
    static constexpr quint16 kId = 3;
    explicit excelNUMBER(const excelCell& cell) : m_cell(cell) {}
    void Write(excelFileWriter& writer) const override;

private:
    const excelCell& m_cell;
};

// LABEL (id 4, length 8 + n) of a text cell; texts longer than 255 bytes
// are cut to their first 255.
class excelLABEL : public BIFFRecord
{
public:
    static constexpr quint16 kId = 4;
    static constexpr int kMaxText = 255;
    explicit excelLABEL(const excelCell& cell) : m_cell(cell) {}
    void Write(excelFileWriter& writer) const override;

private:
    const excelCell& m_cell;
};

// A minimal Excel 2.1 worksheet (BIFF2): cells addressed by row and column,
// saved as BOF, the number cells, the text cells (rows in order, columns in
// order within a row) and EOF.
class excelSheet
{
public:
    static constexpr quint16 kEofId = 10;

    // The cell, rows and cells created (empty) as needed.
    excelCell& GetCell(unsigned row, unsigned column);
    int GetRowCount() const { return int(m_rows.size()); }
    int GetCellCount(int row) const
    {
        return row >= 0 && row < GetRowCount() ? int(m_rows[size_t(row)].size()) : 0;
    }

    // Writes the sheet into `path` through a temporary file renamed into
    // place; true only when the whole file was written. On failure no file
    // (and no partial file) is left, an earlier file stays as it was.
    bool Save(const QString& path);
    // Writes the records to an open device (the caller finishes it); true
    // when every byte was accepted.
    bool Save(QIODevice& device);
    static void WriteEOF(excelFileWriter& writer);

private:
    std::vector<std::vector<excelCell>> m_rows;
};
