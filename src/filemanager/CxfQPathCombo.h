#pragma once

#include <QComboBox>
#include <QStringList>

// The combo above a browser's list: the current folder, a history of the
// last 15 folders visited (newest first in the list) and, for local
// browsing, the mounted volumes. A choice (the list closed on an entry, or
// Enter in the edit) is reported with pathChosen.
class CxfQPathCombo : public QComboBox
{
    Q_OBJECT
public:
    static constexpr int kHistorySize = 15;

    explicit CxfQPathCombo(QWidget* parent = nullptr);
    ~CxfQPathCombo() override;

    // Moves `path` (exact, case-sensitive) to the newest place of the
    // history, dropping the oldest entries beyond 15; with `rebuild` the
    // entries are made again and the path's entry is selected.
    void AddToHistory(const QString& path, int rebuild);
    void ClearHistory();
    // The entry at `index` (0 the oldest), empty out of range.
    QString GetHistoryEntry(int index) const;
    int GetHistoryCount() const { return int(m_history.size()); }
    void SetShowDrives(int show) { m_showDrives = show ? 1 : 0; }
    int GetShowDrives() const { return m_showDrives; }
    // The mounted volumes, read once when the combo was made.
    const QStringList& GetDrives() const { return m_drives; }

signals:
    void pathChosen();

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QStringList m_history;
    QStringList m_drives;
    int m_showDrives = 1;
};
