// Image fields, image buttons, frames, hyperlinks and the news ticker,
// offscreen on the fixed screen and font: what each value shows, the
// polling of a download through the cache's markers, clicks and hovers,
// and the ticker driven tick by tick.
#include "common/TestSupport.h"
#include "controls/xfFieldController.h"
#include "common/UiTestForm.h"
#include "common/UiTestSupport.h"
#include "controls/xfStaticFrameControl.h"
#include "controls/xfStaticHyperlink.h"
#include "controls/xfStaticImageControl.h"
#include "controls/xfStaticScroll.h"
#include "environment/EnvTestSupport.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfDrawingStyle.h"
#include "environment/xfSessionConfig.h"
#include "host/ui/xfHostText.h"
#include "model/xfAttribute.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfTimerEvent.h"
#include "queries/core/xfObjectURL.h"
#include "views/xfController.h"
#include "views/xfControlFactory.h"
#include "views/xfFormatViewport.h"
#include "views/xfViewportHelpers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QTest>
#include <QToolTip>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Records what the controls hand to object execution; answers `opens`.
class RecordingHelpers : public xfViewportCommandHelpers
{
public:
    // The text is recorded before the answer is given, so a test that sets `opens` to 0 still sees
    // what the control tried to open.
    int ExecuteObject(const QString& text, xfFormatModel* recordFormat) override
    {
        (void)recordFormat;
        opened << text;
        return opens;
    }
    QStringList opened;
    int opens = 1;
};

// A test adds its fields with addField(), calls build(), then looks the widgets up with control().
// The order matters: the widgets are made from the model during build(), so attributes and flags
// that a control must see from the start are set before it.
class PictureControlsTest : public qv::test::EnvironmentTest
{
protected:
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        qv::test::fixedTestFont();
        // The session configuration is reached through a reference to shared state, so it is put
        // back to its defaults here and again in TearDown(); otherwise one test's settings would
        // carry over into the next.
        xfCurrentSessionConfig() = xfSessionConfig();
        // The helpers are installed by plain pointer to a fixture member. TearDown() sets the
        // pointer back to null before the fixture, and the recorder with it, is destroyed.
        xfSetViewportCommandHelpers(&helpers);
        xfInstallFieldController();
        host = std::make_unique<QWidget>();
        host->setGeometry(0, 0, 800, 600);
        qv::test::setUpScreenFormat(format, QStringLiteral("FMT"));
        // The format is listed as answered from the start. The frame test relies on this: it
        // empties the list to make its frame disappear.
        format.m_answerFormats << QStringLiteral("FMT");
    }
    void TearDown() override
    {
        // The viewport was created with a raw pointer to the host widget, so it has to go while
        // the host still exists.
        viewport.reset();
        host.reset();
        xfSetViewportCommandHelpers(nullptr);
        xfCurrentSessionConfig() = xfSessionConfig();
        EnvironmentTest::TearDown();
    }

    // Returns a plain pointer that tests use to change the field or read its timer events after
    // the format has taken it over. The type number picks the control: 35 gives an image, 49 an
    // image button, 38 a frame, 36 a hyperlink and 46 a ticker.
    xfFieldModel* addField(const QString& name, int type, const QString& value, int width = 20, int height = 1)
    {
        auto field = std::make_unique<xfFieldModel>(name, QLatin1Char('A'));
        field->DefW().m_XPos = 2;
        // Rows are two apart, counted from the members already present: with none the field lands
        // on row 2, with one on row 4, with two on row 6. Fields taller than two rows would
        // overlap the next, so the tests that ask for 5 or 6 rows add a single field.
        field->DefW().m_YPos = 2 + 2 * int(format.GetMembers().GetCount());
        field->DefW().m_Width = width;
        field->DefW().m_Height = height;
        field->DefW().m_Length = 200;
        field->DefW().m_ControlType = type;
        field->SetValue(value, false);
        xfFieldModel* raw = field.get();
        // release() ends the unique_ptr's ownership as the format receives the field; the raw
        // pointer has to be taken before this line, because afterwards `field` is null.
        format.AddMember(field.release());
        return raw;
    }

    // Brings the format on screen in the order create, set model, initial update, show, exchange
    // data. The host is shown last, and that is needed too: Qt reports a child as visible only
    // when its ancestors are shown, so the isVisible() checks would fail without it.
    void build()
    {
        viewport = std::make_unique<xfFormatViewport>();
        viewport->Create(host.get(), nullptr);
        viewport->SetModel(&format);
        viewport->OnInitialUpdate();
        viewport->ShowViewport();
        viewport->DoDataExchange(0);
        host->show();
        // Delivers the events queued by showing the window. Timers may fire here as well, which is
        // why the ticker tests bring their ticker to a known state after build().
        QApplication::processEvents();
    }

    template <class T>
    T* control(const QString& name) const
    {
        // Widgets carry the format name followed by the field name, so "PIC" is found as "FMTPIC".
        // findChild() returns null when the name is missing or the widget is of another class, so
        // a non-null result also proves that the field type produced the expected control.
        return host->findChild<T*>(QStringLiteral("FMT") + name);
    }

    // The cache file of a link, as the controls resolve it.
    QString cacheFile(const QString& link)
    {
        xfObjectURL url(link, QString());
        // The path starts empty and the call's own result is not looked at, so a caller that
        // depends on the path checks that it is not empty.
        QString path;
        url.GetCachePath(link, path);
        return path;
    }

    // Walks the whole folder tree, since the cache may nest its files, and compares the ending in
    // upper case so that ".req" and ".REQ" both count. It stops at the first match.
    static bool anyRequestMarker(const QString& folder)
    {
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            if (it.next().toUpper().endsWith(QLatin1String(".REQ")))
                return true;
        return false;
    }

    // The centre pixel of the picture's four blocks: red, green over blue,
    // white, drawn centred in the control.
    static void expectBlocks(const QImage& image, const QRect& picture)
    {
        // Sampling at one quarter and three quarters of each side stays off the borders between
        // blocks. For the 10 x 6 picture qx is 2 and qy is 1, giving columns 2 and 6 and rows 1
        // and 3; the blocks are 5 x 3, so these four points fall in four different blocks.
        const int qx = picture.width() / 4;
        const int qy = picture.height() / 4;
        const QPoint c = picture.topLeft();
        EXPECT_EQ(QColor(image.pixel(c + QPoint(qx, qy))), QColor(255, 0, 0));
        EXPECT_EQ(QColor(image.pixel(c + QPoint(3 * qx, qy))), QColor(0, 255, 0));
        EXPECT_EQ(QColor(image.pixel(c + QPoint(qx, 3 * qy))), QColor(0, 0, 255));
        EXPECT_EQ(QColor(image.pixel(c + QPoint(3 * qx, 3 * qy))), QColor(255, 255, 255));
    }

    // Members are destroyed in reverse order, so the viewport and the host go before the format
    // they display and the helpers they call.
    RecordingHelpers helpers;
    xfFormatModel format;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<xfFormatViewport> viewport;
};

