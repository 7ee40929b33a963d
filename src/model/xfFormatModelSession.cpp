// The format model's session, its links to the job model of its session
// document, its per-user settings files, and the field references, image
// texts and command parameter lists it resolves.
#include "model/xfFormatModel.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfProfileSettings.h"
#include "environment/xfGatewayNames.h"
#include "host/xfQuovane400Session.h"
#include "model/xfDateUtils.h"
#include "model/xfField.h"
#include "model/xfFieldModel.h"
#include "model/xfFieldServices.h"
#include "model/xfFormatServices.h"
#include "model/xfJobModelLink.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

namespace {

// The section under which the font, navigation bar and drag-and-drop files keep their values.
// Changing it would make settings already stored on users' machines unreadable.
const QString kUserSection = QStringLiteral("SezioneUtente");

// Goes up one level only: the parent format if there is one, otherwise the format itself. It never
// returns null, so callers read the header fields without a test.
const xfFormatModel* topOf(const xfFormatModel* format)
{
    const xfFormatModel* parent = format->GetParentFormat();
    return parent ? parent : format;
}

} // namespace

// ---------------------------------------------------------------------------
// Session

xfModelSession* xfFormatModel::CreateSession(const QString& agentName)
{
    // An existing session is returned as it is, and agentName is then ignored. The owned flag is
    // set only for a session made here.
    if (m_session)
        return m_session;
    m_session = new xfQuovane400Session(agentName, 0);
    m_sessionOwned = 1;
    return m_session;
}

// A format without a session of its own uses that of its nearest owner that has one. The check
// against this stops endless recursion when a format is its own owner.
xfModelSession* xfFormatModel::GetSession() const
{
    if (m_session)
        return m_session;
    const xfFormatModel* owner = dynamic_cast<const xfFormatModel*>(GetOwnerModel());
    if (owner && owner != this)
        return owner->GetSession();
    return nullptr;
}

// ---------------------------------------------------------------------------
// Job-model links

xfJobModelLink* xfFormatModel::GetJobModel() const
{
    // Null when there is no link or when the link is of another kind. The methods below rely on
    // this and fall back to null, 0 or an empty text.
    return dynamic_cast<xfJobModelLink*>(GetJobModelLink());
}

namespace {

// The job model keeps a field name, not a pointer, and the name is resolved in the reference
// format at each call. A rebuilt format therefore leaves no stale pointer behind.
xfBaseModel* findJobField(const xfJobModelLink* job, int which)
{
    if (!job)
        return nullptr;
    xfFormatModel* reference = job->GetReferenceFormat();
    return reference ? reference->FindField(job->GetJobFieldName(which), true) : nullptr;
}

// A null model stores an empty name, which is how a slot is cleared.
void setJobFieldName(xfJobModelLink* job, int which, const xfBaseModel* model)
{
    if (job)
        job->SetJobFieldName(which, model ? model->GetModelName() : QString());
}

} // namespace

// Three slots share one implementation. The number passed here must match the one in the Find
// method of the same number, or a field is stored in one slot and looked for in another.
void xfFormatModel::SetJobFieldName1(xfBaseModel* model) { setJobFieldName(GetJobModel(), 1, model); }
void xfFormatModel::SetJobFieldName2(xfBaseModel* model) { setJobFieldName(GetJobModel(), 2, model); }
void xfFormatModel::SetJobFieldName3(xfBaseModel* model) { setJobFieldName(GetJobModel(), 3, model); }
xfBaseModel* xfFormatModel::FindJobField1() const { return findJobField(GetJobModel(), 1); }
xfBaseModel* xfFormatModel::FindJobField2() const { return findJobField(GetJobModel(), 2); }
xfBaseModel* xfFormatModel::FindJobField3() const { return findJobField(GetJobModel(), 3); }

// The number selects the list in the job model; GetJobObjects1 reads the same one back.
void xfFormatModel::AddJobObject1(void* object)
{
    if (xfJobModelLink* job = GetJobModel())
        job->AddJobObject(1, object);
}

