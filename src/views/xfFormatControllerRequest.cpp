// The request cycle of the format controller: the submission under the
// request guard, the request and its retries, and the handling of the
// answer's action code.
#include "views/xfFormatController.h"

#include "attachments/xfAttachmentsServices.h"

#include "environment/ui/xf400UIEnvironmentControl.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfEnvironmentLocks.h"
#include "environment/xfGatewayNames.h"
#include "environment/xfHttpServerEnvironment.h"
#include "environment/xfSessionConfig.h"
#include "environment/xfTrace.h"
#include "foundation/xfMessageBoxHook.h"
#include "foundation/xfResourceStrings.h"
#include "host/xfQuovane400Request.h"
#include "host/xfQuovane400ResponseEx.h"
#include "host/xfQuovane400Session.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfModelMessage.h"
#include "host/xfSignOn.h"
#include "platform/VirtualKeys.h"
#include "queries/core/xfJobModel.h"
#include "views/xfFormatViewport.h"
#include "shell/xfSoftwareNotificationDialog.h"
#include "views/xfWaitCursor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QInputEvent>
#include <QPointer>
#include <QTimerEvent>

#include <utility>
#include <vector>

using namespace qv::platform;

namespace {

constexpr int kMsgJobLogQuestion = 57469;
constexpr int kMsgRetry = 57470;
constexpr int kMsgEndedNormally = 57396;
// The first gateway release that sends the job's messages without asking.
const char* const kJobLogWithoutAsking = "4.0.0.1";

QString gatewayRelease()
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    return env && env->m_serverEnvironment ? env->m_serverEnvironment->m_gatewayVersion : QString();
}

// Drops the key and mouse events while it is installed.
class InputSink : public QObject
{
public:
    // The events held back go to the event queue again, in their order.
    void Requeue()
    {
        for (const auto& [target, timerId] : m_held) {
            if (!target)
                continue;
            if (timerId)
                QCoreApplication::postEvent(target, new QTimerEvent(timerId));
            else
                QCoreApplication::postEvent(target, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
        }
        m_held.clear();
    }

protected:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            return true;
        case QEvent::UpdateRequest:
            // The repaint waits for the answer's screen.
            m_held.push_back({target, 0});
            return true;
        case QEvent::Timer:
            m_held.push_back({target, static_cast<QTimerEvent*>(event)->timerId()});
            return true;
        default:
            return false;
        }
    }

private:
    std::vector<std::pair<QPointer<QObject>, int>> m_held;
};

} // namespace

static std::function<void(xfFormatModel*)>& hostMessagesRetriever()
{
    static std::function<void(xfFormatModel*)> retriever;
    return retriever;
}

void xfSetHostMessagesRetriever(std::function<void(xfFormatModel*)> retriever)
{
    hostMessagesRetriever() = std::move(retriever);
}

static std::function<void(xfFormatModel*, xfQuovane400ResponseEx&)>& actionQueueRunner()
{
    static std::function<void(xfFormatModel*, xfQuovane400ResponseEx&)> runner;
    return runner;
}

void xfSetActionQueueRunner(std::function<void(xfFormatModel*, xfQuovane400ResponseEx&)> runner)
{
    actionQueueRunner() = std::move(runner);
}

bool xfAskBeforeJobLog()
{
    // "10.0.0.0" is later than "4.0.0.1".
    return xfCompareVersions(gatewayRelease(), QLatin1String(kJobLogWithoutAsking)) < 0;
}

void xfRetrieveHostMessages(xfFormatModel* format)
{
    if (hostMessagesRetriever())
        hostMessagesRetriever()(format);
}

