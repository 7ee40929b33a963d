#pragma once

#include "foundation/ZXMLReader.h"

#include <QString>

#include <memory>
#include <vector>

class ZXMLWriter;

// One exported subfile format of an export folder's header document.
class xfExportedFormatAttributes
{
public:
    QString m_name;
    // "603=R(A;B;)" or "604=R(A;B;)", or empty.
    QString m_hierarchy;
    // "607=R(QTY<SUM,MAX>;);", or empty.
    QString m_summary;
};

// The header document of an export folder ("header.xml"): the component
// text, the print-file library and one QVFMT entry per exported subfile
// format. The writer side writes it; the reader side reads the entries and
// the component text back (the print-file library is not read back).
class xfFormatExportHeader : public ZXMLReader
{
public:
    enum ReaderState { Outside = 0, InDocument = 1, InHead = 2 };
    enum HeadState { HeadNone = 0, HeadOther = 3, HeadFormats = 4 };

    // Empties the entries and reads `path`; the number of entries.
    int Read(const QString& path);
    // The entry whose name equals `name` exactly, or null.
    const xfExportedFormatAttributes* FindFormat(const QString& name) const;
    int GetCount() const { return int(m_entries.size()); }
    const xfExportedFormatAttributes* GetAt(int i) const
    {
        return i >= 0 && i < GetCount() ? m_entries[size_t(i)].get() : nullptr;
    }
    void RemoveAll() { m_entries.clear(); }
    void Add(std::unique_ptr<xfExportedFormatAttributes> entry) { m_entries.push_back(std::move(entry)); }

    // Writes the document into `path` (UTF-8, through a temporary file
    // renamed into place); false when it could not be written whole.
    bool Write(const QString& path) const;

    // Texts of a subfile's settings in the header's form: the hierarchy of
    // its group fields in outline mode `mode` (empty for mode -1 or without
    // group fields) and the summary of its totals entries (name and
    // function bits 1 SUM, 2 AVG, 4 MIN, 8 MAX, 16 COUNT).
    static QString HierarchyText(int mode, const QStringList& groupFields);
    struct Total {
        QString name;
        int kinds = 0;
    };
    static QString SummaryText(const std::vector<Total>& totals);

    QString m_filePath;
    QString m_componentText;
    QString m_printFileLibrary;

protected:
    void OnStartElement() override;
    void OnEndElement() override;
    void OnEndHeadElement();

private:
    std::vector<std::unique_ptr<xfExportedFormatAttributes>> m_entries;
    int m_state = Outside;
    int m_headState = HeadNone;
};
