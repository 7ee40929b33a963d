/*
 * Collects the parts of an answer and writes them out as one XML document. The setters only store,
 * so the parts may be set in any order; toXml fixes their sequence and leaves out those that are
 * empty. Header values, list entries and message texts are escaped on the way out, but the data,
 * user data and format fragments are inserted as they are and must already be XML.
 */
#include "AnswerDocument.h"

namespace qvsim {

void AnswerDocument::setHeader(const QString& name, const QString& value)
{
    // Replaces only the first element of that name; further ones added with appendHeader stay.
    for (auto& p : m_head) {
        if (p.first == name) {
            p.second = value;
            return;
        }
    }
    m_head.append({name, value});
}

QString AnswerDocument::header(const QString& name) const
{
    for (const auto& p : m_head)
        if (p.first == name)
            return p.second;
    return QString();
}

bool AnswerDocument::hasHeader(const QString& name) const
{
    for (const auto& p : m_head)
        if (p.first == name)
            return true;
    return false;
}

void AnswerDocument::setProgramError(const QString& exceptionId, const QString& message)
{
    setAction(QLatin1String(action::ProgramError));
    setHeader(QStringLiteral("MESSAGE"), message);
    setHeader(QStringLiteral("EXCEPTION_ID"), exceptionId);
    setHeader(QStringLiteral("EXCEPTION_MESSAGE"), message);
    // Headers are replaced on a second call, but messages add up, so each call leaves one more
    // QVMSG.
    addMessage(0, 40, exceptionId + QStringLiteral(" - ") + message);
}

void AnswerDocument::addHeaderFormatName(const QString& name)
{
    m_headFormats.append(name);
}

void AnswerDocument::addMessage(int type, int severity, const QString& text)
{
    m_messages.append({type, severity, text});
}

QByteArray AnswerDocument::escape(const QString& text)
{
    QByteArray out;
    const QByteArray utf8 = text.toUtf8();
    out.reserve(utf8.size());
    // Going byte by byte is enough: in UTF-8 every byte of a multi-byte character is 0x80 or above
    // and can't be mistaken for one of these four. For example, a<b becomes a&lt;b.
    for (char c : utf8) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

QByteArray AnswerDocument::toXml() const
{
    QByteArray x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QVDOC>\n  <QVHEAD>\n";
    for (const auto& p : m_head) {
        const QByteArray n = p.first.toLatin1();
        x += "    <" + n + ">" + escape(p.second) + "</" + n + ">\n";
    }
    if (!m_headFormats.isEmpty()) {
        x += "    <QVFMTS>\n";
        for (const QString& f : m_headFormats)
            x += "      <FMT O=\"" + escape(f) + "\"/>\n";
        x += "    </QVFMTS>\n";
    }
    if (!m_stack.isEmpty()) {
        x += "    <STACK>\n";
        for (const QString& e : m_stack)
            x += "      <ENTRY>" + escape(e) + "</ENTRY>\n";
        x += "    </STACK>\n";
    }
    x += "  </QVHEAD>\n";
    if (!m_data.isEmpty())
        x += "  <QVDATA>" + m_data + "</QVDATA>\n";
    if (!m_userData.isEmpty())
        x += "  <QVUSRDTA>" + m_userData + "</QVUSRDTA>\n";
    // A child of QVDOC, separate from the QVFMTS inside QVHEAD that lists names only.
    if (!m_formats.isEmpty())
        x += "  <QVFMTS>" + m_formats + "</QVFMTS>\n";
    for (const auto& m : m_messages) {
        x += "  <QVMSG msgtype=\"" + QByteArray::number(m.type) + "\" msgsev=\""
            + QByteArray::number(m.severity) + "\">" + escape(m.text) + "</QVMSG>\n";
    }
    // The flag, not the value, decides, so a time of 0 is still written, as 0.000.
    if (m_hasHostTime)
        x += "  <QVDCT>" + QByteArray::number(m_hostTime, 'f', 3) + "</QVDCT>\n";
    x += "</QVDOC>\n";
    return x;
}

} // namespace qvsim