using Shown = xfStaticImageControl::Shown;

TEST_F(PictureControlsTest, TheValueDecidesWhatAnImageShows)
{
    // What is shown and whether the widget is visible are checked apart, because they differ: an
    // empty value hides the control, while an object link that is not in the cache draws nothing
    // but leaves the control visible.
    struct Case {
        const char* value;
        Shown shown;
        bool visible;
    };
    const Case cases[] = {
        {"", Shown::Nothing, false},
        {"*75;12;1:3;4;5", Shown::Bar, true},
        {"#0001;#0002", Shown::IconCodes, true},
        {"#%0001", Shown::IconCodes, true},
        // "#B" and "#b" are object links (not in any cache: nothing drawn).
        {"#BMP(2029)", Shown::Nothing, true},
        {"#bmp(2029)", Shown::Nothing, true},
        {"LOGO.zdf", Shown::ContainerIcon, true},
    };
    // The counter gives the fields the names IMG0, IMG1 and so on in table order, and the second
    // loop repeats the count from zero to pair each control with its case.
    int i = 0;
    for (const Case& c : cases)
        addField(QStringLiteral("IMG%1").arg(i++), 35, QString::fromUtf8(c.value));
    build();
    i = 0;
    for (const Case& c : cases) {
        auto* image = control<xfStaticImageControl>(QStringLiteral("IMG%1").arg(i++));
        ASSERT_NE(image, nullptr) << c.value;
        EXPECT_EQ(image->GetShown(), c.shown) << c.value;
        EXPECT_EQ(image->isVisible(), c.visible) << c.value;
    }
    // IMG1 is the second row of the table, "*75;12;1:3;4;5": the number straight after the star is
    // the bar's value.
    EXPECT_EQ(control<xfStaticImageControl>(QStringLiteral("IMG1"))->GetBarValue(), 75);
}

TEST_F(PictureControlsTest, IconSizesAndLinkParts)
{
    // The size drawn is not simply the field's size. One long side is enough for the large icon,
    // so 64 x 20 and 20 x 64 both give 48 x 48; 24 x 24 and 32 x 48 are kept as they are; 20 x 20
    // and the unset size -1 x -1 fall back to 16 x 16.
    struct Size {
        int width, height;
        QSize drawn;
    };
    for (const Size& s : {Size{20, 20, {16, 16}}, Size{64, 20, {48, 48}}, Size{20, 64, {48, 48}},
                          Size{24, 24, {24, 24}}, Size{32, 48, {32, 48}}, Size{-1, -1, {16, 16}}})
        EXPECT_EQ(xfStaticImageControl::IconSizeFor(s.width, s.height), s.drawn) << s.width << "x" << s.height;

    // A value may carry a tip after a colon, which must be cut off without harming a drive letter.
    // In "C:\A.JPG:tip" the first colon stays and the second ends the link; "A:B" has its colon in
    // the drive position, so it comes back whole.
    struct Link {
        const char* value;
        const char* link;
    };
    for (const Link& l : {Link{"C:\\PICS\\A.JPG", "C:\\PICS\\A.JPG"}, Link{"/QVDEMO/A.JPG:Una foto", "/QVDEMO/A.JPG"},
                          Link{"C:\\A.JPG:tip", "C:\\A.JPG"}, Link{"A:B", "A:B"}})
        EXPECT_EQ(xfStaticImageControl::LinkOfValue(QString::fromUtf8(l.value)), QString::fromUtf8(l.link))
            << l.value;
}

