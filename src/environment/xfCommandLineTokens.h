#pragma once

#include <QString>
#include <QStringList>

// The switches of a command line. Tokens start at the first character (when
// it is not a blank) and at each "-" or "/" that follows a blank; a
// bracketed group "[...]" is never split. A command line that starts with a
// double quote loses it (and a closing one at its end). At most 128 tokens;
// the copy is cut at 4095 characters.
class xfCommandLineTokens
{
public:
    explicit xfCommandLineTokens(const QString& commandLine = QString());
    void xfSplitCommandLine(const QString& commandLine);
    // 1-based; a null string outside 1..count.
    QString GetToken(int index) const;
    int GetCount() const { return int(m_tokens.size()); }
    const QStringList& GetTokens() const { return m_tokens; }

private:
    QStringList m_tokens;
};
