#pragma once

#include "environment/ui/xf400UIEnvironmentControl.h"

#include <memory>

class xfMainFrame;

// The three document templates the application registers, in the order it
// adds them: session documents in the workbook, SQL query documents in the
// workbook, and session documents in a top-level frame of their own.
enum class xfTemplateKind { Session, Query, TopLevelSession };

// Makes the template of `kind` whose workbook frames go into `mainFrame`.
// The caller keeps it and hands it to the environment's template slots.
std::unique_ptr<xfDocumentTemplate> xfCreateDocumentTemplate(xfTemplateKind kind, xfMainFrame* mainFrame);