TEST_F(PictureControlsTest, ASynchronisedPictureNotInTheCacheFilesNoRequest)
{
    // The folder in this path is what sets the case apart from the pending picture in the next
    // test, where a missing file leads to a request marker and a polling event.
    addField(QStringLiteral("SYNC"), 35, QStringLiteral("/QVPUBLIC/SYNCIMAGES/NUOVO.GIF"));
    build();
    auto* image = control<xfStaticImageControl>(QStringLiteral("SYNC"));
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->GetImageFile().isEmpty());
    EXPECT_FALSE(anyRequestMarker(m_env->GetObjectsCacheDirectory()));
    // Without a timer event on the field no later tick would look for the file, so a missing
    // picture of this kind stays undrawn instead of being polled.
    EXPECT_TRUE(image->GetFieldModel()->GetTimerEvents().empty());
}

TEST_F(PictureControlsTest, APendingPictureIsPolledUntilItArrivesThenDrawn)
{
    const QString link = QStringLiteral("/QVDEMO/BLOCCHI.BMP");
    // Six rows make the control larger than the 10 x 6 pixel picture, which leaves a margin for
    // the centring and background checks at the end.
    xfFieldModel* field = addField(QStringLiteral("PIC"), 35, link, 20, 6);
    build();
    auto* image = control<xfStaticImageControl>(QStringLiteral("PIC"));
    ASSERT_NE(image, nullptr);
    // Not in the cache: nothing drawn, one polling event, a request filed.
    EXPECT_EQ(image->GetShown(), Shown::Nothing);
    // Asserted rather than expected, because the next line and the direct call further down take
    // the first event of the list.
    ASSERT_EQ(field->GetTimerEvents().size(), 1u);
    EXPECT_EQ(field->GetTimerEvents().front()->GetKind(), 1);
    // The marker names are derived from the cache file through the same class that resolves the
    // link, so the test does not fix the cache's folder layout.
    const QString file = cacheFile(link);
    ASSERT_FALSE(file.isEmpty());
    xfObjectURL url(link, QString());
    QString request;
    QString ready;
    url.BuildMarkerFileName(file, QStringLiteral(".req"), request);
    url.BuildMarkerFileName(file, QStringLiteral(".rdy"), ready);
    EXPECT_TRUE(QFileInfo::exists(request));
    xfViewportController* controller = image->GetController();
    ASSERT_NE(controller, nullptr);

    // Both markers while the file is missing: the request is filed again
    // and the poll goes on.
    ASSERT_TRUE(QFile(ready).open(QIODevice::WriteOnly));
    // The request marker is the one filed during build(); the ready marker has just been created
    // empty, by a temporary file object that closes it at the end of its statement.
    ASSERT_TRUE(QFileInfo::exists(request));
    // The event belongs to the field's list and this is a bare pointer into it, so it is used only
    // before the tick that empties the list.
    xfTimerEvent* event = field->GetTimerEvents().front().get();
    // The event is first run directly on the control to see its result: 0 while the file is
    // missing, with the request marker in place afterwards.
    EXPECT_EQ(image->TimerEventExecute(event), 0);
    EXPECT_TRUE(QFileInfo::exists(request));
    // The same poll, now through the controller. The event has to survive this tick, or nothing
    // would notice the file when it arrives.
    controller->OnViewportTimer(image);
    EXPECT_EQ(field->GetTimerEvents().size(), 1u);
    EXPECT_EQ(image->GetShown(), Shown::Nothing);

    // The file arrives: the next tick draws it and the event goes.
    ASSERT_TRUE(QFile::copy(qv::test::fixturePath(QStringLiteral("pictures/blocks.bmp")), file));
    // No new value is set and no refresh is called between the copy and this tick, so the poll
    // alone has to find the file, load it and drop its event.
    controller->OnViewportTimer(image);
    EXPECT_TRUE(field->GetTimerEvents().empty());
    EXPECT_EQ(image->GetShown(), Shown::Picture);
    EXPECT_TRUE(image->isVisible());
    // A 10 x 6 picture in a larger field: drawn at its size, centred, the
    // rest white.
    const QImage shot = image->grab().toImage();
    // Halves are rounded down: a control of 200 x 90 pixels would put the picture's corner at (95,
    // 42). The expected rectangle has to round as the control does, or the samples near block
    // borders could shift.
    const QRect picture(QPoint((image->width() - 10) / 2, (image->height() - 6) / 2), QSize(10, 6));
    expectBlocks(shot, picture);
    // This pixel lies in the margin near the top left corner, outside the centred picture.
    EXPECT_EQ(QColor(shot.pixel(1, 1)), QColor(Qt::white));
}

