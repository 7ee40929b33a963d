#pragma once

#include "foundation/ZXMLReader.h"
#include "host/xfQuovane400Response.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>
#include <vector>

class xfFieldModel;
class xfFormatModel;
class xfSubfileModelEx;
class xfSubfileRow;
namespace xfFormatDataRules {
class CellIndex;
class RowFinder;
}

// Format name -> the format model a decode loaded (borrowed from the model
// tree the caller attached).
using xfParsedFormatMap = QHash<QString, xfFormatModel*>;

// The streaming decoder of gateway answers: one pass of the event reader
// fills the same header members, action code and message lists as the tree
// decoder and, with a format model attached, loads the answer's format data
// straight into the formats, fields and subfile rows while the document
// streams by. It keeps the answer (the buffer, shared or copied, or the path)
// so that the caller may look at the header first and then decode the same
// answer again into the models (DecodeHostResponseModel).
class xfQuovane400ResponseEx : public xfQuovane400Response, public ZXMLReader
{
public:
    // Element levels of the decode.
    enum State { OutsideDocument = 0, InDocument = 1, InHeader = 2, InFormatData = 6, InMessage = 10 };
    // Positions inside the header and inside the format data.
    enum SubState {
        Between = 0, InHeaderValue = 3, InHeaderFormats = 4, InStack = 5,
        InFormatElement = 7, InFieldElement = 9
    };

    xfQuovane400ResponseEx();
    ~xfQuovane400ResponseEx() override;

    // The header's stack list (the reader's own stack of open elements is
    // not for callers).
    using xfQuovane400Response::m_stack;

    // Resets, keeps the path, attaches the model (may be null) and reads the
    // file; answers the action code.
    int DecodeHostResponse(const QString& path) override { return DecodeHostResponse(path, nullptr); }
    virtual int DecodeHostResponse(const QString& path, xfFormatModel* model);
    // The same over a buffer, of which a copy is kept.
    int DecodeHostResponseBuffer(const char* bytes, qsizetype length,
                                 xfFormatModel* model = nullptr) override;
    // The same over an answer held in a byte array: the decoder shares it
    // (no copy) and keeps it, unchanged, for DecodeHostResponseModel.
    int DecodeHostResponseBuffer(const QByteArray& answer, xfFormatModel* model = nullptr);
    // Reads the kept answer again (no reset) into `model`; answers the
    // action code at once when nothing is kept.
    virtual int DecodeHostResponseModel(xfFormatModel* model);
    // The tree decoder's reset, then the streaming state, the kept answer
    // and the parsed-format map are emptied.
    void Reset() override;

    // The formats this decoder loaded, by name.
    const xfParsedFormatMap& GetParsedFormats() const { return m_parsedFormats; }
    xfParsedFormatMap& GetParsedFormats() { return m_parsedFormats; }

    // The kept answer (for callers that decode it again later).
    bool HasKeptAnswer() const { return !m_keptBuffer.isNull() || !m_keptPath.isEmpty(); }

protected:
    void OnStartElement() override { StartElementCallback(); }
    void OnEndElement() override { EndElementCallback(); }

    virtual void StartElementCallback();
    virtual void EndElementCallback();

private:
    void startFormatElement();
    void startRow();
    void endHeaderElement();
    void endFormatDataElement();
    void startFieldInRow();
    void endFieldInRow();
    void endFormatLevelField();
    void endRow();
    void endFormatElement();
    void endMessage();
    int parseKept();
    // True when the node is the row's element of the current format with
    // this suffix; `known` keeps the name's bytes in the parser's
    // dictionary once met (null before, and again at each format element).
    bool isRowElement(const ZXMLReaderNode& node, const char*& known, QByteArrayView suffix) const;
    int rowOwnElement(const ZXMLReaderNode& node);
    // The current row's cell of the field named `name` (the O attribute, else
    // the element's name), or null.
    xfFieldModel* findRowCell(QByteArrayView name);

    xfParsedFormatMap m_parsedFormats;
    int m_state = OutsideDocument;
    int m_subState = Between;
    int m_inRow = 0;
    QString m_dspfDate;
    QString m_dspfTime;
    bool m_haveDspfDate = false;
    bool m_haveDspfTime = false;
    xfFormatModel* m_model = nullptr;         // borrowed
    xfFormatModel* m_currentFormat = nullptr; // borrowed
    xfSubfileModelEx* m_currentSubfile = nullptr; // the current format when it holds rows
    xfSubfileRow* m_currentRow = nullptr;     // owned by the subfile once added
    QString m_rowInd99Name;
    QString m_rowInd99Spare;
    QString m_rowRrnName;
    QString m_rowReadcName;
    int m_rowRecordNumber = 0; // the decimal value of its text; 0 while none came
    QString m_spareText1;
    QString m_spareText2;
    int m_rowRecordNumberSeen = 0;
    int m_rowIndicatorsSeen = 0;
    int m_rowChangeMarkSeen = 0;
    // What the open element of a row is, worked out at its start: one of
    // the row's own elements, a cell found then (its attributes were all
    // read), or not known before its end.
    enum RowElement { RowElementUnknown, RowRecordNumber, RowIndicators, RowChangeMark, RowCellFound };
    int m_rowElement = RowElementUnknown;
    xfFieldModel* m_rowElementCell = nullptr; // of RowCellFound; may be null
    QByteArray m_keptBuffer;
    QString m_keptPath;

    // The current format element's name as bytes, its rows' cells by name,
    // and its rows by record number.
    QByteArray m_formatElementName;
    const char* m_knownRrn = nullptr;
    const char* m_knownInd99 = nullptr;
    const char* m_knownReadc = nullptr;
    std::unique_ptr<xfFormatDataRules::CellIndex> m_cells;
    std::unique_ptr<xfFormatDataRules::RowFinder> m_rowFinder;
};
