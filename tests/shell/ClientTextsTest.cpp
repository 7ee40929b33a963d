// The texts a user reads, by their message numbers: Italian, whole, with
// real line breaks and no blank that the screen would show as a gap.
#include "controls/xfEditControl.h"
#include "foundation/xfResourceStrings.h"
#include "host/xfSignOn.h"
#include "views/xfFormatController.h"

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
        // The sign-on dialog: its title and its buttons.
        {59001, "Quovane400 Client Interface - Connessione iSeries"},
        {58029, "Ok"},
        {58028, "Annulla"},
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

// The program's own texts, where no numbered message fits: Italian, except
// the gateway-not-reachable box, which stays as the system words it, on two
// real lines.
TEST(ClientTexts, TheProgramsOwnTextsAreItalianAndWhole)
{
    struct Case {
        QString text;
        const char* expected; // UTF-8, "\n" a line break
    };
    const Case cases[] = {
        {xfNotReachableText(4400), "HTTP Server not reachable\nVerify TCP Port Number 4400 Is Open"},
        {xfNoSessionConfigurationText(QStringLiteral("QVDEMO"), QStringLiteral("DEMO")),
         "Il gateway non ha una configurazione per l'applicazione \"QVDEMO\" e la sessione \"DEMO\"."},
        {xfNoHelpText(), "Questa videata non prevede help (F1)."},
        {xfEditControl::ModeNote(true), "Modalità inserimento (Ins: sovrascrittura)"},
        {xfEditControl::ModeNote(false), "Modalità sovrascrittura (Ins: inserimento)"},
        {xfEditControl::FullFieldNote(), "Campo pieno: premere Ins per sovrascrivere"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.text, QString::fromUtf8(c.expected));
        EXPECT_FALSE(c.text.contains(QLatin1String("/n")) || c.text.contains(QLatin1String("\\n"))) << c.expected;
        EXPECT_FALSE(c.text.contains(QLatin1String("  "))) << c.expected;
    }
}

} // namespace
