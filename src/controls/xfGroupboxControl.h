#pragma once

#include "controls/xfFieldViewport.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPointer>
#include <QRadioButton>
#include <QString>

#include <memory>
#include <vector>

class QButtonGroup;
class xfAttribute;
class xfButtonControl;
class xfFieldModel;

// The links every choice button of a group keeps.
struct xfChoiceLinks
{
    int choiceNumber = 0;
    xfFieldModel* groupField = nullptr;
    xfFieldModel* textField = nullptr;          // the field "&NAME" names; its text is the caption
    xfFieldModel* choiceControlField = nullptr; // 0 or 1: available; higher: unavailable
};

// One choice of a radio-button group (type 43). Arrows move to the
// neighbouring choice and pick it; a click switches on the choice's click
// indicators and, with "*AUTOENT", ends the screen with Enter.
class xfRadioButtonControl : public QRadioButton, public xfFieldViewport
{
    Q_OBJECT
public:
    xfRadioButtonControl();
    ~xfRadioButtonControl() override;

    bool CreateControl(xfFieldModel* field, xfFormatViewport* owner) override;
    QWidget* GetSelfWidget() override { return this; }
    void ShowViewport() override;
    int DoDataExchange(int save) override;
    bool IsChoiceUnavailable() const override;

    void SetLinks(const xfChoiceLinks& links) { m_links = links; }
    const xfChoiceLinks& GetLinks() const { return m_links; }
    int GetChoiceNumber() const { return m_links.choiceNumber; }
    void OnClicked();

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    // The whole window takes the click, label and blank space alike.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    // The next (or previous) available choice of the group, checked.
    bool moveToNeighbour(bool forward);

    xfChoiceLinks m_links;
    bool m_clickEnabled = false;
};

// One choice of a check-button group (type 44). Its choice-control field
// holds 1 while it is ticked and 0 while not; a higher value makes it
// unavailable (disabled, kept as it is). A check group never ends the
// screen by itself.
class xfCheckButtonControl : public QCheckBox, public xfFieldViewport
{
    Q_OBJECT
public:
    xfCheckButtonControl();
    ~xfCheckButtonControl() override;

    bool CreateControl(xfFieldModel* field, xfFormatViewport* owner) override;
    QWidget* GetSelfWidget() override { return this; }
    void ShowViewport() override;
    int DoDataExchange(int save) override;
    bool IsChoiceUnavailable() const override;

    void SetLinks(const xfChoiceLinks& links) { m_links = links; }
    const xfChoiceLinks& GetLinks() const { return m_links; }
    int GetChoiceNumber() const { return m_links.choiceNumber; }

protected:
    bool event(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    xfChoiceLinks m_links;
};

// The grouping fields of a display: the titled frame of type 39 (its frame
// and title painted here), and the three selection fields, push-button
// group (42), radio group (43) and check group (44). A selection group
// reads its choices from the group field's attributes, makes one field
// model and one button per choice, lays the buttons out on a grid of
// character cells inside the group's rectangle and writes the user's choice
// back into the group field before each request: the checked radio's
// number, the number of ticked check boxes (and 1 or 0 into each choice's
// control field), or the pressed push button's number. A selection group's
// own frame is never shown: only its buttons are.
class xfGroupboxControl : public QGroupBox, public xfFieldViewport
{
    Q_OBJECT
public:
    xfGroupboxControl();
    ~xfGroupboxControl() override;

    // Creates the control of the field's type (39, 42, 43 or 44).
    bool CreateControl(xfFieldModel* field, xfFormatViewport* owner) override;
    QWidget* GetSelfWidget() override { return this; }
    void ShowViewport() override;
    int DoDataExchange(int save) override;
    std::vector<xfFieldViewport*> GetChoiceButtons() const override;

    bool CreateGroupBox(xfFieldModel* field, xfFormatViewport* owner);
    bool CreatePushButtonGroup(xfFieldModel* field, xfFormatViewport* owner);
    bool CreateRadioButtonGroup(xfFieldModel* field, xfFormatViewport* owner);
    bool CreateCheckButtonGroup(xfFieldModel* field, xfFormatViewport* owner);

    bool IsButtonGroup() const { return m_buttonGroup; }
    std::vector<xfButtonControl*> GetPushButtons() const;
    std::vector<xfRadioButtonControl*> GetRadioButtons() const;
    std::vector<xfCheckButtonControl*> GetCheckButtons() const;
    QButtonGroup* GetQtGroup() const { return m_group; }
    // Where the title of a type-39 box starts (x), after a paint.
    int GetTitleStartX() const { return m_titleStartX; }
    int GetTitleLineY() const { return m_titleLineY; }
    // The title's colours: the field's text colour on the options-bar colour
    // (integrated look) or its own background; a title hidden without a
    // condition takes the format's background; then the colour keyword, or the
    // style's colours of its display attributes.
    void TitleColours(quint32& text, quint32& back) const;

    // --- the choice grid, as the group lays it out (tests read it) ---
    struct Grid
    {
        int columns = 1;
        int rowsPerColumn = 1;
        int gap = 1;
        bool rowByRow = false;
        int columnWidth = 1;
    };
    // The grid of `kind` (42, 43, 44) with `count` choices in a group of
    // the given size (cells) and options text.
    static Grid ComputeGrid(int kind, int count, int width, int height, const QString& options);
    // The number after the first blank that follows `keyword` in `options`;
    // `found` tells whether the keyword is there.
    static int ReadOption(const QString& options, const QString& keyword, bool& found);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool createGroupWindow(xfFieldModel* field, xfFormatViewport* owner);
    bool createChoices(int kind, xfFieldModel* group, xfFormatViewport* owner);
    // Tab stops at one radio of the group: the checked one, else the
    // first available; the arrows move among them.
    void updateRadioTabStops();

    std::vector<QPointer<QWidget>> m_buttons; // in choice order
    std::vector<xfButtonControl*> m_pushButtons;
    std::vector<xfRadioButtonControl*> m_radioButtons;
    std::vector<xfCheckButtonControl*> m_checkButtons;
    std::vector<std::unique_ptr<xfFieldModel>> m_choiceFields;
    QButtonGroup* m_group = nullptr;
    bool m_buttonGroup = false;
    int m_kind = 0;
    int m_titleStartX = -1;
    int m_titleLineY = -1;
    int m_titleEndX = -1;
};
