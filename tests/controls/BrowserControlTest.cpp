// The browser pane and the browser field, offscreen on the fixed screen and
// font: which navigations stay inside, which go to the desktop, copy and
// select all, the field's address rules and its menu.
#include "common/TestSupport.h"
#include "common/UiTestForm.h"
#include "common/UiTestSupport.h"
#include "controls/xfFieldController.h"
#include "controls/xfStaticBrowserControl.h"
#include "environment/EnvTestSupport.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfSessionConfig.h"
#include "foundation/ui/CInternetExplorerWrapper.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "views/xfFormatViewport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Drives a browser pane and a browser field as real offscreen widgets and reads back the address,
// the page text and the links handed out. Both fixtures install their own link opener in SetUp and
// put nullptr back in TearDown, so a clicked link is answered by the test. The pane tests write
// this page to a fresh folder, navigate to it and click; the field tests put a value in a model
// field, run the data exchange and then show the control. The link texts are unique within the
// page because clickLink finds a link by its text.
const char* const kPage =
    "<html><body><p>Prima riga</p>"
    "<p><a href=\"https://www.example.com/novita\">Novita</a></p>"
    "<p><a href=\"mailto:assistenza@example.com\">Posta</a></p>"
    "<p><a href=\"file:///etc/passwd\">Locale</a></p>"
    "<p><a href=\"javascript:alert(1)\">Script</a></p>"
    "<p><a href=\"altra.html\">Altra</a></p>"
    "</body></html>";

// The pane sits in a shown host window because clickLink turns text positions into mouse
// positions. The page and the target of its relative link are both real files, so a link that does
// not load cannot be explained by a missing target.
class BrowserPaneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qv::test::fixedTestFont();
        folder = qv::test::freshFolder(QStringLiteral("pages"));
        ASSERT_TRUE(qv::test::writeFile(folder + QStringLiteral("/pagina.html"), kPage));
        ASSERT_TRUE(qv::test::writeFile(folder + QStringLiteral("/altra.html"), "<p>Altra pagina</p>"));
        // The lambda keeps `this`, so TearDown has to remove it before the fixture is destroyed.
        // Returning true reports the link as opened.
        xfSetBrowserLinkOpener([this](const QUrl& url) {
            opened << url.toString();
            return true;
        });
        host = std::make_unique<QWidget>();
        host->setGeometry(0, 0, 500, 400);
        // Created with the host as its parent; the fixture keeps a plain pointer and leaves
        // deletion to the host.
        wrapper = new CInternetExplorerWrapper(host.get());
        ASSERT_TRUE(wrapper->Create(host.get(), QRect(10, 10, 400, 300), true));
        host->show();
        // Clicks are aimed at laid-out text, so the window must be on the screen before a test
        // body starts.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    }
    void TearDown() override
    {
        // Removed first, so that nothing that happens while the widgets are destroyed can reach
        // `opened`.
        xfSetBrowserLinkOpener(nullptr);
        host.reset();
    }
    // Goes through QUrl so that the text has the same form as the address the wrapper reports, and
    // the two can be compared as strings.
    QString pageUrl() const { return QUrl::fromLocalFile(folder + QStringLiteral("/pagina.html")).toString(); }
    // A real click on the link whose text is `text`.
    void clickLink(const QString& text)
    {
        xfBrowserPane* pane = wrapper->GetBrowser();
        const QTextCursor found = pane->document()->find(text);
        // A fatal assertion leaves only this helper, not the calling test, whose own checks still
        // run afterwards.
        ASSERT_FALSE(found.isNull()) << text.toStdString();
        QTextCursor at(pane->document());
        // One character into the match: for "Novita" the cursor stands between "N" and "o", so the
        // point lies within the link and not on its left edge.
        at.setPosition(found.selectionStart() + 1);
        const QPoint point = pane->cursorRect(at).center();
        // cursorRect gives viewport coordinates, so the click must go to the viewport and not to
        // the pane.
        QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, point);
        QApplication::processEvents();
    }

    QString folder;
    // Addresses given to the opener, in click order. A test that clicks several links clears it
    // between them.
    QStringList opened;
    std::unique_ptr<QWidget> host;
    CInternetExplorerWrapper* wrapper = nullptr;
};

