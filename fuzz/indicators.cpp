// Indicator conditions and indicator texts of answers. The first 13 bytes
// set the 99 indicators; the rest is read two ways: as a raw condition (any
// text evaluates without fault) and as the recipe of a well-formed one
// ("01", "N99", "01A02", "03O04", "01 N02 O 05"), whose value must be the
// "or" of its groups of "and"-ed terms. Packed indicator texts read back as
// they were written.
#include "FuzzSupport.h"

#include "model/xfInd99Model.h"

#include <QString>

#include <vector>

using qv::fuzz::check;

namespace {

struct Term
{
    bool negated;
    int number;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = qv::fuzz::bytes(data, size);
    xfInd99Model model;
    const qsizetype stateBytes = qMin<qsizetype>(13, input.size());
    for (int n = 1; n <= xfInd99Model::kCount; ++n) {
        const qsizetype byte = (n - 1) / 8;
        model.SetIndicator(n, byte < stateBytes && (uchar(input[byte]) >> ((n - 1) % 8)) & 1);
    }
    const QByteArray rest = input.mid(stateBytes);

    // Any text at all.
    (void)model.EvaluateCondition(QString::fromLatin1(rest));
    (void)model.EvaluateCondition(QString::fromUtf8(rest));

    // A well-formed condition built from the bytes, against the plain reading.
    QString condition;
    std::vector<std::vector<Term>> groups(1);
    for (qsizetype i = 0; i + 1 < rest.size() && i < 64; i += 2) {
        const uchar a = uchar(rest[i]);
        const uchar b = uchar(rest[i + 1]);
        const Term term{bool(a & 1), 1 + b % 99};
        if (!groups.back().empty()) {
            switch ((a >> 1) % 6) {
            case 0: condition += QLatin1Char('A'); break;
            case 1: condition += QStringLiteral(" A "); break;
            case 2: condition += QLatin1Char(' '); break;
            case 3: break;
            default:
                condition += (a & 0x80) ? QStringLiteral(" O ") : QStringLiteral("O");
                groups.emplace_back();
                break;
            }
        }
        if (term.negated)
            condition += QLatin1Char('N');
        condition += QStringLiteral("%1").arg(term.number, 2, 10, QLatin1Char('0'));
        groups.back().push_back(term);
    }
    if (!groups.front().empty()) {
        bool expected = false;
        for (const auto& group : groups) {
            bool all = true;
            for (const Term& t : group)
                all = all && (model.IsOn(t.number) != t.negated);
            expected = expected || all;
        }
        check(model.EvaluateCondition(condition) == expected, "well-formed condition", condition);
        // Two conditions for one purpose: either holding is enough.
        const QString other = condition.left(condition.size() / 2).trimmed();
        if (!other.isEmpty() && !other.endsWith(QLatin1Char('O')) && !other.endsWith(QLatin1Char('A'))
            && !other.endsWith(QLatin1Char('N')) && other.at(other.size() - 1).isDigit()
            && other.size() >= 2 && other.at(other.size() - 2).isDigit())
            check(model.EvaluateCondition(xfInd99Model::CombineConditions(condition, other))
                      == (expected || model.EvaluateCondition(other)),
                  "combined condition is the or of both", condition + QStringLiteral(" | ") + other);
    }

    // Indicator texts of answers: raw and packed, any bytes.
    xfInd99Model raw;
    raw.LoadIndicators(rest, false);
    check(raw.PackValues(false).size() == xfInd99Model::kCount, "raw form holds 99 indicators");
    xfInd99Model packed;
    packed.LoadIndicators(rest, true);
    const QByteArray packedText = packed.PackValues(true);
    check(packedText.size() == xfInd99Model::kPackedLength, "packed form holds 25 digits");
    xfInd99Model again;
    again.LoadIndicators(packedText, true);
    check(again.PackValues(false) == packed.PackValues(false), "packed text reads back",
          QString::fromLatin1(packedText));
    return 0;
}
