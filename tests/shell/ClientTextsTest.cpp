// The texts a user reads, by their message numbers: Italian, whole, with
// real line breaks and no blank that the screen would show as a gap.
#include "foundation/xfResourceStrings.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

TEST(ClientTexts, NumberedTextsAreTheClientsOwn)
{
    struct Case {
        int id;
        const char* text; // UTF-8, "\n" a line break
    };
    const Case cases[] = {
        // Services tool bar and menus.
        {9025, "Area di lavoro"},
        {9026, "Barre del formato"},
        {9094, "Utilità di sistema"},
        {57607, "Stampa videata"},
        // The about box's title names this client.
        {59036, "Informazioni su Quovane400 Client"},
        // A file the desktop has no program for.
        {57420, "Nessun programma è associato all'estensione del file.\n"
                "Lo stesso errore si ha chiedendo di stampare un file che non si può stampare."},
        // The field rules: one blank between the words.
        {57477, "Il valore del campo %s deve essere compreso tra %s e %s."},
        {57478, "Il valore del campo %s deve essere uguale a %s."},
        {57482, "Il valore del campo %s deve essere maggiore di %s."},
        {57485, "Il valore del campo %s deve essere maggiore o uguale di %s."},
    };
    for (const Case& c : cases) {
        const QString text = xfLoadResourceString(c.id);
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.id;
        EXPECT_FALSE(text.contains(QLatin1String("/n")) || text.contains(QLatin1String("\\n"))) << c.id;
        EXPECT_FALSE(text.contains(QLatin1String("  "))) << c.id;
    }
}

} // namespace
