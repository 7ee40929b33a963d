// Workbooks go to the desktop's default application for their type (an
// XML spreadsheet would go to an XML viewer by its extension alone).
#include "queries/xfWorkbookDesktopOpener.h"

#include "environment/xfTrace.h"
#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfResourceStrings.h"
#include "queries/core/xfWorkbookOpener.h"

#include <QFile>

// GIO names a member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace {

// "Nessun programma è associato all'estensione del file. …"
constexpr int kMsgNoProgramForFile = 57420;

bool launchDefault(const QString& path, const QString& mimeType)
{
    GAppInfo* app = g_app_info_get_default_for_type(mimeType.toUtf8().constData(), FALSE);
    if (!app) {
        xfTrace(QStringLiteral("No application for %1").arg(mimeType));
        return false;
    }
    GFile* file = g_file_new_for_path(QFile::encodeName(path).constData());
    GList* files = g_list_append(nullptr, file);
    GError* error = nullptr;
    const gboolean started = g_app_info_launch(app, files, nullptr, &error);
    if (error) {
        xfTrace(QStringLiteral("Workbook not opened: %1").arg(QString::fromUtf8(error->message)));
        g_error_free(error);
    }
    g_list_free(files);
    g_object_unref(file);
    g_object_unref(app);
    return started != FALSE;
}

// A workbook no program shows would leave the user with nothing: the user
// is told, as for any file the desktop cannot open.
bool openWithDefault(const QString& path, const QString& mimeType)
{
    if (launchDefault(path, mimeType))
        return true;
    xfMessageBox(xfLoadResourceString(kMsgNoProgramForFile), xfMbOk | xfMbIconError);
    return false;
}

} // namespace

void xfInstallWorkbookOpener()
{
    xfSetWorkbookOpener(openWithDefault);
}
