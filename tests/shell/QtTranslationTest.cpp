// Qt's own texts follow the client's language: a box whose text says
// "Premere Annulla" has an "Annulla" button.
#include "shell/xfQtTranslation.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

TEST(QtTranslation, TheStandardButtonsSpeakTheClientsLanguage)
{
    ASSERT_TRUE(xfInstallQtTranslation(QStringLiteral("it")));
    {
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Annulla"));
    }
    // English is Qt's own; an unknown language keeps it too.
    EXPECT_FALSE(xfInstallQtTranslation(QStringLiteral("en")));
    EXPECT_FALSE(xfInstallQtTranslation(QStringLiteral("xx")));
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));
}

} // namespace
