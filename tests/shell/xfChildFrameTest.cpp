// The child frame's icons from the company logo and its drill-down bar.
#include "bars/xfButtonsBar.h"
#include "common/TestSupport.h"
#include "environment/ui/xf400UIEnvironmentControl.h"
#include "shell/xfChildFrame.h"
#include "shell/xfWorkbook.h"

#include <QBuffer>
#include <QDataStream>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// Gives the encoded bytes of a plain square image, ready to be embedded as an icon entry.
QByteArray png(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(qRgb(0, 120, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// An icon file with a PNG entry of each size.
QByteArray iconFile(const QList<int>& sizes)
{
    QList<QByteArray> images;
    for (int s : sizes)
        images << png(s);
    QByteArray ico;
    QDataStream out(&ico, QIODevice::WriteOnly);
    // Icon files are little-endian, while QDataStream writes big-endian by default.
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(0) << quint16(1) << quint16(sizes.size());
    // The images follow the 6-byte header and one 16-byte entry each, so with two sizes the first
    // image starts at 6 + 32 = 38.
    quint32 offset = 6 + 16 * quint32(sizes.size());
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        // Width and height take one byte each, which is enough for the 16 and 32 used here. The
        // entry ends with the image's length and its offset.
        out << quint8(sizes[i]) << quint8(sizes[i]) << quint8(0) << quint8(0) << quint16(1) << quint16(32)
            << quint32(images[i].size()) << offset;
        offset += quint32(images[i].size());
    }
    // Must keep the order of the entries, since the offsets were added up in that order.
    for (const QByteArray& image : images)
        ico.append(image);
    return ico;
}

class ChildFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        env = xfGetUIEnvironment();
        xfSetEnvironment(env);
        // Cleared before and after each test, because the environment object is shared and would
        // carry a logo path over.
        env->m_logoPath.clear();
    }
    void TearDown() override { env->m_logoPath.clear(); }
    QString logos() const { return env->GetUserXmlDirectory() + QStringLiteral("/Logos"); }
    xf400UIEnvironmentControl* env = nullptr;
};

TEST_F(ChildFrameTest, TheLogoBecomesTheIconOnlyFromAGatewayPathWithBothSizes)
{
    // Called for its side effect on the local folder, before the icons are written there; the
    // result isn't used.
    xfWorkbookClientWnd::LocalLogosFile(QStringLiteral("/x/make-the-folder.ico"));
    ASSERT_TRUE(qv::test::writeFile(logos() + QStringLiteral("/both.ico"), iconFile({16, 32})));
    ASSERT_TRUE(qv::test::writeFile(logos() + QStringLiteral("/small.ico"), iconFile({16})));
    struct Case {
        const char* path;
        bool icon;
    };
    // The gateway path counts only for its file name: "/loghi/both.ico" is found as both.ico in
    // the local logos folder. A bare name is refused although that same file exists.
    const Case cases[] = {
        {"/loghi/both.ico", true},
        {"both.ico", false},         // not a gateway path
        {"/loghi/small.ico", false}, // one size only
        {"/loghi/missing.ico", false},
        {"/loghi/..", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Set before the frame is built, so that the path is in place whenever the frame reads it.
        env->m_logoPath = QString::fromLatin1(c.path);
        xfChildFrame frame(nullptr);
        EXPECT_EQ(frame.SetFrameIcons(), c.icon);
        EXPECT_EQ(!frame.windowIcon().isNull(), c.icon);
    }
}

TEST_F(ChildFrameTest, TheDrillDownBarStartsHiddenAtTheRightEdge)
{
    xfChildFrame frame(nullptr);
    ASSERT_NE(frame.GetDrillDownBar(), nullptr);
    EXPECT_FALSE(frame.IsDrillDownBarShown());
    EXPECT_EQ(frame.GetDrillDownBar()->width(), xfChildFrame::kDrillDownWidth);
    frame.ShowDrillDownBar(true);
    EXPECT_TRUE(frame.IsDrillDownBarShown());
    // Showing the bar must not use up the frame's first activation.
    EXPECT_TRUE(frame.IsFirstActivation());
}

} // namespace
