/*
 * Builds and runs an SQL query session whose screen is made in the client. Opening a document
 * turns its name into a statement and lays out one format with a result grid, a text box and two
 * buttons, all bound to the document's job model. The view then finds these fields by name: Run
 * copies the text box into the grid's field and has the grid exchange its data. The format and
 * field names are therefore shared between the building code and the click handler and must change
 * together. A separate modal prompt collects a statement in upper case for its caller.
 */
#include "queries/xfQueryDoc.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfTrace.h"
#include "foundation/xfResourceStrings.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "queries/core/xfJobModel.h"
#include "queries/xfDynamicSQLControl.h"
#include "views/xfViewportEvents.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

constexpr int kF3 = 114;
constexpr int kEnter = 13;
constexpr int kF1 = 112;
constexpr int kF24 = 135;

// Holds the wait cursor for one scope. Qt stacks override cursors, so each set needs exactly one
// restore; the destructor gives it on every way out of the scope.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// A field of the query screen: data type "A", its size and place in
// character cells, its value.
xfFieldModel* addField(xfFormatModel& format, const char* name, int kind, int width, int height, int column, int row,
                       const QString& value, int length = 0)
{
    auto* field = new xfFieldModel(QString::fromLatin1(name), QLatin1Char('A'));
    field->DefW().m_ControlType = kind;
    // Without an explicit length the field is as long as its first value, and at least 1: "Run"
    // gives 3, an empty value 1. Fields whose text can grow later must pass a length, as the two
    // statement fields do with 2048.
    field->DefW().m_Length = length > 0 ? length : qMax(1, int(value.size()));
    field->SetDefinitionWidth(width);
    field->SetDefinitionHeight(height);
    field->SetDefinitionXPos(column);
    field->SetDefinitionYPos(row);
    field->SetOwnerModel(&format);
    field->SetValue(value, false);
    field->SetDisplayed(1);
    format.AddField(field);
    return field;
}

// The runner lives in a function-local static, so it exists from the first call on, whatever the
// order of static initialisation. An empty runner means the modal dialog is used.
xfStartQueryDialogRunner& promptRunner()
{
    static xfStartQueryDialogRunner runner;
    return runner;
}

} // namespace

// --- the document --------------------------------------------------------------------------

xfQueryDoc::xfQueryDoc(xfMultiDocTemplate* docTemplate) : xfDoc(docTemplate) {}

xfQueryDoc::~xfQueryDoc() = default;

bool xfQueryDoc::OnOpenDocument(const QString& name)
{
    xfTrace(QStringLiteral("xfQueryDoc::OnOpenDocument(%1)").arg(name));
    xfFormatModel* root = GetRootFormat();
    if (!root)
        return true;
    QString statement = name;
    QString k18;
    QString kpgm18;
    // Four "@" signs are needed for the long form; a name with fewer is taken whole as the
    // statement. "@JOB@K@P@SELECT 1" splits into an empty part 0, then JOB, K and P.
    if (name.startsWith(QLatin1Char('@')) && name.count(QLatin1Char('@')) >= 4) {
        const QStringList parts = name.split(QLatin1Char('@'));
        GetJobModel().SetJobName(parts.value(1));
        k18 = parts.value(2);
        kpgm18 = parts.value(3);
        // Takes everything from the fourth "@" on, so further "@" signs inside the statement
        // survive; part 4 of the split would stop at the next one.
        statement = name.section(QLatin1Char('@'), 4);
    }
    root->SetName(QStringLiteral("RQUERY"));
    root->m_Type = 11;
    root->SetDefinitionWidth(136);
    root->SetDefinitionHeight(40);
    root->m_header[xfFormatModel::JobKey] = k18;
    root->m_header[xfFormatModel::ProgramKey] = kpgm18;

    std::unique_ptr<xfFormatModel> control = xfCreateFormatModel(1);
    control->SetName(QStringLiteral("QUERYCTL"));
    control->m_Type = 1;
    control->SetDefinitionWidth(136);
    control->SetDefinitionHeight(35);
    control->SetDefinitionXPos(1);
    control->SetDefinitionYPos(1);
    // Positions and sizes are in character cells. The first area covers columns 2 to 133 and rows
    // 2 to 27, the second rows 28 to 33. Inside the second, the text box ends at column 121 and
    // the buttons start at 123, on rows 29 and 31, each two rows high.
    addField(*control, "CQV0000001", 39, 132, 26, 2, 2, QStringLiteral("Dynamic Selection Results"));
    addField(*control, "QUERYSFL", 47, 130, 24, 3, 3, statement, 2048);
    addField(*control, "CQV0000002", 39, 132, 6, 2, 28, QStringLiteral("Selection Text"));
    addField(*control, "QUERYTEXT", 45, 119, 4, 3, 29, QString(), 2048);
    addField(*control, "RUNBUTTON", 3, 10, 2, 123, 29, QStringLiteral("Run"));
    addField(*control, "EXIT", 3, 10, 2, 123, 31, QStringLiteral("Exit"));
    // The plain pointer is kept because release() below empties the unique_ptr, while the format
    // is still needed for the job model.
    xfFormatModel* made = control.get();
    made->SetDisplayed(1);
    root->AddFormat(control.release());
    made->SetJobModelLink(&GetJobModel());
    GetJobModel().SetMasterFormat(made);
    GetJobModel().m_currentFormat = made;
    root->m_header[xfFormatModel::MasterFormatName] = QStringLiteral("QUERYCTL");
    root->m_answerFormats = {QStringLiteral("QUERYCTL"), QStringLiteral("QUERYSFL")};
    m_queryText = statement;
    return true;
}