void xfFormatModel::AddJobObject2(void* object)
{
    if (xfJobModelLink* job = GetJobModel())
        job->AddJobObject(2, object);
}

void* xfFormatModel::GetJobObjects1() const
{
    const xfJobModelLink* job = GetJobModel();
    return job ? job->GetJobObjects(1) : nullptr;
}

void* xfFormatModel::GetJobObjects2() const
{
    const xfJobModelLink* job = GetJobModel();
    return job ? job->GetJobObjects(2) : nullptr;
}

// The text is overwritten in any case, and becomes empty without a job model.
void xfFormatModel::GetTitleText(QString& text) const
{
    const xfJobModelLink* job = GetJobModel();
    text = job ? job->GetTitleText() : QString();
}

void* xfFormatModel::GetJobListHead() const
{
    const xfJobModelLink* job = GetJobModel();
    return job ? job->GetListHead() : nullptr;
}

// An open window format takes precedence over the master format.
xfFormatModel* xfFormatModel::GetActiveFormat() const
{
    const xfJobModelLink* job = GetJobModel();
    if (!job)
        return nullptr;
    xfFormatModel* window = job->GetWindowFormat();
    return window ? window : job->GetMasterFormat();
}

void xfFormatModel::SetCursorViewport(xfBaseViewport* viewport)
{
    xfJobModelLink* job = GetJobModel();
    if (!job)
        return;
    job->SetCursorViewport(viewport);
    // A subfile is left out because its cursor row depends on the record, which is not known here.
    if (!IsSubfile())
        PositionJobCursor(0, -1, 0);
}

void xfFormatModel::SetActiveViewport(xfBaseViewport* viewport)
{
    xfJobModelLink* job = GetJobModel();
    if (!job)
        return;
    job->SetActiveViewport(viewport);
    // Without an active viewport the cursor viewport must not linger, so it is dropped too. A new
    // active viewport leaves it unchanged.
    if (!viewport)
        job->SetCursorViewport(nullptr);
}

// Works out the screen row for a record and stores it in the job model before asking it to place
// the cursor. The base is the subfile's first line when it has one, otherwise the format's own Y.
void xfFormatModel::PositionJobCursor(int recordIndex, int b, int c)
{
    xfJobModelLink* job = GetJobModel();
    if (!job)
        return;
    int row = GetY();
    const int firstLine = GetPagingValue(SflFirstLine);
    if (firstLine > 0)
        row = firstLine;
    const int page = GetPagingValue(SflPage);
    if (page > 0) {
        const int remainder = recordIndex % page;
        row += remainder ? remainder - 1 : page - 1;
    }
    // Under an owner of type 6 the computed row is discarded and the cursor row already in the job
    // model is kept.
    if (const auto* owner = dynamic_cast<const xfFormatModel*>(GetOwnerModel()); owner && owner->m_Type == 6)
        row = job->GetCursorRow();
    job->SetCursorRow(row);
    job->PositionCursor(recordIndex, b, c);
}

void xfFormatModel::SetJobObject(void* object)
{
    if (xfJobModelLink* job = GetJobModel())
        job->SetObjectWord(object);
}

void* xfFormatModel::GetJobObject() const
{
    const xfJobModelLink* job = GetJobModel();
    return job ? job->GetObjectWord() : nullptr;
}

void xfFormatModel::SetJobSelection(xfFormatModel* format)
{
    xfJobModelLink* job = GetJobModel();
    // The selection is written only when it changes, so setting the same format again has no
    // effect on the job model.
    if (job && job->GetSelectionWord() != format)
        job->SetSelectionWord(format);
}

xfFormatModel* xfFormatModel::GetJobSelection() const
{
    const xfJobModelLink* job = GetJobModel();
    return job ? job->GetSelectionWord() : nullptr;
}

int xfFormatModel::JobCall1(int value)
{
    xfJobModelLink* job = GetJobModel();
    return job ? job->ListOperation1(value) : 0;
}

