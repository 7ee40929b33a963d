// qv-signer: the client's digital signer (component codes 24 and 25).
//
//   qv-signer /A<mode> /M… /C… /K… /P… /T… … /Z<output base> /F<root CAs> /G
//       One run for the attachments dialog: "S+D" signs, "T+D" time-stamps,
//       "S+T+D" does both, "V+D" verifies; the PIN (and the time-stamp
//       password) come on standard input, one a line; the outcome is the
//       result file <work>/<name>.result. /G stays empty.
//   qv-signer /C<root CAs> /T /I<file>
//       Verifies a signed file; the outcome in a message box and the exit
//       status. A caller that reads the outcome itself names a file in
//       QV_SIGNER_VERDICT: the outcome is written there as a result file
//       and the box, once shown, answers itself.
//   qv-signer /F<command-line file>
//       SIGNFILE: asks for the PKCS#12 file and its PIN and signs INFILE.
#include "app/signer/xfSignerTool.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <libxml/parser.h>

namespace {

bool askKeys(xfSignerKeys& keys)
{
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Quovane400 Signer"));
    auto* form = new QFormLayout(&dialog);
    auto* file = new QLineEdit(&dialog);
    file->setObjectName(QStringLiteral("pkcs12"));
    auto* browse = new QPushButton(QStringLiteral("..."), &dialog);
    auto* row = new QHBoxLayout;
    row->addWidget(file, 1);
    row->addWidget(browse);
    form->addRow(QStringLiteral("Certificate (PKCS#12)"), row);
    auto* pin = new QLineEdit(&dialog);
    pin->setObjectName(QStringLiteral("pin"));
    pin->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Pin or passphrase"), pin);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(browse, &QPushButton::clicked, &dialog, [&] {
        const QString chosen = QFileDialog::getOpenFileName(&dialog, QStringLiteral("Certificate"), QString(),
                                                            QStringLiteral("PKCS#12 (*.p12 *.pfx);;*"));
        if (!chosen.isEmpty())
            file->setText(chosen);
    });
    if (dialog.exec() != QDialog::Accepted)
        return false;
    keys.pkcs12 = file->text();
    keys.pin = pin->text().toUtf8();
    pin->clear();
    return true;
}

constexpr const char* kVerdictVariable = "QV_SIGNER_VERDICT";

void report(bool ok, const QString& text, bool answered = false)
{
    // The text carries names from certificates and files the signer was
    // handed: shown as plain text, never as markup that could load or link.
    QMessageBox box(ok ? QMessageBox::Information : QMessageBox::Critical, QStringLiteral("Quovane400 Signer"), text,
                    QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    if (answered)
        QTimer::singleShot(0, &box, [&box] { box.done(QMessageBox::Ok); });
    box.exec();
}

} // namespace

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const xfSignerSwitches sw = xfParseSignerSwitches(arguments);
    xmlInitParser();
    if (sw.contains(QLatin1Char('A'))) {
        QCoreApplication app(argc, argv);
        QList<QByteArray> secrets = xfReadSignerSecrets();
        const int status = xfRunSignerSwitches(sw, secrets);
        for (QByteArray& s : secrets)
            s.fill('\0');
        return status;
    }
    QApplication app(argc, argv);
    if (sw.contains(QLatin1Char('I'))) {
        const QString verdict = qEnvironmentVariable(kVerdictVariable);
        QString text;
        const int status = xfVerifyForUser(sw, verdict, text);
        report(status == 0, text, !verdict.isEmpty());
        return status;
    }
    if (sw.contains(QLatin1Char('F')))
        return xfRunSignerCommandFile(sw.value(QLatin1Char('F')),
                                      xfSignerPrompt{askKeys, [](bool ok, const QString& text) { report(ok, text); }});
    std::fputs("usage: qv-signer /A<mode> … | /C<root CAs> /T /I<file> | /F<command-line file>\n", stderr);
    return 2;
}
