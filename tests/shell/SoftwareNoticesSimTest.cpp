// Software notices against the gateway simulator: choice 7 of the demo menu
// answers with the notice display file, which the client shows in its own
// dialog; Next sends the seen mark and pages through the notices until the
// menu is back.
#include "ShellSimSupport.h"

#include "bars/xfDialogRunner.h"
#include "common/KeyboardSupport.h"
#include "environment/xfProfileSettings.h"
#include "environment/xfSettingsCatalogue.h"
#include "shell/xfSoftwareNotificationDialog.h"

#include <QCheckBox>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTest>

using namespace qv::test;

namespace {

// Plays the user in the notice dialog through a modal dialog runner and checks what was shown,
// what the gateway received and what the tab holds afterwards. The runner has to be installed
// before the menu choice or the command, because the dialog opens while those are still being
// processed; the checks that follow read what the runner left in local variables. One dialog
// serves a whole series of notices, its Next button (7002) replacing the content until the last
// one closes it. The simulator's request log supplies the other side of each exchange.
struct SeenNotice
{
    QString title, body, release, sector, date;
};

class SoftwareNoticesSim : public ShellSimTest
{
protected:
    // The runners capture locals of the test body, which are gone by now, so the runner is removed
    // before the base class closes the documents and the frame.
    void TearDown() override
    {
        xfSetModalDialogRunner(nullptr);
        ShellSimTest::TearDown();
    }
    // Controls are found by object name, 7007 being "ctl7007", and read through the generic text
    // property, so the widget class does not matter. A missing control reads as an empty string.
    static QString text(QDialog& dialog, int id)
    {
        QWidget* w = dialog.findChild<QWidget*>(QStringLiteral("ctl%1").arg(id));
        return w ? w->property("text").toString() : QString();
    }
    static void click(QDialog& dialog, int id)
    {
        auto* button = dialog.findChild<QAbstractButton*>(QStringLiteral("ctl%1").arg(id));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    // Reads the whole log again on each call, so the result is cumulative: notes of earlier
    // notices stay in later lists.
    QStringList notes() const
    {
        QStringList out;
        for (const QJsonObject& o : simtest::readRequestLog(m_log))
            if (o.contains(QStringLiteral("note")))
                out << o.value(QStringLiteral("note")).toString();
        return out;
    }
    // Opens the menu and types choice 7 where the keyboard is.
    void chooseNotices()
    {
        ASSERT_NE(open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")), nullptr);
        QWidget* focus = keyboardFocus(tab());
        ASSERT_NE(focus, nullptr);
        ASSERT_EQ(focus->objectName(), QStringLiteral("QVMENUFMTCHOICE"));
        typeKeys(tab(), QStringLiteral("7"));
        pressKey(tab(), Qt::Key_Return);
        settle();
    }
};

TEST_F(SoftwareNoticesSim, ChoiceSevenPagesThroughTheNoticesAndTheMenuComesBack)
{
    std::vector<SeenNotice> seen;
    QStringList notesAfter;
    bool repaintKeptHeading = false;
    // Called with the dialog instead of a modal loop; its return value is the dialog's result.
    // Another kind of dialog is rejected at once, so the test fails instead of hanging.
    xfSetModalDialogRunner([&](QDialog& d) {
        auto* dialog = qobject_cast<xfSoftwareNotificationDialog*>(&d);
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return int(QDialog::Rejected);
        dialog->show();
        dialog->activateWindow();
        QApplication::processEvents();
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("ZQD SRL - Notifica Modifiche Software"));
        // Must run before Next is clicked, since the same dialog then shows the following notice.
        auto take = [&] {
            seen.push_back({dialog->Title(), dialog->Body(), text(*dialog, 7007), text(*dialog, 7008),
                            text(*dialog, 7009)});
        };
        // The first: Next without the seen mark.
        take();
        EXPECT_FALSE(dialog->findChild<QCheckBox*>(QStringLiteral("ctl7005"))->isChecked());
        click(*dialog, 7002);
        notesAfter << notes().join(QLatin1Char(','));
        // The second: seen.
        take();
        // The box is ticked before Next because Next is what sends the mark.
        click(*dialog, 7005);
        click(*dialog, 7002);
        notesAfter << notes().join(QLatin1Char(','));
        // The third has a title only. Repainting its text area alone leaves
        // the icon and the title as they are.
        take();
        // The tick made for the second notice must not carry over to the third.
        EXPECT_FALSE(dialog->findChild<QCheckBox*>(QStringLiteral("ctl7005"))->isChecked());
        const QImage whole = dialog->grab().toImage();
        // Starts as a copy of the full picture, so pixels that the partial repaint leaves alone
        // stay equal and a difference shows that it painted there.
        QImage again = whole.copy();
        {
            QPainter painter(&again);
            // Rendering places the region's top left corner at the given offset, so passing the
            // text area's own corner paints it back where it was.
            dialog->render(&painter, dialog->TextRect().topLeft(), QRegion(dialog->TextRect()));
        }
        const QRect panel = dialog->PanelRect();
        const QRect heading(panel.topLeft(), QSize(panel.width(), 56));
        // An empty heading would skip the loops and count as unchanged, so it starts as a failure.
        bool same = !heading.isEmpty();
        bool inked = false;
        for (int y = heading.top(); y <= heading.bottom() && same; ++y)
            for (int x = heading.left(); x <= heading.right(); ++x) {
                same = same && whole.pixel(x, y) == again.pixel(x, y);
                // At least one dark pixel is required, with a grey value below 100 of 255;
                // otherwise two equally blank headings would pass.
                inked = inked || qGray(whole.pixel(x, y)) < 100;
            }
        repaintKeptHeading = same && inked;
        EXPECT_TRUE(dialog->isVisible());
        click(*dialog, 7002);
        EXPECT_FALSE(dialog->isVisible());
        return dialog->result();
    });
    chooseNotices();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].title, QStringLiteral("Nuova stampa del bilancio"));
    EXPECT_EQ(seen[0].body, QStringLiteral("La stampa del bilancio riporta ora i saldi dell'esercizio precedente "
                                           "accanto a quelli correnti. "));
    EXPECT_EQ(seen[0].release, QStringLiteral("R5.0.1"));
    EXPECT_EQ(seen[0].sector, QStringLiteral("Contabilita'"));
    EXPECT_EQ(seen[0].date, QStringLiteral("15/12/2026"));
    EXPECT_EQ(seen[1].title, QStringLiteral("Giacenze per lotto"));
    EXPECT_EQ(seen[1].body, QStringLiteral("L'elenco articoli mostra le giacenze suddivise per lotto. "));
    EXPECT_EQ(seen[2].title, QStringLiteral("Manutenzione programmata sabato alle 8"));
    EXPECT_EQ(seen[2].body, QString());
    // "V" only after the seen mark was ticked.
    ASSERT_EQ(notesAfter.size(), 2);
    EXPECT_FALSE(notesAfter[0].contains(QLatin1String("NWVISTO=V")));
    EXPECT_TRUE(notesAfter[1].contains(QLatin1String("NWVISTO=V")));
    // Counts whole entries, not substrings, over all three notices: the mark went out once, for
    // the second.
    EXPECT_EQ(notes().count(QStringLiteral("NWVISTO=V")), 1);
    EXPECT_TRUE(repaintKeptHeading);
    // The menu is back in the tab, with no screen of the notices.
    EXPECT_NE(field("QVMENUFMTCHOICE"), nullptr);
    EXPECT_NE(field("QVMENUFMTOPTDEMONEWS"), nullptr);
    EXPECT_EQ(field("NWTESTO"), nullptr);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SoftwareNoticesSim, ANameSettingThatIsNoIbmiNameLeavesTheDemoNoticesTheirDialog)
{
    // "A/B" cannot be an object name because of the slash. The checks below show that the setting
    // is then not matched even by itself, while DEMONEWS in QVDEMO is still recognised.
    xfWriteProfileString(QString::fromLatin1(xfSettings::kSectionApplications),
                         QString::fromLatin1(xfSettings::kNoticeDisplayFile), QStringLiteral("A/B"));
    EXPECT_TRUE(xfIsNoticeAnswer(QStringLiteral("DEMONEWS"), QStringLiteral("QVDEMO")));
    EXPECT_FALSE(xfIsNoticeAnswer(QStringLiteral("A/B"), QStringLiteral("QVDEMO")));
    EXPECT_FALSE(xfIsNoticeAnswer(QStringLiteral("DEMONEWS"), QString()));
    int dialogs = 0;
    xfSetModalDialogRunner([&](QDialog& d) {
        ++dialogs;
        auto* dialog = qobject_cast<xfSoftwareNotificationDialog*>(&d);
        if (!dialog)
            return int(QDialog::Rejected);
        dialog->show();
        QApplication::processEvents();
        // Pages on until the dialog closes itself, so this test does not depend on the number of
        // notices.
        while (dialog->isVisible())
            click(*dialog, 7002);
        return dialog->result();
    });
    chooseNotices();
    EXPECT_EQ(dialogs, 1);
    EXPECT_NE(field("QVMENUFMTCHOICE"), nullptr);
}

TEST_F(SoftwareNoticesSim, AProgramThatStartsOnTheNoticesEndsAfterTheLast)
{
    int dialogs = 0;
    xfSetModalDialogRunner([&](QDialog& d) {
        ++dialogs;
        auto* dialog = qobject_cast<xfSoftwareNotificationDialog*>(&d);
        if (!dialog)
            return int(QDialog::Rejected);
        dialog->show();
        QApplication::processEvents();
        // Closing by the window manager does not leave the host waiting.
        dialog->reject();
        EXPECT_TRUE(dialog->isVisible());
        // Three clicks are enough for the three notices; the limit of five keeps a dialog that
        // never closes from hanging the test.
        for (int i = 0; i < 5 && dialog->isVisible(); ++i)
            click(*dialog, 7002);
        EXPECT_FALSE(dialog->isVisible());
        return dialog->result();
    });
    open(QStringLiteral("CALL PGM(QVDEMO/DEMONEWS)"));
    settle();
    EXPECT_EQ(dialogs, 1);
    // No menu called this program, so its end closes the session's tab as well.
    EXPECT_TRUE(tabs().isEmpty());
    EXPECT_EQ(count("PROCEED"), 3);
}

} // namespace
