// Processes, host-command variables and the data interceptor of the
// environment object.
#include "environment/xf400EnvironmentControl.h"

#include "environment/xfCommandValues.h"
#include "environment/xfTrace.h"
#include "foundation/CQuovaneRegistry.h"
#include "foundation/xfFileUtils.h"
#include "foundation/xfSecretInput.h"
#include "platform/ProductRoots.h"
#include "platform/Roots.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

// Roots from which the data-interceptor library may be loaded: the install
// prefix and the program-files root below it.
QStringList trustedLibraryRoots()
{
    QStringList roots;
    roots << QDir(qv::platform::rootFromEnvironment("QV_INSTALL_PREFIX", QStringLiteral(QV_INSTALL_PREFIX)))
                 .canonicalPath();
    roots << QDir(qv::platform::programFilesRoot()).canonicalPath();
    roots.removeAll(QString());
    return roots;
}

bool isBelowTrustedRoot(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return false;
    for (const QString& root : trustedLibraryRoots()) {
        if (canonical.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/')))
            return true;
    }
    return false;
}

using InterceptorFn = void (*)(const char16_t*, const char16_t*, const char16_t*, const char16_t*,
                               const char16_t*);

} // namespace

bool xf400EnvironmentControl::IsTrustedLibraryPath(const QString& path)
{
    return isBelowTrustedRoot(path);
}

int xf400EnvironmentControl::StartProcess(const QString& program, const QStringList& arguments, int show,
                                          int creationFlags)
{
    return StartProcessEx(program, arguments, nullptr, show, creationFlags);
}

int xf400EnvironmentControl::StartProcessEx(const QString& program, const QStringList& arguments, qint64* pid,
                                            int, int)
{
    xfTrace(QStringLiteral("xf400EnvironmentControl::StartProcess(%1 %2)")
                .arg(program, xfMaskArguments(arguments).join(QLatin1Char(' '))));
    // Every program started here carries the mark of a client start: a
    // client among them (or one they start) takes its password file only
    // from a client's private folder, never one a host's text named.
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kStartedByClientVariable), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    qint64 id = 0;
    const bool ok = process.startDetached(&id);
    if (pid)
        *pid = ok ? id : 0;
    return ok ? 1 : 0;
}

namespace {

// A value that is one whole quoted literal ('X', 'D''ARCO'): it opens and
// closes with an apostrophe and every apostrophe inside comes in a pair.
bool isWholeLiteral(const QString& value)
{
    if (value.size() < 2 || !value.startsWith(QLatin1Char('\'')) || !value.endsWith(QLatin1Char('\'')))
        return false;
    const qsizetype end = value.size() - 1;
    for (qsizetype i = 1; i < end; ++i) {
        if (value.at(i) != QLatin1Char('\''))
            continue;
        if (i + 1 >= end || value.at(i + 1) != QLatin1Char('\''))
            return false;
        ++i;
    }
    return true;
}

// A number as a numeric parameter may carry it: blanks, one sign, digits
// and at most one decimal separator.
bool isPlainNumber(const QString& value)
{
    const QString text = value.trimmed();
    qsizetype i = 0;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    int digits = 0;
    int separators = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() >= '0' && c.unicode() <= '9')
            ++digits;
        else if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && ++separators == 1)
            continue;
        else
            return false;
    }
    return digits > 0;
}

} // namespace

int xf400EnvironmentControl::SubstituteCommandVariables(const xfCommandValues& values, const QString& command,
                                                        QString& result, int mode) const
{
    std::vector<CommandVariable> fields(xfCommandValues::kMaxParameters);
    for (int i = 0; i < xfCommandValues::kMaxParameters; ++i) {
        CommandVariable& v = fields[size_t(i)];
        v.value = i < values.m_values.size() ? values.m_values.at(i) : QString();
        const QString& type = values.m_types[size_t(i)];
        v.type = type.isEmpty() ? QLatin1Char('A') : type.at(0);
        v.length = values.m_lengths[size_t(i)];
    }
    return SubstituteCommandVariables(fields, command, result, mode);
}

