/*
 * Fetches one figure from the host for a button and shows it beside the label. A change message or
 * MarkForQuery sets m_pending, the next paint calls StartQuery, and a poll event in the model then
 * brings TimerEventExecute back until the run has finished. The run belongs to the query-run
 * manager; the button keeps a bare pointer and goes through liveRun before touching it. The value
 * text, the caption and the last query live in the model, where StartQuery and the poll exchange
 * them.
 */
#include "bars/xfDrillDownButton.h"

#include "environment/xf400EnvironmentControl.h"
#include "environment/xfEnvironmentHelpers.h"
#include "environment/xfGatewayNames.h"
#include "environment/xfHttpServerEnvironment.h"
#include "environment/xfQvCmdMap.h"
#include "environment/xfTrace.h"
#include "foundation/xfFileHelpers.h"
#include "model/xfDrillDownModel.h"
#include "model/xfFormatModel.h"
#include "model/xfModelMessage.h"
#include "model/xfTimerEvent.h"
#include "queries/core/xfJobModel.h"
#include "queries/core/xfQQueryFile.h"
#include "queries/core/xfSQLThread.h"
#include "queries/core/xfSQLThreadManager.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLocale>

#include <cmath>

namespace {

// The drill-down command of a model (its entry of the command lists).
const xfQvCmd* entryOf(const xfDrillDownModel* model)
{
    // The cast is unchecked: it relies on m_definition of a drill-down model pointing to an
    // xfQvCmd.
    return model ? static_cast<const xfQvCmd*>(model->m_definition) : nullptr;
}

QString drillField(const xfDrillDownModel* model)
{
    const xfQvCmd* entry = entryOf(model);
    return entry ? entry->m_drillField : QString();
}

QString gatewayRelease()
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    return env && env->m_serverEnvironment ? env->m_serverEnvironment->m_gatewayVersion : QString();
}

// The format of a model, and the job model of that format (or of its
// owner format).
xfFormatModel* formatOf(const xfDrillDownModel* model)
{
    return model ? dynamic_cast<xfFormatModel*>(model->GetOwnerModel()) : nullptr;
}

xfJobModel* jobOf(xfFormatModel* format)
{
    if (!format)
        return nullptr;
    // The format's own job link comes first; failing that, one level up is tried and no further.
    if (auto* job = dynamic_cast<xfJobModel*>(format->GetJobModelLink()))
        return job;
    if (auto* owner = dynamic_cast<xfFormatModel*>(format->GetOwnerModel()))
        return dynamic_cast<xfJobModel*>(owner->GetJobModelLink());
    return nullptr;
}

// An answer file is read only from the client's own private folder, and
// never through a link.
bool isPrivateAnswerFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() || info.isSymLink() || !info.isFile())
        return false;
    // A missing folder has an empty canonical path, which refuses the file. The file must lie
    // directly in the folder, not in a subfolder.
    const QString folder = QFileInfo(xfGetPrivateTempFolder()).canonicalFilePath();
    return !folder.isEmpty() && QFileInfo(info.absolutePath()).canonicalFilePath() == folder;
}

// A plain number ("300", "1234.567") in the user's number format, with
// as many decimals as it has; any other text as it stands.
QString localeNumber(const QString& number)
{
    const QString text = number.trimmed();
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (text.isEmpty() || !ok || !std::isfinite(v))
        return number;
    // "1234.567" has 8 characters with the point at 4, giving 8 - 4 - 1 = 3 decimals; "300" gives
    // none. Under a German locale the first is shown as "1.234,567".
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const int decimals = point < 0 ? 0 : int(text.size() - point - 1);
    return QLocale(QLocale::system().name()).toString(v, 'f', decimals);
}

} // namespace

xfDrillDownButton::xfDrillDownButton(QWidget* parent)
    : xfButton(parent)
{
    // The window is the button itself: the poll timer runs on it.
    Create(this, nullptr);
}

