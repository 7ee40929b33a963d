/*
 * Takes the text of a CL CALL apart in one left-to-right pass and tells whether a program name is
 * one of five known host programs. The parse fills a local ClCall and copies it out only at the
 * end, so a false return leaves the caller's structure untouched.
 */
#include "ClCommand.h"
#include "TextScanner.h"

namespace qvsim {

bool parseClCall(const QString& command, ClCall* out, QString* error)
{
    TextScanner s(command);
    if (s.word().toUpper() != QLatin1String("CALL")) {
        *error = QStringLiteral("the command is not a CALL");
        return false;
    }
    QString program = s.word();
    // PGM with no parenthesis after it stays the program name itself: CALL PGM yields the program
    // PGM.
    if (program.toUpper() == QLatin1String("PGM") && s.take(QLatin1Char('('))) {
        program = s.word();
        if (!s.take(QLatin1Char(')'))) {
            *error = QStringLiteral("PGM( is not closed");
            return false;
        }
    }
    if (program.isEmpty()) {
        *error = QStringLiteral("the CALL names no program");
        return false;
    }
    ClCall call;
    call.program = program.toUpper();
    if (!s.atEnd()) {
        if (s.word().toUpper() != QLatin1String("PARM") || !s.take(QLatin1Char('('))) {
            *error = QStringLiteral("only PARM( may follow the program name");
            return false;
        }
        // The closing parenthesis is tried first, so PARM() gives an empty parameter list.
        for (;;) {
            if (s.take(QLatin1Char(')')))
                break;
            if (s.atEnd()) {
                *error = QStringLiteral("PARM( is not closed");
                return false;
            }
            QString value;
            if (s.peek() == QLatin1Char('\'')) {
                if (!s.literal(&value, error))
                    return false;
            } else {
                value = s.word();
                // An empty word means a character that starts neither a literal nor a word;
                // without this return the loop would never get past it.
                if (value.isEmpty()) {
                    *error = QStringLiteral("unexpected character %1 in PARM").arg(s.peek());
                    return false;
                }
                value = value.toUpper();
            }
            call.parameters << value;
        }
        if (!s.atEnd()) {
            *error = QStringLiteral("text follows the parameter list");
            return false;
        }
    }
    *out = call;
    return true;
}

bool isCustomisationProgram(const QString& program)
{
    static const QStringList programs{QStringLiteral("QVPUTENV"), QStringLiteral("QVLNGMC"),
                                      QStringLiteral("QVOBJPRFC"), QStringLiteral("QVTABHANC"),
                                      QStringLiteral("QVDSAHANC")};
    // Only the part after the last slash is compared, so "mylib/qvputenv" matches QVPUTENV.
    return programs.contains(program.section(QLatin1Char('/'), -1).toUpper());
}

} // namespace qvsim
