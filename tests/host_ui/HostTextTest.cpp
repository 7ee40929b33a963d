// Host text stays text wherever it shows, and host input has limits: markup
// from the gateway never opens a program, reads a file or shows a picture;
// oversized definitions, downloads and pictures are refused with a message.
#include "bars/xfBarButton.h"
#include "bars/xfPicture.h"
#include "common/TestSupport.h"
#include "controls/xfButtonControl.h"
#include "controls/xfButtonXP.h"
#include "controls/xfCheckBoxControl.h"
#include "controls/xfGroupboxControl.h"
#include "controls/xfStaticHyperlink.h"
#include "controls/xfStaticImageControl.h"
#include "controls/xfStaticScroll.h"
#include "common/UiTestForm.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "foundation/ZDFFile.h"
#include "foundation/xfHostInputLimits.h"
#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfProcessUtils.h"
#include "foundation/xfResourceStrings.h"
#include "host/ui/xfHostText.h"
#include "host/ui/xfMessageBox.h"
#include "host/xfQuovane400Message.h"
#include "host/xfUserProfileRequest.h"
#include "model/xfModelMessage.h"
#include "model/xfModelObserver.h"
#include "platform/Seams.h"
#include "shell/xfOutputControlBar.h"
#include "views/DemoSimSupport.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTextDocument>
#include <QToolTip>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// What a widget shows for rich text `html`, as plain text.
QString renderedText(const QString& html)
{
    // Decodes entities and drops tags, so `&lt;b&gt;` gives `<b>` while `<b>x</b>` gives only `x`.
    // That difference tells escaped text from live markup.
    QTextDocument doc;
    doc.setHtml(html);
    return doc.toPlainText();
}

// What a tool tip shows: Qt reads it as rich text when it might be.
QString tipShows(const QString& tip)
{
    // Entities in a tip that Qt takes as plain are not decoded, so text escaped without being
    // recognisable as rich text would show its entities and fail the comparison.
    return Qt::mightBeRichText(tip) ? renderedText(tip) : tip;
}