int xfFormatModel::JobCall2(int value)
{
    xfJobModelLink* job = GetJobModel();
    return job ? job->ListOperation2(value) : 0;
}

// ---------------------------------------------------------------------------
// Drawing

quint32 xfFormatModel::GetBackColor() const
{
    if (IsValueBSet())
        return quint32(GetValueA());
    const auto* owner = dynamic_cast<const xfFormatModel*>(GetOwnerModel());
    // The search goes up the owners until one has a colour of its own. The style defaults below
    // are therefore reached only by the outermost owner, and it is that format's type, not the
    // type of the format first asked, that picks the colour.
    if (owner && owner != this)
        return owner->GetBackColor();
    const xfFormatStyleValues style =
        xfGetFormatServices().GetStyleValues(topOf(this)->m_header[DisplayFileLibrary]);
    if (m_Type == 11)
        return style.barColor;
    if (m_Type == 1 || m_Type == 6 || m_Type == 12)
        return style.windowBack;
    return style.formBack;
}

void* xfFormatModel::GetDocTemplate() const
{
    // The pointer is held as a plain number, so nothing checks its type; the caller has to know
    // what it points to.
    return reinterpret_cast<void*>(GetValueB());
}

// ---------------------------------------------------------------------------
// Per-user settings files

namespace {

// The settings folder of the top format's display-file library, created
// when missing; empty when there is no library, when the library is not an
// IBM i name (it becomes part of the path) or when the folder cannot be made.
QString settingsFolder(const xfFormatModel* format)
{
    const QString library = topOf(format)->m_header[xfFormatModel::DisplayFileLibrary];
    // The name is checked before it is put into the path, so separators or dots in the header
    // cannot lead outside the base folder.
    if (library.isEmpty() || !xfIsValidIbmiName(library))
        return {};
    const QString base = xfGetEnvironment()->GetUserXmlDirectory();
    if (base.isEmpty())
        return {};
    // With base /data and library MYLIB the folder is /data/MYLIB/Settings. mkpath also succeeds
    // when the folder is already there, so repeated calls do no harm.
    const QString folder = base + QLatin1Char('/') + library + QStringLiteral("/Settings");
    if (!QDir().mkpath(folder))
        return {};
    return folder;
}

} // namespace

// Fills path and key together, once. The key entry is valid only after this call returned a path,
// so users of FontKey must call it first. If the folder cannot be had, both stay empty and the
// next call tries again.
QString xfFormatModel::GetFontIniPath()
{
    if (m_settingsFiles[FontFile].isEmpty()) {
        const QString folder = settingsFolder(this);
        if (!folder.isEmpty()) {
            const xfFormatModel* top = topOf(this);
            m_settingsFiles[FontFile] = folder + QStringLiteral("/xf400Font.ini");
            // Each child format has its own font entry: in display file ORDERS the top format uses
            // the key ORDERS and its child DETAIL uses ORDERSDETAIL.
            m_settingsFiles[FontKey] = top == this ? top->m_header[DisplayFileName]
                                                   : top->m_header[DisplayFileName] + m_Name;
        }
    }
    return m_settingsFiles[FontFile];
}

// Works like GetFontIniPath, but the key is the display-file name alone, so all formats of one
// display file share the setting.
QString xfFormatModel::GetNavbarIniPath()
{
    if (m_settingsFiles[NavbarFile].isEmpty()) {
        const QString folder = settingsFolder(this);
        if (!folder.isEmpty()) {
            m_settingsFiles[NavbarFile] = folder + QStringLiteral("/xf400Navbar.ini");
            m_settingsFiles[NavbarKey] = topOf(this)->m_header[DisplayFileName];
        }
    }
    return m_settingsFiles[NavbarFile];
}

// Also keyed by the display file alone, with a file of its own.
QString xfFormatModel::GetDragDropIniPath()
{
    if (m_settingsFiles[DragDropFile].isEmpty()) {
        const QString folder = settingsFolder(this);
        if (!folder.isEmpty()) {
            m_settingsFiles[DragDropFile] = folder + QStringLiteral("/xf400DnD.ini");
            m_settingsFiles[DragDropKey] = topOf(this)->m_header[DisplayFileName];
        }
    }
    return m_settingsFiles[DragDropFile];
}

