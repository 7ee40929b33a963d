// The job model: construction and release, the cursor record, the lists,
// the drill-down models, the memory of grid rows and the subfile state
// stacks. The job's own requests are in xfJobModelRequests.cpp.
#include "queries/core/xfJobModel.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfQvCmdMap.h"
#include "environment/xfSessionConfig.h"
#include "environment/xfTrace.h"
#include "host/xfQuovane400Session.h"
#include "model/xfDrillDownCheck.h"
#include "model/xfDrillDownModel.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"

#include <QThread>

namespace {

// Stands in until services are set, so callers of xfGetJobViewportServices never have to test for
// null.
xfJobViewportServices g_quietViewports;
xfJobViewportServices* g_viewports = nullptr;

// A position value: its override when that is positive (and not -1),
// else the base value.
int placed(int base, int override)
{
    // Base 5 with override 12 gives 12; with override 0 or -1 it stays 5.
    return override > 0 && override != -1 ? override : base;
}

xfFormatModel* topFormat(xfFormatModel* format)
{
    return format ? format->GetTopFormat() : nullptr;
}

} // namespace

xfJobViewportServices& xfGetJobViewportServices()
{
    return g_viewports ? *g_viewports : g_quietViewports;
}

// The pointer is kept without ownership, so the services must stay alive until they are replaced.
// Null brings the quiet default back.
void xfSetJobViewportServices(xfJobViewportServices* services)
{
    g_viewports = services;
}

// ---------------------------------------------------------------------------
// Construction and release

xfJobModel::xfJobModel(xfFormatModel* format) : xfBaseModel(JobModel), m_givenFormat(format)
{
    initialise();
}

xfJobModel::~xfJobModel()
{
    release();
}

// Runs once until release clears m_initialised. Without a given format the job makes its own root;
// m_rootFormatOwned records which case holds, and release depends on it.
void xfJobModel::initialise()
{
    if (m_initialised)
        return;
    m_cursorX = m_cursorY = m_windowX = m_windowY = 0;
    m_cursorRecord = m_recordDistance = m_subfilePage = 0;
    m_monoSessionHolder = 0;
    m_session = nullptr;
    m_ownedSession.reset();
    m_rootFormatOwned = 0;
    for (QString& name : m_fieldNames)
        name.clear();
    m_informationSystem.clear();
    m_cursorViewport = nullptr;
    m_activeViewport = nullptr;
    m_currentFormat = nullptr;
    if (m_givenFormat) {
        m_rootFormat = m_givenFormat;
    } else {
        m_ownedRoot = std::make_unique<xfFormatModel>();
        m_rootFormat = m_ownedRoot.get();
        m_rootFormatOwned = 1;
    }
    m_rootFormat->SetJobModelLink(this);
    m_components.clear();
    m_scratchText.clear();
    m_jobName.clear();
    m_jobNumber.clear();
    // Appends to m_drillDowns, which release empties, so a new initialise does not list the
    // commands twice.
    LoadDrillDownModels();
    m_initialised = 1;
}

// The order matters: the quit request goes out through the root format while the session is still
// attached, then the root lets go of the session, and only then is the session deleted. A second
// call returns at once because m_initialised is 0 by then.
void xfJobModel::release()
{
    if (!m_initialised)
        return;
    m_messages.RemoveAll();
    // The quit request for the host job; in mono-session mode the job
    // outlives its documents and ends with the environment.
    if (!xfCurrentSessionConfig().QVMSM && m_rootFormat)
        m_rootFormat->EndJob(1);
    DeleteMovableComponents();
    if (m_rootFormatOwned) {
        // The root borrowed the job's session: it forgets it before it goes.
        m_ownedRoot->SetSession(nullptr, false);
        m_ownedRoot.reset();
        m_rootFormat = nullptr;
    } else if (m_rootFormat) {
        // Only a session that is this job's own is taken from a given root; a session set there by
        // others stays.
        if (m_rootFormat->GetSession() == m_session && m_session)
            m_rootFormat->SetSession(nullptr, false);
        // A given root outlives the job: it must not keep a link to it.
        if (m_rootFormat->GetJobModelLink() == this)
            m_rootFormat->SetJobModelLink(nullptr);
    }
    DeleteObjectList();
    DeleteSession();
    m_drillDowns.clear();
    // The job that holds the mono session clears the environment's running mark when it goes;
    // other jobs leave the mark alone.
    if (m_monoSessionHolder) {
        xfGetEnvironment()->m_jobRunning = 0;
        m_monoSessionHolder = 0;
    }
    ClearSflSettings();
    ClearSflFilters();
    ClearSflFiltersHeights();
    m_rootFormatOwned = 0;
    m_initialised = 0;
}

