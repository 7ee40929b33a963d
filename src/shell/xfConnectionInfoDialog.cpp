/*
 * Shows connection and job data in a read-only grid built from one table, so labels, controls and
 * values stay paired by row. The constructor creates the controls and sets the two switch values,
 * xfFillConnectionInfo() copies the environment's and active job's data into the public members,
 * and OnInitDialog() writes those members into the controls. Filling therefore has to come between
 * construction and initialisation.
 */
#include "shell/xfConnectionInfoDialog.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfSessionConfig.h"
#include "model/xfFormatModel.h"
#include "queries/core/xfJobModel.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// One grid line. The label's control number and its string number are kept apart because they can
// differ, as in 58004 with string 58024; the member pointer tells OnInitDialog() which value to
// show.
struct Row {
    int labelId;
    int stringId;
    const char* def;
    int valueId;
    QString xfConnectionInfoDialog::*value;
};
const Row kRows[] = {
    {58003, 58003, "Sistema AS400", 7031, &xfConnectionInfoDialog::m_systemName},
    {58004, 58024, "Nome Host o Indirizzo IP", 7021, &xfConnectionInfoDialog::m_hostAndPort},
    {58010, 58010, "Connessione Protetta", 7051, &xfConnectionInfoDialog::m_ssl},
    {58005, 58005, "Utente", 7014, &xfConnectionInfoDialog::m_user},
    {58008, 58008, "Process Number", 7038, &xfConnectionInfoDialog::m_processNumber},
    {58009, 58009, "Job Name", 7042, &xfConnectionInfoDialog::m_jobName},
    {58006, 58006, "Quovane Process ID", 7028, &xfConnectionInfoDialog::m_processKey},
    {58007, 58007, "Current Program ID", 7034, &xfConnectionInfoDialog::m_programKey},
    {58227, 58227, "Temporary Database", 58228, &xfConnectionInfoDialog::m_temporaryDb},
    {59395, 59396, "Pivora Mode", 59397, &xfConnectionInfoDialog::m_pivoraMode},
};
} // namespace

xfConnectionInfoDialog::xfConnectionInfoDialog(QWidget* parent)
    : xfBaseDialog(6010, parent)
{
    setObjectName(QStringLiteral("connectionInfoDialog"));
    m_titleId = 59037;
    m_title.SetText(QStringLiteral("Informazioni di connessione"));
    auto* grid = new QGridLayout(this);
    int row = 0;
    for (const Row& r : kRows) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("ctl%1").arg(r.labelId));
        label->setTextFormat(Qt::PlainText);
        auto* value = new QLineEdit(this);
        value->setObjectName(QStringLiteral("ctl%1").arg(r.valueId));
        value->setReadOnly(true);
        value->setMinimumWidth(240);
        grid->addWidget(label, row, 0);
        grid->addWidget(value, row, 1);
        ++row;
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ctl1"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    grid->addWidget(buttons, row, 0, 1, 2);
    // The switch values are the environment's.
    xf400EnvironmentControl* env = xfGetEnvironment();
    m_temporaryDb = QStringLiteral("Off");
    m_pivoraMode = env && env->IsPivoraMode() ? QStringLiteral("On") : QStringLiteral("Off");
}

int xfConnectionInfoDialog::OnInitDialog()
{
    xfBaseDialog::OnInitDialog();
    // The members are copied into the controls once, here; a member changed afterwards does not
    // reach the screen.
    for (const Row& r : kRows) {
        SetControlText(r.labelId, r.stringId, QString::fromUtf8(r.def));
        xfSetChildText(this, r.valueId, this->*r.value);
    }
    return 1;
}

// Without an environment the dialog keeps what its constructor set.
void xfFillConnectionInfo(xfConnectionInfoDialog& dialog)
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    if (!env)
        return;
    dialog.m_hostAndPort = env->GetHostAndPort();
    dialog.m_user = env->GetUser();
    dialog.m_ssl = env->IsSSL() ? QStringLiteral("SSL Protection On") : QStringLiteral("SSL Protection Off");
    // A null pointer or a job of another type both give null here; the job name then comes from
    // the environment, and the system name, keys and process number keep their earlier values.
    auto* job = dynamic_cast<xfJobModel*>(env->m_activeSessionJob);
    xfFormatModel* root = job ? job->GetRootFormat() : nullptr;
    if (root) {
        dialog.m_systemName = root->m_header[xfFormatModel::SystemName];
        dialog.m_processKey = root->m_header[xfFormatModel::JobKey];
        dialog.m_programKey = root->m_header[xfFormatModel::ProgramKey];
        dialog.m_jobName = job->GetJobName();
        // A key "123456ABC" gives "123456"; a key shorter than six characters is taken whole.
        dialog.m_processNumber = dialog.m_programKey.left(6);
    } else {
        dialog.m_jobName = env->GetJobName();
    }
}
