#pragma once

// The fixed screen and font of the widget tests, a text dump of a widget
// tree and its comparison with a golden file under tests/fixtures/golden.

#include <QFont>
#include <QString>

#include <functional>

#include <gtest/gtest.h>

class QWidget;

namespace qv::test {

// Before the application object exists: the offscreen platform with one
// screen of 1024x768 at 96 dpi (a config file in the isolated root),
// unless another platform was chosen by hand.
void prepareFixedScreen();
// After it exists: DejaVu Sans Mono (fonts-dejavu-core) at 9 points as the
// application font. False when the font file is missing.
bool loadFixedFont();
// The fixed font as form surfaces use it (11 pixels), so that character
// cells measure the same everywhere.
QFont fixedTestFont();

// One line per widget, indented by depth: class, object name, control id
// (the "controlId" property of field controls), geometry, visibility,
// enabled state, text and the window and text colours. Qt's own inner
// widgets ("qt_" names) are left out. `extra` may add lines for a widget
// (indented under it).
using WidgetDumpExtra = std::function<QString(const QWidget*)>;
QString dumpWidgetTree(const QWidget* root, const WidgetDumpExtra& extra = {});

// Compares `text` with tests/fixtures/golden/<name>.txt; with
// QV_UPDATE_GOLDEN=1 writes the file instead. The failure shows a diff.
::testing::AssertionResult compareWithGolden(const QString& name, const QString& text);

} // namespace qv::test
