// The large-object field offscreen: the editor its file's extension
// chooses, how a text file is read and written, when the field is marked
// changed, and that only files of the client's temporary folder are shown.
#include "common/TestSupport.h"
#include "common/UiTestForm.h"
#include "common/UiTestSupport.h"
#include "controls/xfFieldController.h"
#include "controls/xfStaticLobControl.h"
#include "environment/EnvTestSupport.h"
#include "environment/xfSessionConfig.h"
#include "foundation/ui/CInternetExplorerWrapper.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "platform/Seams.h"
#include "views/xfFormatViewport.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test drives one large-object field on a real viewport. answer() stores a file path in the
// model field and loads the control from it, the test then looks at or edits what the control
// shows, and DoDataExchange(1) asks the control to save. The test reads the outcome from
// field->IsChanged() and from the bytes on disk.
class LargeObjectTest : public qv::test::EnvironmentTest
{
protected:
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        qv::test::fixedTestFont();
        // A default configuration replaces whatever an earlier test left in this shared object.
        xfCurrentSessionConfig() = xfSessionConfig();
        xfInstallFieldController();
        temp = qv::platform::clientTempFolder();
        // A fatal failure here skips the test body but not TearDown, which then resets pointers
        // that are still null.
        ASSERT_FALSE(temp.isEmpty());
        host = std::make_unique<QWidget>();
        host->setGeometry(0, 0, 800, 600);
        qv::test::setUpScreenFormat(format, QStringLiteral("FMT"));
        format.m_answerFormats << QStringLiteral("FMT");
        auto f = std::make_unique<xfFieldModel>(QStringLiteral("QLOB_NOTE"), QLatin1Char('A'));
        f->DefW().m_XPos = 2;
        f->DefW().m_YPos = 2;
        f->DefW().m_Width = 40;
        f->DefW().m_Height = 6;
        f->DefW().m_Length = 256;
        f->DefW().m_ControlType = 54;
        field = f.get();
        // release() empties f, so the raw pointer has to be taken beforehand; field is from then
        // on a borrowed pointer.
        format.AddMember(f.release());
        viewport = std::make_unique<xfFormatViewport>();
        viewport->Create(host.get(), nullptr);
        viewport->SetModel(&format);
        viewport->OnInitialUpdate();
        // findChild returns the first match, which is unambiguous because the format holds a
        // single field.
        lob = host->findChild<xfStaticLobControl*>();
        ASSERT_NE(lob, nullptr);
        // isVisible() is true only when all ancestors are shown too, so with a hidden host every
        // visibility check would read false.
        host->show();
    }
    void TearDown() override
    {
        // The opener a test installs captures a local of the test body by reference, and that
        // local is already gone here.
        xfSetLocalFileOpener(nullptr);
        // The viewport was created on host and was given the address of format, so it goes first;
        // format is a fixture member and outlives both.
        viewport.reset();
        host.reset();
        EnvironmentTest::TearDown();
    }
    // Writes the bytes under the temporary folder and returns the path. A failed write is only a
    // non-fatal EXPECT, since ASSERT cannot be used in a function that returns a value.
    QString file(const QString& name, const QByteArray& bytes) const
    {
        const QString path = QDir(temp).filePath(name);
        EXPECT_TRUE(qv::test::writeFile(path, bytes));
        return path;
    }
    // An answer naming `path`: the field loaded and shown.
    void answer(const QString& path)
    {
        // Storing the path this way must not count as a change: tests expect IsChanged() to be
        // false right after answer().
        field->SetValue(path, false);
        lob->DoDataExchange(0);
        lob->ShowViewport();
    }
    // Null when there is no current editor or it is of another kind, so tests assert on it before
    // use.
    xfTEXTActiveXController* text() const { return dynamic_cast<xfTEXTActiveXController*>(lob->GetCurrentEditor()); }

    QString temp;
    xfFormatModel format;
    xfFieldModel* field = nullptr;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<xfFormatViewport> viewport;
    xfStaticLobControl* lob = nullptr;
};

TEST_F(LargeObjectTest, TheExtensionInAnyCaseChoosesTheEditor)
{
    struct Case {
        const char* name;
        int kind;
    } const cases[] = {
        {"A.TXT", xfStaticLobControl::Text}, {"B.txt", xfStaticLobControl::Text},
        {"X.MHT", xfStaticLobControl::Html}, {"y.mht", xfStaticLobControl::Html},
        {"C.doc", xfStaticLobControl::None}, {"senza", xfStaticLobControl::None},
    };
    for (const Case& c : cases) {
        // All cases share the same content, so only the extension can decide. One control passes
        // through them in turn, which also covers switching from text to preview to nothing.
        answer(file(QLatin1String(c.name), "Content-Type: text/html\r\n\r\n<p>x</p>"));
        EXPECT_EQ(lob->GetKind(), c.kind) << c.name;
        EXPECT_EQ(lob->isVisible(), c.kind != xfStaticLobControl::None) << c.name;
    }
}

