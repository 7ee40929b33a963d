#pragma once

// Format models built from a small display-file definition, the two ways
// an answer reaches them (tree decoder, streaming decoder) and a printout of
// the state an answer loads, so that both decoders can be compared.

#include "common/TestSupport.h"

#include "foundation/ZDFFile.h"
#include "host/xfQuovane400Response.h"
#include "host/xfQuovane400ResponseEx.h"
#include "host/xfXmlHelpers.h"
#include "model/xfDisplayFile.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfSubfileModelEx.h"
#include "model/xfSubfileRow.h"

#include <QStringList>

#include <memory>

namespace answers {

// The ORDERS definition (ORDHDR: TITLE, CUSTNO, LOGO image, NOTE large
// object; ORDSFL subfile: ITEM, QTY, ICON image, SPEC large object) parsed
// into a fresh format tree.
inline std::unique_ptr<xfFormatModel> loadOrders()
{
    xfInstallSubfileModel();
    const QString folder = qv::test::freshFolder(QStringLiteral("dspf"));
    const QString container = folder + QStringLiteral("/ORDERS.zdf");
    {
        ZDFFile zdf;
        if (!zdf.Open(container, ZDFFile::modeCreate | ZDFFile::modeWrite | ZDFFile::shareDenyWrite))
            return nullptr;
        if (zdf.StoreContent(qv::test::fixturePath(QStringLiteral("answers/ORDERS.xml"))) != 1)
            return nullptr;
        zdf.Close();
    }
    auto root = std::make_unique<xfFormatModel>();
    xfDisplayFile file;
    if (file.ParseFile(container, root.get()) != 1)
        return nullptr;
    return root;
}

inline xfFieldModel* field(xfFormatModel& root, const char* format, const char* name)
{
    xfFormatModel* f = root.FindFormatByName(QLatin1String(format));
    return f ? dynamic_cast<xfFieldModel*>(f->FindField(QLatin1String(name), false)) : nullptr;
}

inline xfSubfileModelEx* subfile(xfFormatModel& root)
{
    return dynamic_cast<xfSubfileModelEx*>(root.FindFormatByName(QStringLiteral("ORDSFL")));
}

// Adds rows with these record numbers, ITEM "old<n>".
inline void addRows(xfSubfileModelEx& sfl, std::initializer_list<int> numbers)
{
    for (int n : numbers) {
        xfSubfileRow* row = sfl.AddRow(n);
        if (xfFieldModel* item = row->FindField(QStringLiteral("ITEM")))
            item->SetValue(QStringLiteral("old%1").arg(n), false);
    }
}

inline QStringList recordNumbers(xfSubfileModelEx& sfl)
{
    QStringList numbers;
    for (int i = 0; i < sfl.GetRows().GetSize(); ++i)
        numbers << QString::number(sfl.GetRows().GetAt(i)->m_recordNumber);
    return numbers;
}

inline QString cellValue(xfSubfileModelEx& sfl, int index, const char* name)
{
    xfSubfileRow* row = sfl.GetRows().GetAt(index);
    xfFieldModel* cell = row ? row->FindField(QLatin1String(name)) : nullptr;
    return cell ? cell->GetValue() : QStringLiteral("<none>");
}

// A whole answer document around the format data.
inline QByteArray answer(const QByteArray& formats, const QByteArray& after = {}, const QByteArray& head = {})
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QVDOC><QVHEAD><ACTION>NEWFORMAT</ACTION>"
           "<DSPFNAME>ORDERS</DSPFNAME>" + head + "</QVHEAD><QVFMTS>" + formats + "</QVFMTS>" + after
        + "</QVDOC>\n";
}

// The tree decoder's road: decode, then each format element into the format
// its name finds (the group rows of a subfile removed first), as the
// format model's load does.
inline int treeLoad(xfQuovane400Response& response, const QByteArray& body, xfFormatModel& root)
{
    const int action = response.DecodeHostResponseBuffer(body.constData(), body.size());
    if (!response.m_formatsElement)
        return action;
    for (xmlNodePtr e = response.m_formatsElement->children; e; e = e->next) {
        if (e->type != XML_ELEMENT_NODE)
            continue;
        QString name = xfXmlGetPropW(e, "O");
        if (name.isNull())
            name = QString::fromUtf8(reinterpret_cast<const char*>(e->name));
        xfFormatModel* format = root.FindFormatByName(name);
        if (!format)
            continue;
        if (auto* sfl = dynamic_cast<xfSubfileModelEx*>(format))
            sfl->GetRows().RemoveFolders();
        response.DecodeFormatData(e, format);
    }
    return action;
}

inline int streamLoad(xfQuovane400ResponseEx& response, const QByteArray& body, xfFormatModel& root)
{
    return response.DecodeHostResponseBuffer(body.constData(), body.size(), &root);
}

// The state an answer loads: field values, M and B texts, indicators,
// subfile values, end of file, table name, rows and their cells.
inline QStringList modelState(xfFormatModel& root)
{
    QStringList out;
    for (const char* name : {"ORDHDR", "ORDSFL"}) {
        xfFormatModel* f = root.FindFormatByName(QLatin1String(name));
        out << QStringLiteral("%1 ind=%2 eof=%3 table=%4").arg(QLatin1String(name),
                                                              QString::fromLatin1(f->GetIndicators()->PackValues(true)))
                   .arg(f->m_endOfFile).arg(f->m_tableName);
        for (int p : {xfFormatModel::SflTopRrn, xfFormatModel::SflLastRrn, xfFormatModel::SflLastRecordSent,
                      xfFormatModel::SflRollTop, xfFormatModel::SflLastRecord, xfFormatModel::SflAvailableRecords})
            out << QStringLiteral("%1 paging%2=%3").arg(QLatin1String(name)).arg(p).arg(f->GetPagingValue(p));
        for (xfBaseModel* m : f->GetMembers())
            if (auto* fm = dynamic_cast<xfFieldModel*>(m))
                out << QStringLiteral("%1.%2=%3 M=%4 B=%5").arg(QLatin1String(name), fm->m_Name, fm->GetValue(),
                                                                fm->GetMText()).arg(fm->m_bNumber);
    }
    xfSubfileModelEx* sfl = subfile(root);
    for (int i = 0; i < sfl->GetRows().GetSize(); ++i) {
        xfSubfileRow* row = sfl->GetRows().GetAt(i);
        QString line = QStringLiteral("row %1 status=%2 ind=%3").arg(row->m_recordNumber).arg(row->m_status)
                           .arg(QString::fromLatin1(row->m_indicators.PackValues(true)));
        for (int c = 0; c < row->GetFieldCount(); ++c)
            line += QStringLiteral(" %1=%2 M=%3 B=%4").arg(row->GetField(c)->m_Name, row->GetField(c)->GetValue(),
                                                           row->GetField(c)->GetMText()).arg(row->GetField(c)->m_bNumber);
        out << line;
    }
    return out;
}

} // namespace answers
