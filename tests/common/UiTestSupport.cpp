#include "common/UiTestSupport.h"

#include "common/TestSupport.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QVariant>
#include <QWidget>

#include <cstdlib>

namespace qv::test {

void useFixedTestScreen()
{
    static QTemporaryDir folder;
    const QString file = folder.path() + QStringLiteral("/screen.json");
    QFile out(file);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(R"({"synchronousWindowSystemEvents": true, "windowFrameMargins": false,
"screens": [{"name": "QV", "x": 0, "y": 0, "width": 1024, "height": 768,
"logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    out.close();
    const QByteArray platform = "offscreen:configfile=" + file.toLocal8Bit();
    setenv("QT_QPA_PLATFORM", platform.constData(), 1);
    setenv("QT_SCALE_FACTOR", "1", 1);
    unsetenv("QT_SCREEN_SCALE_FACTORS");
    unsetenv("QT_AUTO_SCREEN_SCALE_FACTOR");
}

QFont fixedTestFont()
{
    static const QString family = [] {
        const int id =
            QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"));
        const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        return families.isEmpty() ? QStringLiteral("DejaVu Sans Mono") : families.first();
    }();
    QFont font(family);
    font.setPixelSize(11);
    return font;
}

namespace {
QString colourText(const QColor& c)
{
    return c.name(QColor::HexRgb);
}

void dump(const QWidget* w, int depth, QString& out)
{
    const QRect g = w->geometry();
    QString line = QString(depth * 2, QLatin1Char(' '));
    line += QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        line += QStringLiteral(" '%1'").arg(w->objectName());
    const QVariant id = w->property("controlId");
    if (id.isValid())
        line += QStringLiteral(" id=%1").arg(id.toInt());
    line += QStringLiteral(" (%1,%2 %3x%4)").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
    line += w->isVisibleTo(w->parentWidget() ? w->parentWidget() : w) ? QStringLiteral(" shown")
                                                                      : QStringLiteral(" hidden");
    if (!w->isEnabled())
        line += QStringLiteral(" disabled");
    QString text;
    if (auto* label = qobject_cast<const QLabel*>(w))
        text = label->text();
    else if (auto* edit = qobject_cast<const QLineEdit*>(w))
        text = edit->text();
    else if (auto* button = qobject_cast<const QAbstractButton*>(w))
        text = button->text();
    if (!text.isNull())
        line += QStringLiteral(" text=\"%1\"").arg(text);
    if (w->autoFillBackground() || qobject_cast<const QLabel*>(w))
        line += QStringLiteral(" fg=%1 bg=%2")
                    .arg(colourText(w->palette().color(w->foregroundRole())),
                         colourText(w->palette().color(w->backgroundRole())));
    out += line + QLatin1Char('\n');
    for (QObject* child : w->children())
        if (auto* cw = qobject_cast<const QWidget*>(child))
            dump(cw, depth + 1, out);
}
} // namespace

QString DumpWidgetTree(const QWidget* root)
{
    QString out;
    if (root)
        dump(root, 0, out);
    return out;
}

::testing::AssertionResult CompareWithGolden(const QString& name, const QString& dumpText)
{
    const QString path = fixturePath(QStringLiteral("ui/%1.txt").arg(name));
    if (qEnvironmentVariable("QV_UPDATE_GOLDEN") == QLatin1String("1")) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return ::testing::AssertionFailure() << "cannot write " << path.toStdString();
        out.write(dumpText.toUtf8());
        return ::testing::AssertionSuccess() << "written";
    }
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return ::testing::AssertionFailure() << "no golden file " << path.toStdString()
                                             << " (run with QV_UPDATE_GOLDEN=1 to write it)";
    const QString golden = QString::fromUtf8(in.readAll());
    if (golden == dumpText)
        return ::testing::AssertionSuccess();
    // The difference as a unified diff of the two texts.
    QTemporaryDir folder;
    const QString actual = folder.path() + QStringLiteral("/") + name + QStringLiteral(".txt");
    QFile a(actual);
    if (a.open(QIODevice::WriteOnly))
        a.write(dumpText.toUtf8());
    a.close();
    QProcess diff;
    diff.start(QStringLiteral("diff"), {QStringLiteral("-u"), path, actual});
    diff.waitForFinished(10000);
    return ::testing::AssertionFailure() << "widget tree differs from " << path.toStdString() << ":\n"
                                         << diff.readAllStandardOutput().toStdString();
}

} // namespace qv::test
