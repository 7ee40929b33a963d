/*
 * Lets the user pick the keys sent before and after a synchronisation and exchanges them as list
 * indexes. The constructor builds two lists with the same entries, OnInitDialog selects the
 * caller's m_pre and m_post, and accept stores the new choice.
 */
#include "shell/xfSyncCommandDlg.h"

#include "foundation/xfResourceStrings.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

xfSyncCommandDlg::xfSyncCommandDlg(QWidget* parent)
    : xfBaseDialog(7469, parent)
{
    setObjectName(QStringLiteral("syncCommandDialog"));
    m_titleId = 59405;
    m_title.SetText(QStringLiteral("Comandi Sincronizzazioni"));
    auto* top = new QVBoxLayout(this);
    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("ctl%1").arg(IdGroup));
    auto* form = new QFormLayout(group);
    // The position in this list is the value the caller gets, so entries must not be moved or
    // inserted: F5 is added fifth after the two leading entries and so has index 6.
    QStringList keys{QString(), QStringLiteral("Enter")};
    for (int f = 1; f <= 24; ++f)
        keys << QStringLiteral("F%1").arg(f);
    for (auto [labelId, listId] : {std::pair{IdPreLabel, IdPre}, std::pair{IdPostLabel, IdPost}}) {
        auto* label = new QLabel(group);
        label->setObjectName(QStringLiteral("ctl%1").arg(labelId));
        auto* list = new QComboBox(group);
        list->setObjectName(QStringLiteral("ctl%1").arg(listId));
        list->addItems(keys);
        label->setBuddy(list);
        form->addRow(label, list);
    }
    top->addWidget(group);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ctl1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("ctl2"));
    // The call is virtual and so reaches the override below.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    top->addWidget(buttons);
}

int xfSyncCommandDlg::OnInitDialog()
{
    xfBaseDialog::OnInitDialog();
    SetControlText(IdPreLabel, 59399, QStringLiteral("Comando PRE"));
    SetControlText(IdPostLabel, 59401, QStringLiteral("Comando POST"));
    xfResourceString actions;
    actions.LoadWithDefault(58065, QStringLiteral("Azioni"));
    if (auto* box = findChild<QGroupBox*>(QStringLiteral("ctl%1").arg(IdGroup)))
        box->setTitle(actions.Text());
    // The member must be set before this runs and lie between 0 and 25 to select an entry.
    if (auto* pre = findChild<QComboBox*>(QStringLiteral("ctl%1").arg(IdPre)))
        pre->setCurrentIndex(m_pre);
    if (auto* post = findChild<QComboBox*>(QStringLiteral("ctl%1").arg(IdPost)))
        post->setCurrentIndex(m_post);
    return 1;
}

// The members change only here, so Cancel leaves the caller's indexes as they were. A list that is
// not found leaves its member alone.
void xfSyncCommandDlg::accept()
{
    if (auto* pre = findChild<QComboBox*>(QStringLiteral("ctl%1").arg(IdPre)))
        m_pre = pre->currentIndex();
    if (auto* post = findChild<QComboBox*>(QStringLiteral("ctl%1").arg(IdPost)))
        m_post = post->currentIndex();
    QDialog::accept();
}