TEST_F(BrowserPaneTest, StartsBlankAndTheFirstNavigationStaysInside)
{
    EXPECT_EQ(wrapper->GetStartUrl(), QStringLiteral("about:blank"));
    EXPECT_TRUE(wrapper->GetCurrentUrl().isEmpty());
    // Switched on before the first navigation, so the empty `opened` below shows that Navigate
    // itself is not treated as a clicked link.
    wrapper->SetOpenLinksOutside(true);
    wrapper->Navigate(pageUrl());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(wrapper->GetCurrentUrl(), pageUrl());
    EXPECT_TRUE(wrapper->GetBrowser()->toPlainText().contains(QStringLiteral("Prima riga")));
}

// After the page completed, a click on a link goes to the desktop only for
// http, https and mailto; the pane keeps its page whatever the link.
TEST_F(BrowserPaneTest, LinksClickedAfterThePageOpenOutsideOnlyForSafeSchemes)
{
    wrapper->SetOpenLinksOutside(true);
    wrapper->Navigate(pageUrl());
    const QString page = wrapper->GetBrowser()->toPlainText();
    struct Case {
        const char* link;
        const char* opens; // null: nothing opens
    } const cases[] = {
        {"Novita", "https://www.example.com/novita"},
        {"Posta", "mailto:assistenza@example.com"},
        {"Locale", nullptr},
        {"Script", nullptr},
        {"Altra", nullptr},
    };
    // All five clicks use the same loaded page, which works only because each one leaves that page
    // in place.
    for (const Case& c : cases) {
        opened.clear();
        clickLink(QLatin1String(c.link));
        // Compares whole lists, so a link opened twice fails as well as one that was not opened; a
        // null `opens` expects an empty list.
        EXPECT_EQ(opened, c.opens ? QStringList{QLatin1String(c.opens)} : QStringList()) << c.link;
        EXPECT_EQ(wrapper->GetBrowser()->toPlainText(), page) << c.link;
        EXPECT_EQ(wrapper->GetCurrentUrl(), pageUrl()) << c.link;
    }
}

// The same "Altra" link that is refused when links open outside replaces the page here, where the
// option is left at its default.
TEST_F(BrowserPaneTest, WithoutOpenLinksOutsideALinkLoadsInsideThePane)
{
    wrapper->Navigate(pageUrl());
    clickLink(QStringLiteral("Altra"));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(wrapper->GetBrowser()->toPlainText().trimmed(), QStringLiteral("Altra pagina"));
}

TEST_F(BrowserPaneTest, CtrlCCopiesTheSelectionAndSelectAllTakesThePage)
{
    wrapper->Navigate(pageUrl());
    xfBrowserPane* pane = wrapper->GetBrowser();
    wrapper->SelectAll();
    // selectedText separates paragraphs with U+2029 while toPlainText uses a newline, so one is
    // converted before comparing.
    EXPECT_EQ(pane->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')),
              pane->toPlainText());
    // A selection made by the user, copied with the keys.
    QTextCursor first(pane->document()->firstBlock());
    first.select(QTextCursor::BlockUnderCursor);
    pane->setTextCursor(first);
    pane->setFocus();
    // Emptied so that text left from an earlier copy cannot satisfy the check.
    QApplication::clipboard()->clear();
    QTest::keyClick(pane, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().trimmed(), QStringLiteral("Prima riga"));
}

// --- the browser field -----------------------------------------------------------------