int xfFormatController::Submit(int key, int modifiers, int keyValue)
{
    xfTrace(QStringLiteral("Submit()"));
    std::lock_guard<std::recursive_mutex> guard(xfGetRequestGuard());
    const xfRequestUnderWay underWay;
    xfTrace(QStringLiteral("xfFormatController::Submit(START)"));
    QElapsedTimer started;
    started.start();

    xfFormatViewport* viewport = GetFormatViewport();
    xfFormatModel* format = GetFormat();
    xfTrace(QStringLiteral("xfFormatController::Submit"));
    if (!format) {
        xfTrace(QStringLiteral("Submit(END)"));
        return 0;
    }
    auto* session = dynamic_cast<xfQuovane400Session*>(format->GetSession());
    xfQuovane400ResponseEx answer;
    CancelDynamicAttributeTimers(format);
    if (xfJobModel* j = job()) {
        j->SetLastSubmission(key, quint8(modifiers), keyValue);
        j->StopThreads();
    }

    int result = 0;
    {
        xfWaitCursor waitCursor;
        if (session && viewport) {
            if (key == VK_BROWSER_REFRESH) {
                if (DoRequest(format, answer, QStringLiteral("REFRESH")))
                    ProcessResponse(answer);
            } else {
                bool refused = false;
                if (key == VK_RETURN || keyValue == 0) {
                    xfTrace(QStringLiteral("xfFormatController::Submit ValidateInput"));
                    refused = !viewport->ValidateInput();
                }
                if (!refused) {
                    xfTrace(QStringLiteral("xfFormatController::Submit DoDataExchange"));
                    refused = !viewport->DoDataExchange(1);
                }
                if (!refused) {
                    xf400EnvironmentControl* env = xfGetEnvironment();
                    if (key != -1 && env && !env->GetDataInterceptorPath().isEmpty())
                        env->CallDataInterceptor(key, modifiers, format->m_Name);
                    // The attention code of the key travels with the request.
                    xfFormatModel* top = format->GetTopFormat();
                    if (key == VK_RETURN)
                        top->SetEndKey(Qt::Key_Return, false);
                    if (top->m_endKey > 0)
                        top->m_pendingAidCode = top->m_endKey;
                    if (DoRequest(format, answer, QStringLiteral("PROCEED")))
                        ProcessResponse(answer);
                    result = 1;
                }
            }
        }
    }
    // The answer may have closed the viewport and its format.
    if (GetFormat() == format) {
        format->m_submitSeconds = double(started.elapsed()) / 1000.0;
        xfTrace(QString::asprintf("xfFormatController::Submit(%6.3lf)", format->m_submitSeconds));
    }
    xfTrace(QStringLiteral("Submit(END)"));
    return result;
}

int xfFormatController::DoRequest(xfFormatModel* format, xfQuovane400ResponseEx& answer, const QString& action)
{
    xfTrace(QStringLiteral("xfFormatController::DoRequest(START)"));
    QElapsedTimer started;
    started.start();
    xfTrace(QStringLiteral("DoRequest()"));
    xfQuovane400Request request;
    auto* session = format ? dynamic_cast<xfQuovane400Session*>(format->GetSession()) : nullptr;
    auto* j = format ? dynamic_cast<xfJobModel*>(format->GetJobModelLink()) : nullptr;
    if (!format || !session || !j)
        return 0;
    j->ClearMessageState();
    QByteArray buffer;
    int length = 0;
    const QByteArray actionText = action.toLatin1();
    request.BuildDisplayRequest(buffer, length, format, actionText.constData());
    if (length <= 0 || buffer.isEmpty())
        return 0;
    buffer.truncate(length);
    QElapsedTimer posted;
    posted.start();
    const int answered = session->Post(buffer);
    format->m_postSeconds = double(posted.elapsed()) / 1000.0;
    buffer.clear();
    int code = answered > 0 ? answer.DecodeHostResponseBuffer(session->GetBuffer(), session->GetBodyLength()) : 0;
    if (xfCurrentSessionConfig().QVENCBU)
        DiscardPendingInput();
    if (code == xfActionNone && answer.m_action.isEmpty()) {
        // Nothing came back that is an answer (no connection, a cut one, an
        // HTTP error, a body of another kind): the user is told why, as the
        // sign-on tells it, and the screen stays as it is, typed values
        // included, for the next try.
        xfTrace(QStringLiteral("xfFormatController::DoRequest(no answer, HTTP %1)").arg(session->GetStatus()));
        xfMessageBox(xfSignOnFailureText(*session), xfMbOk | xfMbIconError);
        return 0;
    }

    // The stored threshold is the configured count less one already.
    const int threshold = xfCurrentSessionConfig().QVRTRY;
    int counter = 0;
    while (code == xfActionRetry) {
        const QString text = answer.m_message.isEmpty() ? xfLoadResourceString(kMsgRetry) : answer.m_message;
        if (counter >= threshold && xfMessageBox(text, xfMbRetryCancel | xfMbIconError) != xfIdRetry) {
            DoManageError(answer);
            break;
        }
        session->SendRetry(answer.m_jobKey, answer.m_programKey, j->GetJobName());
        if (++counter > threshold)
            counter = 0;
        code = answer.DecodeHostResponseBuffer(session->GetBuffer(), session->GetBodyLength());
        if (code == xfActionQuit)
            xfMessageBox(xfLoadResourceString(kMsgEndedNormally), xfMbOk | xfMbIconInformation);
    }
    format->m_requestSeconds = double(started.elapsed()) / 1000.0;
    xfTrace(QString::asprintf("xfFormatController::DoRequest(%6.3lf)", format->m_requestSeconds));
    return 1;
}