TEST_F(PictureControlsTest, AMovieShowsNothingAndAPictureAfterItIsDrawn)
{
    const QString movie = QStringLiteral("/QVDEMO/FILMATO.SWF");
    const QString picture = QStringLiteral("/QVDEMO/BLOCCHI.GIF");
    // Both files are put in the cache before the control exists, so each link resolves at once and
    // the test needs no polling.
    QFile movieFile(cacheFile(movie));
    ASSERT_TRUE(movieFile.open(QIODevice::WriteOnly));
    movieFile.write("FWS");
    // Closing writes out the buffered bytes, so the control finds a complete file when build()
    // looks for it.
    movieFile.close();
    const QImage blocks(qv::test::fixturePath(QStringLiteral("pictures/blocks.png")));
    // A Qt without a GIF writer returns false from the first save. The BMP data then goes under
    // the .GIF name, and the picture has to be loaded by its content instead of its ending.
    ASSERT_TRUE(blocks.save(cacheFile(picture), "GIF") || blocks.save(cacheFile(picture), "BMP"));
    xfFieldModel* field = addField(QStringLiteral("PIC"), 35, movie, 20, 6);
    build();
    auto* image = control<xfStaticImageControl>(QStringLiteral("PIC"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetShown(), Shown::Movie);
    EXPECT_TRUE(image->IsShowingMovie());
    EXPECT_FALSE(image->isVisible());
    // While a movie is set, the context menu and the click both answer 0, the result for an event
    // that was not handled.
    EXPECT_EQ(image->ShowContextMenu(10, 10), 0);
    EXPECT_EQ(image->OnLButtonUp(10, 10), 0);
    field->SetValue(picture, false);
    // The value was set with false as its second argument, so the test does not count on the model
    // telling the control; it asks for the reload itself.
    image->UpdateView();
    EXPECT_FALSE(image->IsShowingMovie());
    EXPECT_EQ(image->GetShown(), Shown::Picture);
    EXPECT_TRUE(image->isVisible());
}

TEST_F(PictureControlsTest, AClickOpensTheLinkWhateverOpeningDid)
{
    addField(QStringLiteral("WEB"), 35, QStringLiteral("http://www.example.com/logo.gif"));
    build();
    auto* image = control<xfStaticImageControl>(QStringLiteral("WEB"));
    ASSERT_NE(image, nullptr);
    // The recorder now answers 0 for an open that did not succeed. The click must still return 1,
    // so its result means that the click was taken and not that the object opened.
    helpers.opens = 0;
    // The mouse handlers take global coordinates, so points inside a control are mapped before
    // they are passed on.
    const QPoint centre = image->mapToGlobal(image->rect().center());
    EXPECT_EQ(image->OnLButtonUp(centre.x(), centre.y()), 1);
    EXPECT_EQ(helpers.opened, QStringList{QStringLiteral("http://www.example.com/logo.gif")});
}

TEST_F(PictureControlsTest, AnIconCodeRunsTheCommandItStandsFor)
{
    // The command built below assigns to a field called DEST, so that field has to exist in the
    // same format as the icons.
    xfFieldModel* target = addField(QStringLiteral("DEST"), 2, QString());
    addField(QStringLiteral("ICONS"), 35, QStringLiteral("#0001;#0002"));
    // Stands in for the lookup of an icon's command. For code "#0001" it yields the expression
    // "DEST=#0001" and no removal, so the target's value shows afterwards which icon was taken as
    // clicked.
    xfSetIconCodeCommandSource([](xfFieldModel&, const QString& code, QString& expression, QString& removal) {
        expression = QStringLiteral("DEST=%1").arg(code);
        removal.clear();
        return true;
    });
    int enters = 0;
    // The factory is replaced before build(), because that is when the controls are made. The
    // registration is shared by later tests too, so the plain control is registered again at the
    // end.
    xfRegisterFieldControl(xfControlClass::StaticImage, [&enters](xfFieldModel&) -> std::unique_ptr<xfFieldViewport> {
        // Counts the enters without calling the base class, so nothing is really submitted. A
        // local class cannot use the variables of the function around it, so the counter comes in
        // by reference through the constructor.
        class Counting : public xfStaticImageControl
        {
        public:
            explicit Counting(int& n)
                : m_n(n)
            {
            }
            int SubmitEnter() override { return ++m_n; }
            int& m_n;
        };
        return std::make_unique<Counting>(enters);
    });
    build();
    auto* image = control<xfStaticImageControl>(QStringLiteral("ICONS"));
    ASSERT_NE(image, nullptr);
    // The first icon of the strip starts at the control's left edge.
    const QPoint first = image->mapToGlobal(QPoint(4, image->height() / 2));
    // Four pixels from the left edge is inside the first icon, so the target must receive "#0001";
    // a wrong hit test would leave "#0002" or no value.
    EXPECT_EQ(image->OnLButtonUp(first.x(), first.y()), 1);
    EXPECT_EQ(target->GetValue(), QStringLiteral("#0001"));
    EXPECT_EQ(enters, 1);
    // An icon code runs its command and submits; it must not also be passed on as an object to
    // open.
    EXPECT_TRUE(helpers.opened.isEmpty());
    // The command source is shared state like the factory, so it is emptied again once the click
    // has been checked.
    xfSetIconCodeCommandSource({});
    xfRegisterFieldControl(xfControlClass::StaticImage, [](xfFieldModel&) -> std::unique_ptr<xfFieldViewport> {
        return std::make_unique<xfStaticImageControl>();
    });
}

TEST_F(PictureControlsTest, EachIconOfAStripHasItsOwnTip)
{
    // The descriptions are the image texts of the format: the first code
    // and the third have one (host text, shown as written), the second none.
    format.m_imageTexts.insert(QStringLiteral("#0001"), QStringLiteral("Confermato"));
    // An entry with empty text is not the same as no entry: the code is known, yet its icon must
    // give no tip.
    format.m_imageTexts.insert(QStringLiteral("#0002"), QString());
    addField(QStringLiteral("ICONS"), 35, QStringLiteral("#0001;#0002;#0003"));
    build();
    auto* image = control<xfStaticImageControl>(QStringLiteral("ICONS"));
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->GetShown(), xfStaticImageControl::Shown::IconCodes);
    // This text arrives after build() with no refresh, so it is met below only if tips are looked
    // up when asked for and not kept from the time the strip was built.
    format.m_imageTexts.insert(QStringLiteral("#0003"), QStringLiteral("<b>Attenzione</b>"));
    // The tips met from left to right across the strip, each once.
    QStringList met;
    // Steps pixel by pixel along the middle of the strip. Empty answers are skipped and a tip is
    // added only when it differs from the last one, so an icon many pixels wide counts once and
    // the silent second icon leaves no entry.
    for (int x = 0; x < image->width(); ++x) {
        const QString tip = image->TipAt(image->mapToGlobal(QPoint(x, image->height() / 2)));
        if (!tip.isEmpty() && (met.isEmpty() || met.last() != tip))
            met << tip;
    }
    // Qt draws tool tips that look like markup as rich text. The host text with its tags is
    // therefore expected in the form xfPlainToolTip() gives it, so that the tags appear as
    // written.
    EXPECT_EQ(met, (QStringList{QStringLiteral("Confermato"), xfPlainToolTip(QStringLiteral("<b>Attenzione</b>"))}));

    // The tip the user sees is the one of the icon under the pointer.
    const QPoint first(4, image->height() / 2);
    // A help event carries the same point twice, in widget and in global coordinates; the two must
    // agree for the tip to belong to the icon under the pointer.
    QHelpEvent help(QEvent::ToolTip, first, image->mapToGlobal(first));
    QApplication::sendEvent(image, &help);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Confermato"));
    // The tool tip is shared by the whole application, so it is hidden here to keep it out of
    // later tests.
    QToolTip::hideText();
}