// A stand-in "xdg-open" first on PATH that records each call in a file;
// PATH is restored when it goes.
class XdgOpenRecorder
{
public:
    XdgOpenRecorder()
    {
        m_folder = qv::test::freshFolder(QStringLiteral("xdg"));
        m_record = m_folder + QStringLiteral("/calls");
        const QString script = m_folder + QStringLiteral("/xdg-open");
        // arg() fills only %1 and leaves the shell's %s alone. printf repeats its format for each
        // argument, so a call with two arguments adds two lines, and >> keeps the earlier calls.
        qv::test::writeFile(script, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '%1'\n").arg(m_record).toUtf8());
        // Without the execute bit the PATH search would pass over this script and go on to a real
        // xdg-open.
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_path = qgetenv("PATH");
        // The folder goes in front of the old PATH instead of replacing it, so other programs are
        // still found.
        qputenv("PATH", QFile::encodeName(m_folder) + ':' + m_path);
    }
    ~XdgOpenRecorder() { qputenv("PATH", m_path); }
    // The arguments of every call so far, one a line; waits a little for a
    // started program to write.
    QString calls(int waitMs = 0) const
    {
        QElapsedTimer clock;
        clock.start();
        // qWait keeps the event loop running, so queued work can still start a program meanwhile.
        // The loop ends once the file exists; with no call it spends all of waitMs, and callers
        // then expect an empty result.
        while (!QFile::exists(m_record) && clock.elapsed() < waitMs)
            QTest::qWait(20);
        return QString::fromUtf8(qv::test::readFile(m_record));
    }

private:
    QString m_folder;
    QString m_record;
    QByteArray m_path;
};

// Every box built, with its format, shown text and whether any label of it
// opens links.
struct BuiltBox {
    Qt::TextFormat format = Qt::AutoText;
    QString text;
    bool opensLinks = false;
    // Set when the mouse can reach links in a label, even if a click would only emit a signal;
    // opensLinks means that the label opens them itself.
    bool linksClickable = false;
    bool own = false; // the program's own box (OK alone)
    // Counted only for the program's own box; for a QMessageBox it stays 0.
    int buttons = 0;
    QString caption;
};

// Records each dialog through the watcher and each question through the answerer, which replies
// without a user. Both callbacks capture this object's address, so it must stay where it is until
// the destructor has replaced them.
class BoxRecorder
{
public:
    BoxRecorder()
    {
        xfSetMessageBoxWatcher([this](const QDialog& dialog) {
            BuiltBox b;
            b.caption = dialog.windowTitle();
            // A dialog that is neither a QMessageBox nor holds a label named ctl7212 is still
            // recorded, with an empty text and the default format.
            if (const auto* box = qobject_cast<const QMessageBox*>(&dialog)) {
                b.format = box->textFormat();
                b.text = box->text();
            } else if (const auto* text = dialog.findChild<const QLabel*>(QStringLiteral("ctl7212"))) {
                b.own = true;
                b.format = text->textFormat();
                b.text = text->text();
                b.buttons = int(dialog.findChildren<const QAbstractButton*>().size());
            }
            // One label is enough to set a flag, so a link in a secondary label of the dialog
            // counts as well.
            for (const QLabel* label : dialog.findChildren<const QLabel*>()) {
                b.opensLinks = b.opensLinks || label->openExternalLinks();
                b.linksClickable = b.linksClickable
                                   || (label->textInteractionFlags() & Qt::LinksAccessibleByMouse);
            }
            boxes.push_back(b);
        });
        xfSetMessageBoxAnswerer([this](const QString& text, int kind) {
            answered << text;
            return xfHeadlessMessageBoxAnswer(kind);
        });
        xfInstallMessageBoxHook();
    }
    ~BoxRecorder()
    {
        xfSetMessageBoxWatcher({});
        // Leaves an answerer that records nothing, so a later box in the same process still gets
        // its headless answer.
        xfSetMessageBoxAnswerer([](const QString&, int kind) { return xfHeadlessMessageBoxAnswer(kind); });
    }
    std::vector<BuiltBox> boxes;
    // Texts as handed to the answerer, which can be longer than what the box itself shows.
    QStringList answered;
};

const QString kLink = QStringLiteral("<a href=\"file:///x\">Dettagli</a>");

// The bar buttons paint with the environment's drawing style.
class HostTextUi : public qv::test::EnvironmentTest
{
};

TEST_F(HostTextUi, HostileTextsShowLiterallyInBoxesTipsLabelsAndLines)
{
    XdgOpenRecorder xdg;
    BoxRecorder recorder;
    // The last entry is 1,048,576 characters followed by a link, which forces the cut for display.
    // `&lt;` must show as four characters and not as `<`.
    const QStringList hostile{
        kLink,
        QStringLiteral("<img src=\"/dev/zero\">"),
        QStringLiteral("<img src=\"/etc/hostname\">"),
        QStringLiteral("Campo errato <b>x</b>"),
        QStringLiteral("&lt;"),
        QString(1024 * 1024, QLatin1Char('W')) + kLink,
    };
    // Declared before its children: locals are destroyed in reverse order, so each child on the
    // stack detaches itself before the window would try to delete it.
    QWidget window;
    window.resize(400, 300);
    xfBarButton button(&window);
    QLabel label(&window);
    xfOutputPane pane(1, &window);
    xfButtonXP buttonXP;
    buttonXP.setParent(&window);
    buttonXP.setGeometry(10, 200, 120, 24);
    xfButtonControl pushButton;
    xfCheckBoxControl checkBox;
    xfRadioButtonControl radio;
    xfCheckButtonControl check;
    for (QWidget* w : std::initializer_list<QWidget*>{&pushButton, &checkBox, &radio, &check})
        w->setParent(&window);
    window.show();
    for (const QString& text : hostile) {
        // The expected text comes from the client's own cutting function, so the checks below test
        // that each widget agrees with it, while the size check holds the function to its limit.
        const QString shown = xfCutHostTextForShow(text);
        SCOPED_TRACE(shown.left(60).toStdString());
        EXPECT_LE(shown.size(), kMaxShownHostText);

        // A message box: built as plain text, links inert; the answerer
        // still gets the whole text.
        recorder.boxes.clear();
        xfMessageBox(text, xfMbOk | xfMbIconError);
        ASSERT_EQ(recorder.boxes.size(), 1u);
        EXPECT_TRUE(recorder.boxes[0].own) << "a box with OK alone is the program's own";
        EXPECT_EQ(recorder.boxes[0].caption, QStringLiteral("Quovane400 Message Box"));
        EXPECT_EQ(recorder.boxes[0].format, Qt::PlainText);
        EXPECT_EQ(recorder.boxes[0].text, shown);
        EXPECT_FALSE(recorder.boxes[0].opensLinks);
        EXPECT_FALSE(recorder.boxes[0].linksClickable);
        EXPECT_EQ(recorder.answered.last(), text);

        // Tool tips (the F-key and option bars set theirs this way): the
        // tip renders to the host text itself.
        button.SetToolTipText(text);
        // Compares what a user would see instead of the stored string, because the tip may hold
        // escaped markup.
        EXPECT_EQ(tipShows(button.toolTip()), shown);
        EXPECT_FALSE(button.toolTip().contains(QLatin1String("<img"))) << "markup reaches the tip";
        EXPECT_FALSE(button.toolTip().contains(QLatin1String("<a "))) << "markup reaches the tip";
        // Showing the tip makes Qt lay it out, which is when a live image tag would take effect.
        QToolTip::showText(window.mapToGlobal(QPoint(10, 10)), button.toolTip(), &window);

        // A host button's tip, shown on hovering: the start of its caption,
        // as it is written.
        buttonXP.setText(text);
        // The event is sent directly to the button, so the tip is already set when sendEvent
        // returns and no hover delay has to pass.
        QHelpEvent hover(QEvent::ToolTip, QPoint(2, 2), buttonXP.mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(&buttonXP, &hover);
        // This tip is cut from the original text and not from `shown`. Texts of up to 79
        // characters appear whole; the long one gives 79 times W.
        EXPECT_EQ(tipShows(QToolTip::text()), text.left(79));
        EXPECT_FALSE(QToolTip::text().contains(QLatin1String("<img"))) << "markup reaches the button's tip";

        // The choice controls: push button, check box, radio and check
        // buttons of a group take their tips from the host's text, shown
        // literally.
        for (QAbstractButton* choice : std::initializer_list<QAbstractButton*>{&pushButton, &checkBox, &radio, &check}) {
            // The last argument is true for the two group buttons, radio and check, and false for
            // the push button and the check box.
            xfSetChoiceText(*choice, text, choice == &radio || choice == &check);
            EXPECT_EQ(tipShows(choice->toolTip()), shown) << choice->metaObject()->className();
            EXPECT_FALSE(choice->toolTip().contains(QLatin1String("<img"))) << "markup reaches a choice's tip";
        }

        // Labels and output lines.
        xfSetPlainLabelText(&label, text);
        EXPECT_EQ(label.textFormat(), Qt::PlainText);
        EXPECT_FALSE(label.openExternalLinks());
        EXPECT_EQ(label.text(), shown);
        // Emptied first, so that the comparison sees this one line and nothing from the previous
        // text.
        pane.clear();
        pane.AppendLine(text);
        EXPECT_EQ(pane.toPlainText(), shown);

        (void)window.grab();
        // Painting and then running queued events lets a delayed effect of this text happen before
        // the next one is set.
        QApplication::processEvents();
    }
    QToolTip::hideText();
    EXPECT_TRUE(xfPlainToolTip(QString()).isEmpty()) << "an empty text shows no tip";
    // Checked once after all texts, so a failure here does not tell which text or widget started
    // the program.
    EXPECT_TRUE(xdg.calls(300).isEmpty()) << "a program was started";
}

TEST_F(HostTextUi, PictureLinkAndTickerFieldsShowHostTextLiterally)
{
    XdgOpenRecorder xdg;
    const QStringList hostile{
        kLink,
        QStringLiteral("<img src=\"/etc/hostname\">"),
        QStringLiteral("Campo errato <b>x</b>"),
        QStringLiteral("&lt;"),
    };
    qv::test::fixedTestFont();
    QWidget window;
    window.resize(700, 400);
    xfFormatModel format;
    qv::test::setUpScreenFormat(format, QStringLiteral("FMT"));
    format.m_answerFormats << QStringLiteral("FMT");
    // Builds a field that differs only in name, control type and row, and returns a pointer for
    // setting its value later. release() hands the field to the format, so the returned pointer is
    // borrowed and must not be deleted.
    const auto add = [&format](const char* name, int type, int row) {
        auto field = std::make_unique<xfFieldModel>(QLatin1String(name), QLatin1Char('A'));
        field->DefW().m_XPos = 2;
        field->DefW().m_YPos = row;
        field->DefW().m_Width = 60;
        field->DefW().m_Height = 1;
        field->DefW().m_Length = 2000;
        field->DefW().m_ControlType = type;
        xfFieldModel* raw = field.get();
        format.AddMember(field.release());
        return raw;
    };
    // The control types 35, 36 and 46 have to produce the image, hyperlink and scroll controls
    // looked up below; rows 2, 4 and 6 keep them from overlapping.
    xfFieldModel* image = add("IMG", 35, 2);
    xfFieldModel* link = add("LINK", 36, 4);
    xfFieldModel* news = add("NEWS", 46, 6);
    // Declared after the window and the format, so it is destroyed before the model it shows and
    // the parent it sits in.
    xfFormatViewport viewport;
    viewport.Create(&window, nullptr);
    viewport.SetModel(&format);
    viewport.OnInitialUpdate();
    viewport.ShowViewport();
    window.show();
    // A control's object name is the format name followed by the field name, so FMT and IMG give
    // FMTIMG.
    auto* imageControl = window.findChild<xfStaticImageControl*>(QStringLiteral("FMTIMG"));
    auto* linkControl = window.findChild<xfStaticHyperlink*>(QStringLiteral("FMTLINK"));
    auto* newsControl = window.findChild<xfStaticScroll*>(QStringLiteral("FMTNEWS"));
    ASSERT_TRUE(imageControl && linkControl && newsControl);
    for (const QString& text : hostile) {
        SCOPED_TRACE(text.toStdString());
        // An icon's description (up to the next ":") is its tip, shown as
        // written.
        image->SetValue(QStringLiteral("LOGO.ZDF:") + text, false);
        imageControl->UpdateView();
        // The description ends at the first colon, even one inside the text: from the link only
        // `<a href="file` is left. Texts without a colon are compared whole.
        EXPECT_EQ(tipShows(imageControl->toolTip()), text.section(QLatin1Char(':'), 0, 0));
        EXPECT_FALSE(imageControl->toolTip().contains(QLatin1String("<img"))) << "markup reaches the tip";
        // The link and the ticker draw the text itself.
        link->SetValue(text, false);
        (void)linkControl->grab();
        EXPECT_EQ(linkControl->GetLink(), text);
        news->SetValue(text, false);
        newsControl->DoDataExchange(0);
        // A single piece with an empty link shows that the ticker kept the anchor as characters
        // and did not split a clickable part out of it.
        ASSERT_EQ(newsControl->GetPieces().size(), 1u);
        EXPECT_EQ(newsControl->GetPieces().front()->m_text, text);
        EXPECT_TRUE(newsControl->GetPieces().front()->m_link.isEmpty());
        (void)window.grab();
        QApplication::processEvents();
    }
    EXPECT_TRUE(xdg.calls(300).isEmpty()) << "a program was started";
}

TEST(HostText, AQuestionKeepsTheStandardBoxWithBothButtons)
{
    BoxRecorder recorder;
    QStringList buttons;
    // Takes the place of the recorder's watcher, so recorder.boxes stays empty in this test while
    // the recorder's answerer still replies. The recorder's destructor removes this watcher too.
    xfSetMessageBoxWatcher([&](const QDialog& dialog) {
        const auto* box = qobject_cast<const QMessageBox*>(&dialog);
        // A failed ASSERT_ returns from the lambda only; the test goes on and then also fails on
        // the missing button texts.
        ASSERT_NE(box, nullptr) << "a question is not the program's own box";
        for (const QAbstractButton* b : box->buttons())
            buttons << b->text();
    });
    EXPECT_EQ(xfMessageBox(QStringLiteral("Continuare?"), xfMbYesNo | xfMbIconQuestion), xfIdNo);
    // The order of buttons in a QMessageBox depends on the platform style, so the texts are sorted
    // before they are compared.
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("No"), QString::fromUtf8("S\u00ec")}));
}