int xfFormatModel::GetUserSetting()
{
    // The cached value is used only for a format that is no window and whose file is known. Zero
    // means nothing is cached yet, and windows read the file each time.
    if (!m_settingsFiles[FontFile].isEmpty() && !m_isWindow && m_fontSettingCache != 0)
        return m_fontSettingCache;
    int value = 0;
    const QString file = GetFontIniPath();
    if (!file.isEmpty())
        value = xfGetProfileIntFromFile(file, kUserSection, m_settingsFiles[FontKey], 0);
    // Zero stands for no stored value, so the default of the library's style takes its place.
    if (value == 0)
        value = xfGetFormatServices().GetStyleValues(topOf(this)->m_header[DisplayFileLibrary]).defaultFontSetting;
    m_fontSettingCache = value;
    return value;
}

void xfFormatModel::SetUserSetting(int value)
{
    // Zero and negative values are refused, because GetUserSetting reads a zero as not stored.
    if (value <= 0)
        return;
    const QString file = GetFontIniPath();
    if (!file.isEmpty())
        xfWriteProfileIntToFile(file, kUserSection, m_settingsFiles[FontKey], value);
    m_fontSettingCache = value;
}

bool xfFormatModel::GetNavbarSetting()
{
    const QString file = GetNavbarIniPath();
    // Off unless the file says otherwise. The path has to be fetched first, since that call fills
    // the key used here.
    return !file.isEmpty() && xfGetProfileBoolFromFile(file, kUserSection, m_settingsFiles[NavbarKey], false);
}

void xfFormatModel::SetNavbarSetting(bool on)
{
    const QString file = GetNavbarIniPath();
    if (!file.isEmpty())
        xfWriteProfileBoolToFile(file, kUserSection, m_settingsFiles[NavbarKey], on);
}

bool xfFormatModel::IsUserSettingOn()
{
    const QString file = GetDragDropIniPath();
    // The opposite default to the navigation bar: on when there is no file or no entry, so only an
    // explicit off disables it.
    return file.isEmpty() || xfGetProfileBoolFromFile(file, kUserSection, m_settingsFiles[DragDropKey], true);
}

void xfFormatModel::SetUserSettingOn(bool on)
{
    const QString file = GetDragDropIniPath();
    if (!file.isEmpty())
        xfWriteProfileBoolToFile(file, kUserSection, m_settingsFiles[DragDropKey], on);
}

// ---------------------------------------------------------------------------
// Texts and references

bool xfFormatModel::LookupImageText(const QString& key, QString& text) const
{
    // The nearest source wins: the format's own texts, then its parent's, then the job model's and
    // last the shared services. A format can thus override a common text under the same key.
    if (auto it = m_imageTexts.constFind(key); it != m_imageTexts.constEnd()) {
        text = it.value();
        return true;
    }
    if (const xfFormatModel* parent = GetParentFormat()) {
        if (auto it = parent->m_imageTexts.constFind(key); it != parent->m_imageTexts.constEnd()) {
            text = it.value();
            return true;
        }
    }
    if (const xfJobModelLink* job = GetJobModel(); job && job->LookupImageText(key, text))
        return true;
    return xfGetFormatServices().LookupImageText(key, text);
}

namespace {

// These characters end the field name in a reference and stay in the text. Others, such as a comma
// or a semicolon, are taken as part of the name.
bool endsFieldName(QChar c)
{
    switch (c.unicode()) {
    case ' ': case '\'': case '/': case ')': case '+': case '-': case '*': case '%':
        return true;
    default:
        return false;
    }
}

QString fieldValue(xfBaseModel* field)
{
    if (auto* model = dynamic_cast<xfFieldModel*>(field))
        return model->GetValue();
    return field->GetValueText();
}

} // namespace