// ---------------------------------------------------------------------------
// Session

void xfJobModel::CreateSession(const QString& agent)
{
    // An existing session is kept, and `agent` is then ignored.
    if (m_session)
        return;
    m_ownedSession = std::make_unique<xfQuovane400Session>(agent, 0);
    m_session = m_ownedSession.get();
}

// Acts only on a session this job owns. A session that m_session merely points to is neither
// deleted nor forgotten here.
void xfJobModel::DeleteSession()
{
    if (m_ownedSession) {
        m_ownedSession.reset();
        m_session = nullptr;
    }
}

xfModelSession* xfJobModel::GetJobSession() const
{
    return m_session;
}

// ---------------------------------------------------------------------------
// Cursor record

void xfJobModel::SetCursorViewport(xfBaseViewport* viewport)
{
    // Setting the same viewport again changes nothing, so the position is not worked out anew if
    // the field has moved since.
    if (viewport == m_cursorViewport)
        return;
    m_cursorViewport = viewport;
    // The old position is cleared before the lookup, so a null viewport, or one without a field,
    // leaves zeros and not the place of the previous viewport.
    m_cursorX = m_cursorY = m_windowX = m_windowY = m_subfilePage = 0;
    if (!viewport)
        return;
    xfViewportPlace place;
    if (!xfGetJobViewportServices().Describe(viewport, place) || !place.field)
        return;
    xfFieldModel* field = place.field;
    const int fieldX = placed(field->GetXPos(), field->GetStoredDisplayXPos());
    const int fieldY = placed(field->GetYPos(), field->GetStoredDisplayYPos());
    const int viewX = placed(place.x, place.xOverride);
    const int viewY = placed(place.y, place.yOverride);
    // Both positions count from 1, hence the minus 1: a viewport at column 10 with a field at
    // column 5 puts the cursor at 14.
    m_cursorX = viewX + fieldX - 1;
    m_cursorY = viewY + fieldY - 1;
    auto* owner = dynamic_cast<xfFormatModel*>(field->GetOwnerModel());
    // For a field owned by a type 6 format, the position found so far is relative to that format.
    // It is kept as the window position, and the cursor is moved by the owner's origin: column 14
    // with an owner at X 20 becomes 20 + 14 + 1 = 35. Rows get no extra 1, so row 4 with an owner
    // at Y 3 becomes 7.
    if (owner && owner->m_Type == 6) {
        m_windowX = m_cursorX;
        m_windowY = m_cursorY;
        m_cursorX = owner->GetX() + m_windowX + 1;
        m_cursorY = owner->GetY() + m_windowY;
    }
}

void xfJobModel::SetActiveViewport(xfBaseViewport* viewport)
{
    if (viewport != m_activeViewport)
        m_activeViewport = viewport;
    // Losing the active viewport also clears the cursor viewport and its position. Another active
    // viewport leaves the cursor where it is.
    if (!viewport)
        SetCursorViewport(nullptr);
}

void xfJobModel::SetSubfileCursor(int recordNumber, int distance, int page)
{
    m_cursorRecord = recordNumber;
    m_subfilePage = page;
    // A negative distance means that it is not known; the last one is kept while record and page
    // still change.
    if (distance >= 0)
        m_recordDistance = distance;
}

bool xfJobModel::GetActiveViewportFormatName(QString& name) const
{
    xfViewportPlace place;
    if (!m_activeViewport || !xfGetJobViewportServices().Describe(m_activeViewport, place))
        return false;
    // The name in the description comes first, and the format's own name is used only when that is
    // empty. With neither, `name` becomes empty and the result is still true.
    name = !place.formatName.isEmpty() || !place.format ? place.formatName : place.format->m_Name;
    return true;
}

