#pragma once

#include "bars/xfCmdSrvBar.h"

#include <memory>
#include <vector>

class xfFieldModel;
class xfSubfileModel;

// The options bar: the options of the subfile on the screen (the values a
// user types into a row's option field). A click writes the option into the
// selected rows of the subfile grid and presses Enter.
class xfOptionsBar : public xfCmdSrvBar
{
    Q_OBJECT
public:
    using InfoList = std::vector<std::unique_ptr<xfButtonInfo>>;

    explicit xfOptionsBar(QWidget* parent = nullptr);

    // The style's options bar colour ("OPTSBARCLR").
    QColor GetBarColor() const override;
    // Lays the descriptions out when they changed, else only the paging.
    void RebuildButtons() override;
    // Clears the buttons and the paging; the descriptions stay.
    void ResetBar() override;
    void OnButtonCommand(int id) override;
    void OnUpdate(xfObservedModel* model, xfModelMessage* message) override;

    // Rebuilds the option descriptions from the job's screen.
    void CollectOptions();
    // Options from the screen's option-list fields; true when any field was
    // read.
    bool CollectFieldOptions(InfoList& list);
    // The options written in one field's text, appended to `list` and to
    // the subfile's option values; true when any was taken.
    bool ParseOptionText(InfoList& list, xfSubfileModel& subfile, const xfFieldModel& field);
    // Takes a new list (nothing changes when its labels are the bar's).
    void SetButtonInfos(InfoList& list);
    // Later descriptions whose label equals an earlier one go.
    void RemoveDuplicateInfos();
    // Writes the option into the selected rows and presses Enter.
    void SendOption(const xfButtonInfo& info);

    const QString& GetSubfileName() const { return m_subfileName; }
    bool OptionsChanged() const { return m_optionsChanged; }

    // The subfile whose options the bar shows: the job's active format, else
    // its main format, when it is a subfile (or a subfile control record);
    // else the first subfile the screen shows.
    static xfFormatModel* ScreenSubfileFormat(xfJobModel* job);

private:
    QString m_subfileName;
    bool m_optionsChanged = true;
};
