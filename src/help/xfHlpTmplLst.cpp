/*
 * Lets the user pick a help template from a list of icons. Choose hands the paths to the dialog,
 * OnInitDialog turns them into items, and a double click, Enter or OK stores the chosen position
 * in m_chosen and closes the dialog. The paths must be set before OnInitDialog, which reads them.
 */
#include "help/xfHlpTmplLst.h"

#include "help/xfHelpServices.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QIcon>
#include <QListWidget>
#include <QMimeDatabase>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// An item carries its position in m_templates because rows can differ from it: if the second of
// three files is of unknown type, the third sits in row 1 but carries 2.
constexpr int kPositionRole = Qt::UserRole + 1;

QMimeType typeOf(const QString& extension)
{
    static const QMimeDatabase db;
    // Goes by the name alone, so the file need not exist. The database answers an unknown name
    // with its default type, which is turned into an invalid one for the callers to test.
    const QMimeType type = db.mimeTypeForFile(QStringLiteral("template") + extension, QMimeDatabase::MatchExtension);
    return type.isDefault() ? QMimeType() : type;
}

QIcon iconOf(const QMimeType& type)
{
    // Falls back from the type's own icon to its general one and then to the style's file icon, as
    // a desktop may have no icon theme.
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull())
        icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    return icon;
}

} // namespace

xfHlpTmplLst::xfHlpTmplLst(QWidget* parent) : xfBaseDialog(2208, parent)
{
    m_titleId = 59019;
    m_title.SetText(QStringLiteral("Seleziona Modello"));
    auto* layout = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ctl%1").arg(IdList));
    m_list->setViewMode(QListView::IconMode);
    m_list->setIconSize(QSize(32, 32));
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setMovement(QListView::Static);
    layout->addWidget(m_list);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &xfHlpTmplLst::OnDblClk);
    // OK (the default button, so Enter) chooses the current model as a
    // double click does; Annulla chooses none.
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ctl1"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Annulla"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("ctl2"));
    layout->addWidget(buttons);
    // With no current item OnDblClk returns at once and the dialog stays open.
    connect(ok, &QPushButton::clicked, this, [this] { OnDblClk(m_list->currentItem()); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemActivated, this, &xfHlpTmplLst::OnDblClk);
}

xfHlpTmplLst::~xfHlpTmplLst() = default;

int xfHlpTmplLst::OnInitDialog()
{
    xfBaseDialog::OnInitDialog();
    // Keeps a second call from listing the templates twice.
    m_list->clear();
    FillList();
    return 1;
}

// typeName is left as it was when the type is unknown; a type without a description gives its MIME
// name.
bool xfHlpTmplLst::GetFileTypeName(const QString& extension, QString& typeName)
{
    const QMimeType type = typeOf(extension);
    if (!type.isValid())
        return false;
    typeName = type.comment().isEmpty() ? type.name() : type.comment();
    return true;
}

void xfHlpTmplLst::FillList()
{
    for (int i = 0; i < m_templates.size(); ++i) {
        const QString& path = m_templates.at(i);
        // A dot and three letters.
        const QString extension = path.right(4);
        const QMimeType type = typeOf(extension);
        if (!type.isValid())
            continue;
        // The label is the part after the last slash. Without a slash lastIndexOf gives -1, so
        // mid(0) keeps the whole path.
        auto* item = new QListWidgetItem(iconOf(type), path.mid(path.lastIndexOf(QLatin1Char('/')) + 1), m_list);
        item->setData(kPositionRole, i);
    }
    if (m_list->count() > 0) {
        // Makes the first template current, so that OK works without a click.
        m_list->setCurrentRow(0);
        m_list->setFocus();
    }
}

void xfHlpTmplLst::OnDblClk(QListWidgetItem* item)
{
    if (!item)
        return;
    m_chosen = item->data(kPositionRole).toInt();
    accept();
}

int xfHelpTemplateChooser::Choose(QWidget* parent, const QStringList& models)
{
    xfHlpTmplLst dialog(parent);
    dialog.m_templates = models;
    return xfGetHelpServices().RunTemplateList(dialog);
}
