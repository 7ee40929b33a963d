// The report product's export document.
#include "queries/core/xfSnaprepExportDataModel.h"

#include "foundation/ZXMLNodePropertyArray.h"
#include "foundation/ZXMLWriter.h"
#include "model/xfFieldModel.h"
#include "model/xfSubfileModelEx.h"
#include "queries/core/xfJobModel.h"

#include "host/xfQuovane400Session.h"

#include <QDir>
#include <QFile>

namespace {

const QString kDoc = QStringLiteral("QVDOC");
const QString kHead = QStringLiteral("QVHEAD");
const QString kFormats = QStringLiteral("QVFMTS");
const QString kColumns = QStringLiteral("SFLFLDS");

// The element name is the host-safe name the model carries; only when that is empty is one made
// from the plain name.
QString xmlName(const QString& hostSafe, const QString& name)
{
    return hostSafe.isEmpty() ? xfHostSafeName(name) : hostSafe;
}

// Climbs from the format through its owners and answers true at the first one of type 6, the
// format itself included. The climb stops after 64 levels, so a ring of owners cannot hang it.
bool insideWindow(xfFormatModel* format)
{
    for (int guard = 0; format && guard < 64; ++guard) {
        if (format->m_Type == 6)
            return true;
        format = dynamic_cast<xfFormatModel*>(format->GetOwnerModel());
    }
    return false;
}

// The field a subfile column describes: the field the cell of the first
// row was copied from, else the column's own definition.
xfFieldModel* columnField(xfSubfileModelEx& subfile, int column)
{
    xfFieldModel* field = subfile.GetRowCount() > 0 ? subfile.GetCellField(0, column) : nullptr;
    if (!field)
        field = subfile.GetColumnCellField(column);
    // A linked field stands in for the field found, so the column gets the linked one's name.
    if (field && field->GetLinkedField())
        field = field->GetLinkedField();
    return field;
}

// Writes one record format as an element with its name and type attributes; only a type 2 format
// that really is an xfSubfileModelEx also gets a column list.
void writeDescription(ZXMLWriter& writer, xfFormatModel& format)
{
    ZXMLNodePropertyArray attributes;
    attributes.Add(QStringLiteral("O"), format.m_Name);
    attributes.Add(QStringLiteral("XFTYPE"), format.m_Type == 2 ? QStringLiteral("2") : QStringLiteral("1"));
    attributes.Add(QStringLiteral("XFFMTTYP"), format.m_Type == 6 ? QStringLiteral("1") : QStringLiteral("0"));
    const QString element = xmlName(format.m_HostSafeName, format.m_Name);
    auto* subfile = format.m_Type == 2 ? dynamic_cast<xfSubfileModelEx*>(&format) : nullptr;
    if (!subfile) {
        // The last argument closes the element here, as no WriteEndElement follows on this path.
        writer.WriteStartElement(element, &attributes, true);
        return;
    }
    writer.WriteStartElement(element, &attributes);
    writer.WriteStartElement(kColumns);
    // The display column count is used when it is above 0, else the full column count. In a flat
    // arrangement position p is the column itself; otherwise the display table maps it, so with a
    // table of 2, 0, 1 the first element describes column 2.
    const int displayed =
        subfile->GetDisplayColumnCount() > 0 ? subfile->GetDisplayColumnCount() : subfile->GetColumnCount();
    const bool flat = subfile->GetFlatColumnArrangement() != 0;
    const int* table = subfile->GetDisplayColumnTable();
    for (int p = 0; p < displayed; ++p) {
        xfFieldModel* field = columnField(*subfile, flat ? p : table[p]);
        if (!field)
            continue;
        ZXMLNodePropertyArray columnAttributes;
        columnAttributes.Add(QStringLiteral("O"), field->m_Name);
        writer.WriteStartElement(xmlName(field->Def().m_HostSafeName, field->m_Name), &columnAttributes, true);
    }
    writer.WriteEndElement(kColumns);
    writer.WriteEndElement(element);
}

} // namespace