void xfQueryDoc::SetTitle(const QString&)
{
    // A nested call while the title is being set returns at once, which stops a recursion.
    if (m_inTitle)
        return;
    m_inTitle = true;
    SetTitleText(QStringLiteral("QUOVANE400 Query Session"));
    m_inTitle = false;
}

bool xfQueryDoc::CanCloseFrame(xfChildFrame* frame)
{
    (void)frame;
    if (xfFormatModel* root = GetRootFormat())
        root->RemoveAllObservers();
    GetJobModel().RemoveAllObservers();
    xf400EnvironmentControl* env = xfGetEnvironment();
    // Cleared only when it points to this document's job, so closing one session leaves another
    // active session in place.
    if (env->m_activeSessionJob == &GetJobModel())
        env->m_activeSessionJob = nullptr;
    return true;
}

// --- the view ------------------------------------------------------------------------------

xfQueryView::xfQueryView(xfDoc* document, QWidget* parent) : xfFormView(document, parent) {}

// Answers 1 for the buttons handled here, even when a missing grid or field leaves nothing to do,
// and 0 for a null field or any other name.
int xfQueryView::OnButtonFieldClicked(xfFieldModel* field)
{
    if (!field)
        return 0;
    const QString& name = field->m_Name;
    auto* grid = GetSurface() ? GetSurface()->findChild<xfDynamicSQLControl*>(QStringLiteral("DSF_QUERYSFL")) : nullptr;
    if (name == QLatin1String("EXIT")) {
        CloseViewport();
        return 1;
    }
    if (name == QLatin1String("GRAPHRUN")) {
        if (grid)
            grid->OnChart();
        return 1;
    }
    if (name != QLatin1String("RUNBUTTON"))
        return 0;
    auto* document = dynamic_cast<xfQueryDoc*>(GetDocument());
    xfFormatModel* root = document ? document->GetRootFormat() : nullptr;
    xfFormatModel* control = root ? root->FindFormatByName(QStringLiteral("QUERYCTL")) : nullptr;
    if (!control)
        return 1;
    // Must come before the text field is read below, so that its value reflects what was typed.
    DoDataExchange(1);
    auto* text = dynamic_cast<xfFieldModel*>(control->FindField(QStringLiteral("QUERYTEXT"), false));
    auto* statement = dynamic_cast<xfFieldModel*>(control->FindField(QStringLiteral("QUERYSFL"), false));
    if (!text || !statement || !grid)
        return 1;
    WaitCursor wait;
    document->m_queryText = text->GetValue().trimmed();
    statement->SetValue(document->m_queryText, true);
    // The field already holds the new statement here; the grid makes its saving pass first and its
    // loading pass second.
    grid->DoDataExchange(1);
    grid->DoDataExchange(0);
    return 1;
}