TEST(HostText, TheMarkupEntryEscapesEveryInsertedPartInOnePass)
{
    BoxRecorder recorder;
    // The second part contains `%1` itself, which must appear as written and not be filled with
    // the first part; its `&amp;` must show as five characters.
    xfShowMessageBoxMarkup(nullptr, QStringLiteral("<b>%1</b> — %2"), {kLink, QStringLiteral("%1 &amp;")},
                           xfMbOk | xfMbIconWarning);
    ASSERT_EQ(recorder.boxes.size(), 1u);
    EXPECT_EQ(recorder.boxes[0].format, Qt::RichText);
    EXPECT_FALSE(recorder.boxes[0].opensLinks);
    // Only the template's bold tags act as markup and vanish in the rendering, while both parts
    // come out literally.
    EXPECT_EQ(renderedText(recorder.boxes[0].text), kLink + QStringLiteral(" — %1 &amp;"));
}

TEST(HostText, TheDesktopIsGivenAddressesAndFileUrlsNeverOptions)
{
    struct Case {
        QString file;
        QString given;
    };
    const QString cwd = QDir::currentPath();
    // Names without an accepted scheme are made absolute against the current folder, so a leading
    // dash ends up inside a file URL and cannot be read as an option. `javascript:` is treated the
    // same way, as an odd file name, while https and mailto addresses pass unchanged.
    const Case cases[] = {
        {QStringLiteral("-x.txt"), QUrl::fromLocalFile(cwd + QStringLiteral("/-x.txt")).toString(QUrl::FullyEncoded)},
        {QStringLiteral("/tmp/--help"), QStringLiteral("file:///tmp/--help")},
        {QStringLiteral("/tmp/a b.pdf"), QStringLiteral("file:///tmp/a%20b.pdf")},
        {QStringLiteral("https://example.com/a?b=1"), QStringLiteral("https://example.com/a?b=1")},
        {QStringLiteral("mailto:a@example.com"), QStringLiteral("mailto:a@example.com")},
        {QStringLiteral("javascript:alert(1)"),
         QUrl::fromLocalFile(cwd + QStringLiteral("/javascript:alert(1)")).toString(QUrl::FullyEncoded)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(xfDesktopUrlOf(c.file), c.given) << c.file.toStdString();

    // The default desktop opener hands xdg-open the URL.
    XdgOpenRecorder xdg;
    ASSERT_NE(xfShellExecuteAndWait(QStringLiteral("open"), QStringLiteral("/tmp/-n")), 0);
    // The script writes one line per argument, so equality with a single URL also shows that
    // nothing else was passed. The program runs in its own process, hence the wait of up to 5
    // seconds.
    EXPECT_EQ(xdg.calls(5000).trimmed(), QStringLiteral("file:///tmp/-n"));
}

// JPEG bytes of `width` x `height` whose header claims `claimW` x `claimH`.
QByteArray jpegClaiming(int claimW, int claimH)
{
    // The picture is 8 x 8 whatever is claimed. Only the header is altered, so a few bytes can
    // announce a huge picture.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPG"))
        return {};
    // FF C0 starts a baseline frame header and FF C2 a progressive one; the writer may produce
    // either. An empty result means that no JPEG could be written or no header was found.
    qsizetype sof = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    if (sof < 0)
        sof = bytes.indexOf(QByteArray("\xFF\xC2", 2));
    if (sof < 0)
        return {};
    // After the two marker bytes come two of length and one of precision, so the height starts at
    // offset 5 and the width at 7, high byte first: 65500 is written as FF DC.
    bytes[sof + 5] = char(claimH >> 8);
    bytes[sof + 6] = char(claimH & 0xFF);
    bytes[sof + 7] = char(claimW >> 8);
    bytes[sof + 8] = char(claimW & 0xFF);
    return bytes;
}

TEST(HostText, PicturesPastTheLimitsAreRefusedFromTheirHeader)
{
    const QByteArray small = jpegClaiming(8, 8);
    if (small.isEmpty())
        GTEST_SKIP() << "no JPEG writer";
    // Claiming the true size leaves a valid picture, which shows that the refusals below come from
    // the claimed numbers and not from the patching.
    EXPECT_EQ(xfPicture::DecodeJpeg(small).size(), QSize(8, 8));
    EXPECT_TRUE(xfPicture::DecodeJpeg(jpegClaiming(65500, 65500)).isNull());
    // One side is a single pixel too long and the other tiny, so the side limit alone has to
    // refuse it.
    EXPECT_TRUE(xfPicture::DecodeJpeg(jpegClaiming(int(kMaxPictureSide) + 1, 8)).isNull());
    // A side of exactly kMaxPictureSide is allowed, but not two of them together, so there is a
    // limit on the combined size besides the one on each side.
    EXPECT_TRUE(xfPictureSizeAllowed(kMaxPictureSide, 1024));
    EXPECT_FALSE(xfPictureSizeAllowed(kMaxPictureSide, kMaxPictureSide));
}

// The client's scratch files ("@…") in its temporary folder.
QStringList scratchFiles()
{
    QStringList names;
    QDirIterator it(qv::platform::clientTempFolder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path).fileName().startsWith(QLatin1Char('@')))
            names << path;
    }
    // QDirIterator gives no fixed order, and callers compare a list taken before with one taken
    // after, so both must be sorted.
    names.sort();
    return names;
}

