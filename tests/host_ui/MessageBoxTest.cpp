// The client's message box as the core reaches it: the kinds choose the
// buttons and the icon, the button pressed comes back as its answer.
#include "foundation/xfMessageBoxHook.h"
#include "host/ui/xfMessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Presses `button` on the box once it is shown; records what the box offered.
struct Presser {
    QMessageBox::StandardButtons offered;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString caption;
    void press(QMessageBox::StandardButton button)
    {
        QTimer::singleShot(0, [this, button] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box) {
                // The program's own box: its one button is OK.
                auto* ok = modal ? modal->findChild<QPushButton*>(QStringLiteral("ctl1")) : nullptr;
                if (!ok)
                    return;
                offered = QMessageBox::Ok;
                caption = modal->windowTitle();
                ok->click();
                return;
            }
            offered = box->standardButtons();
            icon = box->icon();
            box->button(button)->click();
        });
    }
};

TEST(MessageBox, TheCoreHookShowsTheKindsButtonsAndAnswersTheButtonPressed)
{
    // This test presses the real box's buttons, so no answerer stands in.
    xfSetMessageBoxAnswerer({});
    xfInstallMessageBoxHook();
    ASSERT_TRUE(xfHasMessageBoxHook());
    struct Case {
        int kind;
        QMessageBox::StandardButton press;
        QMessageBox::StandardButtons offered;
        QMessageBox::Icon icon;
        int answer;
    };
    const Case cases[] = {
        {xfMbRetryCancel | xfMbIconError, QMessageBox::Retry, QMessageBox::Retry | QMessageBox::Cancel,
         QMessageBox::Critical, xfIdRetry},
        // OK alone: the program's own box, without an icon.
        {xfMbOk | xfMbIconInformation, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::NoIcon, xfIdOk},
        {xfMbYesNoCancel | xfMbIconQuestion, QMessageBox::No, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
         QMessageBox::Question, xfIdNo},
        {xfMbOkCancel | xfMbIconWarning, QMessageBox::Cancel, QMessageBox::Ok | QMessageBox::Cancel,
         QMessageBox::Warning, xfIdCancel},
        {xfMbYesNo | xfMbIconQuestion, QMessageBox::Yes, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
         xfIdYes},
    };
    for (const Case& c : cases) {
        Presser presser;
        presser.press(c.press);
        EXPECT_EQ(xfMessageBox(QStringLiteral("Testo"), c.kind), c.answer) << c.kind;
        EXPECT_EQ(presser.offered, c.offered) << c.kind;
        EXPECT_EQ(presser.icon, c.icon) << c.kind;
        if (c.kind == (xfMbOk | xfMbIconInformation)) {
            EXPECT_EQ(presser.caption, QStringLiteral("Quovane400 Message Box"));
        }
    }
    xfSetMessageBoxHook({});
}

} // namespace