// The run is flagged and not deleted, because the manager owns it; liveRun makes sure that it
// still exists before the flag is written.
xfDrillDownButton::~xfDrillDownButton()
{
    // The manager discards the run once its process has ended.
    if (xfSQLThread* run = liveRun())
        run->m_givenUp = 1;
    m_run = nullptr;
    StopViewportTimer();
}

xfDrillDownModel* xfDrillDownButton::GetDrillDownModel() const
{
    return dynamic_cast<xfDrillDownModel*>(GetModel());
}

// With both flags cleared, a paint starts no query until OnUpdate or MarkForQuery sets m_pending.
// They are cleared before the base call, so a mark set during the binding would survive.
void xfDrillDownButton::SetModel(xfBaseModel* model)
{
    m_painted = false;
    m_pending = false;
    xfButtonViewport::SetModel(model);
}

// Compares addresses with the runs the manager holds, without dereferencing m_run, which may point
// to a run already deleted. A run not found there is forgotten, so later calls return null at
// once.
xfSQLThread* xfDrillDownButton::liveRun()
{
    if (!m_run)
        return nullptr;
    xf400EnvironmentControl* env = xfGetEnvironment();
    if (env && env->m_queryRunner)
        for (const auto& run : env->m_queryRunner->Runs())
            if (run.get() == m_run)
                return m_run;
    // The manager let it go (a run that could not start gives itself up).
    m_run = nullptr;
    return nullptr;
}

QString xfDrillDownButton::QueryToken(const QString& release, const QString& field)
{
    // For the field AMT this gives "<?681=AMT?>" from release 4.00 on and "[681=AMT]" before.
    // TimerEventExecute looks for the same opening to cut the token off again, so the two must
    // change together.
    const QString form = xfCompareVersions(release, QStringLiteral("4.00")) >= 0 ? QStringLiteral("<?681=%1?>")
                                                                                   : QStringLiteral("[681=%1]");
    return form.arg(field);
}

QString xfDrillDownButton::ExpandedQuery() const
{
    const xfDrillDownModel* model = GetDrillDownModel();
    if (!model)
        return {};
    const xfCommandValues& values = model->m_commandValues;
    // Has an entry for each possible parameter; those beyond the model's values keep an empty
    // value. Of a type text just the first character is passed on.
    std::vector<xf400EnvironmentControl::CommandVariable> fields(xfCommandValues::kMaxParameters);
    for (int i = 0; i < xfCommandValues::kMaxParameters; ++i) {
        if (i < values.m_values.size())
            fields[size_t(i)].value = values.m_values[i];
        if (!values.m_types[size_t(i)].isEmpty())
            fields[size_t(i)].type = values.m_types[size_t(i)].at(0);
        fields[size_t(i)].length = values.m_lengths[size_t(i)];
    }
    QString text;
    xfGetEnvironment()->SubstituteCommandVariables(fields, values.m_command, text, 0);
    // Without its scheme ("SQLI://"), and without the marks the host puts
    // after the statement.
    text = text.mid(7);
    // "SELECT A FROM B<!X" becomes "SELECT A FROM B". A "[" is looked for just when there is no
    // "<!", and a mark at the very start cuts nothing.
    qsizetype cut = text.indexOf(QLatin1String("<!"));
    if (cut < 0)
        cut = text.indexOf(QLatin1Char('['));
    if (cut > 0)
        text.truncate(cut);
    return text;
}

