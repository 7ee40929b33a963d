// The sign-on's please-wait services: the box of the layout asked for, one
// at a time, with the default text when the road gives none.
#include "host/ui/xfSignOnUiServices.h"
#include "shell/xfWaitMessage.h"
#include "shell/xfWaitMessageEx.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// Calls the wait services directly and looks through the application's top-level widgets after
// each call, to see which box is up and what it says.
QList<xfWaitBox*> shownBoxes()
{
    QList<xfWaitBox*> boxes;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<xfWaitBox*>(w); box && box->isVisible())
            boxes << box;
    return boxes;
}

TEST(SignOnWaitTest, TheLayoutChoosesTheBoxAndOnlyOneIsShown)
{
    xfSignOnUiServices services;
    services.ShowWait(QString(), false);
    ASSERT_EQ(shownBoxes().size(), 1);
    auto* plain = qobject_cast<xfWaitMessage*>(shownBoxes().first());
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->textLabel()->text(), QStringLiteral("Attendere prego..."));
    // The same layout again reuses the box and only changes its text, which the pointer comparison
    // below proves.
    services.ShowWait(QStringLiteral("Caricamento menu..."), false);
    ASSERT_EQ(shownBoxes().size(), 1);
    EXPECT_EQ(shownBoxes().first(), plain);
    EXPECT_EQ(plain->textLabel()->text(), QStringLiteral("Caricamento menu..."));

    // True asks for the other layout; a count of one shows that the plain box went away when the
    // shaped one came.
    services.ShowWait(QStringLiteral("Caricamento dizionari..."), true);
    ASSERT_EQ(shownBoxes().size(), 1);
    auto* shaped = qobject_cast<xfWaitMessageEx*>(shownBoxes().first());
    ASSERT_TRUE(shaped);
    EXPECT_EQ(shaped->Text(), QStringLiteral("Caricamento dizionari..."));
    services.HideWait();
    EXPECT_TRUE(shownBoxes().isEmpty());
    // Hiding with no box up has to be tolerated as well.
    services.HideWait();
}

} // namespace
