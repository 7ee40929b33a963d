/*
 * Fixes what a widget test's look depends on, then turns a widget tree into text that can be held
 * against a stored golden file. The screen set-up works through environment variables, so it has
 * to run before the QApplication exists; the font functions need the application to be there
 * already. A dump walks the tree depth first, writes a line per widget and then also checks the
 * subfile grids for overlapping fields, so dumping alone can fail a test. The comparison takes the
 * finished text and either matches it with the golden file or, on request, rewrites that file.
 */
#include "UiTestSupport.h"

#include "TestSupport.h"

#include "subfile/xfSubfileControl.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QVariant>

namespace qv::test {

// Needs prepareIsolatedRoot() to have run, since the screen file is written below the isolated
// root.
void prepareFixedScreen()
{
    // A platform chosen by hand (to watch a test on a real display) stays.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // Plain "offscreen" is the default prepareIsolatedRoot() sets, so it counts as no choice;
    // another value, even "offscreen:..." with options, is kept.
    if (!platform.isEmpty() && platform != "offscreen")
        return;
    const QString path = isolatedRoot() + QStringLiteral("/screen.json");
    writeFile(path, "{ \"screens\": [ { \"name\": \"fixed\", \"x\": 0, \"y\": 0, \"width\": 1024, "
                    "\"height\": 768, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1 } ] }\n");
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(path));
    // A desktop's scale settings must not leak into the sizes.
    qputenv("QT_SCALE_FACTOR", "1");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    qunsetenv("QT_AUTO_SCREEN_SCALE_FACTOR");
}

namespace {

// The family of the fixed font, loaded once; empty when the file is missing.
QString fixedFamily()
{
    // The static runs the load on the first call and keeps its result, so a failed load is
    // remembered as an empty family too.
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(
            QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"));
        const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        return families.isEmpty() ? QString() : families.first();
    }();
    return family;
}

} // namespace

// Returns false and leaves the application font alone when the font file gave no family.
bool loadFixedFont()
{
    if (fixedFamily().isEmpty())
        return false;
    QFont font(fixedFamily());
    // In points, so the size follows the screen's DPI: at the fixed 96 DPI, 9 points are 9 * 96 /
    // 72 = 12 pixels.
    font.setPointSize(9);
    QApplication::setFont(font);
    return true;
}

QFont fixedTestFont()
{
    // Without the file the family is asked for by name, and Qt picks a substitute if the system
    // lacks it.
    QFont font(fixedFamily().isEmpty() ? QStringLiteral("DejaVu Sans Mono") : fixedFamily());
    font.setPixelSize(11);
    return font;
}