void xfDrillDownButton::StartQuery()
{
    xfDrillDownModel* model = GetDrillDownModel();
    const QString field = drillField(model);
    xfFormatModel* format = formatOf(model);
    xfJobModel* job = jobOf(format);
    // The query needs a drill-down field, a format and a job, since the run below takes its job
    // name and keys from them. When one is missing nothing changes, not even the shown value.
    if (!model || field.isEmpty() || !format || !job)
        return;
    if (!m_bar || !m_bar->GetWindow())
        return;
    const QString query = ExpandedQuery();
    // m_lastQuery holds the last finished statement, so repainting with unchanged values starts no
    // second run.
    if (query.isEmpty() || query == model->m_lastQuery)
        return;
    xf400EnvironmentControl* env = xfGetEnvironment();
    if (!env->m_queryRunner)
        return;
    model->m_valueText = QStringLiteral(" - ");
    // An earlier run still under way is given up before m_run is replaced; its answer would belong
    // to the former statement.
    if (xfSQLThread* old = liveRun())
        old->m_givenUp = 1;
    m_run = nullptr;
    auto run = std::make_unique<xfSQLThread>();
    // The run is filled completely before Add takes ownership; afterwards the button has just the
    // pointer that Add returns.
    run->m_query = query + QueryToken(gatewayRelease(), field);
    run->m_job = job->GetJobName();
    run->m_k18 = format->m_header[xfFormatModel::JobKey];
    run->m_kpgm18 = format->m_header[xfFormatModel::ProgramKey];
    run->LoadConnectionSettings();
    m_run = env->m_queryRunner->Add(std::move(run));
    update();
}

int xfDrillDownButton::TimerEventExecute(xfModelMessage* event)
{
    // The answer tells OnViewportTimer what to do with the event: 1 removes it, 0 keeps it for the
    // next tick. An event of another kind is answered with 1.
    auto* timer = dynamic_cast<xfTimerEvent*>(event);
    if (!timer || timer->GetKind() != kPollEvent)
        return 1;
    xfDrillDownModel* model = GetDrillDownModel();
    if (!model)
        return 0;
    xfSQLThread* run = liveRun();
    // Nothing to wait for: the poll ends (a query that was never started,
    // or the same query as before).
    if (!run)
        return 1;
    if (!run->IsFinished())
        return 0;
    QString query = run->m_query;
    const QString release = gatewayRelease();
    const QString mark = xfCompareVersions(release, QStringLiteral("4.00")) >= 0 ? QStringLiteral("<?681=")
                                                                                 : QStringLiteral("[681=");
    // Takes off the token that StartQuery appended, so that m_lastQuery can be compared with a
    // fresh ExpandedQuery.
    if (const qsizetype at = query.indexOf(mark); at > 0)
        query.truncate(at);
    // Stored even when no answer can be read, so a statement that brought nothing is not started
    // again until it changes.
    model->m_lastQuery = query;
    const QString& file = run->m_resultFile;
    // A file outside the private folder is neither read nor deleted. One inside is removed even
    // when loading it fails.
    if (!file.isEmpty() && isPrivateAnswerFile(file)) {
        xfQQueryFile answer;
        if (answer.Load(file, nullptr, 0, QStringLiteral("RECORDS")) == 1) {
            const xfQvCmd* entry = entryOf(model);
            const QString function = entry ? entry->m_drillFunction : QString();
            QString value;
            // A text answer goes before the figures, whatever the function is. SUM, MIN, MAX and
            // AVG are written with three decimals, for example "1234.500", which localeNumber
            // keeps; other functions show a count without decimals.
            if (!answer.m_string.isEmpty())
                value = answer.m_string;
            else if (function == QLatin1String("SUM"))
                value = QString::asprintf("%.3lf", answer.m_sum);
            else if (function == QLatin1String("MIN"))
                value = QString::asprintf("%.3lf", answer.m_minimum);
            else if (function == QLatin1String("MAX"))
                value = QString::asprintf("%.3lf", answer.m_maximum);
            else if (function == QLatin1String("AVG"))
                value = QString::asprintf("%.3lf", answer.m_average);
            else
                value = QString::number(answer.m_recordCount != 0 ? answer.m_recordCount : answer.m_count);
            const QString shown = localeNumber(value);
            model->m_valueText = shown;
            model->m_caption = QStringLiteral("%1( %2 )").arg(model->m_button.m_label, shown);
            SetSecondText(model->m_caption);
            update();
        }
        xfRemoveFile(file, false);
    }
    // Set after the last use of `file`, which refers to a string inside the run.
    run->m_done = 1;
    m_run = nullptr;
    return 1;
}