bool xfFormatModel::SubstituteFieldRefs(QString& text, int& subfileFlag, int& row) const
{
    // The format lookups are not const, so the casts are needed here; the formats are only
    // searched, and only text is changed.
    auto* self = const_cast<xfFormatModel*>(this);
    xfFormatModel* top = const_cast<xfFormatModel*>(topOf(this));
    // Replaces references of the form &FORMAT.FIELD. In "No. &HEAD.NUM/A" the format is HEAD, the
    // field NUM ends at the slash, and with the value 12 the text becomes "No. 12/A". An ampersand
    // with no dot after it, or with an empty name on either side, is left as it stands.
    for (qsizetype amp = text.indexOf(QLatin1Char('&')); amp >= 0; amp = text.indexOf(QLatin1Char('&'), amp + 1)) {
        const qsizetype dot = text.indexOf(QLatin1Char('.'), amp + 1);
        if (dot < 0)
            continue;
        QString formatName = text.mid(amp + 1, dot - amp - 1).toUpper();
        qsizetype end = dot + 1;
        while (end < text.size() && !endsFieldName(text.at(end)))
            ++end;
        QString fieldName = text.mid(dot + 1, end - dot - 1);
        fieldName.remove(QLatin1Char('\''));
        fieldName = fieldName.toUpper();
        if (formatName.isEmpty() || fieldName.isEmpty())
            continue;
        // Formats carry the prefix QV, which a reference may leave out: HEAD is looked up as
        // QVHEAD, while QVHEAD is used unchanged.
        if (!formatName.startsWith(QLatin1String("QV")))
            formatName.prepend(QLatin1String("QV"));
        // References name formats anywhere in the display file.
        xfFormatModel* format = self->FindFormatByName(formatName);
        if (!format && top != self)
            format = top->FindFormatByName(formatName);
        // A reference that cannot be resolved ends the whole run. References before it have
        // already been replaced, so on false the text may be partly converted.
        if (!format)
            return false;
        xfBaseModel* field = nullptr;
        if (format->IsSubfile()) {
            // The flag and the row are written only when a subfile is involved and never reset, so
            // the caller must initialise both. With several subfile references row holds the last
            // one.
            subfileFlag = 1;
            const int current = xfGetFormatServices().GetSubfileCurrentRow(format);
            // A negative index means there is no current row to take the value from.
            if (current < 0)
                return false;
            field = xfGetFieldServices().FindSubfileRowField(format, current, fieldName);
            row = current;
        } else {
            field = format->FindField(fieldName, false);
        }
        if (!field)
            return false;
        text.replace(amp, end - amp, fieldValue(field));
    }
    return true;
}

QString xfFormatModel::SubstituteFieldRefs(const QString& text) const
{
    QString result = text;
    int subfileFlag = 0;
    int row = 0;
    // The result is ignored on purpose of this simpler form: the caller gets the text as far as it
    // could be resolved.
    SubstituteFieldRefs(result, subfileFlag, row);
    return result;
}

// Finds the text field that stands before a field on the same row, such as its label. The output
// is left unchanged when there is none, so the caller can preset a default.
void xfFormatModel::FindNearestFieldLeft(QString& text, const xfBaseModel* field) const
{
    if (!field)
        return;
    const int row = field->GetYPosition();
    const int column = field->GetXPosition();
    xfBaseModel* nearest = nullptr;
    for (xfBaseModel* member : m_members) {
        if (member == field || member->GetKind() != FieldModel || memberIsHidden(member))
            continue;
        const int type = member->GetControlType();
        if ((type != 2 && type != 52) || member->GetYPosition() != row || member->GetXPosition() > column)
            continue;
        if (!member->IsDisplayed())
            continue;
        // With candidates at columns 5, 20 and 40 and the field at 30, the one at 20 is taken. A
        // candidate in the same column as the field counts as well, and of two in one column the
        // first member wins.
        if (!nearest || member->GetXPosition() > nearest->GetXPosition())
            nearest = member;
    }
    if (nearest)
        text = fieldValue(nearest);
}