TEST(HostText, AContainerEntryPastTheLimitIsNotUnpackedAndIsReportedOnce)
{
    BoxRecorder recorder;
    const QString folder = qv::test::freshFolder(QStringLiteral("zdf"));
    const QString content = folder + QStringLiteral("/content.xml");
    ASSERT_TRUE(qv::test::writeFile(content, QByteArray(64 * 1024, 'x')));
    const QString path = folder + QStringLiteral("/BIG.zdf");
    {
        // The block closes and destroys the writing container before the same path is opened for
        // reading.
        ZDFFile container;
        ASSERT_TRUE(container.Open(path, ZDFFile::modeCreate | ZDFFile::modeWrite));
        ASSERT_EQ(container.StoreContent(content), 1);
        container.Close();
    }
    const QString target = folder + QStringLiteral("/out.xml");
    const QStringList scratch = scratchFiles();
    // The extraction is refused twice, so that the count below can show that the second refusal
    // raises no further message.
    for (int round = 0; round < 2; ++round) {
        // 1000 bytes against an entry of 65,536. The limit ends with each pass of the loop, so the
        // last extraction of this test runs without it.
        const xfHostDownloadLimitScope limit(1000);
        ZDFFile container;
        ASSERT_TRUE(container.Open(path, ZDFFile::modeRead));
        EXPECT_EQ(container.ExtractContent(target), 0);
        container.Close();
        // A refused entry must not leave a partial target file either.
        EXPECT_FALSE(QFile::exists(target));
    }
    ASSERT_EQ(recorder.answered.size(), 1) << "reported once";
    EXPECT_TRUE(recorder.answered[0].contains(QLatin1String("BIG.zdf")));
    EXPECT_EQ(scratchFiles(), scratch) << "a scratch file was left";

    // Within the limit it unpacks whole.
    ZDFFile container;
    ASSERT_TRUE(container.Open(path, ZDFFile::modeRead));
    EXPECT_NE(container.ExtractContent(target), 0);
    EXPECT_EQ(QFileInfo(target).size(), 64 * 1024);
}

