// The exchange with the document converter, against small fake converters.
#include "common/TestSupport.h"
#include "help/core/xfHelpConverter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// A shell converter whose body runs after it has read its arguments into
// src, out, rdy and err (the markers as paths beside the source).
QString fakeConverter(const QString& folder, const QByteArray& body)
{
    const QString path = folder + QStringLiteral("/convert.sh");
    const QByteArray script = "#!/bin/sh\n"
                              "for a in \"$@\"; do case \"$a\" in\n"
                              "  /F*) src=\"${a#/F}\";; /O*) out=\"${a#/O}\";;\n"
                              "  /R*) rdy=\"${a#/R}\";; /E*) err=\"${a#/E}\";; esac; done\n"
                              "dir=$(dirname \"$src\"); rdy=\"$dir/$rdy\"; err=\"$dir/$err\"\n"
                              + body + "\n";
    EXPECT_TRUE(qv::test::writeFile(path, script));
    // Without the execute permission the script could not be started as a program.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Both marker names take their base from the temporary file, here @HL1f. The ready marker is kept
// as a name and the error marker as a full path beside the source, but the converter receives both
// as bare names.
TEST(HelpConverter, MarkersAndArguments)
{
    const xfHelpConverterMarkers m =
        xfHelpMarkersFor(QStringLiteral("/cache/x/Doc.DOC"), QStringLiteral("/tmp/q/@HL1f.tmp"));
    EXPECT_EQ(m.m_readyName, QStringLiteral("@HL1f.rdy"));
    EXPECT_EQ(m.m_errorPath, QStringLiteral("/cache/x/@HL1f.err"));
    EXPECT_EQ(xfHelpConverterArguments(QStringLiteral("/a b/Doc.DOC"), QStringLiteral("/a b/Doc.HTM"), m),
              (QStringList{QStringLiteral("/F/a b/Doc.DOC"), QStringLiteral("/O/a b/Doc.HTM"),
                           QStringLiteral("/R@HL1f.rdy"), QStringLiteral("/E@HL1f.err")}));
    // Interval times count is the total wait. It must stay at one minute in both directions, so
    // changing one factor means changing the other.
    EXPECT_EQ(xfHelpConverterPollInterval(xfHelpConversion::ToHtml) * xfHelpConverterPollCount(xfHelpConversion::ToHtml),
              60000);
    EXPECT_EQ(xfHelpConverterPollInterval(xfHelpConversion::ToDocument)
                  * xfHelpConverterPollCount(xfHelpConversion::ToDocument),
              60000);
}

// Success needs a ready marker that is a regular file and a converter that has ended. The last
// case writes its marker at once but keeps running past the limit, and counts as failed.
TEST(HelpConverter, OutcomeComesFromTheMarkers)
{
    struct Case { const char* name; QByteArray body; bool ok; };
    const Case cases[] = {
        {"ready marker", "cp \"$src\" \"$out\"; : > \"$rdy\"", true},
        {"error marker", ": > \"$err\"; exit 1", false},
        {"no marker", "exit 0", false},
        {"ready marker is a folder", "mkdir \"$rdy\"", false},
        {"ready marker is a link", "ln -s \"$src\" \"$rdy\"", false},
        {"still running at the limit", ": > \"$rdy\"; exec sleep 20", false},
    };
    for (const Case& c : cases) {
        // A source name a shell would read as a command is passed as it is.
        const QString folder = qv::test::freshFolder(QStringLiteral("conv"));
        // If the name went through a shell, the part in parentheses would create a file called
        // pwned, which is looked for below.
        const QString source = folder + QStringLiteral("/a b;$(touch pwned).DOC");
        ASSERT_TRUE(qv::test::writeFile(source, "hello"));
        const QString output = folder + QStringLiteral("/out.HTM");
        const QString program = fakeConverter(folder, c.body);
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(xfRunHelpConverter(program, source, output, xfHelpConversion::ToHtml, 1500), c.ok) << c.name;
        // The limit is 1.5 seconds and the slowest script sleeps for 20, so staying under 10 shows
        // that the runner did not wait for it to finish.
        EXPECT_LT(timer.elapsed(), 10000) << c.name;
        // Markers are used up either way; only the source, the output, the
        // script and a marker folder may remain.
        QStringList left = QDir(folder).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
        left.removeAll(QStringLiteral("convert.sh"));
        left.removeAll(QFileInfo(source).fileName());
        left.removeAll(QStringLiteral("out.HTM"));
        EXPECT_TRUE(left.isEmpty()) << c.name << ": " << left.join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/pwned"))) << c.name;
        if (c.ok) {
            EXPECT_EQ(qv::test::readFile(output), QByteArray("hello"));
        }
    }
    // A program that does not exist and an empty program name both give false, not a crash or a
    // success.
    EXPECT_FALSE(xfRunHelpConverter(QStringLiteral("/nonexistent/qv-convert"), QStringLiteral("/tmp/x.DOC"),
                                    QStringLiteral("/tmp/x.HTM"), xfHelpConversion::ToDocument, 500));
    EXPECT_FALSE(xfRunHelpConverter(QString(), QStringLiteral("/tmp/x.DOC"), QStringLiteral("/tmp/x.HTM"),
                                    xfHelpConversion::ToDocument));
}

} // namespace