int xfFormatController::ProcessResponse(xfQuovane400ResponseEx& answer)
{
    xfTrace(QStringLiteral("xfFormatController::ProcessResponse()"));
    xfFormatModel* format = GetFormat();
    xfJobModel* j = job();
    if (!format || !j) {
        xfTrace(QStringLiteral("xfFormatController::ProcessResponse(END)"));
        return 0;
    }
    const int code = answer.m_actionCode;
    xfTrace(QStringLiteral("ProcessResponse() - Act=%1 - Fmt = %2").arg(code).arg(format->m_Name));
    // Clicks on the fields of the new screen refresh the command bars again.
    xf400UIEnvironmentControl* ui = xfGetUIEnvironment();
    ui->m_clickSuppress = 0;
    ui->m_lastClickPoint = QPoint(-1, -1);
    EndSubfileWheelScrolling();
    j->m_hoverKey.clear();
    j->SetCursorViewport(nullptr);
    j->SetActiveViewport(nullptr);
    j->m_statusFormat = nullptr;
    j->ClearStatusLists();

    // The handlers below may replace this controller's components or close
    // its viewport; the job outlives them.
    QPointer<xfFormatController> self(this);
    switch (code) {
    case xfActionProceed:
        // --- software notices hook: the notice display file is answered by
        // its own dialog; the answer it leaves is processed in its place.
        if (xfIsNoticeAnswer(answer.m_displayFileName, answer.m_displayFileLibrary)) {
            QWidget* viewport = GetFormatViewport() ? GetFormatViewport()->GetWindow() : nullptr;
            if (xfRunSoftwareNotificationDialog(j, j->GetSession(), answer, viewport ? viewport->window() : nullptr)
                && self)
                return ProcessResponse(answer);
            return 0;
        }
        // --- end of the software notices hook
        DoActionProceed(answer);
        break;
    case xfActionNewFormat:
        // --- attachments hook: the attachment display file is answered by
        // the native dialog; the answer it leaves is processed in its place.
        if (xfIsAttachmentDisplayFile(answer.m_displayFileName)) {
            QWidget* viewport = GetFormatViewport() ? GetFormatViewport()->GetWindow() : nullptr;
            // Only the host's reply to the dialog is processed: a dialog
            // that ended without one must not open itself again.
            if (xfRunAttachmentsDialog(j, j->GetSession(), answer, viewport ? viewport->window() : nullptr) && self)
                return ProcessResponse(answer);
            return 0;
        }
        // --- end of the attachments hook
        DoActionNewFormat(answer);
        break;
    case xfActionRewind:
        DoActionRewind(answer);
        break;
    case xfActionProgramError:
        DoErrorNotification(answer);
        DoManageError(answer);
        break;
    case xfActionQuit:
        DoActionQuit(answer);
        break;
    default:
        break;
    }
    if (code != xfActionProgramError && code != xfActionQuit) {
        if (self)
            CompleteSubfiles(answer);
        j->ClearStatusLists();
        xfFormatModel* status = j->m_statusFormat;
        if (status && self) {
            xfFormatModel* source = j->GetEffectiveStatusFormat()->GetTopFormat();
            SetStatusFields(source);
            SetDspinfoFields(source);
        }
        // The frames refresh their message bar and bars on these.
        if (xf400EnvironmentControl* env = xfGetEnvironment()) {
            for (int jobCode : {1, 4, 5}) {
                xfJobMessage message(jobCode);
                env->UpdateAllObservers(nullptr, &message);
            }
        }
        if (status && !answer.m_actionMessages.IsEmpty() && actionQueueRunner())
            actionQueueRunner()(status, answer);
    }
    xfTrace(QStringLiteral("xfFormatController::ProcessResponse(END)"));
    return 0;
}

