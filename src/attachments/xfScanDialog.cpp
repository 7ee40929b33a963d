/*
 * Runs a scan from a dialog in which the scanner does the reading and the dialog only watches it.
 * OnInitDialog fills the device list and starts a 200 ms timer; OnAcquire hands device and target
 * path to the scanner, and from then on Poll copies the page count into the Pages field and
 * unlocks Ok. An event filter on the application holds back mouse input while the scanner is busy.
 * Both leaving by reject and destruction cancel the scanner, so a scan does not outlive the
 * dialog.
 */
#include "attachments/xfScanDialog.h"

#include "environment/xfProfileSettings.h"
#include "environment/xfSettingsCatalogue.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString section()
{
    return QString::fromLatin1(xfSettings::kSectionApplications);
}

QString indexKey()
{
    return QString::fromLatin1(xfSettings::kScannerIndex);
}

} // namespace

xfScanDialog::xfScanDialog(QWidget* parent) : xfBaseDialog(6024, parent)
{
    setObjectName(QStringLiteral("scanDialog"));
    m_titleId = 59033;
    m_title.SetText(QStringLiteral("Quovane400 - Scanner Interface"));
    auto* layout = new QHBoxLayout(this);
    auto* left = new QGroupBox(this);
    left->setObjectName(QStringLiteral("ctl%1").arg(IdGroup1));
    auto* grid = new QGridLayout(left);
    auto* scannerLabel = new QLabel(QStringLiteral("Scanner"), left);
    scannerLabel->setObjectName(QStringLiteral("ctl%1").arg(IdScannerLabel));
    auto* scanners = new QComboBox(left);
    scanners->setObjectName(QStringLiteral("ctl%1").arg(IdScanners));
    auto* pagesLabel = new QLabel(QStringLiteral("Pages"), left);
    pagesLabel->setObjectName(QStringLiteral("ctl%1").arg(IdPagesLabel));
    auto* pages = new QLineEdit(left);
    pages->setObjectName(QStringLiteral("ctl%1").arg(IdPages));
    pages->setReadOnly(true);
    pages->setMaximumWidth(60);
    grid->addWidget(scannerLabel, 0, 0);
    grid->addWidget(scanners, 0, 1);
    grid->addWidget(pagesLabel, 1, 0);
    grid->addWidget(pages, 1, 1, Qt::AlignLeft);
    layout->addWidget(left, 1);
    auto* right = new QGroupBox(this);
    right->setObjectName(QStringLiteral("ctl%1").arg(IdGroup2));
    auto* buttons = new QVBoxLayout(right);
    auto button = [&](int id, const char* text) {
        auto* b = new QPushButton(QLatin1String(text), right);
        b->setObjectName(QStringLiteral("ctl%1").arg(id));
        // Push buttons in a Qt dialog are auto-default unless told otherwise, and Enter could then
        // press one of them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    connect(button(IdAcquire, "Acquire"), &QPushButton::clicked, this, &xfScanDialog::OnAcquire);
    connect(button(IdOk, "Ok"), &QPushButton::clicked, this, &QDialog::accept);
    connect(button(IdCancel, "Exit"), &QPushButton::clicked, this, &xfScanDialog::reject);
    layout->addWidget(right);
    // The page count is polled: the worker never touches a widget.
    m_poll = new QTimer(this);
    m_poll->setInterval(200);
    connect(m_poll, &QTimer::timeout, this, &xfScanDialog::Poll);
    // Installed on the application because mouse events go to the child controls, not to the
    // dialog itself.
    qApp->installEventFilter(this);
}

xfScanDialog::~xfScanDialog()
{
    // The application outlives the dialog, so the filter goes first. The cancel also covers
    // closing by Ok, which does not pass through reject.
    qApp->removeEventFilter(this);
    m_scanner.Cancel();
}

int xfScanDialog::OnInitDialog()
{
    xfBaseDialog::OnInitDialog();
    SetControlText(IdAcquire, 58178, QStringLiteral("Acquire"));
    SetControlText(IdScannerLabel, 58179, QStringLiteral("Scanner"));
    SetControlText(IdPagesLabel, 58180, QStringLiteral("Pages"));
    if (QWidget* ok = xfGetDlgItem(this, IdOk))
        ok->setEnabled(false);
    LoadScanners();
    m_poll->start();
    return 1;
}

void xfScanDialog::LoadScanners()
{
    auto* combo = qobject_cast<QComboBox*>(xfGetDlgItem(this, IdScanners));
    // Without a scanner the list stays empty, and OnAcquire then selects device -1.
    if (!combo || !m_scanner.IsAvailable())
        return;
    const int count = m_scanner.GetDeviceCount();
    for (int i = 0; i < count; ++i)
        combo->addItem(m_scanner.GetDeviceName(i));
    // Text that is no number reads as 0, the first scanner. A stored 3 with two scanners present
    // ends as -1 below.
    int index = xfGetProfileString(section(), indexKey(), QStringLiteral("0")).toInt();
    if (index < 0)
        index = 0;
    // An index past the list selects nothing.
    combo->setCurrentIndex(index < count ? index : -1);
}

void xfScanDialog::OnAcquire()
{
    auto* combo = qobject_cast<QComboBox*>(xfGetDlgItem(this, IdScanners));
    const int selected = combo ? combo->currentIndex() : -1;
    // With nothing selected the stored index is kept for the next time.
    if (selected >= 0)
        xfWriteProfileString(section(), indexKey(), QString::number(selected));
    // Device and target must be set before Acquire starts the reading.
    m_scanner.SelectDevice(selected);
    m_scanner.SetTarget(m_targetPath);
    m_scanner.Acquire();
    // This stays 1 once set; IsBusy is what ends the swallowing of input.
    m_acquiring = 1;
    Poll();
}

void xfScanDialog::Poll()
{
    const int count = m_scanner.GetPageCount();
    if (count != m_pageCount) {
        m_pageCount = count;
        if (auto* edit = qobject_cast<QLineEdit*>(xfGetDlgItem(this, IdPages)))
            edit->setText(QString::number(count));
    }
    // A latch: Ok is enabled once, at the first page seen.
    if (!m_okEnabled && m_pageCount > 0) {
        if (QWidget* ok = xfGetDlgItem(this, IdOk))
            ok->setEnabled(true);
        m_okEnabled = 1;
    }
}

bool xfScanDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees the events of the whole application, so the cheap tests come first.
    if (!m_acquiring || !m_scanner.IsBusy())
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || (widget != this && !isAncestorOf(widget)))
        return false;
    // KeyPress is missing from the list on purpose of Esc, which has to reach reject; the release
    // of a key is swallowed.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
        return true;
    default:
        return false;
    }
}

void xfScanDialog::reject()
{
    // Esc while the worker reads: the scan stops first.
    m_scanner.Cancel();
    // One last count, so GetPageCount gives the caller the pages read up to the stop.
    Poll();
    xfBaseDialog::reject();
}
