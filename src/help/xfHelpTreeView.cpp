/*
 * Shows an object's help documents as a tree grouped by class and opens a page in the help agent.
 * Refresh loads the classes, sorts the model's documents into them and builds the items from that.
 * Items carry the bare addresses of class and document records, and the records point back to
 * their items, so the tree must be emptied before either set of records changes. Expanding and
 * collapsing reach OnItemExpanding through signals, which swaps the images; activating an item
 * goes through OnDblClk to ShowDocument.
 */
#include "help/xfHelpTreeView.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfHostListSessions.h"
#include "foundation/xfResourceStrings.h"
#include "help/core/xfHelpDocument.h"
#include "help/core/xfHelpEditor.h"
#include "host/xfQuovane400Session.h"
#include "host/xfRequestConfig.h"
#include "model/xfFormatModel.h"
#include "shell/xfWaitMessage.h"
#include "shell/xfWaitMessageEx.h"

#include <QHeaderView>
#include <QPixmap>

#include <functional>
#include <memory>

namespace {

// What an item carries: its kind and its record.
enum Role { RoleRecord = Qt::UserRole, RoleKind, RoleImage };
// Data that was never set reads as 0, so an item without a kind counts as a root and gives neither
// a document nor a class.
enum ItemKind { ItemRoot = 0, ItemClass = 1, ItemDocument = 2 };

} // namespace

bool xfHasHelpDocuments(const xfBaseModel* model)
{
    return model && !model->GetHelpDocuments().empty();
}

xfDisplayFileIdentity xfHelpDisplayFileOf(const xfFormatModel* format)
{
    if (!format)
        return {};
    const xfBaseModel* root = format->GetRootModel() ? format->GetRootModel() : format;
    xfDisplayFileIdentity identity = root->GetDisplayFileIdentity();
    // Both must be empty for the format's own identity to be used. A root with a name but no
    // library keeps its own.
    if (identity.library.isEmpty() && identity.name.isEmpty())
        identity = format->GetDisplayFileIdentity();
    return identity;
}

xfHelpTreeView::xfHelpTreeView(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("ctl7110"));
    // Taken once, at construction: Refresh and ShowDocument work with this copy.
    m_config = xfCurrentSessionConfig();
    // A white page with blue text; the selection keeps the desktop's colours.
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Text, QColor(0, 0, 255));
    setPalette(colours);
    setColumnCount(1);
    setHeaderLabels({QStringLiteral("        HELP        ")});
    setIconSize(QSize(16, 16));
    setRootIsDecorated(true);
    // Must come before any item is made, since SetImage ignores numbers beyond the loaded images.
    CreateImageList();
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { OnItemExpanding(item, true); });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) { OnItemExpanding(item, false); });
    // A double click or Enter on a page opens it.
    connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem*, int) { OnDblClk(); });
}

xfHelpTreeView::~xfHelpTreeView()
{
    // The classes' document lists point into the model's documents.
    clear();
    m_classes.RemoveAll();
}

void xfHelpTreeView::CreateImageList()
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    const bool integrated = env && env->m_integratedLook != 0;
    const QPixmap strip(integrated ? QStringLiteral(":/images/help2246.png") : QStringLiteral(":/images/help5560.png"));
    m_images.clear();
    // The strip holds six 16-pixel cells in the order of the Image enum: cell 4, cut at x = 64, is
    // ImageRemovedStandard.
    for (int i = 0; i < 6; ++i)
        m_images << QIcon(strip.copy(i * 16, 0, 16, 16));
}

// Relies on each customised image directly following its standard one. A document with sequence
// 4999 gets 2, one with 5000 gets 3, and the same two when removed get 4 and 5.
int xfHelpTreeView::DocumentImage(const xfQVHDC& document)
{
    const int base = document.m_removed ? ImageRemovedStandard : ImageStandard;
    return base + (document.m_link.m_sequence >= kFirstCustomSequence ? 1 : 0);
}

