#pragma once

#include "bars/xfCmdSrvBar.h"

#include <memory>
#include <vector>

class xfFormatModel;

// The function-key bar: one button for each function key the current host
// screen offers, with an Enter button first. A click does what the key does
// on the keyboard: command 9000 + n (Fn) or the Enter key goes to the
// screen's format controller.
class xfFKeysBar : public xfCmdSrvBar
{
    Q_OBJECT
public:
    using InfoList = std::vector<std::unique_ptr<xfButtonInfo>>;

    explicit xfFKeysBar(QWidget* parent = nullptr);

    // The style's function-key bar colour ("FKEYBARCLR").
    QColor GetBarColor() const override;

    // Rebuilds the descriptions from the job's current screen, then lays
    // them out; the same texts and icons again leave the bar untouched.
    void RebuildButtons() override;
    void OnButtonCommand(int id) override;
    void OnUpdate(xfObservedModel* model, xfModelMessage* message) override;

    // Parses one key text ("F3=Fine") and appends its description; true
    // when one was appended.
    bool AddKeyButton(InfoList& list, const QString& text, xfFormatModel* collecting);
    // Whether key n is active on the screen; fills the icon fields from the
    // key's attribute.
    bool CheckKey(int key, xfFormatModel* collecting, xfButtonInfo& info);
    // The icon of key `key` from the formats' and the library's icon
    // tables; true when an icon path is set.
    bool LookUpKeyIcon(xfButtonInfo& info, int key);
    // Orders descriptions [first, last] by id.
    static void SortButtonInfos(InfoList& list, int first, int last);
    // The press: Enter (id 0) or WM_COMMAND id to the job's window format,
    // else its screen.
    void SendKeyCommand(const xfButtonInfo& info);

    // The collection step alone: the descriptions the job's screen gives,
    // Enter first, ordered by key.
    InfoList CollectKeyButtons();

private:
    void CollectFromFormat(InfoList& list, xfFormatModel* format, xfFormatModel* collecting);
    // The job's main format (the record the answer names, else the root).
    xfFormatModel* MainFormat() const;
};
