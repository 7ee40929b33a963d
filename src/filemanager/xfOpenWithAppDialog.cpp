// GLib's headers name struct members "signals", which Qt defines as a
// keyword: the macro is set aside while they are read.
#pragma push_macro("signals")
#undef signals
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#pragma pop_macro("signals")

#include "filemanager/xfOpenWithAppDialog.h"

#include "foundation/xfProcessUtils.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The applications for the file's type; those shown in menus when the type
// has none.
GList* applicationsFor(const QString& file)
{
    // Only the name is given to the guess, with no data, so the file is not opened and its
    // extension decides the type.
    const QByteArray name = QFile::encodeName(QFileInfo(file).fileName());
    gboolean uncertain = FALSE;
    gchar* type = g_content_type_guess(name.constData(), nullptr, 0, &uncertain);
    GList* apps = type ? g_app_info_get_all_for_type(type) : nullptr;
    g_free(type);
    // Both returns hand over a list whose elements each carry a reference, so the caller frees
    // either one the same way.
    if (apps)
        return apps;
    GList* all = g_app_info_get_all();
    GList* shown = nullptr;
    for (GList* l = all; l; l = l->next) {
        auto* app = static_cast<GAppInfo*>(l->data);
        // The kept application gets its own reference, because freeing the full list below drops
        // one from every element.
        if (g_app_info_should_show(app))
            shown = g_list_append(shown, g_object_ref(app));
    }
    g_list_free_full(all, g_object_unref);
    return shown;
}

} // namespace

xfOpenWithAppDialog::xfOpenWithAppDialog(const QString& file, QWidget* parent)
    : xfBaseDialog(0, parent)
    , m_file(file)
{
    setObjectName(QStringLiteral("openWithDialog"));
    auto* layout = new QVBoxLayout(this);
    auto* prompt = new QLabel(this);
    // Plain text keeps a file name that contains markup, such as "<b>", from being rendered as
    // formatting.
    prompt->setTextFormat(Qt::PlainText);
    prompt->setText(QFileInfo(file).fileName());
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("applicationList"));
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Annulla"), QDialogButtonBox::RejectRole);
    ok->setObjectName(QStringLiteral("ctl%1").arg(IdOk));
    cancel->setObjectName(QStringLiteral("ctl%1").arg(IdCancel));
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double click closes the dialog as OK does; the choice is read later from the list's
    // current row.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    layout->addWidget(prompt);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    m_title.SetText(QStringLiteral("Apri con..."));

    GList* apps = applicationsFor(file);
    for (GList* l = apps; l; l = l->next) {
        auto* app = static_cast<GAppInfo*>(l->data);
        // An application without a desktop id is left out, since LaunchSelected finds it again by
        // that id alone.
        const char* id = g_app_info_get_id(app);
        if (!id)
            continue;
        QIcon icon;
        // The icon belongs to the application and is not released here, while its string form is a
        // new allocation that is. Without either, the row keeps an empty icon.
        if (GIcon* gicon = g_app_info_get_icon(app)) {
            gchar* iconName = g_icon_to_string(gicon);
            if (iconName)
                icon = QIcon::fromTheme(QString::fromUtf8(iconName));
            g_free(iconName);
        }
        // Constructing the item with the list as parent appends it and gives the list ownership.
        auto* item = new QListWidgetItem(icon, QString::fromUtf8(g_app_info_get_display_name(app)), m_list);
        // The id travels with the row, and m_ids grows in the same step, so row n and id n name
        // the same application.
        item->setData(Qt::UserRole, QString::fromUtf8(id));
        m_ids << QString::fromUtf8(id);
    }
    // The rows hold only copied strings and icons, so the application objects can go now.
    g_list_free_full(apps, g_object_unref);
    // The first row is preselected so that OK works at once; with an empty list OK leads to an
    // answer of 0.
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
}

xfOpenWithAppDialog::~xfOpenWithAppDialog() = default;

int xfOpenWithAppDialog::OnInitDialog()
{
    xfBaseDialog::OnInitDialog();
    m_list->setFocus();
    return 1;
}

qint64 xfOpenWithAppDialog::LaunchSelected()
{
    // Works after the dialog has closed too, as long as the dialog object lives, because the list
    // keeps its current row.
    const QListWidgetItem* item = m_list->currentItem();
    if (!item)
        return 0;
    const QByteArray id = item->data(Qt::UserRole).toString().toUtf8();
    // The application is looked up anew from its id; this gives null when its desktop entry can no
    // longer be loaded.
    GDesktopAppInfo* app = g_desktop_app_info_new(id.constData());
    if (!app)
        return 0;
    GFile* gfile = g_file_new_for_path(QFile::encodeName(m_file).constData());
    // A one-element list built on the stack: it is valid for the call below and must not be passed
    // to a GLib list free function.
    GList files = {gfile, nullptr, nullptr};
    GError* error = nullptr;
    const gboolean launched = g_app_info_launch(G_APP_INFO(app), &files, nullptr, &error);
    // The error's text is dropped; the caller learns of a failure only through the 0.
    if (error)
        g_error_free(error);
    g_object_unref(gfile);
    g_object_unref(app);
    // GIO's launch call reports success but no process identifier, hence the fixed value.
    return launched ? xfShellStartedWithoutProcess : 0;
}

qint64 xfOpenWithAppDialog::Run(const QString& file)
{
    xfOpenWithAppDialog dialog(file);
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    // The file is opened only after the modal loop has ended, while the dialog and its list still
    // exist.
    return dialog.LaunchSelected();
}

void xfInstallOpenWithChooser()
{
    xfSetOpenWithChooser([](const QString& file) { return xfOpenWithAppDialog::Run(file); });
}