class BrowserFieldTest : public qv::test::EnvironmentTest
{
protected:
    // The control is created by the viewport from the model, so the order is fixed: environment,
    // format with its field, viewport, and only then the search for the control.
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        qv::test::fixedTestFont();
        // The session configuration lives outside the fixture; a default one keeps settings of an
        // earlier test out.
        xfCurrentSessionConfig() = xfSessionConfig();
        xfInstallFieldController();
        // Addresses that refuse at once: nothing here reaches a network.
        m_env->SetHost(QStringLiteral("127.0.0.1"));
        m_env->SetPort(1);
        host = std::make_unique<QWidget>();
        host->setGeometry(0, 0, 800, 600);
        qv::test::setUpScreenFormat(format, QStringLiteral("FMT"));
        // Names the format as part of the answer. Without this entry the control stays hidden and
        // does not navigate.
        format.m_answerFormats << QStringLiteral("FMT");
        auto f = std::make_unique<xfFieldModel>(QStringLiteral("PAGE"), QLatin1Char('A'));
        f->DefW().m_XPos = 2;
        f->DefW().m_YPos = 2;
        f->DefW().m_Width = 40;
        f->DefW().m_Height = 8;
        f->DefW().m_Length = 200;
        f->DefW().m_ControlType = 57;
        // Taken before release() empties the unique_ptr; the tests use it to change the value
        // later.
        field = f.get();
        format.AddMember(f.release());
        viewport = std::make_unique<xfFormatViewport>();
        viewport->Create(host.get(), nullptr);
        viewport->SetModel(&format);
        viewport->OnInitialUpdate();
        // Searched after OnInitialUpdate, when the viewport has built its controls.
        browser = host->findChild<xfStaticBrowserControl*>();
        ASSERT_NE(browser, nullptr);
        xfSetBrowserLinkOpener([](const QUrl&) { return true; });
    }
    void TearDown() override
    {
        xfSetBrowserLinkOpener(nullptr);
        // The viewport goes before the host it was created in and while `format`, whose address it
        // was given, still exists. The base fixture is taken down last, mirroring SetUp.
        viewport.reset();
        host.reset();
        EnvironmentTest::TearDown();
    }
    // An answer with `value` in the field: the request before it (when
    // `request`), the load, then the field shown.
    void answer(const QString& value, bool request = true)
    {
        field->SetValue(value, false);
        // Exchange 1 stands for the request and exchange 0 for the load. Leaving out the first
        // imitates a value that changes with no request in between.
        if (request)
            browser->DoDataExchange(1);
        browser->DoDataExchange(0);
        browser->ShowViewport();
    }

    xfFormatModel format;
    xfFieldModel* field = nullptr;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<xfFormatViewport> viewport;
    xfStaticBrowserControl* browser = nullptr;
};

TEST_F(BrowserFieldTest, TheAddressOfAValue)
{
    struct Case {
        const char* value;
        int ssl;
        const char* address;
    } const cases[] = {
        {"", 0, "about:blank"},
        {"/quovane400/doc/info.html", 0, "http://127.0.0.1:1/quovane400/doc/info.html"},
        {"/x", 1, "https://127.0.0.1:1/x"},
        {"https://127.0.0.1:2/a", 0, "https://127.0.0.1:2/a"},
    };
    for (const Case& c : cases) {
        // Set before the answer, since the address is put together from the environment's current
        // settings.
        m_env->SetSSL(c.ssl);
        answer(QLatin1String(c.value));
        EXPECT_EQ(browser->GetAddress(), QLatin1String(c.address)) << c.value;
    }
}

TEST_F(BrowserFieldTest, AnAddressIsNavigatedOnceAndAChangeWaitsForTheNextRequest)
{
    answer(QString());
    EXPECT_TRUE(browser->IsNavigated());
    EXPECT_EQ(browser->GetStartUrl(), QStringLiteral("about:blank"));
    // The same address again: nothing is loaded.
    browser->GetBrowser()->setPlainText(QStringLiteral("marked"));
    answer(QString());
    EXPECT_EQ(browser->GetBrowser()->toPlainText(), QStringLiteral("marked"));

    // A new address with its request is navigated, which uses the request up.
    answer(QStringLiteral("https://127.0.0.1:2/a"));
    EXPECT_EQ(browser->GetStartUrl(), QStringLiteral("https://127.0.0.1:2/a"));
    // A changed address without a request between: recorded, not navigated.
    answer(QStringLiteral("https://127.0.0.1:2/b"), false);
    EXPECT_FALSE(browser->IsNavigated());
    // The start address still names the page last navigated to, /a, although the field already
    // holds /b.
    EXPECT_EQ(browser->GetStartUrl(), QStringLiteral("https://127.0.0.1:2/a"));
    // Asking directly does not help either: the request has been used up by /a.
    browser->NavigateToAddress();
    EXPECT_FALSE(browser->IsNavigated());
    // The next request arms it.
    browser->DoDataExchange(1);
    // No second load is needed, because /b was recorded by the previous answer.
    browser->ShowViewport();
    EXPECT_TRUE(browser->IsNavigated());
    EXPECT_EQ(browser->GetStartUrl(), QStringLiteral("https://127.0.0.1:2/b"));
}

