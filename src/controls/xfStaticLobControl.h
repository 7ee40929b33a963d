#pragma once

#include "controls/xfStaticControl.h"

#include <QDateTime>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <memory>

class CInternetExplorerWrapper;
class QPushButton;
class xfStaticLobControl;

// An editor of a large object's file: it loads the file, says whether its
// content was changed and saves it back.
class xfLOBActiveXController
{
public:
    virtual ~xfLOBActiveXController() = default;

    // Makes the editor's window as a child of `parent` on `rect`; false
    // when it could not.
    virtual bool CreateControl(xfStaticLobControl& owner, const QRect& rect, QWidget* parent) = 0;
    virtual int Load(const QString& path) = 0;
    virtual int Save(const QString& path) = 0;
    virtual void Refresh() {}
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void DestroyControl() {}
    virtual void Focus() {}
    virtual int IsModified() const { return m_modified; }
    virtual void SetModified(int modified) { m_modified = modified; }
    virtual void SetEditable(int editable) { (void)editable; }
    virtual QWidget* Window() = 0;

protected:
    int m_modified = 0;
    xfStaticLobControl* m_owner = nullptr;
};

// The editor of a text file (".txt"): a file starting with FF FE is read as
// UTF-16, any other as lines in the system's single-byte code page; it is
// always written back as UTF-16 with its byte-order mark.
class xfTEXTActiveXController : public QPlainTextEdit, public xfLOBActiveXController
{
    Q_OBJECT
public:
    xfTEXTActiveXController();

    bool CreateControl(xfStaticLobControl& owner, const QRect& rect, QWidget* parent) override;
    int Load(const QString& path) override;
    int Save(const QString& path) override;
    void Refresh() override { viewport()->update(); }
    void Show() override { show(); }
    void Hide() override { hide(); }
    void SetEditable(int editable) override;
    QWidget* Window() override { return this; }

    // The text of a file's bytes as the editor reads them.
    static QString DecodeFile(const QByteArray& bytes);
    // The bytes the editor writes for a text: FF FE, then UTF-16 LE, lines
    // ending in CR LF.
    static QByteArray EncodeFile(const QString& text);

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    bool m_loading = false;
};

// The read-only preview of an MHTML file (".mht") with a button that opens
// the file in the desktop's program for it; what that program saves is
// seen by the size-and-time check when the screen is sent.
class xfHTMLActiveXController : public QWidget, public xfLOBActiveXController
{
    Q_OBJECT
public:
    xfHTMLActiveXController();

    bool CreateControl(xfStaticLobControl& owner, const QRect& rect, QWidget* parent) override;
    int Load(const QString& path) override;
    int Save(const QString& path) override;
    void Show() override { show(); }
    void Hide() override { hide(); }
    void Focus() override;
    QWidget* Window() override { return this; }
    // "Apri con...": the file to the desktop; true when it was handed on.
    bool OpenWithDesktop();
    CInternetExplorerWrapper* GetPreview() const { return m_preview; }
    QPushButton* GetOpenButton() const { return m_open; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<CInternetExplorerWrapper> m_preview;
    QPointer<QPushButton> m_open;
    QString m_path;
};

// Opens a local file with the desktop's program for it; tests record.
using xfLocalFileOpener = std::function<bool(const QUrl& file)>;
void xfSetLocalFileOpener(xfLocalFileOpener opener);

// A large-object field (control kind 54): its value is the path of a local
// file, below the client's temporary folder, that holds the object. The
// file's extension chooses the editor: ".txt" the text editor, ".mht" the
// preview; any other shows nothing. Sending the screen saves a changed text
// and marks the field changed when the content or the file's size or time
// changed, so that the request carries the file.
class xfStaticLobControl : public xfStaticControl
{
    Q_OBJECT
public:
    enum Kind { None = 0, Html = 16, Text = 18 };

    xfStaticLobControl();
    ~xfStaticLobControl() override;

    bool CreateControl(xfFieldModel* field, xfFormatViewport* owner) override;
    int UpdateView() override;
    // Chooses (and makes) the editor of the file's kind; the active flag.
    int ChooseController();
    int DoDataExchange(int save) override;
    void ShowViewport() override;
    void DisconnectModel() override;
    int ShowContextMenu(int x, int y) override
    {
        (void)x;
        (void)y;
        return 0;
    }

    // The editor kind of a path by its extension, in any case.
    static Kind KindOf(const QString& path);
    int GetKind() const { return m_kind; }
    xfLOBActiveXController* GetCurrentEditor() const { return m_current; }
    const QString& GetFilePath() const { return m_filePath; }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The editor's keys reach the field's format as every field's do.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The file's size and time now; false when it cannot be read.
    bool fileStatus(qint64& size, QDateTime& modified) const;

    int m_active = 0;
    QString m_filePath;
    Kind m_kind = None;
    xfLOBActiveXController* m_current = nullptr;
    std::unique_ptr<xfHTMLActiveXController> m_html;
    std::unique_ptr<xfTEXTActiveXController> m_text;
    qint64 m_size = -1;
    QDateTime m_modifiedTime;
};
