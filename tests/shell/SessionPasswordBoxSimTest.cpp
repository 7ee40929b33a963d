// A multi-line box whose field is never displayed (non-display without a
// condition) holds a password: the user's copy and cut keys never put it on
// the clipboard. In the session window of the main frame against the
// simulator (the demo menu with two boxes added, one of them non-display):
// the form neither shows nor enables that box, so Tab and a click pass it
// by; the same keys do copy from the plain box, so they reach a box through
// the form.
#include "ShellSimSupport.h"

#include "controls/xfMultilineEditControl.h"
#include "model/xfFieldModel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

using namespace qv::test;

namespace {

class SessionPasswordBoxSim : public ShellSimTest
{
protected:
    void SetUp() override
    {
        m_simArguments = {QStringLiteral("--data"), demoDataCopy(QStringLiteral("DEMOMENU"), [](QByteArray& xml) {
                              // Above the choice, so both come first on the screen.
                              const QByteArray boxes =
                                  "<FIELD XFSTYP=\"1\" XFFLDN=\"NOTE\" XFDESC=\"Nota\" XFFLDT=\"A\" XFLEN=\"20\" "
                                  "XFCTYP=\"45\" XFSIZX=\"20\" XFSIZY=\"3\" XFPOSX=\"40\" XFPOSY=\"8\"/>\n"
                                  "<FIELD XFSTYP=\"1\" XFFLDN=\"SECRET\" XFDESC=\"Parola chiave\" XFFLDT=\"A\" "
                                  "XFLEN=\"20\" XFCTYP=\"45\" XFSIZX=\"20\" XFSIZY=\"3\" XFPOSX=\"40\" XFPOSY=\"12\">"
                                  "<ATTRS><ATTR XFATYP=\"2041\" XFS=\"1\">R(ND)</ATTR></ATTRS></FIELD>\n";
                              const QByteArray anchor = "<FIELD XFSTYP=\"1\" XFFLDN=\"CHOICE\"";
                              xml.replace(anchor, boxes + anchor);
                          })};
        ShellSimTest::SetUp();
    }
    xfMultilineEditControl* box(const char* name) const
    {
        return tab() ? tab()->findChild<xfMultilineEditControl*>(QLatin1String(name)) : nullptr;
    }
    // A key to the widget with the keyboard focus, as the user types it.
    static void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr) << "no keyboard focus";
        QTest::keyClick(target, Qt::Key(key), modifiers);
        QApplication::processEvents();
    }
    static void type(const QString& text)
    {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr) << "no keyboard focus";
        QTest::keyClicks(target, text);
        QApplication::processEvents();
    }
    // Tab through the form until `target` has the focus.
    static ::testing::AssertionResult tabTo(QWidget* target)
    {
        for (int i = 0; i < 8 && QApplication::focusWidget() != target; ++i)
            press(Qt::Key_Tab);
        if (QApplication::focusWidget() == target)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "Tab never reached " << target->objectName().toStdString();
    }
};

TEST_F(SessionPasswordBoxSim, CopyAndCutKeysNeverPutThePasswordOnTheClipboard)
{
    ASSERT_NE(open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")), nullptr);
    xfMultilineEditControl* note = box("QVMENUFMTNOTE");
    xfMultilineEditControl* secret = box("QVMENUFMTSECRET");
    ASSERT_TRUE(note && secret);
    EXPECT_FALSE(note->IsPasswordStyle());
    ASSERT_TRUE(secret->IsPasswordStyle());
    // The box holds the value the host sent for its field.
    const QString password = QStringLiteral("SEGRETO");
    secret->GetFieldModel()->SetValue(password, true);
    ASSERT_EQ(secret->toPlainText(), password);
    frame->activateWindow();
    QApplication::processEvents();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    ASSERT_NE(QApplication::focusWidget(), nullptr) << "the form gave no field the focus";

    // A field that is never displayed is neither shown nor enabled: the
    // form's Tab passes it by, and a click on it gives it no focus.
    EXPECT_FALSE(secret->isVisible());
    EXPECT_FALSE(secret->isEnabled());
    QWidget* choice = tab()->findChild<QWidget*>(QStringLiteral("QVMENUFMTCHOICE"));
    ASSERT_NE(choice, nullptr);
    QList<QWidget*> visited;
    for (int i = 0; i < 4; ++i) {
        visited << QApplication::focusWidget();
        press(Qt::Key_Tab);
    }
    EXPECT_FALSE(visited.contains(secret));
    EXPECT_TRUE(visited.contains(note) && visited.contains(choice));
    QWidget* surface = secret->parentWidget();
    QTest::mouseClick(surface, Qt::LeftButton, {}, secret->geometry().center());
    QApplication::processEvents();
    EXPECT_NE(QApplication::focusWidget(), secret);

    // The copy and cut keys, the whole text selected first: in the plain
    // box they reach the box through the form and copy; wherever the
    // user has the focus, the password never reaches the clipboard.
    struct Key {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool cuts;
    };
    const Key keys[] = {
        {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, false},
        {"Ctrl+Insert", Qt::Key_Insert, Qt::ControlModifier, false},
        {"Ctrl+X", Qt::Key_X, Qt::ControlModifier, true},
        {"Shift+Delete", Qt::Key_Delete, Qt::ShiftModifier, true},
    };
    const QString sentinel = QStringLiteral("sentinel");
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString text = QStringLiteral("NOTA");
    ASSERT_TRUE(tabTo(note));
    type(text);
    ASSERT_EQ(note->toPlainText(), text);
    for (const Key& k : keys) {
        SCOPED_TRACE(k.name);
        if (note->toPlainText().isEmpty())
            type(text);
        clipboard->setText(sentinel);
        press(Qt::Key_A, Qt::ControlModifier);
        ASSERT_EQ(note->textCursor().selectedText(), text) << "the box's text is not selected";
        press(k.key, k.modifiers);
        EXPECT_EQ(clipboard->text(), text) << "the key did not reach the box";
        EXPECT_EQ(note->toPlainText(), k.cuts ? QString() : text);

        for (QWidget* target : {static_cast<QWidget*>(note), choice}) {
            ASSERT_TRUE(tabTo(target));
            clipboard->setText(sentinel);
            press(Qt::Key_A, Qt::ControlModifier);
            press(k.key, k.modifiers);
            EXPECT_FALSE(clipboard->text().contains(password)) << "the password reached the clipboard";
        }
        EXPECT_EQ(secret->toPlainText(), password) << "a cut took the password";
        ASSERT_TRUE(tabTo(note));
    }
}

} // namespace
