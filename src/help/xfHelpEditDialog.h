#pragma once

#include "bars/xfBaseDialog.h"
#include "help/core/xfHelpEditor.h"
#include "model/xfAttributeList.h"

#include <QIcon>
#include <QPointer>
#include <QStringList>

#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QProcess;
class xfFormatModel;
class xfWaitBox;

// Creates, changes or deletes one help document and its link to an object
// of a display file. The document is edited outside the client: the dialog
// takes a template or a local file, hands it to the editing program and, on
// leaving with "save", stores it on the IFS and the host (xfHelpEditor).
class xfHelpEditDialog : public xfBaseDialog
{
    Q_OBJECT
public:
    enum {
        IdTitleLabel = 7233, IdTitle = 7046, IdClassLabel = 7161, IdClass = 7203, IdIcon = 7147,
        IdFunctionGroup = 7124, IdDisplayFile = 7204, IdRecordFormat = 7205, IdField = 7206, IdFunctionKey = 7207,
        IdOption = 7208, IdMenuFunction = 7209, IdDisplayFileName = 7055, IdLibrary = 7080,
        IdRecordFormatName = 7063, IdFieldName = 7065, IdFunctionKeyName = 7068, IdOptionName = 7073,
        IdMenuFunctionName = 7066, IdOwnerGroup = 7145, IdStandard = 7210, IdCompany = 7199, IdLanguage = 7201,
        IdGroup = 7200, IdUser = 7202, IdCompanyName = 7076, IdLanguageName = 7020, IdGroupName = 7078,
        IdUserName = 7014, IdEntryGroup = 7125, IdChangeGroup = 7130, IdEntryUserLabel = 7320,
        IdChangeUserLabel = 7321, IdEntryDateLabel = 7325, IdChangeDateLabel = 7326, IdEntryUser = 7126,
        IdChangeUser = 7127, IdEntryDate = 7128, IdChangeDate = 7129, IdEntryTime = 7142, IdChangeTime = 7143,
        IdOperations = 7211, IdNew = 7165, IdSearch = 7168, IdEdit = 7146, IdView = 7150, IdBrowse = 7141,
        IdPaste = 57637, IdSaveAs = 7178, IdCustomization = 7181, IdExit = 7377
    };
    enum { ResultSaved = 1, ResultNone = 2, ResultAttached = 6000 };

    explicit xfHelpEditDialog(QWidget* parent = nullptr);
    ~xfHelpEditDialog() override;

    int OnInitDialog() override;
    // Controls from the members (`save` false) or back.
    void DoDataExchange(bool save);
    void OnNew();
    void OnEdit();
    void OnView();
    void OnBrowse();
    void OnPaste();
    void OnSaveAs();
    void OnCustomization();
    void OnSearch();
    void OnTitleChange();
    void OnClassChange();
    // Leaving: the exit options (save, discard, stay), refused while the
    // editing program runs.
    void OnCancel();
    void reject() override { OnCancel(); }
    bool IsEditorRunning() const;

    // What the openers set: mode, key, document (in m_editor), the model
    // and the host-link mode; the session is the dialog's own.
    xfHelpEditor m_editor;
    xfFormatModel* m_model = nullptr;
    // Result: 2 nothing, 1 saved, 6000 documents attached (m_links).
    int m_result = ResultNone;
    xfAttributeList m_links;
    // The keys of the pages the object already links: a page found by the
    // search is not linked to it a second time.
    QStringList m_linkedKeys;
    // Pauses after starting the editor and after a paste (ms).
    int m_editorWaitMs = 5000;
    int m_pasteWaitMs = 1000;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool takeLocalFile(const QString& file);
    void openInEditor();
    void loadIcon(const QString& file);
    void refresh();
    void end(int code);

    std::unique_ptr<xfQuovane400Session> m_session;
    std::unique_ptr<QProcess> m_editorProcess;
    std::unique_ptr<xfWaitBox> m_waitBox;
    QIcon m_icon;
    bool m_started = false;
    QFrame* m_iconFrame = nullptr;
};
