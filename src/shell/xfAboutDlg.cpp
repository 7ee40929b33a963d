/*
 * Builds a small dialog with four lines of version text and an OK button. The constructor makes
 * the labels and then calls OnInitDialog, which composes the texts in m_lines, copies them to the
 * labels and sets the caption. The texts come from the program's own version record or, when that
 * cannot be loaded, from string resources with built-in defaults.
 */
#include "shell/xfAboutDlg.h"
#include "host/ui/xfHostText.h"

#include "foundation/xfFileVersionInfo.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>

xfAboutDlg::xfAboutDlg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("6022"));
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < 4; ++i) {
        m_labels[i] = new QLabel(this);
        m_labels[i]->setObjectName(QString::number(7283 + i));
        m_labels[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(m_labels[i]);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    // The labels must exist by now, since OnInitDialog writes to all four of them.
    OnInitDialog();
}

QString xfAboutDlg::LineText(int index) const
{
    // An index outside 0 to 3 gives an empty string instead of reading past the array.
    return index >= 0 && index < 4 ? m_labels[index]->text() : QString();
}

void xfAboutDlg::OnInitDialog()
{
    xfFileVersionInfo info;
    if (info.LoadFromModule(nullptr)) {
        // The build date is the program file's own date.
        const QString program = xfModuleFilePath(nullptr);
        const QString built = QFileInfo(program).lastModified().toString(QStringLiteral("dd.MM.yyyy"));
        const QString fileVersion = QStringLiteral("%1.%2.%3.%4")
                                        .arg(info.GetFileVersionPart(3))
                                        .arg(info.GetFileVersionPart(2))
                                        .arg(info.GetFileVersionPart(1))
                                        .arg(info.GetFileVersionPart(0));
        // Both values go into one arg() call, so a percent sign in the name is not taken for a
        // place marker.
        m_lines[0].SetText(QStringLiteral("%1 Version %2").arg(info.GetInternalName(), info.GetProductVersion()));
        m_lines[1].SetText(info.GetLegalNotice());
        m_lines[2].SetText(QStringLiteral("Build Version %1 - %2").arg(fileVersion, built));
        m_lines[3].SetText(QStringLiteral("CGI Program vers. 1.09"));
    } else {
        m_lines[0].LoadWithDefault(60000, QStringLiteral("Quovane400 Versione 4.0 "));
        m_lines[1].LoadWithDefault(60001, QStringLiteral("Copyright (C) ZQD Srl"));
        m_lines[2].LoadWithDefault(60002, QStringLiteral("Build Version 4.00.050 del 05/03/2009"));
        m_lines[3].LoadWithDefault(60003, QStringLiteral("CGI Program vers. 1.09"));
    }
    for (int i = 0; i < 4; ++i)
        xfSetPlainLabelText(m_labels[i], m_lines[i].Text());
    xfResourceString caption;
    caption.LoadWithDefault(59036, QStringLiteral("Informazioni su QuoSpiFx..."));
    setWindowTitle(caption.Text());
}