// --- against the simulator ----------------------------------------------------------

// The menu's format with `count` more static fields, all on its surface.
void addFields(QByteArray& xml, int count)
{
    QByteArray fields;
    // Reserves about 140 bytes a field, which keeps a run of 100,000 appends from reallocating
    // again and again.
    fields.reserve(count * 140);
    // Positions fill 70 columns and 18 rows counted from 2 and then start over: i = 75 lands in
    // column 7, row 3, and i = 1260 lies on top of i = 0.
    for (int i = 0; i < count; ++i)
        fields += "<FIELD XFSTYP=\"1\" XFFLDN=\"X" + QByteArray::number(i) + "\" XFFLDT=\"A\" XFLEN=\"1\" XFCTYP=\"2\" "
                  "XFSIZX=\"1\" XFSIZY=\"1\" XFPOSX=\"" + QByteArray::number(2 + i % 70) + "\" XFPOSY=\""
                  + QByteArray::number(2 + (i / 70) % 18) + "\"/>\n";
    const QByteArray anchor = "<FIELD XFSTYP=\"1\" XFFLDN=\"QVMENUFMTKEYS\"";
    // The new fields go in front of the anchor, which is put back after them. If the anchor does
    // not occur, the XML stays unchanged.
    xml.replace(anchor, fields + anchor);
}

