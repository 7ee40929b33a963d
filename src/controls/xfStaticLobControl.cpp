/*
 * Shows and edits a form field whose value is the path of a local file. DoDataExchange(0) takes
 * the path from the field, records the file's size and time and calls UpdateView, which has
 * ChooseController pick an editor by extension and then loads the file into it. DoDataExchange
 * with a nonzero argument saves modified text and marks the field changed, comparing size and time
 * again to notice edits made by another program. The control owns both editors and keeps them for
 * reuse, while m_current merely points at the one in use. Paths pass xfInClientTempFolder before a
 * file is loaded or saved.
 */
#include "controls/xfStaticLobControl.h"

#include "controls/xfButtonControl.h"
#include "environment/xfTrace.h"
#include "foundation/ui/CInternetExplorerWrapper.h"
#include "host/xfDisplayRequest.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QSaveFile>
#include <QStringDecoder>
#include <QUrl>

namespace {

// A large object's file is never read beyond this.
constexpr qint64 kMaxObject = 64 * 1024 * 1024;

xfLocalFileOpener& fileOpener()
{
    static xfLocalFileOpener opener;
    return opener;
}

// The file at `path` when it lies below the client's temporary folder and
// is a regular file of a sane size; false for anything else.
bool readObject(const QString& path, QByteArray& bytes)
{
    QString local;
    if (!xfInClientTempFolder(path, local))
        return false;
    const QFileInfo info(local);
    // isFile() follows a symbolic link to its target, so links need their own test. A file of
    // exactly 67108864 bytes still passes; one byte more is refused and `bytes` stays untouched.
    if (info.isSymLink() || !info.isFile() || info.size() > kMaxObject)
        return false;
    QFile file(local);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    return true;
}

} // namespace

void xfSetLocalFileOpener(xfLocalFileOpener opener)
{
    fileOpener() = std::move(opener);
}

// --- the text editor ---------------------------------------------------------------------

xfTEXTActiveXController::xfTEXTActiveXController()
{
    setObjectName(QStringLiteral("lobText"));
    // setPlainText in Load emits textChanged too; m_loading keeps that from counting as an edit.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_loading)
            SetModified(1);
    });
}

bool xfTEXTActiveXController::CreateControl(xfStaticLobControl& owner, const QRect& rect, QWidget* parent)
{
    m_owner = &owner;
    setParent(parent);
    setGeometry(rect);
    QFont font(QStringLiteral("Microsoft Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(9);
    setFont(font);
    setFrameShape(QFrame::Box);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setTabChangesFocus(false);
    setViewportMargins(0, 0, 0, 0);
    return true;
}

QString xfTEXTActiveXController::DecodeFile(const QByteArray& bytes)
{
    // With the mark FF FE and 5 further bytes, (7 - 2) / 2 * 2 = 4 bytes are kept, giving 2 UTF-16
    // units.
    if (bytes.size() >= 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xFE) {
        // An odd last byte is half a character: it is left out.
        const QByteArray body = bytes.mid(2, (bytes.size() - 2) / 2 * 2);
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(body.constData()), body.size() / 2);
    }
    // Whether Qt knows this code page by name depends on its build, while Latin-1 is built in; the
    // two differ in the bytes 0x80 to 0x9F.
    QStringDecoder decoder("windows-1252");
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringConverter::Latin1);
    // Line by line, each line followed by CR LF.
    QList<QByteArray> lines = bytes.split('\n');
    // split() yields at least one element, so last() is valid even for an empty file. "a\n" splits
    // into "a" and "", and dropping the empty tail avoids an extra blank line; "a\nb" still gains
    // a CR LF after "b".
    if (lines.last().isEmpty())
        lines.removeLast();
    QString text;
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        text += decoder.decode(line);
        text += QStringLiteral("\r\n");
    }
    return text;
}