xfFieldModel* xfJobModel::GetCursorField() const
{
    xfViewportPlace place;
    if (!m_cursorViewport || !xfGetJobViewportServices().Describe(m_cursorViewport, place))
        return nullptr;
    return place.field;
}

xfFormatModel* xfJobModel::formatOfViewport(xfBaseViewport* viewport) const
{
    xfViewportPlace place;
    if (!viewport || !xfGetJobViewportServices().Describe(viewport, place))
        return nullptr;
    return place.format;
}

// The format that owns the cursor's field is preferred; without a cursor field, or when its owner
// is not a format, the job's current format is the answer, which can be null.
xfFormatModel* xfJobModel::GetCursorFormat() const
{
    if (xfFieldModel* field = GetCursorField())
        if (auto* owner = dynamic_cast<xfFormatModel*>(field->GetOwnerModel()))
            return owner;
    return m_currentFormat;
}

// ---------------------------------------------------------------------------
// Lists

void xfJobModel::AddMovableComponent(std::unique_ptr<xfJobComponent> component)
{
    // The job takes ownership and keeps the component until DeleteMovableComponents or release; a
    // null component is dropped so the list holds none.
    if (component)
        m_components.push_back(std::move(component));
}

void xfJobModel::DeleteMovableComponents()
{
    m_components.clear();
}

void xfJobModel::SetJobFieldName(int which, const QString& name)
{
    // The names are numbered from 1 to 3 outside and stored from 0. Another number is ignored here
    // and gives an empty name in GetJobFieldName.
    if (which >= 1 && which <= 3)
        m_fieldNames[which - 1] = name;
}

QString xfJobModel::GetJobFieldName(int which) const
{
    return which >= 1 && which <= 3 ? m_fieldNames[which - 1] : QString();
}

int xfJobModel::GetMessageOverride(int which) const
{
    // Three flags exist but only two override texts, so 3 is valid here while GetOverrideText
    // returns an empty text for it.
    return which >= 1 && which <= 3 ? m_messageFlags[which - 1] : 0;
}

QString xfJobModel::GetOverrideText(int which) const
{
    if (which == 1)
        return m_messageText1;
    if (which == 2)
        return m_messageText2;
    return QString();
}

void xfJobModel::ClearMessageState()
{
    for (int& flag : m_messageFlags)
        flag = 0;
    m_messageTexts.clear();
    m_messageText1.clear();
    m_messageText2.clear();
}

// On a miss `text` is left as it was, so the caller has to look at the result and not at the text.
bool xfJobModel::LookupImageText(const QString& key, QString& text) const
{
    const xfImgText* entry = m_imageTexts.Lookup(key);
    if (!entry)
        return false;
    text = entry->m_text;
    return true;
}

// ---------------------------------------------------------------------------
// Drill-down

void xfJobModel::LoadDrillDownModels()
{
    for (const auto& command : xfGetCommandMap().m_all) {
        // A command that names a drill function is a drill-down command.
        if (!command || command->m_drillFunction.isEmpty())
            continue;
        auto model = std::make_unique<xfDrillDownModel>();
        // A plain pointer into the command map: the map's entry must outlive this model, as
        // ValidateDrillDownList reads it again.
        model->m_definition = command.get();
        model->m_commandValues.FillFromCommand(*command);
        QString caption = command->m_text;
        // The caption is what follows the first semicolon of the icon entry: "a.ico;Orders" gives
        // "Orders". Without a semicolon it is the part of the text after the last slash, so
        // "Sales/Open" gives "Open", and a text without a slash is used whole.
        const qsizetype semicolon = command->m_icon.indexOf(QLatin1Char(';'));
        if (semicolon >= 0) {
            caption = command->m_icon.mid(semicolon + 1);
        } else {
            const qsizetype slash = command->m_text.lastIndexOf(QLatin1Char('/'));
            if (slash >= 0)
                caption = command->m_text.mid(slash + 1);
        }
        model->m_caption = caption;
        model->m_button.m_label = command->m_text;
        model->m_button.m_iconPath = command->m_icon;
        // A press sends the command's id: the controller finds the command
        // among the job's drill-down models by it.
        model->m_button.m_command = command->m_id;
        model->m_button.m_toolTip = command->m_text;
        model->m_commandValues.ResetIndexedValues();
        for (int i = 0; i < command->ParameterCount(); ++i) {
            const xfQvCmdParameter& p = command->m_parameters[size_t(i)];
            // A positive LO takes precedence over LT: LO 5 and LT 10 give 5, LO 0 and LT 10 give
            // 10.
            model->m_commandValues.m_lengths[size_t(i)] = p.LO > 0 ? p.LO : p.LT;
        }
        m_drillDowns.push_back(std::move(model));
    }
}