// Each test prepares its data folder, passes it to startOn and returns if that gives false; the
// menu tests then call showMenu, which needs the running simulator and its job.
class HostTextSim : public qv::test::DemoViewSimTest
{
protected:
    void SetUp() override {} // each test starts the simulator on its own data

    bool startOn(const QString& data)
    {
        // Must be set before the base SetUp, which starts the simulator with these arguments.
        m_simArguments = {QStringLiteral("--data"), data};
        DemoViewSimTest::SetUp();
        // A skip or fatal failure inside SetUp only returns from SetUp, so the caller needs this
        // result to know that it has to stop.
        return !IsSkipped() && !HasFatalFailure();
    }
    // The menu shown in a host widget; the boxes it raised in recorder.
    void showMenu()
    {
        ASSERT_TRUE(qv::test::openDemoMenu(job));
        viewport = std::make_unique<xfFormatViewport>();
        qv::test::showInHost(host, *viewport, job->GetRootFormat());
        host->activateWindow();
        QApplication::processEvents();
    }
    // Counts the labels at any depth below the host as a measure of the controls built; without a
    // host it is 0.
    int statics() const { return host ? int(host->findChildren<QLabel*>().size()) : 0; }
};

TEST_F(HostTextSim, ARangeCheckWhoseConstantCarriesALinkShowsItLiterally)
{
    const QString data = qv::test::demoDataCopy(QStringLiteral("DEMOMENU"), [](QByteArray& xml) {
        // The link is escaped so that the file stays well formed; once parsed, the constant holds
        // the literal tag. The range is 1 to 90, so the 95 typed below breaks it.
        xml.replace("R(1 90)", "R(1 90&lt;a href=\"file:///x\"&gt;Dettagli&lt;/a&gt;)");
    });
    if (!startOn(data))
        return;
    XdgOpenRecorder xdg;
    BoxRecorder recorder;
    // The messages the client shows in its message line.
    struct MessageLine : xfModelObserver
    {
        QStringList texts;
        void OnUpdate(xfObservedModel*, xfModelMessage* message) override
        {
            auto* error = dynamic_cast<xfErrorMessage*>(message);
            // m_data carries no type of its own, so the cast below relies on the code being 1 and
            // the pointer being set.
            if (error && error->m_code == 1 && error->m_data)
                texts << reinterpret_cast<const xfQuovane400Message*>(error->m_data)->m_text;
        }
    } shown;
    xfGetEnvironment()->AddObserver(&shown);
    // Runs on each way out, a failed ASSERT_ included, and before `shown` is destroyed, so the
    // environment is not left with a pointer to a dead observer.
    const auto detach = qScopeGuard([&] { xfGetEnvironment()->RemoveObserver(&shown); });
    showMenu();
    auto* choice = host->findChild<xfEditControl*>(QStringLiteral("QVMENUFMTCHOICE"));
    ASSERT_TRUE(choice);
    // The keys go to whichever widget has the focus, so the field must take it and the events must
    // run before typing.
    choice->SetControlFocus();
    QApplication::processEvents();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    QTest::keyClicks(focus, QStringLiteral("95"));
    // The focus widget is asked for again because typing may have moved the focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    // The refusal goes to the message line and the status bar, as the
    // host's own messages do, with the check's constant as it stands.
    ASSERT_FALSE(shown.texts.isEmpty()) << "no validation message";
    EXPECT_TRUE(shown.texts.back().contains(kLink)) << shown.texts.back().toStdString();
    EXPECT_TRUE(recorder.boxes.empty());
    EXPECT_TRUE(xdg.calls(300).isEmpty());
}