TEST_F(PictureControlsTest, TheImageButtonShowsTheHandOnlyInsideAfterAMove)
{
    addField(QStringLiteral("BTN"), 49, QStringLiteral("*50;1"));
    build();
    auto* button = control<xfStaticBtnImageControl>(QStringLiteral("BTN"));
    ASSERT_NE(button, nullptr);
    const QPoint inside = button->mapToGlobal(button->rect().center());
    // The point (width, height) is one past the last pixel on both axes and still counts as
    // inside. A plain QRect::contains() on the widget's rectangle would refuse it.
    const QPoint edge = button->mapToGlobal(QPoint(button->width(), button->height()));
    const QPoint outside = button->mapToGlobal(QPoint(button->width() + 5, 0));
    EXPECT_TRUE(button->IsPointInClient(edge));
    EXPECT_FALSE(button->IsPointInClient(outside));
    // The first move only starts tracking the hover.
    button->OnMouseMove(0, inside.x(), inside.y());
    EXPECT_TRUE(button->IsMouseTracked());
    // The hand is set from the second move on, so one move is not enough to test the cursor.
    EXPECT_NE(button->cursor().shape(), Qt::PointingHandCursor);
    button->OnMouseMove(0, inside.x(), inside.y());
    EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
    // Moving out while the hover is tracked gives the arrow back straight away, without waiting
    // for the leave event.
    button->OnMouseMove(0, outside.x(), outside.y());
    EXPECT_EQ(button->cursor().shape(), Qt::ArrowCursor);
    button->OnMouseLeave();
    EXPECT_FALSE(button->IsMouseTracked());
}

// --- frames and hyperlinks ------------------------------------------------------------