// Without a gateway session an MHTML address is handed to the pane itself.
TEST_F(BrowserFieldTest, AnMhtmlAddressWithoutASessionIsNotDownloaded)
{
    // The mixed-case ending must come back unchanged in the start address.
    answer(QStringLiteral("https://127.0.0.1:2/guida.MhT"));
    EXPECT_TRUE(browser->GetDownloadedFile().isEmpty());
    EXPECT_EQ(browser->GetStartUrl(), QStringLiteral("https://127.0.0.1:2/guida.MhT"));
}

TEST_F(BrowserFieldTest, AFieldNotWrittenOrNotDisplayedIsHiddenAndNotNavigated)
{
    // A child of a hidden window never counts as visible, so without this the later visibility
    // check could not succeed.
    host->show();
    format.m_answerFormats.clear();
    answer(QStringLiteral("https://127.0.0.1:2/c"));
    EXPECT_FALSE(browser->isVisible());
    EXPECT_FALSE(browser->IsNavigated());
    format.m_answerFormats << QStringLiteral("FMT");
    // Showing is enough here: the request made in answer() was not used while the field was
    // hidden, so it still allows the navigation.
    browser->ShowViewport();
    EXPECT_TRUE(browser->isVisible());
    EXPECT_TRUE(browser->IsNavigated());
}

TEST_F(BrowserFieldTest, TheMenuHasCopyASeparatorAndSelectAll)
{
    std::unique_ptr<QMenu> menu = browser->BuildBrowserMenu();
    const QList<QAction*> actions = menu->actions();
    // Fatal, because the checks below index into the list.
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->data().toInt(), int(xfStaticBrowserControl::CmdCopy));
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2]->data().toInt(), int(xfStaticBrowserControl::CmdSelectAll));
    answer(QString());
    browser->GetBrowser()->setPlainText(QStringLiteral("tutto"));
    // The menu was built before this text was set, so the action must work on what the pane holds
    // when it is triggered.
    actions[2]->trigger();
    EXPECT_EQ(browser->GetBrowser()->textCursor().selectedText(), QStringLiteral("tutto"));
}

TEST_F(BrowserFieldTest, CredentialsBelongToTheGatewaysOwnSchemeHostAndPort)
{
    struct Case {
        const char* url;
        int ssl;
        bool own;
    } const cases[] = {
        {"http://127.0.0.1:1/x.mht", 0, true},
        {"HTTP://127.0.0.1:1/X.MHT", 0, true},
        {"http://127.0.0.1:2/x.mht", 0, false},
        {"http://127.0.0.1/x.mht", 0, false},
        {"https://127.0.0.1:1/x.mht", 0, false},
        {"https://127.0.0.1:1/x.mht", 1, true},
        {"http://localhost:1/x.mht", 0, false},
        {"http://127.0.0.1.evil:1/x.mht", 0, false},
    };
    for (const Case& c : cases) {
        // The same https address is foreign with ssl 0 and the gateway's own with ssl 1, so the
        // setting must be made before the question is asked.
        m_env->SetSSL(c.ssl);
        EXPECT_EQ(xfStaticBrowserControl::IsGatewayAddress(QUrl(QLatin1String(c.url))), c.own) << c.url;
    }
}

} // namespace