namespace {

QString colourText(const QColor& c)
{
    return c.name(QColor::HexRgb);
}

// The first matching kind wins, so the window title is used only for a widget that is none of the
// kinds tested before it.
QString textOf(const QWidget* w)
{
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->text();
    if (const auto* edit = qobject_cast<const QLineEdit*>(w))
        return edit->text();
    if (const auto* tabs = qobject_cast<const QTabBar*>(w)) {
        QStringList texts;
        for (int i = 0; i < tabs->count(); ++i)
            texts << tabs->tabText(i);
        return texts.join(QLatin1Char('|'));
    }
    if (qobject_cast<const QDockWidget*>(w) || qobject_cast<const QMdiSubWindow*>(w) || w->isWindow())
        return w->windowTitle();
    return QString();
}

void dump(const QWidget* w, int depth, const WidgetDumpExtra& extra, QString& out)
{
    const QString indent(depth * 2, QLatin1Char(' '));
    const QRect g = w->geometry();
    QString line = QStringLiteral("%1%2 \"%3\"").arg(indent, QString::fromLatin1(w->metaObject()->className()),
                                                       w->objectName());
    const QVariant id = w->property("controlId");
    if (id.isValid())
        line += QStringLiteral(" id=%1").arg(id.toInt());
    // isHidden() is the widget's own state: a child of a hidden parent can still read "shown".
    // isEnabled() below does take the parents into account.
    line += QStringLiteral(" %1,%2 %3x%4 %5")
                .arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height())
                .arg(w->isHidden() ? QStringLiteral("hidden") : QStringLiteral("shown"));
    if (!w->isEnabled())
        line += QStringLiteral(" disabled");
    QString text = textOf(w);
    // The simulator's demo dates its screens today: the dump says so, and
    // stays the same from one day to the next.
    text.replace(QDate::currentDate().toString(QStringLiteral("dd/MM/yy")), QStringLiteral("<today>"));
    // A line break is written as a backslash and n, which keeps the widget on one line for the
    // line by line comparison.
    if (!text.isEmpty())
        line += QStringLiteral(" text=\"%1\"").arg(QString(text).replace(QLatin1Char('\n'), QLatin1String("\\n")));
    const QPalette& p = w->palette();
    line += QStringLiteral(" bg=%1 fg=%2").arg(colourText(p.color(QPalette::Window)), colourText(p.color(QPalette::WindowText)));
    out += line + QLatin1Char('\n');
    if (extra) {
        const QString more = extra(w);
        for (const QString& l : more.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            out += indent + QStringLiteral("  ") + l + QLatin1Char('\n');
    }
    // Children come in QObject order, so creating or stacking siblings differently changes the
    // dump. A child named "qt_..." is Qt's own and is left out with everything below it.
    for (const QObject* child : w->children()) {
        const auto* cw = qobject_cast<const QWidget*>(child);
        if (!cw || cw->objectName().startsWith(QLatin1String("qt_")))
            continue;
        dump(cw, depth + 1, extra, out);
    }
}

void collect(const QWidget* w, std::vector<const QWidget*>& all)
{
    all.push_back(w);
    for (const QObject* child : w->children())
        if (const auto* cw = qobject_cast<const QWidget*>(child); cw && !cw->objectName().startsWith(QLatin1String("qt_")))
            collect(cw, all);
}

// Written formats never overlap: no field control of another format lies
// inside the rectangle of a subfile grid shown in the same window.
void checkGridsCoverNoField(const QWidget* root)
{
    std::vector<const QWidget*> all;
    collect(root, all);
    for (const QWidget* w : all) {
        const auto* grid = dynamic_cast<const xfSubfileControl*>(w);
        // isVisibleTo() the window also holds while the window itself is not shown.
        if (!grid || !grid->ShowsRecords() || !grid->isVisibleTo(grid->window()))
            continue;
        // The grid's pane (the splitter with the filter grid) is the grid's own.
        const QWidget* pane = grid->parentWidget() ? grid->parentWidget() : grid;
        // Global coordinates, because the grid and the fields can have different parents.
        const QRect area(grid->mapToGlobal(QPoint(0, 0)), grid->size());
        for (const QWidget* other : all) {
            if (other == pane || pane->isAncestorOf(other) || other->isAncestorOf(pane) ||
                !other->property("controlId").isValid() || other->window() != grid->window() ||
                !other->isVisibleTo(other->window()))
                continue;
            const QRect rect(other->mapToGlobal(QPoint(0, 0)), other->size());
            // One shared pixel is enough: a grid at y 100 with height 100 covers 100 to 199, so a
            // field starting at 199 fails and one at 200 passes. The failure is not fatal, so
            // further overlaps are reported as well.
            if (rect.intersects(area))
                ADD_FAILURE() << "the widget " << other->objectName().toStdString() << " ("
                              << other->metaObject()->className() << ") lies inside the grid "
                              << grid->objectName().toStdString();
        }
    }
}

} // namespace

// A null root gives an empty text and no grid check.
QString dumpWidgetTree(const QWidget* root, const WidgetDumpExtra& extra)
{
    QString out;
    if (root) {
        dump(root, 0, extra, out);
        checkGridsCoverNoField(root);
    }
    return out;
}

::testing::AssertionResult compareWithGolden(const QString& name, const QString& text)
{
    const QString path = fixturePath(QStringLiteral("golden/%1.txt").arg(name));
    // In update mode the text becomes the new golden file and the result is success without a
    // comparison.
    if (qEnvironmentVariableIntValue("QV_UPDATE_GOLDEN") == 1) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!writeFile(path, text.toUtf8()))
            return ::testing::AssertionFailure() << "cannot write " << path.toStdString();
        return ::testing::AssertionSuccess();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ::testing::AssertionFailure() << "no golden file " << path.toStdString()
                                             << " (run with QV_UPDATE_GOLDEN=1 to write it)";
    const QString golden = QString::fromUtf8(file.readAll());
    if (golden == text)
        return ::testing::AssertionSuccess();
    const QStringList want = golden.split(QLatin1Char('\n'));
    const QStringList got = text.split(QLatin1Char('\n'));
    std::string diff;
    // Lines are paired by position, and a line past the end counts as empty. Golden "a, b" against
    // "a, x, b" reports @2 (b, x) and @3 (empty, b), so one inserted line shifts those after it.
    for (qsizetype i = 0; i < std::max(want.size(), got.size()); ++i) {
        const QString a = i < want.size() ? want[i] : QString();
        const QString b = i < got.size() ? got[i] : QString();
        if (a != b) {
            diff += "@" + std::to_string(i + 1) + "\n- " + a.toStdString() + "\n+ " + b.toStdString() + "\n";
        }
    }
    return ::testing::AssertionFailure() << "widget tree differs from " << path.toStdString() << ":\n" << diff;
}

} // namespace qv::test