TEST_F(PictureControlsTest, AFrameShowsOnlyWithItsWrittenFormat)
{
    addField(QStringLiteral("BOX"), 38, QString(), 30, 5);
    build();
    auto* frame = control<xfStaticFrameControl>(QStringLiteral("BOX"));
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    // Visibility depends on the format's name being in this list. The frame's own ShowViewport()
    // is called afterwards so that the rule is applied again.
    format.m_answerFormats.clear();
    frame->ShowViewport();
    EXPECT_FALSE(frame->isVisible());
}

TEST_F(PictureControlsTest, AHyperlinkIsBlueRedUnderTheMouseAndPurpleOnceOpened)
{
    addField(QStringLiteral("LINK"), 36, QStringLiteral("www.example.com"));
    addField(QStringLiteral("EMPTY"), 36, QString());
    build();
    auto* link = control<xfStaticHyperlink>(QStringLiteral("LINK"));
    auto* empty = control<xfStaticHyperlink>(QStringLiteral("EMPTY"));
    ASSERT_TRUE(link && empty);
    // ComputeColors() fills in both colours; the background is passed because the call needs it
    // and is then dropped.
    const auto colours = [](xfStaticHyperlink* l) {
        QColor text;
        QColor back;
        l->ComputeColors(text, back);
        return text;
    };
    EXPECT_EQ(colours(link), xfStaticHyperlink::LinkColor());
    const QPoint inside = link->mapToGlobal(link->rect().center());
    // For the colour one move is enough, unlike the cursor, which is checked after a second move.
    link->OnMouseMove(0, inside.x(), inside.y());
    EXPECT_EQ(colours(link), xfStaticHyperlink::HoverColor());
    link->OnMouseMove(0, inside.x(), inside.y());
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    link->OnMouseLeave();
    EXPECT_EQ(colours(link), xfStaticHyperlink::LinkColor());
    // The mouse has already left, so the colour checked after this click is the visited one with
    // no hover colour over it.
    EXPECT_EQ(link->OnLButtonUp(inside.x(), inside.y()), 1);
    EXPECT_EQ(helpers.opened, QStringList{QStringLiteral("www.example.com")});
    EXPECT_EQ(colours(link), xfStaticHyperlink::VisitedColor());
    // Drawn: the underline of the link's colour under the text.
    const QImage shot = link->grab().toImage();
    // Two pixels from the left edge is under the start of the text, so the sample does not depend
    // on how long the underline is.
    EXPECT_EQ(QColor(shot.pixel(2, link->height() - 4)), xfStaticHyperlink::VisitedColor());
    // An empty link never shows the hand.
    const QPoint emptyInside = empty->mapToGlobal(empty->rect().center());
    // Two moves are made because even a link with text shows the hand only on the second; after a
    // single move the check would pass for the wrong reason.
    empty->OnMouseMove(0, emptyInside.x(), emptyInside.y());
    empty->OnMouseMove(0, emptyInside.x(), emptyInside.y());
    EXPECT_FALSE(empty->IsPointOnLink(emptyInside));
    EXPECT_NE(empty->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(PictureControlsTest, AProtectedLinkIsUnderlinedInTheOptionsBarColourAndIgnoresClicks)
{
    xfFieldModel* field = addField(QStringLiteral("LINK"), 36, QStringLiteral("www.example.com"));
    // The protect flag goes on the field before the control is built, so the control has it from
    // the beginning.
    field->SetDisplayFlag(xfBaseModel::DspPR, true);
    build();
    auto* link = control<xfStaticHyperlink>(QStringLiteral("LINK"));
    ASSERT_NE(link, nullptr);
    const QPoint inside = link->mapToGlobal(link->rect().center());
    EXPECT_EQ(link->OnLButtonUp(inside.x(), inside.y()), 0);
    EXPECT_TRUE(helpers.opened.isEmpty());
    const xfDrawingStyle* style = m_env->GetDrawingStyle();
    ASSERT_NE(style, nullptr);
    const quint32 bar = style->GetOptionsBarColor();
    // The packed colour keeps red in the lowest byte, then green, then blue: 0x00C08040 unpacks to
    // red 64, green 128, blue 192.
    EXPECT_EQ(link->UnderlineColor(), QColor(int(bar & 0xFF), int((bar >> 8) & 0xFF), int((bar >> 16) & 0xFF)));
}

TEST_F(PictureControlsTest, AHighIntensityLinkTakesTheStylesPair)
{
    xfFieldModel* field = addField(QStringLiteral("LINK"), 36, QStringLiteral("www.example.com"));
    field->AddAttribute(std::make_unique<xfAttribute>(2041, QStringLiteral("R(HI)")));
    build();
    auto* link = control<xfStaticHyperlink>(QStringLiteral("LINK"));
    ASSERT_NE(link, nullptr);
    QColor text;
    QColor back;
    link->ComputeColors(text, back);
    // The expected pair starts from the field's own colours and is changed in place by the
    // control's conditioning. Comparing with it shows that the link's usual blue is not laid over
    // a highlighted field.
    quint32 t = field->GetTextColor();
    quint32 b = field->GetBackColor();
    link->ApplyConditionedColors(t, b);
    EXPECT_EQ(text, QColor(int(t & 0xFF), int((t >> 8) & 0xFF), int((t >> 16) & 0xFF)));
    EXPECT_EQ(back, QColor(int(b & 0xFF), int((b >> 8) & 0xFF), int((b >> 16) & 0xFF)));
    // Hovering does not change it.
    const QPoint inside = link->mapToGlobal(link->rect().center());
    // One move is all an ordinary link needs to turn to its hover colour, so the hover is in force
    // when the colours are read again.
    link->OnMouseMove(0, inside.x(), inside.y());
    QColor hovered;
    link->ComputeColors(hovered, back);
    EXPECT_EQ(hovered, text);
}

TEST(HyperlinkUnderline, TheLengthIsTheAverageCharacterWidthTimesTheCharacters)
{
    EXPECT_EQ(xfStaticHyperlink::WidthSample().size(), 61);
    // The sample's width is divided by its 61 characters first, in whole numbers, and then
    // multiplied: 427 / 61 is 7, times 10 characters is 70. The next case depends on that order,
    // since 60 / 61 is already 0, whereas multiplying first would give 9.
    EXPECT_EQ(xfStaticHyperlink::UnderlineLength(427, 10), 70);
    EXPECT_EQ(xfStaticHyperlink::UnderlineLength(60, 10), 0);
    EXPECT_EQ(xfStaticHyperlink::UnderlineLength(427, 0), 0);
}

// --- the ticker -----------------------------------------------------------------------

TEST_F(PictureControlsTest, APlainValueScrollsAsOnePieceInTheFieldsColours)
{
    addField(QStringLiteral("NEWS"), 46, QStringLiteral("Chiusura per inventario"), 40);
    build();
    auto* ticker = control<xfStaticScroll>(QStringLiteral("NEWS"));
    ASSERT_NE(ticker, nullptr);
    // From the start, still: a loaded machine may have ticked while the
    // screen was built.
    ticker->RestartTicker(true);
    // With the timer stopped after the restart, only the test's own Tick() calls move the text,
    // and positions can be compared exactly.
    ticker->GetTimer().stop();
    ASSERT_EQ(ticker->GetPieces().size(), 1u);
    const xfTextFrame& piece = *ticker->GetPieces().front();
    EXPECT_TRUE(piece.m_link.isEmpty());
    EXPECT_TRUE(piece.m_textColour.isEmpty());
    // Left plus width is one past the last inner pixel, where QRect::right() would be one less. A
    // piece starting there is just out of sight and enters with the first tick.
    const int right = ticker->GetInnerRect().left() + ticker->GetInnerRect().width();
    ASSERT_EQ(piece.m_positions, std::vector<int>{right});
    for (int i = 0; i < 5; ++i)
        ticker->Tick();
    // Five ticks moved the piece from `right` to `right - 5`, one pixel to the left per tick. The
    // reference taken earlier sees the new position because ticking updates the same piece.
    EXPECT_EQ(piece.m_positions, std::vector<int>{right - 5});
}

TEST_F(PictureControlsTest, TwoAnchorsScrollOnlyTheirTextsTenPixelsApartThenTheFirstAgain)
{
    // Text outside the anchors is dropped, so the words before, between and after them must not
    // become pieces. The second anchor writes its colour in lower case and leaves out the
    // background on purpose.
    addField(QStringLiteral("NEWS"), 46,
             QStringLiteral("prima <A HREF=\"www.x\" tc=\"RED\" bc=\"YLW\">Uno</A> in mezzo "
                            "<A HREF=\"http://y\" tc=\"red\">Due</A> dopo"),
             40);
    build();
    auto* ticker = control<xfStaticScroll>(QStringLiteral("NEWS"));
    ASSERT_NE(ticker, nullptr);
    // From the start, still: a loaded machine may have ticked while the
    // screen was built.
    ticker->RestartTicker(true);
    ticker->GetTimer().stop();
    const auto& pieces = ticker->GetPieces();
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0]->m_text, QStringLiteral("Uno"));
    EXPECT_EQ(pieces[1]->m_text, QStringLiteral("Due"));
    EXPECT_EQ(pieces[0]->m_link, QStringLiteral("HTTP://www.x"));
    EXPECT_EQ(pieces[1]->m_link, QStringLiteral("http://y"));
    // Named colours: exact names only.
    QColor colour;
    EXPECT_TRUE(xfStaticScroll::TextColourOf(pieces[0]->m_textColour, colour));
    EXPECT_EQ(colour, QColor(255, 0, 0));
    EXPECT_TRUE(xfStaticScroll::BackColourOf(pieces[0]->m_backColour, colour));
    EXPECT_EQ(colour, QColor(255, 255, 221));
    // The lower-case "red" is kept in the piece but matches no colour name, so the lookup reports
    // failure.
    EXPECT_FALSE(xfStaticScroll::TextColourOf(pieces[1]->m_textColour, colour));

    const int right = ticker->GetInnerRect().left() + ticker->GetInnerRect().width();
    const int first = pieces[0]->m_width;
    // The second piece enters once the first has moved its width and 10
    // pixels more.
    int ticks = 0;
    // The limit ends the loop if the second piece never enters, so a broken ticker fails the next
    // assertion instead of hanging the test. The count runs on into the second loop, which
    // therefore has a higher limit.
    while (ticker->GetOrder().size() < 2 && ticks < 1000) {
        ticker->Tick();
        ++ticks;
    }
    // The order lists the pieces by index as they entered the strip.
    ASSERT_EQ(ticker->GetOrder(), (std::vector<int>{0, 1}));
    // The next piece enters once the distance has passed the gap, hence the extra pixel. With a
    // gap of 10 and a first piece 30 pixels wide, the first has moved 41 pixels: its right end is
    // 11 pixels from the edge where the second starts.
    EXPECT_EQ(pieces[1]->m_positions.front() - (pieces[0]->m_positions.front() + first), xfStaticScroll::kGap + 1);
    EXPECT_EQ(pieces[1]->m_positions.front(), right);
    // Then the first comes again.
    while (ticker->GetOrder().size() < 3 && ticks < 2000) {
        ticker->Tick();
        ++ticks;
    }
    EXPECT_EQ(ticker->GetOrder().back(), 0);

    // Drawn: red on light yellow where the first piece is.
    ticker->show();
    const QImage shot = ticker->grab().toImage();
    bool red = false;
    bool yellow = false;
    for (int x = 0; x < shot.width(); ++x)
        for (int y = 0; y < shot.height(); ++y) {
            const QColor c(shot.pixel(x, y));
            // Glyph edges may be blended with the background, so red is matched by range. The
            // background is a flat fill and is compared exactly.
            red = red || (c.red() > 200 && c.green() < 90 && c.blue() < 90);
            yellow = yellow || c == QColor(255, 255, 221);
        }
    EXPECT_TRUE(red);
    EXPECT_TRUE(yellow);
}