QByteArray xfTEXTActiveXController::EncodeFile(const QString& text)
{
    QString lines = text;
    // Existing CR LF pairs are reduced to LF first; otherwise the next step would turn them into
    // CR CR LF.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    QByteArray bytes("\xFF\xFE", 2);
    for (QChar c : lines) {
        // Low byte first: "A" (U+0041) is written as 41 00. A character outside the 16-bit range
        // passes as its two surrogate units.
        const char16_t u = c.unicode();
        bytes += char(u & 0xFF);
        bytes += char(u >> 8);
    }
    return bytes;
}

// A file that cannot be read empties the editor and returns 0, so text of an earlier file does not
// stay on view. Either way the content counts as unmodified afterwards.
int xfTEXTActiveXController::Load(const QString& path)
{
    QByteArray bytes;
    const bool read = readObject(path, bytes);
    m_loading = true;
    QString text = read ? DecodeFile(bytes) : QString();
    setPlainText(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    m_loading = false;
    SetModified(0);
    return read ? 1 : 0;
}

int xfTEXTActiveXController::Save(const QString& path)
{
    QString local;
    // QSaveFile resolves a symbolic link and would write to its target, so a link is refused here.
    if (!xfInClientTempFolder(path, local) || QFileInfo(local).isSymLink())
        return 0;
    // Written whole or not at all.
    QSaveFile file(local);
    if (!file.open(QIODevice::WriteOnly))
        return 0;
    // The result needs no check here: QSaveFile remembers a failed write and commit() then returns
    // false. The modified flag is cleared after a successful commit, so a failed save leaves the
    // text marked as modified.
    file.write(EncodeFile(toPlainText()));
    if (!file.commit())
        return 0;
    QFile::setPermissions(local, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    SetModified(0);
    return 1;
}

void xfTEXTActiveXController::SetEditable(int editable)
{
    setReadOnly(!editable);
}

void xfTEXTActiveXController::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    // The field holds the cursor.
    if (m_owner)
        m_owner->NotifyCurrentControl();
}

// --- the preview -------------------------------------------------------------------------

xfHTMLActiveXController::xfHTMLActiveXController()
{
    setObjectName(QStringLiteral("lobPreview"));
}

bool xfHTMLActiveXController::CreateControl(xfStaticLobControl& owner, const QRect& rect, QWidget* parent)
{
    m_owner = &owner;
    setParent(parent);
    setGeometry(rect);
    m_preview = new CInternetExplorerWrapper(this);
    m_preview->Create(this, QRect(), true);
    m_preview->SetOpenLinksOutside(true);
    m_open = new QPushButton(QStringLiteral("Apri con…"), this);
    m_open->setObjectName(QStringLiteral("lobOpenWith"));
    connect(m_open, &QPushButton::clicked, this, [this] { OpenWithDesktop(); });
    // The geometry was set before the preview and button existed, so they are laid out once here;
    // the null event skips the base class call.
    resizeEvent(nullptr);
    return true;
}

void xfHTMLActiveXController::resizeEvent(QResizeEvent* event)
{
    if (event)
        QWidget::resizeEvent(event);
    if (!m_preview || !m_open)
        return;
    // With a height of 200 and a button 24 high, the preview gets 176 and the button starts at y =
    // 176. Below the button's height the preview shrinks to 0 and the button stays at the top.
    const int button = m_open->sizeHint().height();
    m_preview->setGeometry(0, 0, width(), qMax(0, height() - button));
    m_open->setGeometry(0, qMax(0, height() - button), qMin(width(), m_open->sizeHint().width()), button);
}

int xfHTMLActiveXController::Load(const QString& path)
{
    QString local;
    // Cleared before the checks, so that after a failed load OpenWithDesktop has no earlier file
    // to open.
    m_path.clear();
    if (!m_preview || !xfInClientTempFolder(path, local)) {
        if (m_preview)
            m_preview->Navigate(QStringLiteral("about:blank"));
        return 0;
    }
    m_path = local;
    m_preview->Navigate(QUrl::fromLocalFile(local).toString());
    SetModified(0);
    return 1;
}

int xfHTMLActiveXController::Save(const QString& path)
{
    // The preview changes nothing: what the desktop's program saved is
    // already in the file.
    (void)path;
    SetModified(0);
    return 1;
}

void xfHTMLActiveXController::Focus()
{
    if (m_preview && m_preview->GetBrowser())
        m_preview->GetBrowser()->setFocus();
}

bool xfHTMLActiveXController::OpenWithDesktop()
{
    // Tested at the click, since the file may have gone after it was loaded.
    if (m_path.isEmpty() || !QFileInfo(m_path).isFile())
        return false;
    const QUrl file = QUrl::fromLocalFile(m_path);
    xfTrace(QStringLiteral("xfHTMLActiveXController: %1 opened with the desktop").arg(m_path));
    // An opener set through xfSetLocalFileOpener takes the desktop's place; an empty one gives it
    // back.
    return fileOpener() ? fileOpener()(file) : QDesktopServices::openUrl(file);
}

// --- the field ---------------------------------------------------------------------------

xfStaticLobControl::xfStaticLobControl() = default;

xfStaticLobControl::~xfStaticLobControl()
{
    // The editors are destroyed with the members after this body; clearing the pointer first lets
    // event handlers that test m_current skip an editor being torn down.
    m_current = nullptr;
}

xfStaticLobControl::Kind xfStaticLobControl::KindOf(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("mht"))
        return Html;
    if (suffix == QLatin1String("txt"))
        return Text;
    return None;
}

