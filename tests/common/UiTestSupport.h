#pragma once

#include <QFont>
#include <QString>

#include <gtest/gtest.h>

class QWidget;

namespace qv::test {

// The fixed screen of the widget tests: the offscreen platform with a
// 1024 x 768 screen at 96 dpi. Must run before the application object
// exists (the widget tests' main calls it).
void useFixedTestScreen();

// The fixed font of the widget tests (DejaVu Sans Mono, loaded from its
// Debian package), so that cell sizes are the same everywhere.
QFont fixedTestFont();

// One line per widget of the tree under `root` (root included, children in
// creation order, indented by depth): class, object name, control id,
// geometry,
// visibility, enabled state, text and colours.
QString DumpWidgetTree(const QWidget* root);

// Compares `dump` with tests/fixtures/ui/<name>.txt and prints a unified
// diff when they differ. With QV_UPDATE_GOLDEN=1 the file is written instead.
::testing::AssertionResult CompareWithGolden(const QString& name, const QString& dump);

} // namespace qv::test