// ---------------------------------------------------------------------------
// Command parameter lists

namespace {

bool allFilled(const std::vector<int>& filled, size_t count)
{
    // A vector that is too short means some slots were never looked at. A count of zero gives
    // true, so an empty parameter list is complete from the start.
    if (filled.size() < count)
        return false;
    for (size_t i = 0; i < count; ++i)
        if (!filled[i])
            return false;
    return true;
}

// Only enlarges the two lists and keeps what they hold, so the results of several fields and
// formats can add up in the same pair.
void prepare(const std::vector<xfCommandParameter>& list, std::vector<int>& filled, QStringList& values)
{
    if (filled.size() < list.size())
        filled.resize(list.size(), 0);
    while (values.size() < qsizetype(list.size()))
        values.append(QString());
}

} // namespace

// Tries one field against every open parameter and returns whether it filled any. A slot once
// filled is skipped, so the first fitting field wins, and one field can fill several slots. A
// format without a parent collects nothing.
bool xfFormatModel::CollectFieldParameters(xfBaseModel* member, const std::vector<xfCommandParameter>& list,
                                           std::vector<int>& filled, QStringList& values, int mode)
{
    const xfFormatModel* parent = GetParentFormat();
    auto* field = dynamic_cast<xfFieldModel*>(member);
    if (!parent || !field)
        return false;
    prepare(list, filled, values);
    bool result = false;
    for (size_t i = 0; i < list.size(); ++i) {
        const xfCommandParameter& entry = list[i];
        if (filled[i])
            continue;
        // A limit of -1 is no limit. With a minimum of 5 and a maximum of 10 a length of 7 passes.
        // Data type and conditions are checked in any case.
        if ((entry.minLength != -1 && field->Def().m_Length < entry.minLength)
            || (entry.maxLength != -1 && field->Def().m_Length > entry.maxLength)
            || (entry.decimals != -1 && field->Def().m_Decimals != entry.decimals) || field->Def().m_DataType != entry.type
            || !field->MatchesFilter(entry.conditions, entry.connectors))
            continue;
        QString value = field->GetValue();
        if (entry.flag == QLatin1String("Y") && mode == 0) {
            qsizetype lead = 0;
            while (lead < value.size() && value.at(lead) == QLatin1Char(' '))
                ++lead;
            // The value is empty or all blanks. Depending on its attribute, the field then stands
            // for the server's date, time or user or for the system name, taken from the parent's
            // header.
            if (lead == value.size()) {
                value.clear();
                if (field->FindAttribute(2036))
                    value = parent->m_header[ServerDate];
                else if (field->FindAttribute(2163))
                    value = parent->m_header[ServerTime];
                else if (field->FindAttribute(2165))
                    value = parent->m_header[ServerUser];
                else if (field->FindAttribute(2161))
                    value = parent->m_header[SystemName];
            }
            // For such a parameter an empty value, or a plain 0 in a numeric field, does not
            // count, and the slot stays open for another field.
            if (value.isEmpty() || (field->Def().m_DataType == QLatin1Char('N') && value == QLatin1String("0")))
                continue;
        }
        // The patterns are alternatives separated by semicolons; one match with the field's name
        // is enough.
        for (const QString& pattern : entry.patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (xfMatchWildcard(pattern, field->m_Name, QLatin1Char('*'), QLatin1Char('%'))) {
                filled[i] = 1;
                values[qsizetype(i)] = value;
                result = true;
            }
        }
    }
    return result;
}