TEST_F(HostTextSim, AFormatOfTooManyFieldsIsRefusedAndTheClientGoesOn)
{
    const QString data =
        qv::test::demoDataCopy(QStringLiteral("DEMOMENU"), [](QByteArray& xml) { addFields(xml, 100000); });
    if (!startOn(data))
        return;
    BoxRecorder recorder;
    showMenu();
    ASSERT_FALSE(recorder.answered.isEmpty()) << "no refusal";
    // The added fields and the demo menu's own.
    const int fields = int(qv::test::readFile(data + QStringLiteral("/dspf/QVDEMO/DEMOMENU.xml")).count("<FIELD "));
    // Rebuilds the expected message from the same resource string, with the format's name, the
    // number of fields in the data file and the limit, so a changed wording or limit does not
    // break the test.
    const QString refusal = xfFormatMessageText(xfLoadResourceString(64130), {job->GetRootFormat()->m_Name,
                                                                             QString::number(fields),
                                                                             QString::number(xfMaxWindowFields())});
    EXPECT_TRUE(recorder.answered.contains(refusal)) << recorder.answered.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(recorder.answered.count(refusal), 1) << "told once";
    EXPECT_LT(statics(), 100) << "the refused format made controls";
    // Still responsive: the surface paints and events run.
    (void)host->grab();
    QApplication::processEvents();
}

