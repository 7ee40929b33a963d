// The export folder of a host format: written from the live job, read back
// into a private copy of the models.
#include "queries/core/xfFormatExportDataModel.h"

#include "environment/xfGatewayNames.h"
#include "environment/xfTrace.h"
#include "foundation/xfFileHelpers.h"
#include "host/xfQuovane400Request.h"
#include "host/xfQuovane400ResponseEx.h"
#include "host/xfQuovane400Session.h"
#include "model/xfDisplayFile.h"
#include "model/xfSubfileModelEx.h"
#include "queries/core/xfJobModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Yields null for a null format, for one whose m_Type is not 2 and for a type 2 format of another
// class, so callers need a single test before they use the result.
xfSubfileModelEx* asSubfile(xfFormatModel* format)
{
    return format && format->m_Type == 2 ? dynamic_cast<xfSubfileModelEx*>(format) : nullptr;
}

// Narrows a written file to owner read and write. A path that does not exist is left alone, and
// the outcome of the change is not reported.
void makePrivate(const QString& path)
{
    if (QFileInfo::exists(path))
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

xfFormatExportDataModel::xfFormatExportDataModel()
{
    // This format becomes the job model's given root: the job model links itself to it without
    // owning it, which is why the destructor has to end that link.
    m_jobModel = std::make_unique<xfJobModel>(this);
}

xfFormatExportDataModel::~xfFormatExportDataModel()
{
    // The job model lets go of this format while it is still whole.
    m_jobModel.reset();
}

QString xfFormatExportDataModel::MakeExportFolder()
{
    QString folder;
    xfGetUniqueTempFolder(folder);
    if (folder.isEmpty())
        return QString();
    // Owner execute is included because a folder cannot be entered without it on Unix. When the
    // rights cannot be set the folder is removed again, so a path is returned only for a folder
    // that has them.
    if (!QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        QDir(folder).removeRecursively();
        return QString();
    }
    return QDir::cleanPath(folder);
}

// Record names arrive with the host's answer, so a name is checked before it becomes part of a
// path. ORDERS in /tmp/x gives /tmp/x/ORDERS.xml; callers take an empty result as a record to
// skip.
QString xfFormatExportDataModel::RecordFilePath(const QString& folder, const QString& record)
{
    if (!xfIsValidIbmiName(record))
        return QString();
    return QDir(folder).filePath(record + QStringLiteral(".xml"));
}

// Null when there is no session or it is of another class. WriteExportFiles,
// WriteSubfileExportHeader and LoadHostData test for that before they start.
xfQuovane400Session* xfFormatExportDataModel::session() const
{
    return dynamic_cast<xfQuovane400Session*>(GetSession());
}

// Needs a session, which the callers have checked. The decode gets no target model, so it serves
// to fill `answer`, whose library, name and CCSID then choose the display file to load into this
// model. Load can decode the same answer into the formats afterwards.
bool xfFormatExportDataModel::loadAnswerDefinition(const QString& answerFile, xfQuovane400ResponseEx& answer)
{
    if (answer.DecodeHostResponse(answerFile, nullptr) != xfActionProceed)
        return false;
    TakeAnswerHeader(&answer);
    xfDisplayFile file;
    return file.Load(session(), answer.m_displayFileLibrary, answer.m_displayFileName, answer.m_displayFileCcsid,
                     this)
           == 1;
}

// Rebuilds m_exportHeader from nothing, in the order of the master's answer formats, and takes the
// grid state from `master`, not from this model. A subfile in mode -1 still gets an entry, with
// both texts empty.
void xfFormatExportDataModel::collectHeaderEntries(xfFormatModel* master, bool withSummary)
{
    m_exportHeader.RemoveAll();
    for (const QString& name : master->m_answerFormats) {
        xfSubfileModelEx* subfile = asSubfile(master->FindFormatByName(name));
        if (!subfile)
            continue;
        auto entry = std::make_unique<xfExportedFormatAttributes>();
        entry->m_name = name;
        const int mode = subfile->GetFolderMode();
        entry->m_hierarchy = xfFormatExportHeader::HierarchyText(mode, subfile->m_groupFieldNames);
        if (withSummary && mode != -1) {
            std::vector<xfFormatExportHeader::Total> totals;
            for (int i = 0; i < subfile->m_summaryFields.GetSize(); ++i) {
                const xfSubfileSummaryField* field = subfile->m_summaryFields.GetAt(i);
                totals.push_back({field->m_fieldName, field->m_kinds});
            }
            entry->m_summary = xfFormatExportHeader::SummaryText(totals);
        }
        m_exportHeader.Add(std::move(entry));
    }
}

// The refresh answer comes first because it names the display file that the record files depend
// on. An answer that cannot be loaded, or a record that cannot be read, does not end the run: the
// header is still written, and from there on it alone decides the result.
int xfFormatExportDataModel::WriteExportFiles(const QString& folder, xfJobModel* source)
{
    xfTrace(QStringLiteral("xfFormatExportDataModel::WriteExportFiles"));
    xfQuovane400Session* gateway = session();
    xfFormatModel* master = source ? source->m_currentFormat : nullptr;
    if (master && master->GetParentFormat())
        master = master->GetParentFormat();
    if (!master || !gateway || folder.isEmpty())
        return 0;

    const QString answerFile = QDir(folder).filePath(AnswerFileName());
    if (gateway->RefreshSubfile(master->m_header[JobKey], master->m_header[ProgramKey],
                                master->m_header[DisplayFileName], master->m_header[MasterFormatName],
                                master->m_header[DisplayFileLibrary], answerFile)
        <= 0)
        return 0;
    makePrivate(answerFile);

    xfQuovane400ResponseEx answer;
    if (loadAnswerDefinition(answerFile, answer)) {
        // The live job's settings, filters and filter heights have to be in the private job model
        // before the subfiles are read below.
        m_jobModel->CopySflSettings(*source);
        m_jobModel->CopySflFilters(*source);
        m_jobModel->CopySflFiltersHeights(*source);
        for (const QString& name : m_answerFormats) {
            xfSubfileModelEx* subfile = asSubfile(FindFormatByName(name));
            if (!subfile)
                continue;
            // Grouping and order are taken over from the grid in the live job before the read; the
            // live subfile itself is not changed. A record that the live master lacks keeps its
            // own field names.
            if (xfSubfileModelEx* shown = asSubfile(master->FindFormatByName(name))) {
                subfile->m_groupFieldNames = shown->m_groupFieldNames;
                subfile->m_orderFieldNames = shown->m_orderFieldNames;
            }
            const QString file = RecordFilePath(folder, name);
            if (file.isEmpty())
                continue;
            if (ReadSubfileToFile(subfile, 1, kLastExportedRecord, kLastExportedRecord, file))
                makePrivate(file);
        }
    }

    collectHeaderEntries(master, true);
    return m_exportHeader.Write(QDir(folder).filePath(HeaderFileName())) ? 1 : 0;
}

// Posts a display request built from the live master instead of a refresh, and writes no record
// files. As in WriteExportFiles, an answer that cannot be loaded does not keep the header from
// being written.
int xfFormatExportDataModel::WriteSubfileExportHeader(const QString& folder, xfJobModel* source)
{
    xfTrace(QStringLiteral("xfFormatExportDataModel::WriteSubfileExportHeader"));
    xfQuovane400Session* gateway = session();
    xfFormatModel* subfile = source ? source->m_currentFormat : nullptr;
    xfFormatModel* master = subfile ? subfile->GetParentFormat() : nullptr;
    // A current format without a parent acts as its own master.
    if (!master)
        master = subfile;
    if (!subfile || !master || !gateway || folder.isEmpty())
        return 0;

    // Both this key and the indicator set below go into the live master, and they must be there
    // before BuildDisplayRequest turns that master into the request body.
    master->SetAidKey(Qt::Key_PageDown, false);
    if (!(subfile->TestBothConditions() && subfile->TestDisplayCondition()))
        return 0;
    if (subfile->m_displayConditionIndicator > 0)
        if (xfInd99Model* indicators = master->GetIndicators())
            indicators->SetIndicator(subfile->m_displayConditionIndicator, true);

    xfQuovane400Request request;
    QByteArray body;
    int length = 0;
    if (request.BuildDisplayRequest(body, length, master, "SFLDNLD") <= 0)
        return 0;
    // The buffer can be longer than the request, so it is cut to the reported length before it is
    // posted.
    body.truncate(length);
    const QString answerFile = QDir(folder).filePath(AnswerFileName());
    if (gateway->Post(body, answerFile) <= 0)
        return 0;
    makePrivate(answerFile);
    // Load looks for the record files in m_answerFolder, so the folder is set before that call.
    m_answerFolder = QDir::cleanPath(folder);
    xfQuovane400ResponseEx answer;
    if (loadAnswerDefinition(answerFile, answer))
        Load(&answer);

    // Collected after Load on purpose: Load applies whatever m_exportHeader holds to this model's
    // subfiles, and would pick up these entries if they were there earlier.
    collectHeaderEntries(master, false);
    return m_exportHeader.Write(QDir(folder).filePath(HeaderFileName())) ? 1 : 0;
}

int xfFormatExportDataModel::ReadHeader()
{
    return m_exportHeader.Read(QDir(m_exportFolder).filePath(HeaderFileName()));
}

// The header is read before the answer because Load looks up each subfile's entry in it. Its count
// is not tested: a subfile without an entry simply gets no hierarchy or summary text applied.
int xfFormatExportDataModel::LoadHostData(const QString& folder)
{
    if (!session() || folder.isEmpty())
        return 0;
    m_exportFolder = QDir::cleanPath(folder);
    m_answerFolder = m_exportFolder;
    ReadHeader();
    xfQuovane400ResponseEx answer;
    if (!loadAnswerDefinition(QDir(m_exportFolder).filePath(AnswerFileName()), answer))
        return 0;
    Load(&answer);
    return 1;
}

// Goes over the parsed formats twice. The first pass fills the subfiles from their record files;
// the second arranges the grids, once all rows are in and OnResponseLoaded has run.
int xfFormatExportDataModel::Load(xfQuovane400Response* response)
{
    auto* answer = dynamic_cast<xfQuovane400ResponseEx*>(response);
    if (!answer)
        return 0;
    RemoveAllObservers();
    m_jobModel->RemoveAllObservers();
    TakeAnswerHeader(answer);
    if (answer->DecodeHostResponseModel(this) != xfActionProceed)
        return 0;

    int count = 0;
    const xfParsedFormatMap parsed = answer->GetParsedFormats();
    for (auto it = parsed.cbegin(); it != parsed.cend(); ++it) {
        // Counted before the null test, so the result is the size of the map and not the number of
        // subfiles filled.
        ++count;
        xfFormatModel* format = it.value();
        if (!format)
            continue;
        format->RemoveAllObservers();
        if (!asSubfile(format))
            continue;
        // A record without a file is no error: it keeps what the answer itself brought.
        const QString file = RecordFilePath(m_answerFolder, format->m_Name);
        if (file.isEmpty() || !QFileInfo::exists(file))
            continue;
        xfQuovane400ResponseEx rows;
        rows.DecodeHostResponse(file, this);
    }

    OnResponseLoaded(answer, parsed);

    for (auto it = parsed.cbegin(); it != parsed.cend(); ++it) {
        xfSubfileModelEx* subfile = asSubfile(it.value());
        if (!subfile)
            continue;
        subfile->BuildSettingsPath();
        if (const xfExportedFormatAttributes* entry = m_exportHeader.FindFormat(subfile->m_Name)) {
            if (!entry->m_hierarchy.isEmpty())
                subfile->ApplyAttributeText(entry->m_hierarchy);
            if (!entry->m_summary.isEmpty())
                subfile->ApplyAttributeText(entry->m_summary);
        }
        // Layout and grouping come last, since they have to work on the hierarchy and summary just
        // applied.
        subfile->ApplyColumnLayout();
        subfile->RefreshGrouping();
    }
    return count;
}