TEST_F(LargeObjectTest, ATextFileIsReadAsUtf16AfterItsMarkElseAsLines)
{
    struct Case {
        const char* what;
        // The UTF-16 case needs its explicit length because of the embedded zeros: 2 bytes of mark
        // plus 8 characters of 2 bytes make 18. Its literal is split after the mark because C is a
        // hex digit and would extend the escape.
        QByteArray bytes;
        QString text;
    } const cases[] = {
        {"UTF-16", QByteArray("\xFF\xFE" "C\0i\0t\0t\0\xE0\0\r\0\n\0x\0", 18), QString::fromUtf8("Città\r\nx")},
        {"single-byte lines", QByteArray("Citt\xE0\r\nseconda\nterza"), QString::fromUtf8("Città\r\nseconda\r\nterza\r\n")},
        {"empty", QByteArray(), QString()},
    };
    for (const Case& c : cases) {
        // Without a mark, each line comes out ending in CR LF: a lone LF is widened, and the
        // unterminated "terza" gains an ending. Empty input stays empty.
        EXPECT_EQ(xfTEXTActiveXController::DecodeFile(c.bytes), c.text) << c.what;
        answer(file(QStringLiteral("nota.txt"), c.bytes));
        ASSERT_NE(text(), nullptr) << c.what;
        // The editor reports line ends as a bare LF, hence the conversion, done on a copy because
        // replace() modifies its string in place.
        EXPECT_EQ(text()->toPlainText(), QString(c.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))) << c.what;
    }
}

TEST_F(LargeObjectTest, AnEditIsSavedAsUtf16WithItsMarkAndMarksTheFieldChanged)
{
    const QString path = file(QStringLiteral("nota.txt"), "riga\r\n");
    answer(path);
    ASSERT_NE(text(), nullptr);
    EXPECT_FALSE(field->IsChanged());
    // Untouched: nothing is written, nothing changed.
    lob->DoDataExchange(1);
    EXPECT_FALSE(field->IsChanged());
    QFile untouched(path);
    ASSERT_TRUE(untouched.open(QIODevice::ReadOnly));
    // The original single-byte content, still without a mark, shows that no rewrite took place.
    EXPECT_EQ(untouched.readAll(), QByteArray("riga\r\n"));
    untouched.close();

    // Showing the field again makes the editor writable after the previous save request; a
    // read-only editor would ignore the typed key.
    answer(path);
    text()->setFocus();
    QTest::keyClicks(text(), QStringLiteral("x"));
    lob->DoDataExchange(1);
    EXPECT_TRUE(field->IsChanged());
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The x lands before the existing text, and the line end is written back as CR LF: 7
    // characters of 2 bytes plus the 2-byte mark give 16.
    EXPECT_EQ(saved.readAll(), QByteArray("\xFF\xFEx\0r\0i\0g\0a\0\r\0\n\0", 16));
    // Read-only after the request until the field is shown again.
    EXPECT_TRUE(text()->isReadOnly());
    lob->ShowViewport();
    EXPECT_FALSE(text()->isReadOnly());
}

// The preview saves nothing itself; what the desktop's program changed in
// the file marks the field changed by the file's size and time.
TEST_F(LargeObjectTest, ThePreviewOpensTheFileOnTheDesktopAndSeesItsChanges)
{
    const QString path = file(QStringLiteral("pagina.MHT"), "Content-Type: text/html\r\n\r\n<p>Anteprima</p>");
    answer(path);
    auto* preview = dynamic_cast<xfHTMLActiveXController*>(lob->GetCurrentEditor());
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->GetPreview()->GetBrowser()->toPlainText().contains(QStringLiteral("Anteprima")));
    EXPECT_TRUE(preview->GetPreview()->GetBrowser()->isReadOnly());
    QList<QUrl> opened;
    xfSetLocalFileOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    preview->GetOpenButton()->click();
    // The URL carries the canonical folder, with symbolic links resolved, and keeps the
    // extension's case.
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(QDir(temp).canonicalPath() + QStringLiteral("/pagina.MHT"))});
    // Opening the file without altering it must not mark the field.
    lob->DoDataExchange(1);
    EXPECT_FALSE(field->IsChanged());
    // The program saves a larger file.
    answer(path);
    // Written after the load, so it differs from the state seen then. The text is 9 bytes longer,
    // so the size alone reveals the change even if both writes get the same time.
    file(QStringLiteral("pagina.MHT"), "Content-Type: text/html\r\n\r\n<p>Anteprima cambiata</p>");
    lob->DoDataExchange(1);
    EXPECT_TRUE(field->IsChanged());
}

TEST_F(LargeObjectTest, AFileOutsideTheTemporaryFolderShowsNothing)
{
    // The file exists and has an extension that would otherwise select the text editor, leaving
    // its folder as the reason it is not shown.
    const QString outside = qv::test::freshFolder(QStringLiteral("fuori")) + QStringLiteral("/nota.txt");
    ASSERT_TRUE(qv::test::writeFile(outside, "segreto"));
    answer(outside);
    EXPECT_FALSE(lob->isVisible());
    // Either outcome is accepted: no editor at all, or one whose window stays hidden.
    EXPECT_TRUE(lob->GetCurrentEditor() == nullptr || !lob->GetCurrentEditor()->Window()->isVisible());
    // This path begins with the temporary folder's own path but leaves it through "..", so
    // comparing prefixes would not be enough to reject it.
    answer(QDir(temp).filePath(QStringLiteral("../nota.txt")));
    EXPECT_FALSE(lob->isVisible());
}

} // namespace
