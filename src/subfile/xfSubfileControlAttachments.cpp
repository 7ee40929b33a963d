// The attachments check of the subfile grid: which records have a
// document for an attachment command, marked in their row headers. Also
// the cell's document-link details, its signing by the signer program and
// the root certificates brought from the gateway before a signature check.

#include "subfile/xfSubfileControl.h"

#include "attachments/xfAttachmentsServices.h"
#include "attachments/xfDocLinkDetailsDialog.h"
#include "controls/xfFieldFileServices.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfCommandValues.h"
#include "environment/xfGatewayNames.h"
#include "environment/xfProfileSettings.h"
#include "environment/xfQvCmdMap.h"
#include "environment/xfSessionConfig.h"
#include "environment/xfSettingsCatalogue.h"
#include "environment/xfTrace.h"
#include "environment/xfXmlCmdLine.h"
#include "foundation/xfFileHelpers.h"
#include "host/xfIFSEntry.h"
#include "host/xfQuovane400Session.h"
#include "model/xfFieldModel.h"
#include "model/xfFieldServices.h"
#include "model/xfFormatModel.h"
#include "model/xfSubfileModel.h"
#include "model/xfSubfileRow.h"
#include "queries/core/xfJobModel.h"
#include "queries/core/xfObjectURL.h"
#include "views/xfFormatViewport.h"
#include "views/xfWaitCursor.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTableView>

#include <sys/stat.h>

namespace {

constexpr int kFirstToolbarId = 15000;
constexpr int kLastToolbarId = 15999;

const QString& rootCAFolderOnGateway()
{
    static const QString folder = QStringLiteral("/quovane400/RootCA");
    return folder;
}

// The session of the subfile's parent format (the subfile's own when it
// has none).
xfQuovane400Session* sessionOf(xfFormatModel* format)
{
    if (!format)
        return nullptr;
    xfFormatModel* owner = format->GetParentFormat() ? format->GetParentFormat() : format;
    return dynamic_cast<xfQuovane400Session*>(owner->GetTopFormat()->GetSession());
}

// The document-link library: the first of the job's library list whose
// name begins with the setting's letters; empty when none does.
QString documentLinkLibrary(xfQuovane400Session* session, xfJobModel* job)
{
    if (!session || !job)
        return {};
    const QString prefix =
        xfGetIbmiNameSetting(xfSettings::kDocumentLinkLibraryPrefix, xfSettings::kDocumentLinkLibraryPrefixDefault);
    QStringList libraries;
    session->GetLibraryList(job->GetJobName(), job->GetJobNumber().left(6), libraries);
    for (const QString& library : libraries) {
        const QString name = library.trimmed().toUpper();
        if (name.startsWith(prefix) && xfIsValidIbmiName(name))
            return name;
    }
    return {};
}

// The SHA-256 of a certificate's DER bytes (the usual fingerprint), in
// lower-case hex; a PEM file gives the bytes of its first certificate.
QString certificateFingerprint(const QByteArray& bytes)
{
    static const QByteArray begin("-----BEGIN CERTIFICATE-----");
    static const QByteArray end("-----END CERTIFICATE-----");
    QByteArray der = bytes;
    const qsizetype from = bytes.indexOf(begin);
    if (from >= 0) {
        const qsizetype to = bytes.indexOf(end, from);
        if (to < 0)
            return {};
        der = QByteArray::fromBase64(bytes.mid(from + begin.size(), to - from - begin.size()).simplified());
    }
    if (der.isEmpty())
        return {};
    return QString::fromLatin1(QCryptographicHash::hash(der, QCryptographicHash::Sha256).toHex());
}

// The fingerprints the user trusts: hex SHA-256 values, with or without
// colons, separated by ";", "," or blanks.
QStringList trustedFingerprints()
{
    const QString text = xfGetProfileString(QString::fromLatin1(xfSettings::kSectionClientServer),
                                            QString::fromLatin1(xfSettings::kTrustedRootFingerprints), QString());
    QStringList out;
    static const QRegularExpression separators(QStringLiteral("[;,\\s]+"));
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    for (QString item : text.split(separators, Qt::SkipEmptyParts)) {
        item = item.remove(QLatin1Char(':')).toLower();
        if (hex.match(item).hasMatch())
            out << item;
    }
    return out;
}

// A name a gateway listing may give a local file: a plain base name.
bool isPlainBaseName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.-]{0,127}$"));
    return plain.match(name).hasMatch() && name != QLatin1String("..");
}

} // namespace