namespace {

template <typename Pick>
void collectFields(xfFormatModel* format, xfJobModel* job, Pick pick)
{
    for (xfBaseModel* member : format->GetMembers()) {
        if (!member)
            continue;
        if (member->GetKind() == xfBaseModel::FieldModel) {
            auto* field = static_cast<xfFieldModel*>(member);
            if (job)
                pick(*job, *field);
        } else if (member->GetKind() == xfBaseModel::FormatModel) {
            collectFields(static_cast<xfFormatModel*>(member), job, pick);
        }
    }
}

} // namespace

void xfFormatController::SetStatusFields(xfFormatModel* format)
{
    xfTrace(QStringLiteral("SetStatusFields()"));
    if (format)
        collectFields(format, dynamic_cast<xfJobModel*>(format->GetJobModelLink()), [](xfJobModel& j, xfFieldModel& f) {
            if (f.m_statusField)
                j.AddStatusField(&f);
        });
    xfTrace(QStringLiteral("SetStatusFields() END"));
}

void xfFormatController::SetDspinfoFields(xfFormatModel* format)
{
    xfTrace(QStringLiteral("SetDspinfoFields()"));
    if (format)
        collectFields(format, dynamic_cast<xfJobModel*>(format->GetJobModelLink()), [](xfJobModel& j, xfFieldModel& f) {
            if (f.m_dspinfoField)
                j.AddDspinfoField(&f);
        });
}

void xfFormatController::CancelDynamicAttributeTimers(xfFormatModel* format)
{
    // A pending auto-Enter must not fire after the screen was sent.
    if (format)
        format->RemoveTimerEvents(4);
}

int xfFormatController::DoActionQuit(xfQuovane400ResponseEx& answer)
{
    (void)answer;
    xfTrace(QStringLiteral("DoActionQuit"));
    xfFormatModel* format = GetFormat();
    xfFormatViewport* viewport = GetFormatViewport();
    if (format)
        format->m_shownInWindow = 0;
    if (format && format->m_Type == 6 && viewport) {
        xfFormatViewport* top = viewport->GetRootViewport();
        if (xfJobModel* j = job())
            j->m_windowFormat = nullptr;
        top->RemoveMovableComponents();
        // The screen under the windows takes input again.
        top->EnableTopComponent(1);
        top->CloseViewport();
    } else if (viewport) {
        viewport->CloseViewport();
    }
    xfTrace(QStringLiteral("DoActionQuit(End)"));
    return 0;
}

int xfFormatController::DoErrorNotification(xfQuovane400ResponseEx& answer)
{
    xfTrace(QStringLiteral("DoErrorNotification()"));
    const QString text = xfLoadResourceString(kMsgJobLogQuestion).replace(QLatin1String("%s"), answer.m_message);
    if (!xfAskBeforeJobLog() || xfMessageBox(text, xfMbYesNo | xfMbIconError) == xfIdYes) {
        xfWaitCursor waitCursor;
        xfRetrieveHostMessages(GetFormat());
    }
    return 1;
}

int xfFormatController::DoManageError(xfQuovane400ResponseEx& answer)
{
    xfTrace(QStringLiteral("DoManageError()"));
    xfFormatModel* format = GetFormat();
    if (GetFormatViewport() && format && format->GetSession()
        && (answer.m_errorCodeText == QLatin1String("1524") || answer.m_errorCodeText == QLatin1String("1525")))
        DoActionQuit(answer);
    return 1;
}

void xfFormatController::DiscardPendingInput()
{
    // The input queued while the request ran is delivered into the sink.
    // Only the keys and clicks queued while the request ran are taken out
    // of the queue and dropped; the timers and repaints stay queued for the
    // event loop (timers are not run here, a repaint asked for goes back).
    InputSink sink;
    qApp->installEventFilter(&sink);
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers);
    qApp->removeEventFilter(&sink);
    sink.Requeue();
}