// Needs a loaded export folder; ExportJob calls it only once LoadHostData has succeeded. Success
// shows in m_writtenFile, not in the return value: the name is cleared first and set only after
// Close reports no error.
int xfSnaprepExportDataModel::WriteReportData()
{
    m_writtenFile.clear();
    const QString path = QDir(m_exportFolder).filePath(ReportFileName());
    ZXMLWriter writer;
    if (m_exportFolder.isEmpty() || !writer.Open(path, "UTF-8"))
        return 0;

    writer.WriteStartElement(kDoc);
    writer.WriteStartElement(kHead);
    writer.WriteElement(QStringLiteral("DSPFNAME"), m_header[DisplayFileName]);
    writer.WriteElement(QStringLiteral("QVDSPFLIB"), m_header[DisplayFileLibrary]);
    const QString masterName = m_header[MasterFormatName];
    xfFormatModel* masterFormat = masterName.isEmpty() ? nullptr : FindFormatByName(masterName);
    if (masterFormat) {
        writer.WriteElement(QStringLiteral("QVTITLE"), GetScreenText());
        writer.WriteElement(QStringLiteral("QVCOMP"), GetHeader().m_componentText);
    }

    // The record formats of the display file, window formats first (the
    // last met first).
    std::vector<xfFormatModel*> ordered;
    for (xfBaseModel* member : GetMembers()) {
        xfFormatModel* format = asFormat(member);
        if (!format)
            continue;
        // Each window goes to the front, so members A, W1, B, W2 are written as W2, W1, A, B.
        if (format->m_Type == 6 && !ordered.empty())
            ordered.insert(ordered.begin(), format);
        else
            ordered.push_back(format);
    }
    writer.WriteStartElement(kFormats);
    for (xfFormatModel* format : ordered)
        writeDescription(writer, *format);
    writer.WriteEndElement(kFormats);
    writer.WriteEndElement(kHead);

    // The data: the formats on the screen; inside a window, the window's.
    xfFormatModel* source = this;
    // The job's current format decides whether a window is up; without one the master format does.
    xfFormatModel* active = m_jobModel->m_currentFormat ? m_jobModel->m_currentFormat : masterFormat;
    if (active && insideWindow(active)) {
        for (xfBaseModel* member : GetMembers())
            if (xfFormatModel* format = asFormat(member); format && format->m_Type == 6) {
                source = format;
                break;
            }
        if (source != this) {
            // The window gets this model's answer formats, and those children that
            // IsRecordOnScreen accepts are marked displayed before the loop below writes their
            // data.
            source->m_answerFormats = m_answerFormats;
            source->SetDisplayed(1);
            for (xfBaseModel* member : source->GetMembers())
                if (xfFormatModel* child = asFormat(member); child && IsRecordOnScreen(child->m_Name))
                    child->SetDisplayed(1);
        }
    }
    writer.WriteStartElement(kFormats);
    for (xfBaseModel* member : source->GetMembers())
        if (xfFormatModel* child = asFormat(member); child && IsRecordOnScreen(child->m_Name))
            child->WriteDataXml(writer);
    writer.WriteEndElement(kFormats);
    writer.WriteEndElement(kDoc);
    if (writer.Close() != 0)
        return 0;
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_writtenFile = path;
    return 0;
}

// Works in two passes: the first model writes the job's state to the folder, and its scope ends
// before the second model reads the folder back and writes the report. Both let go of the session
// before they are destroyed.
QString xfSnaprepExportDataModel::ExportJob(xfJobModel& job, const QString& componentText,
                                           const QString& printFileLibrary)
{
    xfQuovane400Session* session = job.GetSession();
    if (!session || !job.m_currentFormat)
        return QString();
    const QString folder = MakeExportFolder();
    if (folder.isEmpty())
        return QString();
    {
        xfFormatExportDataModel writer;
        writer.SetSession(session, false);
        writer.GetHeader().m_componentText = componentText;
        writer.GetHeader().m_printFileLibrary = printFileLibrary;
        writer.WriteExportFiles(folder, &job);
        writer.SetSession(nullptr, false);
    }
    xfSnaprepExportDataModel report;
    report.SetSession(session, false);
    if (report.LoadHostData(folder))
        report.WriteReportData();
    report.SetSession(nullptr, false);
    // An empty name means the load or the writing failed; the folder is then removed, so no
    // half-made export reaches the caller.
    if (report.GetWrittenFile().isEmpty()) {
        QDir(folder).removeRecursively();
        return QString();
    }
    return folder;
}