bool xfStaticLobControl::CreateControl(xfFieldModel* field, xfFormatViewport* owner)
{
    if (!xfStaticControl::CreateControl(field, owner))
        return false;
    setFrameShape(QFrame::Box);
    setText(QString());
    hide();
    ChooseController();
    return true;
}

// An active editor is kept while the kind stays the same. Going from "a.txt" to "b.mht" hides the
// text editor, resets the active flag and selects the preview, made on first use. A change to an
// unknown extension ends with no editor and 0.
int xfStaticLobControl::ChooseController()
{
    const Kind kind = m_filePath.isEmpty() ? None : KindOf(m_filePath);
    if (m_active && !m_filePath.isEmpty() && kind != m_kind) {
        if (m_current)
            m_current->Hide();
        m_current = nullptr;
        m_active = 0;
    }
    if (m_active)
        return 1;
    m_kind = kind;
    if (kind == None)
        return 0;
    const QRect rect(QPoint(0, 0), size());
    if (kind == Html) {
        if (!m_html) {
            auto editor = std::make_unique<xfHTMLActiveXController>();
            // Stored once its window was made; after a failure m_html and m_current stay null, the
            // result is 0 and the next call tries again.
            if (editor->CreateControl(*this, rect.adjusted(1, 1, -1, -1), this))
                m_html = std::move(editor);
        }
        m_current = m_html.get();
    } else {
        if (!m_text) {
            m_text = std::make_unique<xfTEXTActiveXController>();
            m_text->CreateControl(*this, rect, this);
        }
        m_current = m_text.get();
    }
    if (m_current) {
        setFocusProxy(m_current->Window());
        QWidget* keys = m_current->Window();
        // Keys typed in the preview arrive at the inner browser widget, so the filter goes there
        // and not on the editor's window.
        if (auto* preview = dynamic_cast<xfHTMLActiveXController*>(m_current); preview && preview->GetPreview())
            keys = preview->GetPreview()->GetBrowser();
        // Choosing an editor again does not double the filter: Qt keeps one entry per filter
        // object.
        if (keys)
            keys->installEventFilter(this);
    }
    m_active = m_current ? 1 : 0;
    return m_active;
}

bool xfStaticLobControl::fileStatus(qint64& size, QDateTime& modified) const
{
    QString local;
    if (!xfInClientTempFolder(m_filePath, local))
        return false;
    const QFileInfo info(local);
    if (!info.isFile())
        return false;
    size = info.size();
    modified = info.lastModified();
    return true;
}

