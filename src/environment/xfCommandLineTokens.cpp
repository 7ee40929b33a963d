/*
 * Cuts a command line into switches in one pass. The constructor and xfSplitCommandLine fill
 * m_tokens, and GetToken reads it.
 */
#include "environment/xfCommandLineTokens.h"

namespace {
constexpr int kMaxChars = 4095;
constexpr int kMaxTokens = 128;
} // namespace

xfCommandLineTokens::xfCommandLineTokens(const QString& commandLine)
{
    xfSplitCommandLine(commandLine);
}

void xfCommandLineTokens::xfSplitCommandLine(const QString& commandLine)
{
    m_tokens.clear();
    QString text = commandLine.left(kMaxChars);
    if (text.startsWith(QLatin1Char('"'))) {
        // The quote becomes a blank rather than being removed, so the text before the first switch
        // is dropped: "prog" -a /b gives -a and /b, while prog -a /b without quotes gives three
        // tokens.
        text[0] = QLatin1Char(' ');
        if (text.size() > 1 && text.endsWith(QLatin1Char('"')))
            text.chop(1);
    }
    const int n = int(text.size());
    int start = -1;
    if (n > 0 && text[0] != QLatin1Char(' '))
        start = 0;
    bool inGroup = false;
    for (int i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (inGroup) {
            if (c == QLatin1Char(']'))
                inGroup = false;
            continue;
        }
        // A bracket counts only inside a token. An unclosed one takes the rest of the text into
        // that token, so "-a[x -y" stays whole.
        if (c == QLatin1Char('[') && start >= 0) {
            inGroup = true;
            continue;
        }
        if (c == QLatin1Char(' ') && i + 1 < n && (text[i + 1] == QLatin1Char('-') || text[i + 1] == QLatin1Char('/'))) {
            if (start >= 0) {
                m_tokens << text.mid(start, i - start);
                if (m_tokens.size() >= kMaxTokens)
                    return;
            }
            start = i + 1;
        }
    }
    if (start >= 0 && start < n && m_tokens.size() < kMaxTokens)
        m_tokens << text.mid(start);
}

QString xfCommandLineTokens::GetToken(int index) const
{
    if (index < 1 || index > m_tokens.size())
        return QString();
    return m_tokens[index - 1];
}
