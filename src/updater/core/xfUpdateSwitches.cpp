/*
 * Splits a command line into tokens and sorts the switches among them into the struct's fields by
 * each token's second character. Parse assigns just the fields whose switch is present, so on a
 * reused struct the others keep their earlier values.
 */
#include "updater/core/xfUpdateSwitches.h"

#include "environment/xfCommandLineTokens.h"

bool xfUpdateSwitches::Parse(const QString& commandLine)
{
    const xfCommandLineTokens tokens(commandLine);
    if (tokens.GetCount() <= 3)
        return false;
    for (const QString& token : tokens.GetTokens()) {
        // The length test comes first because token[1] is read below; a lone "-" is skipped like
        // plain text.
        if (token.size() < 2 || (token[0] != QLatin1Char('-') && token[0] != QLatin1Char('/')))
            continue;
        const QString value = token.mid(2);
        switch (token[1].toUpper().unicode()) {
        case 'H':
            host = value;
            break;
        case 'U':
            user = value;
            break;
        case 'P':
            password = value;
            break;
        case 'S':
            https = value.startsWith(QLatin1Char('Y')) ? 1 : 0;
            break;
        case 'A':
            application = value;
            break;
        case 'L':
            library = value.toUpper();
            break;
        case 'C':
            // "/C[" and "]" around the client's own arguments.
            restartArguments = token.size() > 3 ? token.mid(3).chopped(1) : QString();
            break;
        case 'E':
            eFlag = 1;
            break;
        default:
            break;
        }
    }
    return true;
}
