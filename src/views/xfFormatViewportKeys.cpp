// The format viewport's share of the key path: forwarding to the
// controller, the keyboard-shift filter and the row searches of the Up and
// Down arrows.
#include "views/xfFormatViewport.h"

#include "controls/xfFieldViewport.h"
#include "environment/xfSessionConfig.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "queries/core/xfJobModel.h"
#include "queries/core/xfJobViewport.h"
#include "views/xfFormatController.h"
#include "views/xfKeyShift.h"
#include "views/xfViewportEvents.h"

#include <cstdlib>

namespace {

// Both bounds belong to the range: in(code, 48, 57) accepts 48 as well as 57.
bool in(int code, int low, int high)
{
    return code >= low && code <= high;
}

// Virtual-key codes 112 to 135 are F1 to F24.
bool functionKey(int code)
{
    return in(code, 112, 135);
}

// Keys that move, delete, tab or end the field in every numeric shift.
bool editingKey(int code)
{
    return code == 8 || code == 9 || code == 13 || in(code, 16, 20);
}

} // namespace

// True means the key must be dropped. Most branches work out the accepted codes and return the
// negation, while 'X' lists the refused codes directly. A letter without a case refuses nothing.
// The codes name keys and not characters, so Shift has to be judged separately wherever one key
// carries two characters.
bool xfKeyRefusedByShift(QChar letter, int code, bool shiftDown, bool plusIsFieldExit)
{
    switch (letter.unicode()) {
    case 'M':
    case 'Y': {
        // These keys change their character with Shift, so they are decided here, before the
        // general list: code 53 passes alone and is refused with Shift. The keypad digits 96 to
        // 105 further down pass in either state.
        if (in(code, 48, 57) || in(code, 187, 190))
            return shiftDown;
        const bool accepted = in(code, 43, 46) || code == 32 || code == 107 || code == 109 || code == 110
                              || in(code, 96, 105) || editingKey(code) || in(code, 33, 42) || functionKey(code);
        return !accepted;
    }
    case 'X':
        return code == 39 || code == 42 || code == 43 || in(code, 47, 57) || code == 63 || in(code, 96, 107)
               || code == 111 || code == 187;
    // No digit or letter code is in the accepted set, so typing is refused while moving, deleting
    // and function keys still work: 65 gives true, 9 gives false.
    case 'I': {
        const bool accepted = editingKey(code) || in(code, 33, 46) || functionKey(code);
        return !accepted;
    }
    case 'D':
    case 'S': {
        if (in(code, 48, 57))
            return shiftDown;
        // The keypad plus gets through only when it serves as field exit; otherwise it is refused
        // like any other sign.
        if (code == 107)
            return !plusIsFieldExit;
        const bool accepted = in(code, 96, 105) || editingKey(code) || in(code, 33, 46) || functionKey(code);
        return !accepted;
    }
    case ' ': {
        // This test must stay ahead of the digit test. Code 55 lies within 48 to 57, and only
        // because it is accepted here does it pass with Shift down, where 54 is refused.
        if (code == 47 || code == 58 || code == 106 || code == 111 || code == 55 || code == 46 || in(code, 43, 45)
            || code == 187 || code == 190)
            return false;
        if (in(code, 48, 57) || code == 188 || code == 189)
            return shiftDown;
        const bool accepted = code == 32 || code == 107 || code == 109 || code == 110 || in(code, 96, 105)
                              || editingKey(code) || in(code, 33, 42) || functionKey(code);
        return !accepted;
    }
    default:
        return false;
    }
}

int xfFormatViewport::PreTranslateMessage(const xfViewportMessage& message)
{
    auto* controller = dynamic_cast<xfFormatController*>(m_controller.get());
    return controller ? controller->PreTranslateMessage(message) : 0;
}

int xfFormatViewport::FilterKeyMessage(const xfViewportMessage& message)
{
    // No component of the client hosts an editor with accelerators of its
    // own: every message goes on to the form.
    (void)message;
    return 0;
}

// Answers 1 when the key must be swallowed and 0 when it may go on. Whatever prevents a decision
// (no job, no component, no cursor field) gives 0, so a key is never blocked for lack of
// information.
int xfFormatViewport::FilterKeyByShift(xfFormatViewport* viewport, int virtualKey, bool shiftDown, xfJobModel* job)
{
    if (!job)
        return 0;
    xfFormatModel* format = nullptr;
    xfViewportPlace place;
    // The format under the active viewport takes precedence; the job's current format is used only
    // when there is no active viewport or Describe yields no format.
    if (job->GetActiveViewport() && xfGetJobViewportServices().Describe(job->GetActiveViewport(), place))
        format = place.format;
    if (!format)
        format = job->m_currentFormat;
    const xfSessionConfig& config = xfCurrentSessionConfig();
    QChar letter;
    // In a format of type 2 the shift belongs to the current cell, so the component found by the
    // format's name is asked instead of the cursor field.
    if (format && format->m_Type == 2) {
        xfBaseViewport* component = viewport ? viewport->FindComponentByName(format->m_Name) : nullptr;
        if (!component)
            return 0;
        letter = component->GetCurrentCellKeyboardShift();
        if (letter == QLatin1Char('B'))
            return 0;
    } else {
        xfFieldModel* field = job->GetCursorField();
        if (!field)
            return 0;
        letter = field->Def().m_KeyboardShift;
        // 'B' normally lets everything through. With QVENNUM set, a field of data type 'N' is
        // filtered by the blank shift's rules instead, so code 65 passes in a plain 'B' field and
        // returns 1 here.
        if (letter == QLatin1Char('B')) {
            if (field->Def().m_DataType != QLatin1Char('N') || !config.QVENNUM)
                return 0;
            letter = QLatin1Char(' ');
        }
    }
    return xfKeyRefusedByShift(letter, virtualKey, shiftDown, config.QVENPFE != 0) ? 1 : 0;
}

