#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace qvsim {

// Action texts of an answer.
namespace action {
inline constexpr const char* Proceed = "PROCEED";
inline constexpr const char* NewFormat = "NEWFORMAT";
inline constexpr const char* Rewind = "REWIND";
inline constexpr const char* Retry = "RETRY";
inline constexpr const char* ProgramError = "PROGRAMERROR";
inline constexpr const char* Quit = "QUIT";
inline constexpr const char* NoEntry = "ENOENT";
inline constexpr const char* Disabled = "EDISUSR";
inline constexpr const char* NoRecord = "ENOREC";
inline constexpr const char* ChangePassword = "ECHPWD";
} // namespace action

// Host message types and severities that make the client queue an action
// instead of showing the message.
struct HostMessage {
    int type = 0;
    int severity = 0;
    QString text;
};

// The gateway's answer document: QVDOC, QVHEAD first with the header values
// in the order they were set, then free data, user data, format data, host
// messages and the processing time.
class AnswerDocument {
public:
    // Sets a header value; a name set before keeps its place.
    void setHeader(const QString& name, const QString& value);
    // Adds one more element of that name (lists such as LIBRARY).
    void appendHeader(const QString& name, const QString& value) { m_head.append({name, value}); }
    QString header(const QString& name) const;
    bool hasHeader(const QString& name) const;

    void setAction(const QString& text) { setHeader(QStringLiteral("ACTION"), text); }
    // PROGRAMERROR with the error texts and one host message.
    void setProgramError(const QString& exceptionId, const QString& message);

    // Format names listed under QVHEAD/QVFMTS.
    void addHeaderFormatName(const QString& name);

    void addMessage(int type, int severity, const QString& text);

    // Display-stack entries listed under QVHEAD/STACK, oldest first.
    void addStackEntry(const QString& entry) { m_stack.append(entry); }

    // Well-formed XML fragments placed inside QVDATA, QVUSRDTA and QVDOC/QVFMTS.
    void setDataXml(const QByteArray& inner) { m_data = inner; }
    void setUserDataXml(const QByteArray& inner) { m_userData = inner; }
    void setFormatsXml(const QByteArray& inner) { m_formats = inner; }

    void setHostTime(double seconds) { m_hostTime = seconds; m_hasHostTime = true; }

    QByteArray toXml() const;

    static QByteArray escape(const QString& text);

private:
    QList<QPair<QString, QString>> m_head;
    QStringList m_headFormats;
    QStringList m_stack;
    QList<HostMessage> m_messages;
    QByteArray m_data;
    QByteArray m_userData;
    QByteArray m_formats;
    double m_hostTime = 0;
    bool m_hasHostTime = false;
};

} // namespace qvsim
