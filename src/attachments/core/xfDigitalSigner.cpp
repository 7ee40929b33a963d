/*
 * Runs an external signing program on one file and works out from what it leaves behind whether it
 * succeeded. FetchCertificateFiles brings the host's certificate files into the download folder
 * and must come before Run if Arguments is to name them. Run passes the secrets on standard input
 * through xfRunAndWait, then looks in the work folder for the signed file, the time stamp and the
 * result document. Its return value says only that the program started; xfJudgeSignerRun takes it
 * together with the files found and gives the verdict.
 */
#include "attachments/core/xfDigitalSigner.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfSessionConfig.h"
#include "environment/xfTrace.h"
#include "foundation/xfFileUtils.h"
#include "foundation/xfProductFolders.h"
#include "host/xfQuovane400Session.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

namespace {

// The marker is matched in any letter case but without trimming, so a value with blanks around it
// is passed on unchanged.
QString noneAsEmpty(const QString& value)
{
    return value.compare(QLatin1String("*NONE"), Qt::CaseInsensitive) == 0 ? QString() : value;
}

bool isFile(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

QString joined(const QString& folder, const QString& name)
{
    return QDir(folder).filePath(name);
}

// The first child element of `node`, passing over text that is only
// blanks, tabs and line ends; any other node first (a comment, text) gives
// null.
xmlNodePtr firstChildElement(xmlNodePtr node)
{
    for (xmlNodePtr c = node ? node->children : nullptr; c; c = c->next) {
        if (c->type == XML_ELEMENT_NODE)
            return c;
        if (c->type == XML_TEXT_NODE) {
            const QByteArray text(reinterpret_cast<const char*>(c->content ? c->content : BAD_CAST ""));
            // QByteArray::trimmed also strips form feeds and vertical tabs, which don't count as
            // layout here, so they are looked for separately.
            if (text.trimmed().isEmpty() && !text.contains('\f') && !text.contains('\v'))
                continue;
        }
        return nullptr;
    }
    return nullptr;
}

QString attribute(xmlNodePtr node, const char* name)
{
    // xmlGetProp returns a copy that has to be freed here. A null node, a missing attribute and an
    // empty one all give empty text.
    xmlChar* v = node ? xmlGetProp(node, BAD_CAST name) : nullptr;
    const QString text = v ? QString::fromUtf8(reinterpret_cast<const char*>(v)) : QString();
    xmlFree(v);
    return text;
}

} // namespace

// Starts the program and waits in a local event loop, so the application's other events are still
// handled and may call back into the caller's objects meanwhile. Gives 0 when the start fails and
// otherwise 1, even after a crash, an error exit or a run past the limit; the exit code is not
// reported.
int xfRunAndWait(const QString& program, const QStringList& arguments, const QByteArray& input, int limitMs)
{
    // The process outlives this call when it runs past the limit.
    auto* process = new QProcess;
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    QEventLoop loop;
    QObject::connect(process, &QProcess::finished, &loop, &QEventLoop::quit);
    // Other errors must not end the wait: after a crash the finished signal still follows and ends
    // the loop.
    QObject::connect(process, &QProcess::errorOccurred, &loop, [&loop](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            loop.quit();
    });
    process->start(program, arguments);
    if (!process->waitForStarted(30000)) {
        delete process;
        return 0;
    }
    if (!input.isEmpty())
        process->write(input);
    // Closing the channel takes effect once the pending input is written and gives the program its
    // end of input; without it, a program reading to the end would hang until the limit.
    process->closeWriteChannel();
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(limitMs);
    // If the process has already ended, its signal came before the loop ran, where quit has no
    // effect; entering the loop then would wait out the whole limit.
    if (process->state() != QProcess::NotRunning)
        loop.exec();
    if (process->state() == QProcess::NotRunning) {
        delete process;
    } else {
        // The process still runs, so it is cut loose from the local loop and deletes itself when
        // it finishes. That needs the thread's event loop to keep running after this call.
        QObject::disconnect(process, nullptr, &loop, nullptr);
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    }
    return 1;
}

xfDigitalSigner::xfDigitalSigner(xfQuovane400Session* session) : m_session(session)
{
    QString appData;
    xfGetAppDataFolder(appData);
    m_inboundFolder = joined(appData, QStringLiteral("ZSigner/Inbound"));
    m_outboundFolder = joined(appData, QStringLiteral("ZSigner/Outbound"));
    QDir().mkpath(m_inboundFolder);
    QDir().mkpath(m_outboundFolder);
}

xfDigitalSigner::~xfDigitalSigner()
{
    m_pin.fill('\0');
    // The test matters: a QDir made from an empty path means the current directory, which would
    // then be removed with all it holds.
    if (!m_downloadFolder.isEmpty())
        QDir(m_downloadFolder).removeRecursively();
}

// Gives 1 on every path, so the result doesn't tell whether a file arrived. Without a session or a
// download folder nothing is fetched and the certificate paths stay as they are.
int xfDigitalSigner::FetchCertificateFiles()
{
    if (!m_session || m_downloadFolder.isEmpty())
        return 1;
    const xfSessionConfig& config = xfCurrentSessionConfig();
    QString folder = m_downloadFolder;
    // The size test keeps a folder that is just "/" from becoming empty.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const std::pair<const QString*, QString*> files[] = {
        {&config.QVPFCE, &m_certificateFile1}, {&config.QVPKPR, &m_certificateFile2}, {&config.QVPPFX, &m_certificateFile3}};
    for (const auto& [ifsPath, local] : files) {
        // A setting that is empty or holds no "/" is not an IFS path; its certificate member keeps
        // the value it had.
        if (ifsPath->isEmpty() || !ifsPath->contains(QLatin1Char('/')))
            continue;
        // The host names the file; only its base name decides where it lands.
        const QString name = ifsPath->mid(ifsPath->lastIndexOf(QLatin1Char('/')) + 1);
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        *local = joined(folder, name);
        m_session->GetIFSObject(*ifsPath, *local, 0, 0, 0);
    }
    return 1;
}

