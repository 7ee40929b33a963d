#pragma once

#include "attachments/core/CLinksResponse.h"
#include "bars/xfBaseDialog.h"
#include "host/xfQuovane400TransferAgent.h"

#include <QStringList>
#include <QTableWidget>

class xf400EnvironmentControl;
class xfQuovane400Session;

// The stored versions of a document link, one row each with a check box:
// the kind number as row header, the check box, the kind's label and its
// IFS path.
class xfDocLinkDetailsGrid : public QTableWidget
{
    Q_OBJECT
public:
    explicit xfDocLinkDetailsGrid(QWidget* parent = nullptr);
    void SetupColumns();
    void FillRows();
    void ClearSelection();
    // "%02d:%s" (kind index, path) of each ticked row with a path; the count.
    int GetSelectedItems(QStringList& items) const;
    // Ticks the row of `row` (tests and the keyboard).
    void SetChecked(int row, bool on);

    const CLinksResponse* m_links = nullptr;
};

// The details of a document link (template 2215): view, save to a folder
// or delete the ticked stored versions. The caller fills `m_links` and
// gives the environment; the agent reaches the gateway the environment
// is connected to, over its scheme.
class xfDocLinkDetailsDialog : public xfBaseDialog
{
    Q_OBJECT
public:
    enum { IdView = 7150, IdSave = 7144, IdDelete = 7187, IdExit = 7243, IdGrid = 7240 };
    explicit xfDocLinkDetailsDialog(QWidget* parent = nullptr);
    int OnInitDialog() override;
    void OnView();
    void OnSave();
    void OnDelete();
    xfDocLinkDetailsGrid& Grid() { return *m_grid; }
    xfQuovane400TransferAgent& Agent() { return m_agent; }

    CLinksResponse m_links;
    xf400EnvironmentControl* m_environment = nullptr;
    xfQuovane400Session* m_session = nullptr;

private:
    bool download(const QString& path, const QString& folder);
    xfDocLinkDetailsGrid* m_grid = nullptr;
    xfQuovane400TransferAgent m_agent;
};

// The details of the document behind `linkText` (a link text of the
// document-link store): asks the host's details program through `session`
// and shows the dialog when the answer holds a link. 1 when shown.
// `library` is the document-link library the host looks in; the
// attachments' library when empty.
int xfShowDocumentLinkDetails(xfQuovane400Session* session, const QString& linkText, QWidget* parent,
                              const QString& library = QString());
