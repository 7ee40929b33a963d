#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <vector>

class xfFieldModel;
class xfFormatModel;
class xfQuovane400MessageList;
class xfSubfileModel;
class xfSubfileRow;

// The rules both answer decoders apply to the format data of an answer: the
// tree decoder walks a parsed document, the streaming decoder applies them
// as each element ends. Where the two decoders differ, the `streaming` flag
// of the call says which one asks.
namespace xfFormatDataRules {

// The attributes of one field element as the decoder read them.
struct FieldElement
{
    QString o;           // the field's name ("O", default: the element name)
    QString e;           // "E"
    bool hasE = false;
    QString m;           // "M"
    int b = -1;          // "B"
    QString name;        // "name" (large objects)
    QString a;           // "A" (display attributes)
    bool hasA = false;
    QString text;        // the element's text
    QByteArray raw;      // the element's characters as bytes (large objects)
};

// Control types the rules tell apart.
enum ControlType {
    Edit = 1, Text = 2, CheckBox = 5, Image = 35, GroupBox = 39, ButtonImage = 49,
    ExtendedCombo = 53, LargeObject = 54, MessageField = 806
};

// An image field's answer text: a leading "%" turns every "%" into "#";
// then a leading "£" turns every "£" into "#".
QString ImageValue(const QString& text);

// The path of a large object's file in the client's temporary folder, or an
// empty text when the name is refused: only a plain base name is taken (no
// "/" or "\", not "." or ".."), and only while the temporary folder exists.
QString LargeObjectPath(const QString& name);
// Writes the Base64 content into the file at `path` (a LargeObjectPath):
// through a new 0600 file in the same folder, renamed over the target, so
// that no link is followed and a reader never sees half a file. A target
// that is a symbolic link is refused. False when nothing was written.
bool WriteLargeObject(const QString& path, const QByteArray& base64);

// Sets the subfile values to their starting values before a format element
// is read: top, last, last sent and roll-top record to 1, end of file 0, and
// the page length 0 unless `keepPageLength`. Then the variable command field
// goes.
void ResetSubfileValues(xfFormatModel& format, bool keepPageLength);

// The special values of a format element by O (subfile values, end of file,
// fold state, table name); false when O names none. `removeRows` says
// whether SFLLASTRRN drops the rows numbered above it.
bool ApplySpecialValue(xfFormatModel& format, const QString& o, const QString& text, bool streaming,
                       bool removeRows);

// True when O is one of the format's indicator-field names.
bool IsIndicatorField(const xfFormatModel& format, const QString& o);
// Loads the format's indicators from the packed 8-bit text and, for a
// subfile control format, works out the subfile message.
void LoadFormatIndicators(xfFormatModel& format, const QByteArray& text);

// Loads one format-level field element into its field.
void LoadField(xfFormatModel& format, xfFieldModel& field, const FieldElement& element, bool streaming,
               xfQuovane400MessageList& messages);
// Loads one field element of a subfile row into its cell; the element's
// text moves into the cell.
void LoadCell(xfFormatModel& format, xfFieldModel& cell, FieldElement&& element, bool streaming);

// The cells of a format's rows by the names an answer gives them (O, or the
// element name): every row is made from the same field list, so a name
// looked up once (xfSubfileRow::FindField) names the same position in every
// other row. Names are kept as bytes, in the order the answer gives them, so
// that the usual answer, whose cells come in the same order in every row,
// finds each at the first try.
//
// The index also works out each cell's command activation once: the cells at
// one position are copies of the same field of the same format, so what the
// first row's cell got (xfFieldModel::ApplyCommandActivation) holds for the
// cells of every other row of the answer.
class CellIndex
{
public:
    xfFieldModel* Find(xfSubfileRow& row, QByteArrayView name);
    // Gives the cell last found its command activation, when it has none
    // yet: worked out on the first cell of the name, copied to the others.
    void Activate(xfFieldModel& cell);
    void Forget();

private:
    // A slot's index: the cell's position, -1 for no cell, kByName for a
    // cell found by name only.
    static constexpr int kByName = -2;
    struct Slot
    {
        QByteArray name;
        int index = -1;
        // The activation of the slot's first cell: its markers and its
        // auto-Enter flag before and after.
        bool activated = false;
        std::array<qint8, 4> markers{}; // as xfFieldModel::m_commandMarkers
        qint16 autoEnterBefore = 0;
        qint16 autoEnterAfter = 0;
    };
    std::vector<Slot> m_slots;
    size_t m_next = 0;
    size_t m_last = 0; // the slot of the last Find
    int m_fieldCount = -1;
};

// Finds a subfile's rows by record number while an answer loads, with the
// result of xfSubfileModel::FindRowByRecordNumber (the first row with that
// number) but without its scan of every row: rows arrive in ascending
// order, so the leading rows known to be in order are searched by halving
// and only rows behind them one by one. The finder learns the order as rows
// are appended; after rows were removed or inserted anywhere but at the
// end, call Forget().
class RowFinder
{
public:
    explicit RowFinder(xfSubfileModel& subfile) : m_subfile(subfile) {}

    xfSubfileRow* Find(int recordNumber, int* index = nullptr);
    void Forget() { m_ordered = 0; }

private:
    xfSubfileModel& m_subfile;
    int m_ordered = 0;     // the leading rows known to be in ascending order
    int m_lastNumber = 0;  // the record number of the last of them
};

} // namespace xfFormatDataRules