int xfQueryView::FilterKeyMessage(const xfViewportMessage& message)
{
    if (message.message != xfWM_KEYDOWN && message.message != xfWM_SYSKEYDOWN)
        return 0;
    const int code = int(message.wParam);
    if (code == kF3) {
        CloseViewport();
        return 1;
    }
    // Enter and codes 112 to 135 answer 1, so F4 (115) stops here; other keys, such as the letter
    // A (65), answer 0.
    return code == kEnter || (code >= kF1 && code <= kF24) ? 1 : 0;
}

int xfQueryView::ShowContextMenu(int x, int y)
{
    (void)x, (void)y;
    return 1;
}

// --- the template --------------------------------------------------------------------------

xfQueryDocTemplate::xfQueryDocTemplate(xfMainFrame* mainFrame) : xfMultiDocTemplate(xfTemplateKind::Query, mainFrame) {}

std::unique_ptr<xfDoc> xfQueryDocTemplate::NewDocument()
{
    return std::make_unique<xfQueryDoc>(this);
}

xfFormView* xfQueryDocTemplate::NewView(xfDoc* document)
{
    return new xfQueryView(document);
}

// --- the prompt ----------------------------------------------------------------------------

xfStartQueryDialog::xfStartQueryDialog(QWidget* parent) : xfBaseDialog(6014, parent)
{
    setWindowTitle(QStringLiteral("Esecuzione Query"));
    m_titleId = 59004;
    m_label.LoadWithDefault(58031, QStringLiteral("Query"));
    auto* label = new QLabel(m_label.Text(), this);
    label->setObjectName(QStringLiteral("ctl%1").arg(IdLabel));
    label->setTextFormat(Qt::PlainText);
    m_edit = new QPlainTextEdit(this);
    m_edit->setObjectName(QStringLiteral("ctl%1").arg(IdStatement));
    // The statement is typed in upper case.
    connect(m_edit, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_edit->toPlainText();
        if (text == text.toUpper())
            return;
        QTextCursor cursor = m_edit->textCursor();
        const int at = cursor.position();
        // setPlainText would emit textChanged again from within this handler. It also moves the
        // cursor to the start, hence the saved position, limited to the new length because
        // upper-casing can change the number of characters.
        const QSignalBlocker block(m_edit);
        m_edit->setPlainText(text.toUpper());
        cursor.setPosition(qMin(at, int(m_edit->toPlainText().size())));
        m_edit->setTextCursor(cursor);
    });
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ctl%1").arg(IdOk));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Annulla"), this);
    cancel->setObjectName(QStringLiteral("ctl%1").arg(IdCancel));
    connect(ok, &QPushButton::clicked, this, &xfStartQueryDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &xfStartQueryDialog::reject);
    auto* layout = new QGridLayout(this);
    layout->addWidget(label, 0, 0, Qt::AlignTop);
    layout->addWidget(m_edit, 0, 1, 1, 3);
    layout->addWidget(ok, 1, 0);
    layout->setColumnStretch(2, 1);
    layout->addWidget(cancel, 1, 3);
}

int xfStartQueryDialog::OnInitDialog()
{
    xfBaseDialog::OnInitDialog();
    SetControlText(IdCancel, 58028, QStringLiteral("Annulla"));
    // Loading the statement fires textChanged, so a lower-case statement handed in by the caller
    // is upper-cased as well.
    DoDataExchange(false);
    m_edit->setFocus();
    return 1;
}

void xfStartQueryDialog::DoDataExchange(bool save)
{
    if (save)
        m_statement = m_edit->toPlainText();
    else
        m_edit->setPlainText(m_statement);
}

void xfStartQueryDialog::accept()
{
    // The text is saved before the base class closes the dialog, so the statement is ready when
    // exec() returns. Cancelling skips this and leaves it as it was passed in.
    DoDataExchange(true);
    xfBaseDialog::accept();
}

void xfSetStartQueryDialogRunner(xfStartQueryDialogRunner runner)
{
    promptRunner() = std::move(runner);
}

// The caller's text changes only on OK. Blank input still answers true, with an empty text, so
// callers must check for that themselves.
bool xfPromptQuery(QWidget* parent, QString& text)
{
    xfStartQueryDialog dialog(parent);
    dialog.m_statement = text;
    const bool ok = promptRunner() ? promptRunner()(dialog) : dialog.exec() == QDialog::Accepted;
    // Blanks alone are no statement.
    if (ok)
        text = dialog.m_statement.trimmed();
    return ok;
}