int xfStaticLobControl::DoDataExchange(int save)
{
    xfFieldModel* field = GetFieldModel();
    if (!field)
        return 1;
    if (!save) {
        m_filePath = field->GetValue().trimmed();
        // -1 stands for no file seen, so a file that appears before the next save differs from it
        // and counts as changed. The record is taken before the editor loads.
        m_size = -1;
        m_modifiedTime = {};
        if (!m_filePath.isEmpty())
            fileStatus(m_size, m_modifiedTime);
        UpdateView();
        return 1;
    }
    if (m_filePath.isEmpty() || field->IsProtected() || !m_current)
        return 1;
    if (m_current->IsModified() && m_current->Save(m_filePath))
        field->SetChanged(1);
    // The preview has no edits of its own to report, so this comparison finds its changes: 1200
    // bytes at load and 1450 now mark the field changed. A file that is gone leaves the field
    // unmarked.
    if (!field->IsChanged()) {
        qint64 size = -1;
        QDateTime modified;
        if (fileStatus(size, modified) && (size != m_size || modified != m_modifiedTime))
            field->SetChanged(1);
    }
    // The text stays read-only after the exchange until ShowViewport sets it from the field's
    // protection again.
    m_current->SetEditable(0);
    return 1;
}

int xfStaticLobControl::UpdateView()
{
    xfFieldModel* field = GetFieldModel();
    QString local;
    // Only a file below the client's temporary folder is shown.
    const bool ours = !m_filePath.isEmpty() && xfInClientTempFolder(m_filePath, local);
    // ChooseController comes last because it may create an editor, which is not wanted for a field
    // that will not show.
    if (field && xfIsRecordWritten(GetOwningFormat()) && field->IsDisplayed() && ours && ChooseController()) {
        show();
        m_current->Window()->setGeometry(m_kind == Html ? rect().adjusted(1, 1, -1, -1) : rect());
        // Reads the file anew on each shown update, replacing whatever text the editor held.
        m_current->Load(m_filePath);
        m_current->Show();
        field->SetChanged(0);
        m_shown = true;
        return 0;
    }
    if (m_active && m_current)
        m_current->Hide();
    hide();
    return 0;
}

void xfStaticLobControl::ShowViewport()
{
    xfFieldModel* field = GetFieldModel();
    if (m_active && m_text && field)
        m_text->SetEditable(field->IsProtected() ? 0 : 1);
}

void xfStaticLobControl::DisconnectModel()
{
    // The editors themselves survive for a later connection; with no current one, the key, focus
    // and resize handlers pass nothing on to them.
    m_current = nullptr;
    m_active = 0;
    xfStaticControl::DisconnectModel();
}

void xfStaticLobControl::focusInEvent(QFocusEvent* event)
{
    xfStaticControl::focusInEvent(event);
    NotifyCurrentControl();
    // This moves the focus into the preview's browser; the text editor inherits an empty Focus()
    // and gets the focus through the focus proxy.
    if (m_current)
        m_current->Focus();
}

bool xfStaticLobControl::eventFilter(QObject* watched, QEvent* event)
{
    // A key the format handles is consumed here and does not reach the editor; other keys go on to
    // it.
    if (m_model && m_current && watched != this
        && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        && OnControlMessage(event))
        return true;
    return xfStaticControl::eventFilter(watched, event);
}

void xfStaticLobControl::resizeEvent(QResizeEvent* event)
{
    xfStaticControl::resizeEvent(event);
    // Same geometry as in UpdateView: a 200 by 100 control gives the preview 198 by 98 at (1, 1),
    // leaving the frame visible, and the text editor the full area.
    if (m_current)
        m_current->Window()->setGeometry(m_kind == Html ? rect().adjusted(1, 1, -1, -1) : rect());
}