TEST_F(HostTextSim, TwentyThousandFieldsStillShow)
{
    // Together with the menu's own fields this stays close to kMinWindowFields, a number the
    // client has to show without a refusal.
    const QString data = qv::test::demoDataCopy(QStringLiteral("DEMOMENU"),
                                                 [](QByteArray& xml) { addFields(xml, kMinWindowFields - 20); });
    if (!startOn(data))
        return;
    BoxRecorder recorder;
    showMenu();
    EXPECT_TRUE(recorder.answered.isEmpty()) << recorder.answered.join(QLatin1Char('|')).toStdString();
    // (Room for the menu's own fields.)
    EXPECT_GE(statics(), kMinWindowFields - 20);
    (void)host->grab(); // Qt paints the overlapping siblings one nested call each
    QApplication::processEvents();
}

TEST_F(HostTextSim, DownloadsPastTheLimitAreRefusedWithNothingLeftOnDisk)
{
    // The edit does nothing; only the private copy is wanted, so that a file can be added without
    // touching the shared demo data.
    const QString root = qv::test::demoDataCopy(QStringLiteral("DEMOMENU"), [](QByteArray&) {});
    ASSERT_TRUE(qv::test::writeFile(root + QStringLiteral("/applet/BIG.BIN"), QByteArray(200 * 1024, 'b')));
    if (!startOn(root))
        return;
    const QString folder = qv::test::freshFolder(QStringLiteral("dl"));
    const QString local = folder + QStringLiteral("/BIG.BIN");
    const QString url = m_sim.base() + QStringLiteral("/quovane400/applet/BIG.BIN");
    // Taken before the download, so scratch files from elsewhere do not count as left behind.
    const QStringList scratch = scratchFiles();
    {
        const xfHostDownloadLimitScope limit(64 * 1024);
        EXPECT_EQ(xfDownloadURLToFile(url, local, QStringLiteral("QVDEMO"), QStringLiteral("demo"), 0), 0);
        // A result of 0 alone could be some other failure, such as an unreachable server; this
        // ties it to the limit of 64 KiB against a file of 200 KiB.
        EXPECT_TRUE(limit.Exceeded());
    }
    EXPECT_FALSE(QFile::exists(local));
    // The folder was fresh, so a partial or hidden file in it could only come from the refused
    // download.
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(scratchFiles(), scratch) << "a scratch file was left";
    // Within the limit the same file arrives whole.
    EXPECT_EQ(xfDownloadURLToFile(url, local, QStringLiteral("QVDEMO"), QStringLiteral("demo"), 0), 200 * 1024);
}

} // namespace
