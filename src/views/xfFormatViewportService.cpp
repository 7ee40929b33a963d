// Host service programs: many input lines handed at once to a program on
// the host through a file on the IFS, its answer fetched back as a file.
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfGatewayNames.h"
#include "environment/xfProfileSettings.h"
#include "environment/xfSettingsCatalogue.h"
#include "environment/xfTrace.h"
#include "foundation/xfFileHelpers.h"
#include "host/xfQuovane400Session.h"
#include "host/xfQuovane400TransferAgent.h"
#include "model/xfFormatModel.h"
#include "queries/core/xfJobModel.h"
#include "views/xfFormatViewport.h"
#include "views/xfFormatViewportServices.h"

#include <QFile>
#include <QRegularExpression>

#include <iconv.h>

namespace {

constexpr int kRecordLength = 256;

// The PC side of the host tables of a code (see xfHostCodePage): the code
// page the lines are converted to before they are translated.
const char* pcCodePageOf(int code)
{
    switch (code) {
    case 1:
    case 3:
    case 5:
    case 6:
        return "CP850";
    case 2:
    case 4:
        return "CP437";
    case 7:
    case 8:
        return "ISO-8859-1";
    default:
        return "CP437";
    }
}

// One character in the code page; '?' for a character it lacks.
char toPcByte(iconv_t cd, char32_t ch)
{
    char in[4];
    for (int i = 0; i < 4; ++i)
        in[i] = char((ch >> (8 * i)) & 0xFF);
    char out[8];
    char* inPtr = in;
    char* outPtr = out;
    size_t inLeft = sizeof in;
    size_t outLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || outPtr - out != 1)
        return '?';
    return out[0];
}

} // namespace

QString xfServiceProgramName()
{
    const QString name = xfGetProfileString(QString::fromLatin1(xfSettings::kSectionClientServer),
                                            QString::fromLatin1(xfServiceProgramKey),
                                            QString::fromLatin1(xfServiceProgramDefault))
                             .trimmed()
                             .toUpper();
    if (name.isEmpty())
        return QString::fromLatin1(xfServiceProgramDefault);
    return xfIsValidIbmiName(name) ? name : QString();
}

QString xfServiceProgramCommand(const QString& program, const QString& input, const QString& output)
{
    return QStringLiteral("CALL PGM(%1) PARM('%2' '%3')")
        .arg(program, xfQuoteLiteralText(input), xfQuoteLiteralText(output));
}

QByteArray xfServiceProgramRecord(const QString& line, int codePage)
{
    QByteArray record(kRecordLength, '\0');
    iconv_t cd = iconv_open(pcCodePageOf(codePage), "UTF-32LE");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return record;
    int n = 0;
    for (const char32_t ch : line.toUcs4()) {
        if (n == kRecordLength)
            break;
        record[n++] = toPcByte(cd, ch);
    }
    iconv_close(cd);
    return record;
}

bool xfFormatViewport::RunHostServiceProgram(const QStringList& lines, const QString& localOutput)
{
    xfFormatModel* format = GetFormatModel();
    if (!format)
        return false;
    xfFormatModel* root = format->GetTopFormat();
    auto* session = dynamic_cast<xfQuovane400Session*>(format->GetSession());
    auto* job = dynamic_cast<xfJobModel*>(root->GetJobModelLink());
    const QString program = xfServiceProgramName();
    if (!session || !job || program.isEmpty()) {
        xfTrace(QStringLiteral("RunHostServiceProgram: no session, job or valid program name"));
        return false;
    }

    // The job key comes from the host and names files on the IFS: only a
    // plain key (letters, digits, $ # @ _) may become part of their paths.
    const QString key = root->m_header[xfFormatModel::JobKey].trimmed();
    static const QRegularExpression plainKey(QStringLiteral("^[A-Za-z0-9$#@_]{1,18}$"));
    if (!plainKey.match(key).hasMatch()) {
        xfTrace(QStringLiteral("RunHostServiceProgram: the job key is not a plain key"));
        return false;
    }

    QString localInput;
    xfGetTempFileName(localInput, QStringLiteral("QVL"));
    QFile file(localInput);
    if (localInput.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    bool written = true;
    for (const QString& line : lines) {
        QByteArray record = xfServiceProgramRecord(line, session->CodePage().Code());
        auto* bytes = reinterpret_cast<unsigned char*>(record.data());
        session->TranslateToHost(bytes, bytes, kRecordLength);
        written = written && file.write(record) == kRecordLength;
    }
    file.close();
    if (!written) {
        xfRemoveFile(localInput, false);
        return false;
    }

    const QString input = QStringLiteral("/quovane400/temp/%1Input.txt").arg(key);
    const QString output = QStringLiteral("/quovane400/temp/%1Output.txt").arg(key);

    xf400EnvironmentControl* env = xfGetEnvironment();
    xfQuovane400TransferAgent agent;
    agent.SetParameters(env->GetHost(), env->GetUser(), env->GetPassword(), localInput, input,
                        env->GetSettingsSection(), 0, env->GetPort(), env->IsSSL());
    const int uploaded = agent.Upload();
    xfRemoveFile(localInput, false);
    // Without the input file on the host the program has nothing to work
    // on: nothing is called and nothing is fetched.
    if (uploaded != 1) {
        xfTrace(QStringLiteral("RunHostServiceProgram: upload of %1 failed (status %2)")
                    .arg(input)
                    .arg(agent.GetLastStatus()));
        return false;
    }

    const int ran = job->RunJobCommandToFile(root, xfServiceProgramCommand(program, input, output), QString(),
                                             false, QStringLiteral("EXECSCMD"));
    const int fetched = session->GetIFSObject(output, localOutput, 1, 1, 0);
    session->RemoveIFSObject(input);
    return ran == 1 && fetched == 1;
}
