// The texts of the function-key and options bars: key texts to button
// texts and commands, option lists to options.
#include "bars/xfCommandBarTexts.h"

#include "model/xfFieldModel.h"

#include <gtest/gtest.h>

namespace {

// Runs tables of texts through the functions that turn key texts and option lists into captions,
// without building a bar. A key text goes through two steps that belong together: xfParseKeyNumber
// returns the key and reports through its second argument where the parsing ended, and
// xfDecorateKeyText takes both results to build the caption. Option lists are split and captioned
// in one call, which also takes a filter for the values; the last test passes xfIsValidOption
// there to join the list to a field's allowed values.
struct KeyCase
{
    const char* text;
    char option;
    bool integrated;
    int key;
    const char* shown;
};

TEST(CommandBarTexts, KeyTextsBecomeButtonTexts)
{
    const KeyCase cases[] = {
        {"F3=Exit", 'Y', false, 3, "Exit"},
        {"F3=Exit", 'Y', true, 3, "Exit"},
        {"F3=Exit", 'R', true, 3, "Exit (F3)"},
        {"F3=Exit", 'r', true, 3, "Exit (F3)"},
        {"F3=Exit", 'N', true, 3, "(F3) Exit"},
        {"F3=Exit", 'R', false, 3, "F3=Exit"},
        {"F3=Exit", 'N', false, 3, "F3=Exit"},
        {"F3=Exit", ' ', true, 3, "F3=Exit"},
        {"F12=Cancel", 'R', true, 12, "Cancel (F12)"},
        {"F12=Cancel", ' ', false, 12, "F12=Cancel"},
        {"F24 : Altri tasti", 'Y', false, 24, "Altri tasti"},
        {"CF5=Aggiorna", 'N', true, 5, "(F5) Aggiorna"},
    };
    for (const KeyCase& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        qsizetype after = -1;
        const int key = xfParseKeyNumber(text, after);
        // EXPECT lets the loop go on after a mismatch, so one run reports every failing row, and
        // the streamed text tells which row it was.
        EXPECT_EQ(key, c.key) << c.text;
        // The caption is built from the parsed number, not from the text before the equals sign:
        // "CF5=Aggiorna" with 'N' gives key 5 and "(F5) Aggiorna". 'Y' drops the key under both
        // looks, while 'R' and 'N' move it only under the integrated look.
        EXPECT_EQ(xfDecorateKeyText(text, key, after, QLatin1Char(c.option), c.integrated).toStdString(),
                  std::string(c.shown))
            << c.text << " " << c.option << " " << c.integrated;
    }
    qsizetype after = -1;
    EXPECT_EQ(xfParseKeyNumber(QStringLiteral("Invio=Conferma"), after), 0);
    // With no key number the position ends at the length of the text: "Invio=Conferma" has 14
    // characters.
    EXPECT_EQ(after, 14);
    EXPECT_EQ(xfParseKeyNumber(QStringLiteral("F99999999999999=X"), after), 999999); // no overflow
}

TEST(CommandBarTexts, EnterIsNamedInEnglishOrItalianInAnyCase)
{
    for (const char* t : {"Invio=Conferma", "  ENTER", "enter=ok", "Invio"})
        EXPECT_TRUE(xfIsEnterKeyText(QString::fromLatin1(t))) << t;
    // The whole word is needed, so a beginning such as "Inv" or a word split by a blank does not
    // count as Enter.
    for (const char* t : {"F3=Fine", "", "Inv", "Ent er"})
        EXPECT_FALSE(xfIsEnterKeyText(QString::fromLatin1(t))) << t;
}

struct OptionCase
{
    const char* text;
    char style;
    bool integrated;
    // An ampersand comes back doubled in both value and label, because Qt reads a single one in a
    // button text as the mark of a shortcut letter.
    std::vector<std::pair<const char*, const char*>> options; // value, label
};

TEST(CommandBarTexts, OptionListsGiveOptions)
{
    const OptionCase cases[] = {
        {"1=Scelta 2=Modifica 4=Annulla", ' ', false, {{"1", "1=Scelta"}, {"2", "2=Modifica"}, {"4", "4=Annulla"}}},
        {"1=Scelta 2=Modifica 4=Annulla", 'R', true,
         {{"1", "Scelta (1)"}, {"2", "Modifica (2)"}, {"4", "Annulla (4)"}}},
        {"1=Scelta 2=Modifica", 'R', false, {{"1", "1=Scelta"}, {"2", "2=Modifica"}}},
        {"1=Scelta   2=Modifica", 'L', true, {{"1", "(1) Scelta"}, {"2", "(2) Modifica"}}},
        {"1=Scelta 2=Modifica", 'Y', true, {{"1", "Scelta"}, {"2", "Modifica"}}},
        {"1:Scelta 5 = Vedi dati", ' ', false, {{"1", "1=Scelta"}, {"5", "5 = Vedi dati"}}},
        {"====1=Scelta", ' ', false, {}},
        {"= Niente 1=Uno", ' ', false, {{"1", "1=Uno"}}},
        {"&=Tutti 1=Uno", 'Y', true, {{"&&", "Tutti"}, {"1", "Uno"}}},
        {"&=Tutti", ' ', true, {{"&&", "&&=Tutti"}}},
        {"&=Tutti", 'R', true, {{"&&", "Tutti (&&)"}}},
        {"", ' ', false, {}},
    };
    for (const OptionCase& c : cases) {
        // The empty last argument means no filter, so the values in these rows depend on the list
        // text alone.
        const auto got = xfParseOptionList(QString::fromLatin1(c.text), QLatin1Char(c.style), c.integrated, {});
        std::vector<std::pair<std::string, std::string>> seen, want;
        for (const xfParsedOption& o : got)
            seen.emplace_back(o.value.toStdString(), o.label.toStdString());
        for (const auto& [v, l] : c.options)
            want.emplace_back(v, l);
        EXPECT_EQ(seen, want) << c.text << " " << c.style << " " << c.integrated;
    }
}

TEST(CommandBarTexts, OnlyTheOptionFieldsAllowedValuesAreTaken)
{
    xfFieldModel field;
    EXPECT_TRUE(xfIsValidOption(nullptr, QStringLiteral("9")));
    EXPECT_TRUE(xfIsValidOption(&field, QStringLiteral("9"))); // no list: every value
    field.LoadValueList(QStringLiteral("1 ' 2 ' 4"));
    // An empty list would accept every value, so this must hold before the refusal of "3" below
    // can mean anything.
    ASSERT_FALSE(field.GetAllowedValues().isEmpty());
    EXPECT_TRUE(xfIsValidOption(&field, QStringLiteral("2")));
    EXPECT_FALSE(xfIsValidOption(&field, QStringLiteral("3")));
    const auto got = xfParseOptionList(QStringLiteral("1=Scelta 3=Copia 4=Annulla"), QLatin1Char(' '), false,
                                       [&](const QString& v) { return xfIsValidOption(&field, v); });
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].value, QStringLiteral("1"));
    EXPECT_EQ(got[1].value, QStringLiteral("4"));
}

} // namespace
