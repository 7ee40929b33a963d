/*
 * Keeps the visited folders oldest first in m_history and builds the combo's entries from it in
 * reverse, followed by the drives when they are shown. The entries are only a picture of the
 * history, so changes go through AddToHistory and ClearHistory. A picked entry and Enter,
 * whichever widget has the focus, both end in pathChosen.
 */
#include "filemanager/CxfQPathCombo.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QStorageInfo>

CxfQPathCombo::CxfQPathCombo(QWidget* parent)
    : QComboBox(parent)
{
    setEditable(true);
    // Typed text must not become an entry by itself: the entries come from the history.
    setInsertPolicy(QComboBox::NoInsert);
    setFocusPolicy(Qt::StrongFocus);
    lineEdit()->installEventFilter(this);
    // The volumes stand for the drives of the system: their mount points.
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady() && !m_drives.contains(volume.rootPath()))
            m_drives << volume.rootPath();
    connect(this, &QComboBox::activated, this, [this](int) { emit pathChosen(); });
}

CxfQPathCombo::~CxfQPathCombo() = default;

void CxfQPathCombo::AddToHistory(const QString& path, int rebuild)
{
    if (!path.isEmpty()) {
        m_history.removeAll(path);
        // Makes room before the append: with 15 entries the oldest goes and the new path is the
        // 15th again.
        while (m_history.size() >= kHistorySize)
            m_history.removeFirst();
        m_history << path;
    }
    if (rebuild != 1)
        return;
    // Clearing and filling would otherwise signal index and text changes nobody made.
    const QSignalBlocker block(this);
    clear();
    for (qsizetype i = m_history.size() - 1; i >= 0; --i)
        addItem(m_history.at(i));
    if (m_showDrives) {
        addItem(QString());
        for (const QString& drive : std::as_const(m_drives))
            addItem(drive);
    }
    // MatchFixedString alone ignores case; with the second flag "/Docs" does not select "/docs".
    const int found = findText(path, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    setCurrentIndex(found);
    if (found < 0)
        setEditText(path);
}

void CxfQPathCombo::ClearHistory()
{
    m_history.clear();
    clear();
}

QString CxfQPathCombo::GetHistoryEntry(int index) const
{
    return index >= 0 && index < m_history.size() ? m_history.at(index) : QString();
}

void CxfQPathCombo::keyReleaseEvent(QKeyEvent* event)
{
    QComboBox::keyReleaseEvent(event);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        emit pathChosen();
}

bool CxfQPathCombo::eventFilter(QObject* watched, QEvent* event)
{
    // The edit may hold the focus itself; Enter there is a choice as well.
    if (watched == lineEdit() && event->type() == QEvent::KeyRelease && lineEdit()->hasFocus() && !hasFocus()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            emit pathChosen();
    }
    return QComboBox::eventFilter(watched, event);
}
