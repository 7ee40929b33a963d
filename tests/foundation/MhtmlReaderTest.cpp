// The MHTML reader: the root HTML part in its character set, the other
// parts by absolute address and by content id, transfer encodings, nested
// parts, and the limits that refuse a file.
#include "foundation/xfMhtmlReader.h"

#include <gtest/gtest.h>

namespace {

// The GIF comes first, so only the start parameter makes the second part the root. The boundary
// sits on a folded header line, the base64 data is broken over two lines, and the "--b1" in the
// epilogue does not begin a line and so is no delimiter.
const QByteArray kCidPage =
    "MIME-Version: 1.0\r\n"
    "Content-Type: multipart/related;\r\n boundary=\"b1\"; start=\"<root@x>\"\r\n\r\n"
    "preamble\r\n"
    "--b1\r\n"
    "Content-Type: image/gif\r\nContent-ID: <img1>\r\nContent-Transfer-Encoding: base64\r\n\r\n"
    "R0lG\r\nODlh\r\n"
    "--b1\r\n"
    "Content-Type: text/html; charset=iso-8859-1\r\nContent-ID: <root@x>\r\n"
    "Content-Transfer-Encoding: quoted-printable\r\n\r\n"
    "<p>Citt=E0 e lun=\r\nga riga</p><img src=3D\"cid:img1\">\r\n"
    "--b1--\r\n"
    "epilogue --b1\r\n";

// Bare line feeds and unquoted boundaries, unlike the page above. The HTML lies one multipart
// deeper than its picture and follows a plain text alternative that must not be taken for the
// page.
const QByteArray kNestedPage =
    "Content-Type: multipart/related; boundary=outer\n"
    "Content-Location: http://h/p/a.html\n\n"
    "--outer\n"
    "Content-Type: multipart/alternative; boundary=inner\n\n"
    "--inner\nContent-Type: text/plain\n\ntesto\n"
    "--inner\nContent-Type: text/html\n\n<img src=\"img/b.png\">\n"
    "--inner--\n"
    "--outer\nContent-Type: image/png\nContent-Location: img/b.png\n\nPNG\n"
    "--outer--\n";

TEST(MhtmlReader, TheStartPartInItsCharsetAndPartsByContentId)
{
    xfMhtmlDocument page;
    ASSERT_TRUE(xfReadMhtml(kCidPage, page));
    // In ISO-8859-1 the byte E0 is "à"; the "=" at the line end joins "lun" and "ga" into "lunga",
    // and =3D becomes a plain "=".
    EXPECT_EQ(page.html, QString::fromUtf8("<p>Città e lunga riga</p><img src=\"cid:img1\">"));
    const QByteArray* picture = xfFindMhtmlResource(page, QStringLiteral("cid:img1"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(*picture, QByteArray("GIF89a"));
    EXPECT_EQ(page.contentTypes.value(QStringLiteral("cid:img1")), QStringLiteral("image/gif"));
    // The root HTML is not counted among the resources.
    EXPECT_EQ(page.resources.size(), 1);
}

TEST(MhtmlReader, NestedPartsAndAddressesRelativeToThePage)
{
    xfMhtmlDocument page;
    ASSERT_TRUE(xfReadMhtml(kNestedPage, page));
    EXPECT_EQ(page.html.trimmed(), QStringLiteral("<img src=\"img/b.png\">"));
    EXPECT_EQ(page.baseLocation, QStringLiteral("http://h/p/a.html"));
    for (const char* name : {"http://h/p/img/b.png", "img/b.png"}) {
        const QByteArray* part = xfFindMhtmlResource(page, QLatin1String(name));
        ASSERT_NE(part, nullptr) << name;
        EXPECT_EQ(*part, QByteArray("PNG")) << name;
    }
    EXPECT_EQ(xfFindMhtmlResource(page, QStringLiteral("http://h/other.png")), nullptr);
}

TEST(MhtmlReader, APlainHtmlMessageIsAPage)
{
    xfMhtmlDocument page;
    ASSERT_TRUE(xfReadMhtml("Content-Type: text/html; charset=utf-8\r\n\r\n<b>solo</b>", page));
    EXPECT_EQ(page.html, QStringLiteral("<b>solo</b>"));
    EXPECT_TRUE(page.resources.isEmpty());
}

TEST(MhtmlReader, FilesBeyondItsLimitsOrWithoutHtmlAreRefusedWithAReason)
{
    xfMhtmlLimits small;
    // Far smaller than kCidPage, so that otherwise readable page fails on size alone.
    small.maxBytes = 64;
    QByteArray many = "Content-Type: multipart/mixed; boundary=z\n\n";
    // Ten parts against a limit of five.
    for (int i = 0; i < 10; ++i)
        many += "--z\nContent-Type: text/plain\n\nx\n";
    xfMhtmlLimits fewParts;
    fewParts.maxParts = 5;
    QByteArray deep = "Content-Type: text/html\n\nx";
    // Every pass wraps the message so far in another multipart with its own boundary, d0 innermost
    // and d7 outermost. The HTML ends up eight levels down, which the default limits must refuse.
    for (int i = 0; i < 8; ++i)
        deep = "Content-Type: multipart/related; boundary=d" + QByteArray::number(i) + "\n\n--d" + QByteArray::number(i)
               + "\n" + deep + "\n--d" + QByteArray::number(i) + "--\n";
    struct Case {
        const char* what;
        QByteArray bytes;
        // Empty braces in a row stand for the default limits.
        xfMhtmlLimits limits;
    } const cases[] = {
        {"too large", kCidPage, small},
        {"too many parts", many, fewParts},
        {"nested too deep", deep, {}},
        {"no HTML part", "Content-Type: text/plain\n\nciao", {}},
        {"a multipart without boundary", "Content-Type: multipart/related\n\n--x\n", {}},
        {"nothing", QByteArray(), {}},
    };
    for (const Case& c : cases) {
        xfMhtmlDocument page;
        QString error;
        EXPECT_FALSE(xfReadMhtml(c.bytes, page, &error, c.limits)) << c.what;
        // A refusal has to give a reason and leave the page without HTML, so a caller never shows
        // half a document.
        EXPECT_FALSE(error.isEmpty()) << c.what;
        EXPECT_TRUE(page.html.isEmpty()) << c.what;
    }
}

} // namespace