TEST_F(PictureControlsTest, TheMouseOnAPieceStopsTheTickerAndAClickOpensItsLink)
{
    addField(QStringLiteral("NEWS"), 46, QStringLiteral("<A HREF=\"www.x\">Notizia importante</A>"), 40);
    build();
    auto* ticker = control<xfStaticScroll>(QStringLiteral("NEWS"));
    ASSERT_NE(ticker, nullptr);
    ASSERT_TRUE(ticker->IsRunning());
    // Bring the piece into the field.
    ticker->GetTimer().stop();
    // The timer is held while the piece is moved by hand. Ticks during build() may already have
    // moved it, so its position is read afterwards and not worked out from the count.
    for (int i = 0; i < 100; ++i)
        ticker->Tick();
    // The ticker has to be running again before the hover, or the check that the mouse stopped it
    // would prove nothing.
    ticker->GetTimer().start();
    const xfTextFrame& piece = *ticker->GetPieces().front();
    // Three pixels past the piece's left edge is on its text. The position cannot change before
    // the move, because the timer fires only from the event loop and the test does not return to
    // it.
    const QPoint on(piece.m_positions.front() + 3, ticker->height() / 2);
    const QPoint global = ticker->mapToGlobal(on);
    ticker->OnMouseMove(0, global.x(), global.y());
    EXPECT_FALSE(ticker->IsRunning());
    EXPECT_EQ(ticker->GetHoveredPiece(), 0);
    EXPECT_EQ(ticker->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(ticker->OnLButtonUp(global.x(), global.y()), 1);
    EXPECT_EQ(helpers.opened, QStringList{QStringLiteral("HTTP://www.x")});
    ticker->OnMouseLeave();
    // Leaving restarts the scrolling with its normal period, so a pause must not alter the timer's
    // interval.
    EXPECT_TRUE(ticker->IsRunning());
    EXPECT_EQ(ticker->GetTimer().interval(), xfStaticScroll::kPeriod);
}

TEST_F(PictureControlsTest, TheSizeAttributeSetsTheTickersWidthInCharacters)
{
    xfFieldModel* wide = addField(QStringLiteral("WIDE"), 46, QStringLiteral("Notizia"), 10);
    // The attribute asks for 20 characters while the field itself is 10 wide, so the result shows
    // which of the two wins. Its keys are written in different cases, "w" and "H".
    wide->AddAttribute(std::make_unique<xfAttribute>(2203, QStringLiteral("R(w:20;H:1)")));
    build();
    auto* ticker = control<xfStaticScroll>(QStringLiteral("WIDE"));
    ASSERT_NE(ticker, nullptr);
    // This is the same whole-number average as for the underline: a sample 427 pixels wide gives 7
    // per character and a ticker 140 pixels wide.
    const int charWidth = QFontMetrics(ticker->font()).horizontalAdvance(xfStaticHyperlink::WidthSample()) / 61;
    EXPECT_EQ(ticker->width(), 20 * charWidth);
}

} // namespace