// Checks the drill-down models against the current root format. Without a root nothing is checked,
// and the models keep their earlier m_valid.
void xfJobModel::ValidateDrillDownList()
{
    xfTrace(QStringLiteral("xfJobModel::ValidateDrillDownList()"));
    if (m_rootFormat) {
        for (const auto& model : m_drillDowns) {
            // Models whose m_stateWord2 is not 1 are passed over and keep their validity, values
            // and links.
            if (model->m_stateWord2 != 1)
                continue;
            const auto* entry = static_cast<const xfQvCmd*>(model->m_definition);
            // The list is refilled with one empty string per possible parameter, so values of an
            // earlier check are gone and the check below gets a list of full length.
            model->m_commandValues.m_values.clear();
            for (int i = 0; i < xfCommandValues::kMaxParameters; ++i)
                model->m_commandValues.m_values << QString();
            model->m_valid = entry && xfCheckDrillDown(*m_rootFormat, *entry, model->m_commandValues.m_values);
            model->SetJobModelLink(this);
            model->SetOwnerModel(m_rootFormat);
        }
    }
    xfTrace(QStringLiteral("xfJobModel::ValidateDrillDownList(END)"));
}

// ---------------------------------------------------------------------------
// Grid rows

void xfJobModel::SetGridRows(const QString& text1, const QString& text2, int rows)
{
    // The key ends at its colon, so a key is never taken for a longer one
    // that begins with it.
    const QString key = text1 + text2 + QLatin1Char(':');
    // The first count stored for a key stays; a later call with the same texts does not update it.
    for (const QString& entry : m_gridRows)
        if (entry.startsWith(key))
            return;
    m_gridRows << QStringLiteral("%1%2:%3").arg(text1, text2).arg(rows);
}

// An entry "ABC:12" looked up with "AB" and "C" has the key "ABC:", and the number is read from
// behind it, 12. A result of 0 also stands for an entry that was never stored.
int xfJobModel::GetGridRows(const QString& text1, const QString& text2) const
{
    const QString key = text1 + text2 + QLatin1Char(':');
    for (const QString& entry : m_gridRows)
        if (entry.startsWith(key))
            return entry.mid(key.size()).toInt();
    return 0;
}

// ---------------------------------------------------------------------------
// Changed fields

QString xfJobModel::GetChangedFieldValues()
{
    // Joins the changed, non-empty values of the formats in the answer, each with a blank on both
    // sides, so A and B give " A  B ". Without a current format the text is empty.
    QString text;
    if (!m_currentFormat)
        return text;
    xfFormatModel* top = topFormat(m_currentFormat);
    QStringList seen;
    for (const QString& name : top->m_answerFormats) {
        // A record can be listed more than once in the answer; its fields must be collected only
        // once.
        if (seen.contains(name))
            continue;
        seen << name;
        xfFormatModel* format = top->m_Name == name ? top : top->FindFormat(name);
        if (!format)
            continue;
        // A side effect besides the text: one format 132 wide marks the job as wide, whether or
        // not a field has changed. The mark is not taken back here.
        if (format->GetWidth() == 132)
            m_wideFormat = 1;
        for (xfBaseModel* member : format->GetMembers()) {
            auto* field = dynamic_cast<xfFieldModel*>(member);
            if (!field || !field->IsChanged())
                continue;
            const QString value = field->GetValue();
            if (!value.isEmpty())
                text += QStringLiteral(" %1 ").arg(value);
        }
    }
    return text;
}

// ---------------------------------------------------------------------------
// Subfile state stacks

xfSflSetting* xfJobModel::FindSflSettings(const QString& key1, const QString& key2, const QString& key3) const
{
    // The first match wins. The pointer leads into the stored element and ends with it, so it must
    // not be kept across RemoveSflSettings or ClearSflSettings.
    for (const auto& e : m_settingsStack)
        if (e->Matches(key1, key2, key3))
            return &e->m_setting;
    return nullptr;
}