int xf400EnvironmentControl::SubstituteCommandVariables(const std::vector<CommandVariable>& fields,
                                                        const QString& command, QString& result, int mode) const
{
    const QChar sign = mode == 2 ? QLatin1Char('&') : QLatin1Char('%');
    int at = command.indexOf(sign);
    if (at < 0) {
        result = command;
        return 1;
    }
    result = command.left(at);
    const int n = int(command.size());
    while (at >= 0) {
        int end = at + 1;
        while (end < n && command[end].isDigit() && command[end].unicode() < 128)
            ++end;
        const int number = end > at + 1 ? command.mid(at + 1, end - at - 1).toInt() : 0;
        const int next = command.indexOf(sign, end);
        const QString tail = command.mid(end, next < 0 ? -1 : next - end);
        if (number >= 1 && number <= 10 && size_t(number) <= fields.size()) {
            const CommandVariable& field = fields[size_t(number - 1)];
            QString value = field.value;
            // A value goes into the command's text as data, never as part
            // of the command: every apostrophe is doubled, so that none can
            // close the literal around it. Only a value that is already one
            // whole literal ('D''ARCO') and stands outside the template's
            // own literals is taken as it stands: there it is one token.
            const bool insideLiteral = result.count(QLatin1Char('\'')) % 2 != 0;
            if (insideLiteral || !isWholeLiteral(value))
                value.replace(QLatin1Char('\''), QLatin1String("''"));
            if (field.type == QLatin1Char('A') && field.length != -1) {
                if (field.length == 99999) {
                    while (value.endsWith(QLatin1Char(' ')))
                        value.chop(1);
                } else if (value.size() < field.length) {
                    value = value.leftJustified(field.length, QLatin1Char(' '));
                }
            } else if (field.type == QLatin1Char('N') && field.length != -1) {
                while (value.startsWith(QLatin1Char(' ')))
                    value.remove(0, 1);
                if (end < n && command[end] == QLatin1Char('F'))
                    value.remove(QLatin1Char('.'));
                if (!isPlainNumber(value)) {
                    result.clear();
                    return 0;
                }
                if (value.size() < field.length)
                    value = value.rightJustified(field.length, QLatin1Char('0'));
            }
            // A numeric parameter carries a number and nothing else.
            if (field.type == QLatin1Char('N') && field.length == -1 && !isPlainNumber(value)) {
                result.clear();
                return 0;
            }
            result += value + tail;
        } else {
            result += command.mid(at, end - at) + tail;
        }
        at = next;
    }
    return 1;
}

int xf400EnvironmentControl::CallDataInterceptor(int key, int shifted, const QString& data)
{
    QString keyName;
    if (key == 13)
        keyName = QStringLiteral("ENTER");
    else if (key >= 5112 && key <= 5123)
        keyName = QStringLiteral("F%1").arg(key - 5112 + 1 + ((shifted & 1) ? 12 : 0));

    if (!m_dataInterceptorLibrary && !m_dataInterceptor.isEmpty()) {
        if (!isBelowTrustedRoot(m_dataInterceptor)) {
            xfTrace(QStringLiteral("xf400EnvironmentControl::CallDataInterceptor refused %1: outside the install "
                                   "prefix")
                        .arg(m_dataInterceptor));
            // Refused once; the path is not tried again in this process.
            m_dataInterceptor.clear();
            return 0;
        }
        m_dataInterceptorLibrary = std::make_unique<QLibrary>(m_dataInterceptor);
        if (!m_dataInterceptorLibrary->load())
            xfTrace(QStringLiteral("xf400EnvironmentControl::CallDataInterceptor cannot load %1").arg(m_dataInterceptor));
    }
    if (!m_dataInterceptorLibrary || !m_dataInterceptorLibrary->isLoaded())
        return 0;
    auto fn = reinterpret_cast<InterceptorFn>(m_dataInterceptorLibrary->resolve("QVDataInterceptorR"));
    if (!fn)
        return 0;
    const QString host = GetHostAndPort();
    fn(reinterpret_cast<const char16_t*>(keyName.utf16()), reinterpret_cast<const char16_t*>(m_applicationName.utf16()),
       reinterpret_cast<const char16_t*>(m_user.utf16()), reinterpret_cast<const char16_t*>(host.utf16()),
       reinterpret_cast<const char16_t*>(data.utf16()));
    return 0;
}

int xf400EnvironmentControl::StartDataInterceptorLoader(const QString& displayFileLibrary,
                                                        const QString& displayFileName)
{
    QString folder;
    if (!xfGetApplicationInstallDirectory(QStringLiteral("QVDATAINTERCEPTOR"), folder) || folder.isEmpty())
        return 0;
    const QString program = folder + QStringLiteral("/QVdildr");
    if (!QFileInfo(program).isFile())
        return 0;
    StartProcess(program,
                 {QStringLiteral("/P%1").arg(GetUserXmlDirectory()), QStringLiteral("/L%1").arg(displayFileLibrary),
                  QStringLiteral("/D%1").arg(displayFileName), QStringLiteral("/F%1").arg(folder)});
    return 0;
}