// --- the attachments check ---------------------------------------------------------

void xfSubfileControl::OnCheckAttachments()
{
    ClearSubfileStateStack();
    OnClearAttachmentMarks();
    QStringList keys;
    CollectAttachmentKeyFields(keys, m_attachmentMarksMap);
    ChooseAttachmentCommand(keys, m_attachmentMarksMap);
}

void xfSubfileControl::OnClearAttachmentMarks()
{
    m_attachmentMarksMap.clear();
    m_attachmentMarks = 0;
    if (xfSubfileModel* model = GetSubfileModel()) {
        for (int i = 0; i < model->GetRowCount(); ++i)
            if (xfSubfileRow* record = model->GetRow(i))
                record->m_attachmentMark = 0;
    }
    m_selectionFlags = 255;
    Redraw();
}

void xfSubfileControl::RepeatAttachmentCheck()
{
    if (m_attachmentMarks && m_attachmentCommandId >= kFirstToolbarId && m_attachmentCommandId <= kLastToolbarId)
        RunAttachmentCheck(m_attachmentMarksMap, m_attachmentCommandId);
}

void xfSubfileControl::CollectAttachmentKeyFields(QStringList& keys, QHash<QString, QString>& fields)
{
    keys.clear();
    fields.clear();
    xfSubfileModel* model = GetSubfileModel();
    xfSubfileRow* row = model ? model->GetRow(0) : nullptr;
    if (!row)
        return;
    // The answer is valid until the next question to the services.
    const std::vector<const xfHostCommand*> commands = xfGetFieldServices().GetCommands(QStringLiteral("5"));
    for (int i = 0; i < model->GetFormatFieldCount(); ++i) {
        const xfFieldModel* field = row->GetField(i);
        if (!field)
            continue;
        for (const xfHostCommand* command : commands) {
            QString value;
            if (command && field->MatchCommandField(0, *command, value, 1) && AddNameToList(command->key, keys))
                fields.insert(command->key, field->m_Name);
        }
    }
}

void xfSubfileControl::BuildAttachmentCheckMenu(QStringList& keys, const QHash<QString, QString>& fields,
                                                QMenu& menu)
{
    xfWaitCursor wait;
    ClearJobToolbarButtons();
    xfMenuItems items;
    xfJobModel* job = GetJob();
    xfSubfileModel* model = GetSubfileModel();
    const int firstRow = model && model->GetRowCount() > 0 ? GetFirstRowOfRecord(0) : -1;
    if (firstRow >= 0 && m_formatModel) {
        for (const xfQvCmd* definition : CommandList(DocumentLinks)) {
            if (!definition || !keys.contains(definition->m_commandKey) || !CommandServesDisplayFile(*definition))
                continue;
            const QString fieldName = fields.value(definition->m_commandKey);
            QStringList found;
            if (!GetCellFieldModel(xfCommandRule(*definition), firstRow, 1, found, &fieldName, 1, 0))
                continue;
            DropNameFromList(definition->m_commandKey, keys);
            AddCommandValues(job, NewGridCommandValues(*definition, fieldName, found), *definition);
        }
    }
    items.m_sourceList = job ? &job->GetCommandValues() : nullptr;
    items.AddCommands();
    xfMenuItems::BuildMenu(items, menu);
}