int xfHelpTreeView::ImageOf(const QTreeWidgetItem* item)
{
    return item ? item->data(0, RoleImage).toInt() : -1;
}

void xfHelpTreeView::SetImage(QTreeWidgetItem* item, int image)
{
    if (!item || image < 0 || image >= m_images.size())
        return;
    // The number is stored beside the icon because ImageOf and the handlers decide by it, and a
    // QIcon cannot tell which image it was made from.
    item->setData(0, RoleImage, image);
    item->setIcon(0, m_images.at(image));
}

// The kind is checked before the cast because the stored address says nothing of its type. The
// result is good only as long as the record itself stays in place.
xfQVHDC* xfHelpTreeView::DocumentOf(const QTreeWidgetItem* item)
{
    if (!item || item->data(0, RoleKind).toInt() != ItemDocument)
        return nullptr;
    return reinterpret_cast<xfQVHDC*>(item->data(0, RoleRecord).value<quintptr>());
}

xfQVHCL* xfHelpTreeView::ClassOf(const QTreeWidgetItem* item)
{
    if (!item || item->data(0, RoleKind).toInt() != ItemClass)
        return nullptr;
    return reinterpret_cast<xfQVHCL*>(item->data(0, RoleRecord).value<quintptr>());
}

xfFormatModel* xfHelpTreeView::modelFormat() const
{
    if (!m_model)
        return nullptr;
    // A field model is no format itself, so its owner is taken. The cast gives null when the model
    // found is of some other kind.
    if (m_model->GetKind() == xfBaseModel::FieldModel)
        return dynamic_cast<xfFormatModel*>(m_model->GetOwnerModel());
    return dynamic_cast<xfFormatModel*>(m_model);
}

void xfHelpTreeView::Refresh()
{
    if (!m_model)
        return;
    // Done before the classes are reloaded, because the items hold addresses into m_classes. It
    // also deletes the root item, hence the reset of m_rootItem.
    clear();
    m_rootItem = nullptr;
    xf400EnvironmentControl* env = xfGetEnvironment();
    std::unique_ptr<xfWaitBox> wait;
    if (env && env->m_MainFrameVersion == 7)
        wait = std::make_unique<xfWaitMessageEx>(window());
    else
        wait = std::make_unique<xfWaitMessage>(window());
    wait->Show(xfLoadResourceString(57441));

    // Without a session the classes are emptied, and the tree ends up with the root item alone.
    if (std::unique_ptr<xfQuovane400Session> session = xfOpenEnvironmentSession())
        session->LoadHelpClasses(m_config.QVADLIB, m_classes, m_config.QVLANGID);
    else
        m_classes.RemoveAll();
    // Whatever the load left in the records, the lists start empty, so a second Refresh does not
    // show a document twice, and no class points to an item deleted above.
    for (int i = 0; i < m_classes.GetCount(); ++i) {
        m_classes.At(i).m_documents.clear();
        m_classes.At(i).m_treeItem = nullptr;
    }

    // A second format with documents of its own takes the model's place for good: later calls of
    // Refresh and ShowDocument use it and its name too.
    if (xfHasHelpDocuments(m_secondFormat)) {
        m_model = m_secondFormat;
        m_format = m_secondFormat->GetModelName();
    }
    for (const auto& link : m_model->GetHelpDocuments()) {
        auto* document = dynamic_cast<xfHelpDocument*>(link.get());
        if (!document)
            continue;
        // A document whose class is not in the list is left out of the tree.
        if (xfQVHCL* helpClass = m_classes.FindClass(document->m_document.m_helpClass))
            helpClass->m_documents.append(&document->m_document);
    }
    wait->Hide();

    QString text;
    switch (m_kind) {
    case KindField: text = m_field; break;
    case KindFormat: text = m_format; break;
    case KindFunctionKey: text = m_functionKey; break;
    case KindMenuFunction: text = m_menuFunction; break;
    case KindOption: text = m_option; break;
    default: break;
    }
    m_rootItem = new QTreeWidgetItem(this, {text});
    m_rootItem->setData(0, RoleKind, ItemRoot);
    SetImage(m_rootItem, ImageClosed);
    // Classes without documents get an item too. They have no children, so the function below does
    // not open them and they keep the closed image.
    for (int i = 0; i < m_classes.GetCount(); ++i)
        AddClassItem(m_rootItem, m_classes.At(i));
    // Every item that has children opens, each telling the expanding
    // handler (which expandAll would not).
    const std::function<void(QTreeWidgetItem*)> open = [&open](QTreeWidgetItem* item) {
        if (item->childCount() == 0)
            return;
        item->setExpanded(true);
        for (int i = 0; i < item->childCount(); ++i)
            open(item->child(i));
    };
    // Runs after all items exist, since an item still without children would be passed over.
    open(m_rootItem);
}

