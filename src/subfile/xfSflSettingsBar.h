#pragma once

#include "bars/xfBarButton.h"
#include "environment/xfCustomKeys.h"
#include "subfile/core/xfSflSettingsText.h"

#include <QPointer>
#include <QWidget>

#include <array>

class QGroupBox;
class QListWidget;
class QToolButton;
class xfSflSetting;
class xfSflSettingsBar;
class xfSubfileControl;

// A button of the settings bar: the seven list buttons (kind 1 grouping,
// 2 sort, 3 count, 4 average, 5 maximum, 6 minimum, 7 total) hold their
// entries and take column headings dropped from the grid; the three action
// buttons (kind 0) save, delete and close.
class xfSflSettingsBtn : public xfBarButton
{
    Q_OBJECT
public:
    // The private drag format of column headings (with this process's
    // token in front of the text).
    static constexpr const char* kHeadingsMimeType = "application/x-quovane400-settings-headings";
    static QMimeData* MakeHeadingsMimeData(const QString& text);
    static bool ReadHeadingsText(const QMimeData* data, QString& text);

    xfSflSettingsBtn(int kind, const QString& token, xfSflSettingsBar* bar);

    // Takes dropped headings (1), or refuses them (0).
    int OnDrop(const QMimeData* data) override;
    // Appends the parsed items of `text`; true when at least one was taken.
    bool ParseDroppedText(const QString& text);
    // The entries again from the list editor's texts, then applied.
    void RebuildFromListTexts(const QStringList& texts);
    // This button's list applied to the bar's grid.
    void ApplyToSubfile(bool refreshList);
    // The sort list led by the grouping levels.
    void RebuildSortFromGrouping(const xfSflSettingsInfoList& grouping);

    int m_kind = 0;
    QString m_token;
    xfSflSettingsInfoList m_entries;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    xfSflSettingsBar* m_bar = nullptr;
};

// The list editor of the bar: the list box (7415) under a strip of delete,
// up and down buttons. Entries may be dragged inside the list; in the
// grouping list an entry dropped beside another joins it.
class xfSflSettingsList : public QWidget
{
    Q_OBJECT
public:
    explicit xfSflSettingsList(xfSflSettingsBar* bar);
    QListWidget* GetListBox() const { return m_list; }
    // Whether an operation may change the list: 0 delete, 1 down, 2 up.
    bool CanEdit(int operation, int row) const;
    void OnDelete();
    void OnMoveUp();
    void OnMoveDown();
    // The editor's notice that a drag moved the entry at `from` to `to`.
    void OnEntryMoved(int from, int to);
    QStringList Texts() const;

    int m_listMode = 1;

private:
    void rebuild();
    xfSflSettingsBar* m_bar = nullptr;
    QListWidget* m_list = nullptr;
    QToolButton* m_delete = nullptr;
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
};

// The floating bar (content of the frame's bar 7423) in which the user
// composes the grouping, sort order and totals of one grid, applied at
// once, and saves or deletes them on the host.
class xfSflSettingsBar : public QWidget
{
    Q_OBJECT
public:
    enum { IdGroupBox = 7413, IdListBox = 7415, IdHiddenStatic = 7468, IdFirstSetting = 5000, IdFirstAction = 5100 };
    enum Action { Save = 0, Delete = 1, Exit = 2 };

    explicit xfSflSettingsBar(QWidget* parent = nullptr);
    ~xfSflSettingsBar() override;

    void CreateButtons();
    // The grid the bar works on; the bar hides and lets go when it goes.
    void AttachGrid(xfSubfileControl* grid);
    xfSubfileControl* GetGrid() const { return m_grid.data(); }
    // The setting being edited (null for a new one) and the keys it saves
    // under.
    void AttachSubfile(xfSflSetting* setting);
    xfSflSetting* GetSetting() const { return m_setting; }
    void ShowFirstSetting();
    void RefreshAllEntries();
    void ShowList(int kind);
    void SetTitle(int kind);

    void AddGroupingEntry(const xfSflSettingsInfo& entry);
    void AddSortEntry(const xfSflSettingsInfo& entry);
    // "COUNT", "AVG", "MAX", "MIN" or "TOTAL".
    void AddTotalsEntry(const xfSflSettingsInfo& entry, const QString& token);

    void OnSettingButton(int id);
    void OnActionButton(int id);
    void SaveSettings();
    void DeleteCurrentSettings();
    void DeleteBoundSetting();
    // Save and delete need a gateway of 4.0.0.2 or later.
    void UpdateActionButtons();

    xfSflSettingsBtn* GetSettingButton(int kind) const;
    xfSflSettingsBtn* GetActionButton(int index) const;
    xfSflSettingsList* GetListEditor() const { return m_editor; }
    xfSflTotalsLists TotalsLists() const;
    int GetListMode() const { return m_listMode; }
    void Hide();

    xfCustomKeys m_keys;
    int m_systemLevel = 0;
    int m_ready = 0;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void layoutButtons();

    QPointer<xfSubfileControl> m_grid;
    QMetaObject::Connection m_gridGone;
    xfSflSetting* m_setting = nullptr;
    QGroupBox* m_box = nullptr;
    xfSflSettingsList* m_editor = nullptr;
    std::array<xfSflSettingsBtn*, 7> m_settingButtons{};
    std::array<xfSflSettingsBtn*, 3> m_actionButtons{};
    std::array<QString, 7> m_labels;
    int m_listMode = 1;
};