// Walks the members in order, so earlier fields have priority, and stops once every slot is
// filled. The outcome is in filled and values; the return value is 0 in every case.
int xfFormatModel::VisitChildModels(const std::vector<xfCommandParameter>& list, std::vector<int>& filled,
                                    QStringList& values, int mode)
{
    prepare(list, filled, values);
    for (xfBaseModel* member : m_members) {
        if (allFilled(filled, list.size()))
            break;
        if (member->GetKind() == FieldModel) {
            CollectFieldParameters(member, list, filled, values, mode);
        } else if (xfFormatModel* format = asFormat(member)) {
            // Subfiles are left out because their fields have a value per row. Other formats count
            // only when they are in the current answer or have been laid out.
            if (!format->IsSubfile() && (IsFormatInAnswer(format->m_Name) || format->m_laidOut != 0))
                format->VisitChildModels(list, filled, values, mode);
        }
    }
    return 0;
}

bool xfFormatModel::HasAllFieldValues(const std::vector<xfCommandParameter>& list, int mode,
                                      std::vector<int>& filled, QStringList& values)
{
    prepare(list, filled, values);
    for (xfBaseModel* member : m_members) {
        // Here the fields fill the list themselves through FillCommandParameters, and mode is only
        // passed down to nested formats.
        if (auto* field = dynamic_cast<xfFieldModel*>(member)) {
            field->FillCommandParameters(list, filled, values);
        } else if (xfFormatModel* format = asFormat(member)) {
            if (!format->IsSubfile() && IsFormatInAnswer(format->m_Name)
                && format->HasAllFieldValues(list, mode, filled, values))
                break;
        }
    }
    // Judged over the whole list, so values found in this format and in nested ones count
    // together.
    return allFilled(filled, list.size());
}

xfFormatModel* xfFormatModel::FindDrillDownFormat(const std::vector<xfCommandParameter>& list, int mode)
{
    const xfJobModelLink* job = GetJobModel();
    if (!job)
        return nullptr;
    xfFormatModel* first = job->GetWindowFormat();
    if (!first)
        first = job->GetMasterFormat();
    const xfFormatModel* top = topOf(this);
    if (!first || top->m_answerFormats.isEmpty())
        return nullptr;
    // The window or master format is tried first, then the formats of the answer in their order,
    // each of them once.
    QList<xfFormatModel*> candidates{first};
    for (const QString& name : top->m_answerFormats)
        if (xfFormatModel* format = top->FindFormat(name); format && !candidates.contains(format))
            candidates.append(format);
    for (xfFormatModel* candidate : candidates) {
        // Started afresh for each candidate: a format must supply all values itself or through its
        // nested formats, not together with an earlier candidate.
        std::vector<int> filled;
        QStringList values;
        if (candidate->HasAllFieldValues(list, mode, filled, values))
            return candidate;
    }
    return nullptr;
}

bool xfFormatModel::ApplyValuesDocument(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader xml(&file);
    // Only a document with the root QVDOC is accepted, and nothing has been changed up to this
    // point.
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("QVDOC"))
        return false;
    while (xml.readNextStartElement()) {
        const QString formatName = xml.name().toString();
        xfFormatModel* format = FindFormatByName(formatName);
        if (!format || !IsFormatInAnswer(formatName)) {
            // The whole element has to be consumed, or the next read would step into its children
            // and take them for formats.
            xml.skipCurrentElement();
            continue;
        }
        // Clearing comes first, so a field the document does not mention ends up without its old
        // input.
        format->ClearInputValues();
        while (xml.readNextStartElement()) {
            auto* field = dynamic_cast<xfFieldModel*>(format->FindField(xml.name().toString(), false));
            const QString special = xml.attributes().value(QLatin1String("T")).toString();
            const bool hasSpecial = xml.attributes().hasAttribute(QLatin1String("T"));
            // This moves the reader past the element, so the attributes must be read before it. It
            // also has to run for fields that are skipped below, to keep the reader in step.
            const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            if (!field || xfIsFixedValueControlType(field->GetControlType()))
                continue;
            // The presence of the T attribute decides, not its content, so an empty T still goes
            // to the special date path.
            if (hasSpecial)
                field->SetSpecialDateValue(special, text);
            else
                field->SetValue(text, true);
        }
    }
    // Values are applied while reading. If the document turns out to be malformed further on, the
    // result is false but the fields handled so far keep their new values.
    return !xml.hasError();
}