QStringList xfDigitalSigner::Arguments(const QString& input, const QString& workFolder) const
{
    // Indexed by the operation number, so the order has to follow the operation values; a number
    // outside 0 to 3 falls back to the first entry below.
    static const char* const kModes[] = {"S+D", "T+D", "S+T+D", "V+D"};
    const xfSessionConfig& config = xfCurrentSessionConfig();
    const QFileInfo in(input);
    const QString name = in.fileName();
    const QString title = name.contains(QLatin1Char('.')) ? name.left(name.lastIndexOf(QLatin1Char('.'))) : name;
    const QString extension = name.contains(QLatin1Char('.')) ? name.mid(name.lastIndexOf(QLatin1Char('.'))) : QString();
    QString work = workFolder;
    if (!work.endsWith(QLatin1Char('/')))
        work += QLatin1Char('/');
    // For "x.pdf.p7m" the base is "x.pdf" in the work folder, for "x.pdf" it is the full name, so
    // both lead to the same base.
    const QString base = work + (extension == QLatin1String(".p7m") ? title : name);
    const int operation = m_operation >= 0 && m_operation <= 3 ? m_operation : 0;
    // Each switch and its value form one list entry. QProcess passes entries on without a shell,
    // so blanks in a path need no quotes; an empty value leaves the bare switch.
    return {QStringLiteral("/A") + QLatin1String(kModes[operation]),
            QStringLiteral("/M") + config.QVMEFI,
            QStringLiteral("/C") + m_certificateFile1,
            QStringLiteral("/K") + m_certificateFile2,
            QStringLiteral("/P") + m_certificateFile3,
            QStringLiteral("/T") + config.QVURIA,
            QStringLiteral("/Y") + noneAsEmpty(config.QVPOTS),
            QStringLiteral("/U") + noneAsEmpty(config.QVUTSA),
            // The time-stamp password follows the PIN on standard input.
            QStringLiteral("/W"),
            QStringLiteral("/D") + m_tokenLibrary,
            QStringLiteral("/O") + config.QVNRCT,
            QStringLiteral("/E") + m_signedExtension,
            QStringLiteral("/J") + config.QVCOTS,
            QStringLiteral("/B") + m_tokenCertificatesFolder,
            QStringLiteral("/I") + in.absolutePath(),
            QStringLiteral("/X") + work,
            QStringLiteral("/Z") + base,
            QStringLiteral("/F") + m_rootCAFolder,
            QStringLiteral("/G")};
}

