#pragma once

#include "bars/xfBaseDialog.h"
#include "shell/xfDoc.h"
#include "shell/xfFormView.h"
#include "shell/xfMultiDocTemplate.h"

#include <functional>

class QPlainTextEdit;

// An SQL query session: a document of its own whose screen the client
// builds (no host program runs): a dynamic SQL grid with the statement, a
// text box to change it and the buttons Run and Exit. The document name is
// the statement, or "@job@K18@KPGM18@statement".
class xfQueryDoc : public xfDoc
{
    Q_OBJECT
public:
    explicit xfQueryDoc(xfMultiDocTemplate* docTemplate);
    ~xfQueryDoc() override;

    // Builds the screen; true also without a root format (nothing built).
    bool OnOpenDocument(const QString& name) override;
    // The title stays "QUOVANE400 Query Session".
    void SetTitle(const QString& ignored = QString()) override;
    // No warning box: the observers go and the frame may close.
    bool CanCloseFrame(xfChildFrame* frame) override;

    // The statement last run from the text box.
    QString m_queryText;

private:
    bool m_inTitle = false;
};

// The view of a query session: the form view of its screen; Exit and F3
// close it, Run runs the text box's statement.
class xfQueryView : public xfFormView
{
    Q_OBJECT
public:
    explicit xfQueryView(xfDoc* document, QWidget* parent = nullptr);

    int OnButtonFieldClicked(xfFieldModel* field) override;
    // F3 closes the view; the other keys the screen does not define do
    // nothing (there is no host program to send them to).
    int FilterKeyMessage(const xfViewportMessage& message) override;
    int ShowContextMenu(int x, int y) override;
};

// The template of query sessions: workbook tabs of the main frame.
class xfQueryDocTemplate : public xfMultiDocTemplate
{
public:
    explicit xfQueryDocTemplate(xfMainFrame* mainFrame);

protected:
    std::unique_ptr<xfDoc> NewDocument() override;
    xfFormView* NewView(xfDoc* document) override;
};

// The prompt of "Generic Query Prompt": the statement to run.
class xfStartQueryDialog : public xfBaseDialog
{
    Q_OBJECT
public:
    enum { IdStatement = 7189, IdLabel = 58031 };
    explicit xfStartQueryDialog(QWidget* parent = nullptr);

    int OnInitDialog() override;
    // The edit and the statement, in the direction asked.
    void DoDataExchange(bool save);
    void accept() override;

    QString m_statement;
    xfResourceString m_label;
    QPlainTextEdit* m_edit = nullptr;
};

// Runs the prompt; the default shows it modally. Tests answer it without a
// modal loop. True when the user chose OK.
using xfStartQueryDialogRunner = std::function<bool(xfStartQueryDialog& dialog)>;
void xfSetStartQueryDialogRunner(xfStartQueryDialogRunner runner);
// The prompt as the frame's command asks it: true and the statement on OK.
bool xfPromptQuery(QWidget* parent, QString& text);