void xfSubfileControl::ChooseAttachmentCommand(QStringList& keys, QHash<QString, QString>& fields)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("AttachmentCheckMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    BuildAttachmentCheckMenu(keys, fields, *menu);
    QPointer<xfSubfileControl> self = this;
    // The check runs once the menu has finished with the click that chose
    // it; a menu closed without a choice sends nothing.
    QObject::connect(menu, &QMenu::triggered, menu, [self](QAction* action) {
        bool ok = false;
        const int id = action->data().toInt(&ok);
        if (!self || !ok)
            return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, id] {
                if (self)
                    self->OnAttachmentCommandChosen(id);
            },
            Qt::QueuedConnection);
    });
    m_attachmentMenu = menu;
    // A menu closed without a choice answers 0; a choice arrives after the
    // menu has closed.
    m_attachmentCommandId = 0;
    // The bottom-right corner of the grid's corner cell (the frozen corner
    // paints it where there is one).
    QTableView* view = FrozenCornerView() ? FrozenCornerView() : static_cast<QTableView*>(this);
    const QRect corner = view->visualRect(model()->index(0, 0));
    menu->popup(view->viewport()->mapToGlobal(corner.bottomRight()));
}

void xfSubfileControl::OnAttachmentCommandChosen(int id)
{
    m_attachmentCommandId = id;
    if (id >= kFirstToolbarId && id <= kLastToolbarId)
        RunAttachmentCheck(m_attachmentMarksMap, id);
}

QString xfSubfileControl::AttachmentCheckLine(const QString& command)
{
    const qsizetype start = command.indexOf(QLatin1Char('\''));
    if (start < 0)
        return command;
    // A CL literal ends at an apostrophe that is not doubled; the line
    // ends where the third literal begins.
    int literals = 0;
    const qsizetype n = command.size();
    for (qsizetype i = start; i < n; ++i) {
        if (command.at(i) != QLatin1Char('\''))
            continue;
        if (literals == 2)
            return command.mid(start, i - start);
        for (++i; i < n; ++i) {
            if (command.at(i) != QLatin1Char('\''))
                continue;
            if (i + 1 < n && command.at(i + 1) == QLatin1Char('\'')) {
                ++i;
                continue;
            }
            break;
        }
        ++literals;
    }
    return command.mid(start);
}

int xfSubfileControl::FirstRecordInView()
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model || model->GetRowCount() == 0)
        return 0;
    const int record = GetRecordIndex(qMax(GetTopRow(), GetFrozenRows() + 1), 1);
    return qBound(0, record, model->GetRowCount() - 1);
}

int xfSubfileControl::LastRecordInView()
{
    xfSubfileModel* model = GetSubfileModel();
    if (!model)
        return -1;
    const int bottom = CalcBottomRowFromClient();
    int last = FirstRecordInView();
    while (last + 1 < model->GetRowCount() && GetFirstRowOfRecord(last + 1) >= 0
           && GetFirstRowOfRecord(last + 1) <= bottom)
        ++last;
    return qMin(last, model->GetRowCount() - 1);
}

QStringList xfSubfileControl::BuildAttachmentCheckLines(const QHash<QString, QString>& fields, int id)
{
    QStringList lines;
    xfSubfileModel* model = GetSubfileModel();
    xf400EnvironmentControl* env = xfGetEnvironment();
    const xfQvCmd* definition = nullptr;
    for (const xfQvCmd* candidate : CommandList(DocumentLinks))
        if (candidate && candidate->m_id == id)
            definition = candidate;
    if (!model || !env || !definition)
        return lines;
    const bool mapped = fields.contains(definition->m_commandKey);
    const QString fieldName = fields.value(definition->m_commandKey);
    const int last = LastRecordInView();
    for (int record = FirstRecordInView(); record <= last; ++record) {
        const int row = GetFirstRowOfRecord(record);
        QStringList found;
        if (row < 0
            || !GetCellFieldModel(xfCommandRule(*definition), row, 1, found, mapped ? &fieldName : nullptr, 1, 0)) {
            lines << QStringLiteral("INVALID");
            continue;
        }
        xfCommandValues values;
        values.FillFromCommand(*definition);
        values.m_values = found;
        while (values.m_values.size() < xfCommandValues::kMaxParameters)
            values.m_values.append(QString());
        QString text;
        if (!env->SubstituteCommandVariables(values, values.m_command, text)) {
            lines << QStringLiteral("INVALID");
            continue;
        }
        lines << AttachmentCheckLine(text);
    }
    return lines;
}

