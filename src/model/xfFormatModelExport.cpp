// What the Excel and report exports ask of a format model: the answer's
// header without the layout pass, the key that ends a download request,
// the screen's text and records, a subfile read into a file and the
// format's data as XML.
#include "model/xfFormatModel.h"

#include "model/xfFieldModel.h"

void xfFormatModel::SetAidKey(int virtualKey, bool shift)
{
    SetEndKey(virtualKey, shift);
    m_pendingAidCode = m_endKey;
}

bool xfFormatModel::IsRecordOnScreen(const QString& name) const
{
    return IsFormatInAnswer(name);
}

QString xfFormatModel::GetScreenText() const
{
    const xfFormatModel* top = this;
    if (const xfFormatModel* parent = const_cast<xfFormatModel*>(this)->GetParentFormat())
        top = parent;
    QString text;
    for (xfBaseModel* member : top->GetMembers()) {
        auto* format = dynamic_cast<xfFormatModel*>(member);
        if (!format || format->m_Type == 2 || !top->IsRecordOnScreen(format->m_Name))
            continue;
        for (xfBaseModel* fieldMember : format->GetMembers()) {
            auto* field = dynamic_cast<xfFieldModel*>(fieldMember);
            if (!field || field->IsHidden() || !field->IsDisplayed() || field->IsNonDisplay())
                continue;
            text += QLatin1Char(' ') + field->GetValue() + QLatin1Char(' ');
        }
    }
    return text;
}

bool xfFormatModel::ReadSubfileToFile(xfFormatModel* subfile, int first, int last, int pageSize,
                                      const QString& localFile)
{
    if (localFile.isEmpty())
        return false;
    return RequestSubfileRows(subfile, first, last, pageSize, localFile);
}

void xfFormatModel::WriteDataXml(ZXMLWriter& writer)
{
    WriteFormatValues(writer);
}