void xfDrillDownButton::startPolling()
{
    // The event says what to poll, the viewport timer when. Without a model just the timer starts,
    // and OnViewportTimer stops it at its first tick.
    if (xfBaseModel* model = GetModel())
        model->AddTimerEvent(std::make_unique<xfTimerEvent>(kPollEvent, 0, 0, nullptr, 1, 0, 0));
    StartViewportTimer(kPollPeriod);
}

void xfDrillDownButton::OnUpdate(xfObservedModel* model, xfModelMessage* message)
{
    (void)model;
    if (!GetModel() || !message || message->GetMessageID() != xfModelMessage::ModelEventMessage
        || static_cast<xfCodedMessage*>(message)->m_code != 1)
        return;
    // A first change message merely leaves a mark, so the query waits for paintEvent and a button
    // that is not painted costs no run.
    if (!m_painted || !m_pending) {
        m_pending = true;
        return;
    }
    m_pending = false;
    startPolling();
}

void xfDrillDownButton::paintEvent(QPaintEvent* event)
{
    m_painted = true;
    // The mark is cleared before StartQuery, whose update() asks for another paint that must not
    // query again. Polling starts even when StartQuery declines; the poll then ends itself unless
    // an earlier run is still live.
    if (m_pending) {
        m_pending = false;
        StartQuery();
        startPolling();
    }
    xfButton::paintEvent(event);
}

void xfDrillDownButton::OnViewportTimer()
{
    xfBaseModel* model = GetModel();
    if (!model) {
        StopViewportTimer();
        return;
    }
    // The due events are gathered in a list of their own, because RemoveTimerEvent changes the
    // model's list during the loop.
    std::vector<xfTimerEvent*> due;
    xfCollectDueTimerEvents(*model, due);
    for (xfTimerEvent* event : due)
        if (TimerEventExecute(event))
            model->RemoveTimerEvent(event);
    // The model is asked for again after the events have run; with no event left the timer would
    // tick for nothing.
    if (!GetModel() || GetModel()->GetTimerEvents().empty())
        StopViewportTimer();
}

QString xfDrillDownButton::GetCaption() const
{
    return m_caption.isEmpty() ? text() : m_caption;
}

void xfDrillDownButton::MeasureCaption(const QFontMetrics& metrics, QRect& rect, QString& caption, QSize& extent)
{
    const xfDrillDownModel* model = GetDrillDownModel();
    if (!model) {
        xfButton::MeasureCaption(metrics, rect, caption, extent);
        return;
    }
    const bool withValue = !drillField(model).isEmpty();
    QString text = caption;
    // Once the label has shrunk to "..." the value is left out too, so no bracket stands beside a
    // bare ellipsis.
    const auto build = [&] {
        return withValue && text != QLatin1String("...") ? QStringLiteral("%1 (%2)").arg(text, model->m_valueText)
                                                          : text;
    };
    caption = build();
    xfButton::MeasureCaption(metrics, rect, caption, extent);
    const int available = rect.width() - 19;
    int width = metrics.horizontalAdvance(caption);
    while (width >= available) {
        if (text == QLatin1String("..."))
            break;
        // Drops four characters and adds three dots, one character less per step: "Orders",
        // "Or...", "O...", "...". Texts under five characters go straight to "...", which ends the
        // loop.
        text = text.size() >= 5 ? text.left(text.size() - 4) + QStringLiteral("...") : QStringLiteral("...");
        caption = build();
        width = metrics.horizontalAdvance(caption);
    }
    // The value in brackets ends near the right edge.
    if (withValue && text != QLatin1String("...") && width < available) {
        // Blanks between label and value push the bracket to the right until the width reaches the
        // limit, then the last blank is taken back. With 4-pixel blanks, 90 of 100 pixels grow to
        // 94, 98 and 102, and 98 remains.
        while (width < available) {
            text += QLatin1Char(' ');
            caption = build();
            const int wider = metrics.horizontalAdvance(caption);
            if (wider <= width)
                break; // a face without a space width
            width = wider;
        }
        text.chop(1);
        caption = build();
        width = metrics.horizontalAdvance(caption);
    }
    // The base call measured the caption before it was shortened or padded, so its width is
    // replaced; the height stays.
    extent.setWidth(width);
}
