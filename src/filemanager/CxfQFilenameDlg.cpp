/*
 * Asks for one line of text and hands it back in m_name, which also supplies the text the edit
 * starts with. The constructor builds the controls with placeholder texts and OnInitDialog
 * replaces them from the members, so m_name has to be preset before DoModal. DoModal then runs
 * either the modal loop or the installed answerer.
 */
#include "filemanager/CxfQFilenameDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One answerer serves every dialog of the process; as a function-local static it is constructed at
// the first call, whatever the order of static initialisation.
CxfQFilenameDlg::Answerer& answerer()
{
    static CxfQFilenameDlg::Answerer a;
    return a;
}

} // namespace

void CxfQFilenameDlg::SetAnswerer(Answerer a)
{
    answerer() = std::move(a);
}

CxfQFilenameDlg::CxfQFilenameDlg(const QString& title, const QString& prompt, QWidget* parent, int masked)
    : xfBaseDialog(IDD, parent)
    , m_titleText(title)
    , m_promptText(prompt)
    , m_masked(masked)
{
    auto* layout = new QVBoxLayout(this);
    m_promptLabel = new QLabel(QStringLiteral("Static"), this);
    m_promptLabel->setObjectName(QStringLiteral("ctl%1").arg(IdPrompt));
    // A prompt that contains angle brackets is shown literally instead of being taken for rich
    // text.
    m_promptLabel->setTextFormat(Qt::PlainText);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("ctl%1").arg(IdName));
    m_promptLabel->setBuddy(m_edit);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Annulla"), QDialogButtonBox::RejectRole);
    ok->setObjectName(QStringLiteral("ctl%1").arg(IdOk));
    cancel->setObjectName(QStringLiteral("ctl%1").arg(IdCancel));
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CxfQFilenameDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CxfQFilenameDlg::reject);
    layout->addWidget(m_promptLabel);
    layout->addWidget(m_edit);
    layout->addWidget(buttons);
    xfBaseDialog::m_title.SetText(QStringLiteral("Dialog"));
}

CxfQFilenameDlg::~CxfQFilenameDlg() = default;

int CxfQFilenameDlg::OnInitDialog()
{
    xfBaseDialog::OnInitDialog();
    m_promptLabel->setText(m_promptText);
    m_edit->setText(m_name);
    setWindowTitle(m_titleText);
    m_edit->setEchoMode(m_masked == 1 ? QLineEdit::Password : QLineEdit::Normal);
    // Masked names show an asterisk for each character, whatever the style.
    if (m_masked == 1)
        m_edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    m_edit->setFocus();
    return 1;
}

// The text is stored before the base class ends the dialog; an empty one is accepted too.
void CxfQFilenameDlg::accept()
{
    m_name = m_edit->text();
    xfBaseDialog::accept();
}

int CxfQFilenameDlg::DoModal()
{
    if (answerer()) {
        // exec() does not run on this path, so the controls are filled here before the answerer
        // sees them.
        OnInitDialog();
        const int answer = answerer()(*this);
        // The answerer need not call accept(), so the text is fetched here; any other answer
        // counts as IdCancel.
        if (answer == IdOk)
            m_name = m_edit->text();
        return answer == IdOk ? IdOk : IdCancel;
    }
    return exec() == QDialog::Accepted ? IdOk : IdCancel;
}