void xfJobModel::PushSflSettings(const QString& key1, const QString& key2, const QString& key3,
                                 const xfSflSetting& setting)
{
    // An existing entry is overwritten in place, so it keeps its position and pointers from
    // FindSflSettings still lead to it.
    if (xfSflSetting* stored = FindSflSettings(key1, key2, key3)) {
        stored->CopyFrom(setting);
        return;
    }
    auto e = std::make_unique<xfSflSettingsStackElement>(key1, key2, key3);
    e->m_setting.CopyFrom(setting);
    m_settingsStack.push_back(std::move(e));
}

void xfJobModel::RemoveSflSettings(const QString& key1, const QString& key2, const QString& key3)
{
    for (auto it = m_settingsStack.begin(); it != m_settingsStack.end(); ++it)
        if ((*it)->Matches(key1, key2, key3)) {
            // Erasing invalidates the iterator, so the loop must end here. Only the first match is
            // removed.
            m_settingsStack.erase(it);
            return;
        }
}

// Null can mean that there is no entry or that an entry was pushed without a list. The job keeps
// ownership of the list.
xfSflFilterList* xfJobModel::FindSflFilter(const QString& key1, const QString& key2, const QString& key3) const
{
    for (const auto& e : m_filterStack)
        if (e->Matches(key1, key2, key3))
            return e->m_list.get();
    return nullptr;
}

// Takes over `list` and replaces the whole entry, unlike PushSflSettings. The new entry goes to
// the end, and a list pointer fetched earlier for these keys must no longer be used.
void xfJobModel::PushSflFilter(const QString& key1, const QString& key2, const QString& key3,
                               std::unique_ptr<xfSflFilterList> list)
{
    for (auto it = m_filterStack.begin(); it != m_filterStack.end(); ++it)
        if ((*it)->Matches(key1, key2, key3)) {
            m_filterStack.erase(it);
            break;
        }
    auto e = std::make_unique<xfSflFilterStackElement>(key1, key2, key3);
    e->m_list = std::move(list);
    m_filterStack.push_back(std::move(e));
}

// A height of 0 stands for none stored, the same as a stored 0.
int xfJobModel::FindSflFiltersHeight(const QString& key1, const QString& key2, const QString& key3) const
{
    for (const auto& e : m_heightStack)
        if (e->Matches(key1, key2, key3))
            return e->m_height;
    return 0;
}

void xfJobModel::PushSflFiltersHeight(const QString& key1, const QString& key2, const QString& key3, int height)
{
    for (const auto& e : m_heightStack)
        if (e->Matches(key1, key2, key3)) {
            e->m_height = height;
            return;
        }
    auto e = std::make_unique<xfSflFiltersHeightStackElement>(key1, key2, key3);
    e->m_height = height;
    m_heightStack.push_back(std::move(e));
}

// Appends to what is already there without comparing keys. Since lookups take the first match, an
// entry this job already had for the same keys stays in force. `other` must be a different job, or
// the list would grow while it is walked.
void xfJobModel::CopySflSettings(const xfJobModel& other)
{
    for (const auto& e : other.m_settingsStack) {
        auto copy = std::make_unique<xfSflSettingsStackElement>();
        copy->CopyFrom(*e);
        m_settingsStack.push_back(std::move(copy));
    }
}

// Appends like CopySflSettings, so earlier filters for the same keys still win; start from an
// empty stack to get exactly the other job's filters.
void xfJobModel::CopySflFilters(const xfJobModel& other)
{
    for (const auto& e : other.m_filterStack) {
        auto copy = std::make_unique<xfSflFilterStackElement>();
        copy->CopyFrom(*e);
        m_filterStack.push_back(std::move(copy));
    }
}

// Same rule for the heights: a copied height takes effect only if this job had none for those
// keys.
void xfJobModel::CopySflFiltersHeights(const xfJobModel& other)
{
    for (const auto& e : other.m_heightStack) {
        auto copy = std::make_unique<xfSflFiltersHeightStackElement>(e->m_key1, e->m_key2, e->m_key3);
        copy->m_height = e->m_height;
        m_heightStack.push_back(std::move(copy));
    }
}