// --- row searches -------------------------------------------------------------------

namespace {

// One input component reduced to the values the row searches compare. The viewport pointer is
// borrowed from the component list.
struct Candidate
{
    xfBaseViewport* component = nullptr;
    int row = 0;
    int left = 0;
    unsigned order = 0;
};

// The component as an enabled, shown input field of the edit family, a
// button or an extended combo edit, with its screen row.
bool inputCandidate(xfBaseViewport* component, const xfFormatModel& format, Candidate& out)
{
    auto* field = component->GetKind() == xfBaseViewport::FieldViewport
                      ? dynamic_cast<xfFieldModel*>(component->GetModel())
                      : nullptr;
    if (!field || !field->IsVisible())
        return false;
    const int type = field->GetControlType();
    if (type != 1 && type != 3 && type != 53)
        return false;
    QWidget* window = component->GetWindow();
    if (!window || !window->isEnabled())
        return false;
    out.component = component;
    // Both positions count from 1, hence the minus one: a field on row 1 of a format that starts
    // at row 5 is on screen row 5.
    out.row = format.GetY() + field->GetYPos() - 1;
    out.left = field->GetPixelRect().left;
    out.order = unsigned(field->GetRangeWord());
    return true;
}

} // namespace

xfBaseViewport* xfFormatViewport::FindControlBelow(int row, int left, unsigned orderValue)
{
    return findControlOnRows(row, left, orderValue, true);
}

xfBaseViewport* xfFormatViewport::FindControlAbove(int row, int left, unsigned orderValue)
{
    return findControlOnRows(row, left, orderValue, false);
}

// Scans the components once and keeps the best match in the m_navBest fields of the top format.
// Nested formats share that memory, so their fields compete with those outside. Nothing here
// clears it: a search that starts with values left from an earlier one has to beat those first,
// and returns null if it can't.
xfBaseViewport* xfFormatViewport::findControlOnRows(int row, int left, unsigned orderValue, bool below)
{
    xfFormatModel* format = GetFormatModel();
    if (!format || format->m_Type == 2)
        return nullptr;
    xfFormatModel* memory = format->GetTopFormat();
    if (below && memory->m_navBestRow == 0)
        memory->m_navBestRow = row;
    xfBaseViewport* result = nullptr;
    for (const Component& c : m_components) {
        xfBaseViewport* v = c.viewport.get();
        if (!v || !v->GetModel())
            continue;
        if (auto* sub = dynamic_cast<xfFormatViewport*>(v)) {
            // Written sub-formats are searched with the same memory.
            xfFormatModel* subFormat = sub->GetFormatModel();
            if (subFormat && subFormat->m_Type != 2 && subFormat->IsFormatInAnswer(subFormat->m_Name))
                if (xfBaseViewport* hit = sub->findControlOnRows(row, left, orderValue, below))
                    result = hit;
            continue;
        }
        Candidate c2;
        if (!inputCandidate(v, *format, c2))
            continue;
        // Order 0 marks that no candidate has been recorded yet; the first one that qualifies is
        // then taken unconditionally.
        const bool noBest = memory->m_navBestOrder == 0;
        bool best = false;
        if (below) {
            if (c2.row <= row || c2.order <= orderValue)
                continue;
            // The lowest order wins, but a field with the starting left edge may displace it if it
            // is no lower on the screen. From left 40, a field at row 6, order 20, left 10 gives
            // way to a later one at row 6, order 21, left 40.
            best = noBest || c2.order < memory->m_navBestOrder || (c2.left == left && c2.row <= memory->m_navBestRow);
        } else {
            if (c2.row >= row || c2.order >= orderValue)
                continue;
            if (!noBest && !(c2.order > memory->m_navBestOrder && c2.row >= memory->m_navBestRow))
                continue;
            // A nearer row wins outright; on the same row the later field must also be at least as
            // close horizontally. From left 40 with the best at left 10, a later field at left 35
            // wins, since 5 is not more than 30.
            best = noBest || c2.row > memory->m_navBestRow
                   || (c2.row == memory->m_navBestRow && c2.order > memory->m_navBestOrder
                       && std::abs(c2.left - left) <= std::abs(memory->m_navBestLeft - left));
        }
        if (best) {
            memory->m_navBestOrder = c2.order;
            memory->m_navBestRow = c2.row;
            memory->m_navBestLeft = c2.left;
            result = v;
        }
    }
    return result;
}