// Gives 0 when the input or program is empty or the start fails, and then leaves the three output
// texts untouched. After a start, signedFile is set only by signing operations and timestampFile
// only by stamping ones; resultFile is set each time.
int xfDigitalSigner::Run(const QString& input, const QString& workFolder, QString& signedFile, QString& timestampFile,
                         QString& resultFile)
{
    if (input.isEmpty() || m_program.isEmpty())
        return 0;
    // Filled on first use and kept for later runs. It has to happen before Arguments reads the
    // member.
    if (m_tokenCertificatesFolder.isEmpty()) {
        if (xf400EnvironmentControl* env = xfGetEnvironment())
            m_tokenCertificatesFolder = joined(env->GetDataDirectory(), QStringLiteral("TokenCerts"));
    }
    const QFileInfo in(input);
    const QString name = in.fileName();
    const QString extension = name.contains(QLatin1Char('.')) ? name.mid(name.lastIndexOf(QLatin1Char('.'))) : QString();
    const bool signs = m_operation == Sign || m_operation == SignAndTimestamp;
    const bool stamps = m_operation == Timestamp || m_operation == SignAndTimestamp;

    // The program gets two lines, the PIN and the time-stamp password; the second is sent even
    // when empty. Appending detaches this copy from m_pin, so the later fill wipes the copy and
    // leaves the PIN for the next run.
    QByteArray secrets = m_pin;
    secrets.append('\n');
    secrets.append(noneAsEmpty(xfCurrentSessionConfig().QVPTSA).toUtf8());
    secrets.append('\n');
    const int started = xfRunAndWait(m_program, Arguments(input, workFolder), secrets);
    secrets.fill('\0');
    if (!started)
        return 0;

    QString found;
    if (signs) {
        const QString lower = extension.toLower();
        // A signed PDF may keep its name, so that is tried first and "a.pdf.p7m" second. This
        // needs a work folder apart from the input's own, where the input itself would be found
        // under that name.
        if (lower == QLatin1String(".pdf") && isFile(joined(workFolder, name))) {
            found = joined(workFolder, name);
        } else {
            // An input that is already ".p7m" is expected back under its own name; others gain the
            // suffix, so "a.doc" is looked for as "a.doc.p7m".
            const QString candidate = lower == QLatin1String(".p7m") ? joined(workFolder, name)
                                                                     : joined(workFolder, name + QStringLiteral(".p7m"));
            if (isFile(candidate))
                found = candidate;
        }
        signedFile = found;
    }
    if (stamps) {
        QString stamp;
        auto titleOf = [](const QString& fileName) {
            return fileName.contains(QLatin1Char('.')) ? fileName.left(fileName.lastIndexOf(QLatin1Char('.'))) : fileName;
        };
        // The stamp is looked for from the input's name first, then from the signed file's. For
        // "a.p7m" signed as "a.p7m" that means "a.p7m.tsr" and at last "a.tsr"; the final branch
        // covers the same short name when no signed file was found.
        if (isFile(joined(workFolder, name + QStringLiteral(".tsr")))) {
            stamp = joined(workFolder, name + QStringLiteral(".tsr"));
        } else if (!found.isEmpty()) {
            const QString signedName = QFileInfo(found).fileName();
            if (isFile(found + QStringLiteral(".tsr")))
                stamp = found + QStringLiteral(".tsr");
            else if (signedName.endsWith(QLatin1String(".p7m"), Qt::CaseInsensitive)
                     && isFile(joined(workFolder, titleOf(signedName) + QStringLiteral(".tsr"))))
                stamp = joined(workFolder, titleOf(signedName) + QStringLiteral(".tsr"));
        } else if (extension.compare(QLatin1String(".p7m"), Qt::CaseInsensitive) == 0
                   && isFile(joined(workFolder, titleOf(name) + QStringLiteral(".tsr")))) {
            stamp = joined(workFolder, titleOf(name) + QStringLiteral(".tsr"));
        }
        timestampFile = stamp;
    }
    const QString result = joined(workFolder, name + QStringLiteral(".result"));
    resultFile = isFile(result) ? result : QString();
    return 1;
}

// Checks run from the start of the program down to the signed file, each relying on the one
// before, and the first failure decides. Codes -997 to -991 are made here; a failing ESITO is
// passed on as the code with no text.
xfSignerJudgement xfJudgeSignerRun(int runResult, const QString& resultFile, int operation, const QString& signedFile)
{
    if (!runResult)
        return {true, QStringLiteral("-997"), QStringLiteral("Error starting digital signer")};
    if (resultFile.isEmpty() || !QFileInfo(resultFile).isFile())
        return {true, QStringLiteral("-996"), QStringLiteral("Error No Result File")};
    // The parser may not use the network and prints no messages. The holder frees the tree on each
    // of the returns below.
    std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc(
        xmlReadFile(QFile::encodeName(resultFile).constData(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
        xmlFreeDoc);
    if (!doc)
        return {true, QStringLiteral("-995"), QStringLiteral("Error Parsing Result File")};
    xmlNodePtr root = xmlDocGetRootElement(doc.get());
    if (!root || xmlStrcmp(root->name, BAD_CAST "FILE_DI_LOTTO") != 0)
        return {true, QStringLiteral("-994"), QStringLiteral("Error Node FILE_DI_LOTTO Not Found In Result File")};
    xmlNodePtr imprint = firstChildElement(root);
    if (!imprint || xmlStrcmp(imprint->name, BAD_CAST "IMPRONTA") != 0)
        return {true, QStringLiteral("-993"), QStringLiteral("Error Node IMPRONTA Not Found In Result File")};
    const QString outcome = attribute(imprint, "ESITO");
    // Only these three outcomes go on to the further checks. A missing ESITO reads as empty text
    // and so ends here with an empty code.
    if (outcome != QLatin1String("000") && outcome != QLatin1String("-30") && outcome != QLatin1String("-31"))
        return {true, outcome, QString()};
    // A missing child element gives a null node, which reads as an empty attribute and so ends in
    // the same error as an empty VALORE.
    if (attribute(firstChildElement(imprint), "VALORE").isEmpty())
        return {true, QStringLiteral("-992"), QStringLiteral("Error Property Hash Not Found In Result File")};
    // Verify yields no signed file and is exempt. Timestamp is not, and Run doesn't set signedFile
    // for it, so the caller has to supply that path.
    if (operation != xfDigitalSigner::Verify && signedFile.isEmpty())
        return {true, QStringLiteral("-991"), QStringLiteral("Error No Signed File")};
    return {};
}