void xfSubfileControl::RunAttachmentCheck(const QHash<QString, QString>& fields, int id)
{
    const QStringList lines = BuildAttachmentCheckLines(fields, id);
    if (lines.isEmpty() || !m_formatViewport)
        return;
    const int top = FirstRecordInView();
    QString marks;
    xfGetTempFileName(marks, QStringLiteral("QVL"));
    if (marks.isEmpty())
        return;
    bool ran = false;
    {
        xfWaitCursor wait;
        ran = m_formatViewport->RunHostServiceProgram(lines, marks);
    }
    // No answer leaves no marks file: the reader tells the user.
    if (!ran) {
        xfRemoveFile(marks, false);
    } else if (top > 0) {
        // The host answers a letter per line sent, the first for the first
        // record in view; the reader counts from the list's first record.
        QFile file(marks);
        if (file.open(QIODevice::ReadWrite)) {
            const QByteArray answer = file.readAll();
            file.resize(0);
            file.seek(0);
            file.write(QByteArray(top, ' ') + answer);
        }
    }
    LoadRowMarksFromFile(marks);
    m_attachmentMarks = 1;
    m_selectionFlags = 16;
    Redraw();
}

// --- the cell's document: details, signing, root certificates ----------------------------

void xfSubfileControl::ShowDocumentLinkDetails()
{
    NavigationCell cell;
    if (!GetNavigationCell(m_currentRow, m_currentCol, cell))
        return;
    xfQuovane400Session* session = sessionOf(m_formatModel);
    if (!session)
        return;
    // Without the document-link library in the job's list the host keeps
    // no versions to show.
    const QString library = documentLinkLibrary(session, GetJob());
    if (library.isEmpty())
        return;
    const QString link = xfFieldLinkText(cell.column, cell.record, cell.cell);
    if (!link.isEmpty())
        xfShowDocumentLinkDetails(session, link, this, library);
}