void xfHelpTreeView::AddClassItem(QTreeWidgetItem* root, xfQVHCL& helpClass)
{
    auto* item = new QTreeWidgetItem(root, {helpClass.m_code});
    item->setData(0, RoleKind, ItemClass);
    // The address is kept, not a copy: m_classes must not move its records while the tree shows
    // them.
    item->setData(0, RoleRecord, QVariant::fromValue(quintptr(&helpClass)));
    SetImage(item, ImageClosed);
    helpClass.m_treeItem = item;
    for (xfQVHDC* document : helpClass.m_documents) {
        auto* child = new QTreeWidgetItem(item, {document->m_title});
        child->setData(0, RoleKind, ItemDocument);
        child->setData(0, RoleRecord, QVariant::fromValue(quintptr(document)));
        SetImage(child, DocumentImage(*document));
        document->m_treeItem = child;
    }
}

// Swaps images 0 and 1 and nothing else, so a document's image is never altered here.
void xfHelpTreeView::OnItemExpanding(QTreeWidgetItem* item, bool expanding)
{
    const int image = ImageOf(item);
    if (expanding && image == ImageClosed)
        SetImage(item, ImageOpen);
    else if (!expanding && image == ImageOpen)
        SetImage(item, ImageClosed);
}

void xfHelpTreeView::OnDblClk()
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (selected.isEmpty())
        return;
    xfQVHDC* document = DocumentOf(selected.first());
    const int image = ImageOf(selected.first());
    // Removed documents are refused by their image and not by m_removed, so whoever changes that
    // flag must also set the item's image. Classes and the root give a null document.
    if (!document || (image != ImageStandard && image != ImageCustomised))
        return;
    // When no session opens, the page is still handed over with the path its record already holds.
    if (std::unique_ptr<xfQuovane400Session> session = xfOpenEnvironmentSession())
        session->GetHelpDocument(xfCurrentRequestConfig(), document->m_key, m_library, document->m_documentPath);
    ShowDocument(*document);
}

bool xfHelpTreeView::ShowDocument(const xfQVHDC& document)
{
    // Starts from the environment's values; the tree's own members and the configuration copy are
    // then written over them.
    xfHelpAgentInput in = xfHelpAgentEnvironmentInput();
    in.m_namesAlways = true;
    in.m_displayFile = m_displayFile;
    in.m_displayFileLibrary = m_library;
    in.m_format = m_format;
    in.m_field = m_field;
    in.m_application = m_config.QVAPPN;
    in.m_sessionId = m_config.QVSESI;
    in.m_root = m_config.QVHPTH;
    in.m_documentPath = document.m_documentPath;
    in.m_class = document.m_helpClass;
    in.m_key = document.m_key;
    // The display file's text and character set are passed only when a format is found, and
    // m_hasFormat marks that they are.
    if (xfFormatModel* format = modelFormat()) {
        const xfDisplayFileIdentity file = xfHelpDisplayFileOf(format);
        in.m_hasFormat = true;
        in.m_dspft = file.text;
        in.m_ccsid = file.ccsid;
    }
    in.m_language = m_config.QVLANGID;
    return xfSendToHelpAgent(xfWriteHelpAgentFile(xfHelpAgentArguments(in)));
}