void xfSubfileControl::SignDocumentOfKind(int kind)
{
    // The menu that chose the command goes off the screen first; no key or
    // click is taken meanwhile, and a grid an answer replaced does nothing.
    QPointer<xfSubfileControl> self = this;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!self)
        return;
    xf400EnvironmentControl* env = xfGetEnvironment();
    QString signer;
    if (!env || !m_formatModel || !env->GetComponentPath(25, signer, 0))
        return;
    NavigationCell cell;
    if (!GetNavigationCell(m_currentRow, m_currentCol, cell))
        return;
    const QString link = xfFieldLinkText(cell.column, cell.record, cell.cell);
    if (link.isEmpty())
        return;
    const QString library = m_formatModel->GetTopFormat()->m_header[xfFormatModel::DisplayFileLibrary];
    xfLinkedFile file;
    bool resolved = false;
    {
        xfWaitCursor wait;
        resolved = xfResolveLinkedFile(link, library, file);
    }
    if (!resolved) {
        xfReportUnsavableLink();
        return;
    }
    static const char* const operations[] = {"S", "T", "S+T"};
    xfFormatModel* top = m_formatModel->GetTopFormat();
    xfJobModel* job = GetJob();
    xfXmlCmdLine line;
    line.AddArgument(QStringLiteral("ACTION"), QStringLiteral("SIGNFILE"));
    line.AddArgument(QStringLiteral("OPERATION"), QString::fromLatin1(operations[qBound(0, kind, 2)]));
    line.AddArgument(QStringLiteral("HOST"), env->GetHostPortString());
    line.AddArgument(QStringLiteral("USER"), env->GetUser());
    // The password is no part of the file: it reaches the signer on its
    // standard input.
    line.AddArgument(QStringLiteral("K18"), top->m_header[xfFormatModel::JobKey]);
    line.AddArgument(QStringLiteral("JOB"), job ? job->GetJobName() : QString());
    line.AddArgument(QStringLiteral("APPNAME"), env->GetSettingsSection());
    line.AddArgument(QStringLiteral("QVAPPN"), xfCurrentSessionConfig().QVAPPN);
    line.AddArgument(QStringLiteral("QVSESI"), xfCurrentSessionConfig().QVSESI);
    line.AddArgument(QStringLiteral("INFILE"), file.path);
    line.AddArgument(QStringLiteral("ORIGINAL"), link);
    line.AddArgument(QStringLiteral("DBLFI"), documentLinkLibrary(sessionOf(m_formatModel), job));
    QString request;
    xfGetTempFileName(request, QStringLiteral("@QV"));
    if (request.isEmpty())
        return;
    if (line.SaveToFile(request) != 1
        || !QFile::setPermissions(request, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        xfRemoveFile(request, false);
        return;
    }
    // The signer runs on after this call; its object goes when it ends.
    auto* process = new QProcess;
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->setProgram(signer);
    process->setArguments({QStringLiteral("/F") + request});
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start();
    if (!process->waitForStarted(10000)) {
        // A signer that did not start leaves its request behind: it holds
        // the user's name and job, so it goes now.
        xfTrace(QStringLiteral("SignDocument: the signer did not start"));
        xfRemoveFile(request, false);
        delete process;
        return;
    }
    QByteArray password = env->GetPassword().toUtf8();
    process->write(password + '\n');
    password.fill('\0');
    process->closeWriteChannel();
}

void xfSubfileControl::RefreshRootCertificates()
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    xfQuovane400Session* session = sessionOf(m_formatModel);
    if (!env || !session || xfCurrentSessionConfig().QVPRCA.trimmed().isEmpty())
        return;
    // Fails closed: without trusted fingerprints no certificate is taken.
    const QStringList trusted = trustedFingerprints();
    if (trusted.isEmpty())
        return;
    QString listing;
    xfGetTempFileName(listing, QStringLiteral("@XF"));
    if (listing.isEmpty())
        return;
    QStringList paths;
    if (session->GetDirectoryFile(rootCAFolderOnGateway(), listing) > 0)
        session->LoadTemplateFileList(listing, paths);
    xfRemoveFile(listing, false);
    const QDir folder(env->GetRootCADirectory());
    for (const QString& path : paths) {
        const QString name = path.section(QLatin1Char('/'), -1);
        if (!isPlainBaseName(name))
            continue;
        const QString local = folder.filePath(name);
        xfIFSFileStatus status;
        if (!session->GetIFSObjectInfo(path, status))
            continue;
        struct stat st {};
        const QByteArray native = QFile::encodeName(local);
        if (::lstat(native.constData(), &st) == 0 && S_ISREG(st.st_mode) && qint64(st.st_mtime) == status.m_mtime)
            continue;
        QString fetched;
        xfGetTempFileName(fetched, QStringLiteral("@XF"));
        if (fetched.isEmpty())
            continue;
        QByteArray bytes;
        if (session->GetIFSObject(path, fetched, 0, 0, 0) == 1) {
            QFile in(fetched);
            if (in.open(QIODevice::ReadOnly))
                bytes = in.readAll();
        }
        xfRemoveFile(fetched, false);
        const QString fingerprint = certificateFingerprint(bytes);
        if (fingerprint.isEmpty() || !trusted.contains(fingerprint)) {
            xfTrace(QStringLiteral("RefreshRootCertificates: %1 is not a trusted root").arg(name));
            continue;
        }
        QSaveFile out(local);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
            continue;
        xfSetLocalFileTimes(local, status.m_atime, status.m_mtime);
    }
}
