/*
 * Shows a field's value as a bar, a strip of icon codes, a container icon or a picture file.
 * UpdateView sorts the value into one of these and stores the result in m_shown and its companion
 * members, from which paintEvent draws. A file that is not there yet gets a polling event on the
 * field, and TimerEventExecute completes the display once it arrives. Clicks open the link or run
 * an icon's command, which may change fields before it submits. The button variant at the end runs
 * the command written in the value instead.
 */
#include "controls/xfStaticImageControl.h"

#include "bars/xfPicture.h"
#include "controls/xfButtonControl.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfColourValue.h"
#include "environment/xfCommandValues.h"
#include "environment/xfQvCmdMap.h"
#include "environment/xfTrace.h"
#include "host/ui/xfHostText.h"
#include "model/xfAttribute.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfTimerEvent.h"
#include "queries/core/xfObjectURL.h"
#include "shell/xfDrawingAndFormatting.h"
#include "views/xfFormatViewport.h"
#include "views/xfViewportHelpers.h"

#include <QCursor>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {

// The link a polling event carries: marked not to file requests again.
struct PendingImage : xfTimerEventObject
{
    // Held by value together with the link, because the event outlives the resolveLink call that
    // built them.
    xfObjectURL url;
    QString link;
};

bool isPlainName(const QString& name)
{
    // drawContainerIcon appends the name to the resource folder, so separators and the two dot
    // names are refused.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

// An icon-code strip: "#" and a second character other than "B" and "b".
bool isIconCodes(const QString& value)
{
    // A lone "#" counts as a strip, while "#B1" does not and goes on to the later tests in
    // UpdateView.
    return value.startsWith(QLatin1Char('#'))
           && !(value.size() > 1 && (value.at(1) == QLatin1Char('B') || value.at(1) == QLatin1Char('b')));
}

bool isContainerIcon(const QString& value)
{
    // The extension is looked for anywhere, not just at the end, since a tip and a command may
    // follow the name.
    return value.contains(QLatin1String(".ZDF")) || value.contains(QLatin1String(".zdf"));
}

QString upperTail(const QString& file)
{
    // Four characters cover the dot and a three-letter extension; "a.jpeg" yields "JPEG", which is
    // in no list here.
    return file.right(4).toUpper();
}

bool isPictureExtension(const QString& tail)
{
    static const QStringList pictures = {QStringLiteral(".GIF"), QStringLiteral(".TIF"), QStringLiteral(".JPG"),
                                         QStringLiteral(".BMP"), QStringLiteral(".DIB"), QStringLiteral(".PCX"),
                                         QStringLiteral(".SWF")};
    return pictures.contains(tail);
}

QColor toColor(quint32 c)
{
    return QColor(xfGetRValue(c), xfGetGValue(c), xfGetBValue(c));
}

QString libraryOf(xfFormatModel* record)
{
    return record ? record->m_header[xfFormatModel::DisplayFileLibrary] : QString();
}

xfIconCodeCommandSource& iconCodeSource()
{
    // A function-local static is built on first use, so setting the source does not depend on the
    // start-up order of other static objects.
    static xfIconCodeCommandSource source;
    return source;
}

} // namespace

void xfSetIconCodeCommandSource(xfIconCodeCommandSource source)
{
    iconCodeSource() = std::move(source);
}

bool xfIconCodeCommand(xfFieldModel& field, const QString& code, QString& expression, QString& removal)
{
    // Without a source the answer is false, and a click on an icon code then runs nothing.
    return iconCodeSource() && iconCodeSource()(field, code, expression, removal);
}

xfStaticImageControl::xfStaticImageControl() = default;

xfStaticImageControl::~xfStaticImageControl()
{
    // The polling event is filed on the field, not on the control, so it would otherwise stay
    // there after the control is gone.
    if (xfFieldModel* field = GetFieldModel())
        field->RemoveTimerEvents(1);
}

QSize xfStaticImageControl::IconSizeFor(int width, int height)
{
    const auto standard = [](int v) { return v == 16 || v == 24 || v == 32 || v == 48; };
    // Each side is tested alone, so 24 by 32 is kept. Otherwise one side above 48 gives 48 by 48
    // (64 by 16 does), and the rest, such as 20 by 20 or 0 by 0, gives 16 by 16.
    if (standard(width) && standard(height))
        return QSize(width, height);
    if (width > 48 || height > 48)
        return QSize(48, 48);
    return QSize(16, 16);
}

QString xfStaticImageControl::LinkOfValue(const QString& value)
{
    // A drive letter's ":" (index 1) stays; the first one after it cuts.
    const qsizetype colon = value.indexOf(QLatin1Char(':'), 2);
    // "C:/pics/a.jpg:Logo" is cut at index 13 and leaves "C:/pics/a.jpg".
    return colon >= 2 ? value.left(colon) : value;
}

xfPixelRect xfApplyImageSize(xfFieldModel& field)
{
    // The image's own size, when the display file gives one, steers the
    // window: a strip of N images is N images wide.
    xfPixelRect r = field.GetPixelRect();
    const int w = field.Settings().m_imageWidth;
    const int h = field.Settings().m_imageHeight;
    if (w > 0)
        r.right = r.left + w;
    // A given height is raised to at least 16, so 10 becomes 16, while zero keeps the field's own
    // height.
    if (h > 0)
        r.bottom = r.top + std::max(h, 16);
    // The field keeps the adjusted rectangle. Both sides are computed from left and top, so
    // applying the size again gives the same result.
    field.SetPixelRect(r);
    return r;
}

bool xfStaticImageControl::CreateControl(xfFieldModel* field, xfFormatViewport* owner)
{
    if (!field)
        return false;
    SetModel(field);
    SetOwner(owner);
    if (!placeControlWindow(*this, *field, owner, xfApplyImageSize(*field)))
        return false;
    UpdateView();
    return true;
}

QString xfStaticImageControl::GetLinkText() const
{
    xfFieldModel* field = GetFieldModel();
    const xfAttribute* link = field ? field->FindAttribute(2202) : nullptr;
    if (!link)
        return {};
    QString text;
    link->GetValuePart(text);
    return text.isEmpty() ? link->m_rule.trimmed() : text;
}

QString xfStaticImageControl::GetImageValue() const
{
    xfFieldModel* field = GetFieldModel();
    if (!field)
        return {};
    QString value = field->GetValue().trimmed();
    // The order is value, link text, description, so a field with an empty value can still show an
    // image.
    if (value.isEmpty())
        value = GetLinkText();
    if (value.isEmpty())
        value = field->GetDescription().trimmed();
    return value;
}

bool xfStaticImageControl::isVisibleOnScreen() const
{
    xfFieldModel* field = GetFieldModel();
    return field && field->IsDisplayed() && xfIsRecordWritten(GetOwningFormat());
}

void xfStaticImageControl::hideControl()
{
    m_shown = Shown::Nothing;
    hide();
}

QColor xfStaticImageControl::backgroundColor() const
{
    xfFieldModel* field = GetFieldModel();
    if (!field)
        return palette().color(QPalette::Window);
    quint32 text = field->GetTextColor();
    quint32 back = field->GetBackColor();
    ApplyConditionedColors(text, back);
    return toColor(back);
}

int xfStaticImageControl::UpdateView()
{
    xfFieldModel* field = GetFieldModel();
    if (!field)
        return 0;
    if (!isVisibleOnScreen()) {
        m_showingMovie = false;
        hideControl();
        return 0;
    }
    const QString value = GetImageValue();
    if (value.isEmpty()) {
        hideControl();
        return 0;
    }
    // Dropped first so that a failed load paints no icon instead of the previous one.
    m_icon = QPixmap();
    // The tip: the description after an icon's name, else the link text;
    // host text, shown as it stands.
    QString tip;
    // For "SAVE.ZDF:Save order:F6" the name part is "SAVE.ZDF" and the tip becomes "Save order".
    const QString named = value.section(QLatin1Char(':'), 0, 0).toUpper();
    if (named.endsWith(QLatin1String(".ZDF")) || named.endsWith(QLatin1String(".ICO")))
        tip = value.section(QLatin1Char(':'), 1, 1);
    if (tip.isEmpty())
        tip = GetLinkText();
    setToolTip(xfPlainToolTip(tip));
    // The order of the tests matters: "*" and "#" are decided by the first character, the
    // container by its extension, and whatever is left is treated as a link to a file.
    if (value.startsWith(QLatin1Char('*'))) {
        m_shown = Shown::Bar;
        m_barValue = xfDrawingAndFormatting::GetGraphKind(value);
        // Forgetting the file here and in the next two branches makes resolveLink start afresh if
        // the value later returns to the same link.
        m_imageFile.clear();
    } else if (isIconCodes(value)) {
        m_shown = Shown::IconCodes;
        m_imageFile.clear();
    } else if (isContainerIcon(value)) {
        drawContainerIcon(value);
        m_imageFile.clear();
    } else {
        resolveLink(value);
        // A filled name means the file is at hand, newly resolved or unchanged. An empty one means
        // it is not available, and nothing is drawn for now.
        if (!m_imageFile.isEmpty()) {
            const QString tail = upperTail(m_imageFile);
            if (isPictureExtension(tail)) {
                LoadImage(m_imageFile);
            } else if (tail == QLatin1String(".ICO")) {
                m_iconSize = IconSizeFor(field->Settings().m_imageWidth, field->Settings().m_imageHeight);
                if (xfDrawingAndFormatting* drawing = xfGetDrawingAndFormatting())
                    m_icon = drawing->LoadIconFromFile(m_imageFile, m_iconSize.width(), m_iconSize.height(), false);
                m_shown = Shown::IconFile;
            } else {
                m_shown = Shown::Nothing;
            }
        } else {
            m_shown = Shown::Nothing;
        }
    }
    // A movie was hidden by LoadImage and must stay so.
    if (!m_showingMovie)
        show();
    update();
    return 0;
}

void xfStaticImageControl::drawContainerIcon(const QString& value)
{
    xfFieldModel* field = GetFieldModel();
    m_iconSize = IconSizeFor(field->Settings().m_imageWidth, field->Settings().m_imageHeight);
    const QString upper = value.toUpper();
    const qsizetype zdf = upper.indexOf(QLatin1String(".ZDF"));
    // Everything after the extension is cut: "save.zdf:Save order" gives "SAVE.ZDF".
    QString name = zdf >= 0 ? upper.left(zdf + 4) : upper.section(QLatin1Char(':'), 0, 0);
    m_shown = Shown::ContainerIcon;
    // The container is kept in the resource folder under its base name only.
    xfDrawingAndFormatting* drawing = xfGetDrawingAndFormatting();
    xf400EnvironmentControl* env = xfGetEnvironment();
    // m_shown is already set at this point, so leaving early paints just the background, as m_icon
    // is still null.
    if (!drawing || !env || !isPlainName(name))
        return;
    const QString local = env->GetResourceDirectory() + QLatin1Char('/') + name;
    m_icon = drawing->LoadServerIcon(local, name, m_iconSize.width(), m_iconSize.height());
}

void xfStaticImageControl::resolveLink(const QString& value)
{
    xfFieldModel* field = GetFieldModel();
    const QString link = LinkOfValue(value);
    xfObjectURL url(link, libraryOf(GetRecordFormat()));
    QString cachePath;
    url.GetCachePath(link, cachePath);
    // This shortcut also leaves the timer and the events as they are. TimerEventExecute clears
    // m_imageFile to get past it.
    if (!cachePath.isEmpty() && cachePath == m_imageFile)
        return; // unchanged: drawn from the file it already has
    m_imageFile.clear();
    // Synchronised pictures are fetched whole or not at all; they never
    // ask the broker for a download.
    if (link.toUpper().startsWith(QLatin1String("/QVPUBLIC/SYNCIMAGES/")))
        url.m_synchronisedImage = 1;
    QString path;
    int kind = 0;
    const int state = url.ResolveURL(link, path, kind);
    // State 3 is the one result whose path is used; with the file found, polling ends for this
    // field.
    if (state == 3) {
        m_imageFile = path;
        StopViewportTimer();
        field->RemoveTimerEvents(1);
        return;
    }
    StopViewportTimer();
    StartViewportTimer(kPollPeriod);
    // A download that is pending, just filed or filed by someone else, is
    // polled until it arrives: one polling event per field.
    if ((state == 1 || state == 2) && !url.m_synchronisedImage) {
        // UpdateView may run many times while a file is awaited, so an existing event of kind 1 is
        // kept and no second one is added.
        for (const auto& event : field->GetTimerEvents())
            if (event->GetKind() == 1)
                return;
        auto pending = std::make_unique<PendingImage>();
        // The flags are set on the event's copy, so the polls behave differently from the first
        // ResolveURL above, which may file a request.
        pending->url = url;
        pending->url.m_requestPending = 1;
        pending->url.m_noRefresh = 1;
        pending->link = link;
        // release() gives up the pointer, and the event holds the object from here on;
        // TimerEventExecute gets it back through GetObject.
        field->AddTimerEvent(std::make_unique<xfTimerEvent>(1, std::uintptr_t(field), 0, pending.release(), 0, 1, 1));
    }
}

void xfStaticImageControl::LoadImage(const QString& file)
{
    xfTrace(QStringLiteral("xfStaticImageControl::LoadImage"));
    xfTrace(file);
    if (file.isEmpty())
        return;
    // No pixels are read in this method. It only sets the display state, and paintEvent draws from
    // m_imageFile, so a caller has to fill that member as well.
    if (file.right(4).toLower() == QLatin1String(".swf")) {
        // No movie player exists here: the movie shows nothing.
        m_showingMovie = true;
        m_shown = Shown::Movie;
        hide();
        return;
    }
    m_showingMovie = false;
    m_shown = Shown::Picture;
    xfTrace(QStringLiteral("xfStaticImageControl::LoadImage End"));
}

void xfStaticImageControl::showPicture(const QString& file)
{
    m_imageFile = file;
    LoadImage(file);
    if (!m_showingMovie && isVisibleOnScreen())
        show();
    update();
}

int xfStaticImageControl::TimerEventExecute(xfModelMessage* message)
{
    auto* event = dynamic_cast<xfTimerEvent*>(message);
    auto* pending = event ? dynamic_cast<PendingImage*>(event->GetObject()) : nullptr;
    // Messages without a PendingImage are ignored, and m_busy turns away a nested call.
    if (!pending || m_busy)
        return 0;
    xfTrace(QStringLiteral("xfStaticImageControl::TimerEventExecute"));
    // The flag is reset by hand on each way out below, so a new return needs the same reset or
    // polling stops for good.
    m_busy = true;
    QString file;
    pending->url.GetCachePath(pending->link, file);
    QString request;
    QString ready;
    pending->url.BuildMarkerFileName(file, QStringLiteral(".req"), request);
    pending->url.BuildMarkerFileName(file, QStringLiteral(".rdy"), ready);
    bool arrived = false;
    // Both markers together mean the request was answered. If the file is nevertheless missing, it
    // is requested again and the wait goes on.
    if (!file.isEmpty() && QFileInfo::exists(request) && QFileInfo::exists(ready)) {
        if (!QFileInfo::exists(file)) {
            xfTrace(QStringLiteral("xfStaticImageControl::TimerEventExecute request again"));
            pending->url.CreateRequestFile(file);
            m_busy = false;
            xfTrace(QStringLiteral("xfStaticImageControl::TimerEventExecute end"));
            return 0;
        }
        arrived = true;
    }
    // Without both markers the link is resolved once more, in case the file is available some
    // other way; a state other than 3 means waiting for the next poll.
    if (!arrived) {
        QString path;
        int kind = 0;
        if (pending->url.ResolveURL(pending->link, path, kind) != 3) {
            m_busy = false;
            xfTrace(QStringLiteral("xfStaticImageControl::TimerEventExecute end"));
            return 0;
        }
        if (!path.isEmpty())
            file = path;
    }
    if (!file.isEmpty()) {
        const QString tail = upperTail(file);
        if (tail == QLatin1String(".ICO") || isPictureExtension(tail)) {
            // With the old name kept, resolveLink could take its "unchanged" exit and the new file
            // would not be evaluated.
            m_imageFile.clear();
            // This can reach resolveLink, which removes the field's polling events, so neither
            // event nor pending may be used after this call.
            UpdateView(); // draws the file the cache now holds
            m_imageFile = file;
            // An icon's pixmap was already loaded by UpdateView; a picture still needs its display
            // state set for this file.
            if (tail != QLatin1String(".ICO"))
                showPicture(file);
        } else {
            m_imageFile = file;
        }
    }
    m_busy = false;
    xfTrace(QStringLiteral("xfStaticImageControl::TimerEventExecute end"));
    return 1;
}

int xfStaticImageControl::DoDataExchange(int save)
{
    if (!save) {
        UpdateView();
        return 1;
    }
    // Saving writes nothing to the field, as an image takes no input; it only takes a movie off
    // the screen.
    if (GetImageValue().toUpper().endsWith(QLatin1String(".SWF"))) {
        m_showingMovie = false;
        hideControl();
    }
    return 1;
}

int xfStaticImageControl::ShowContextMenu(int x, int y)
{
    if (m_showingMovie)
        return 0;
    return xfStaticControl::ShowContextMenu(x, y);
}

int xfStaticImageControl::OnLButtonUp(int x, int y)
{
    if (m_showingMovie)
        return 0;
    xfFieldModel* field = GetFieldModel();
    if (!field)
        return 0;
    // The field's own value is used here, not GetImageValue, so link text or a description
    // standing in for an empty value is not read as an icon.
    const QString current = field->GetValue().trimmed();
    QString target = GetLinkText();
    if (target.isEmpty())
        target = current;
    if (!target.isEmpty() && !isIconCodes(current) && !isContainerIcon(current)) {
        // Opened or not, the click was the link's.
        xfGetViewportCommandHelpers().ExecuteObject(target, GetRecordFormat());
        return 1;
    }
    if (isIconCodes(current)) {
        xfDrawingAndFormatting* drawing = xfGetDrawingAndFormatting();
        QString code;
        // The hit test works in screen coordinates, with the same shift of 3 pixels to the left
        // that paintEvent draws the strip with.
        const QRect cell = rect().translated(mapToGlobal(QPoint(0, 0))).translated(-3, 0);
        QString codes = current;
        codes.remove(QLatin1Char(';'));
        if (drawing && drawing->IconCodeAtPoint(codes, QPoint(x, y), code, cell)) {
            QString expression;
            QString removal;
            // The click counts as handled once it hits an icon, even when no command belongs to
            // the code.
            if (xfIconCodeCommand(*field, code, expression, removal))
                RunIconCommand(expression, removal, field);
            return 1;
        }
        return 0;
    }
    if (isContainerIcon(current)) {
        field->SetValue(current, true);
        const QStringList parts = current.split(QLatin1Char(':'));
        QString command;
        // "A.ZDF:Tip:F6" has three parts and gives "F6". With four or more, the third and fourth
        // are joined again, so "A.ZDF:Tip:F6:#RUN" gives "F6:#RUN".
        if (parts.size() == 3)
            command = parts.at(2);
        else if (parts.size() >= 4)
            command = parts.at(2) + QLatin1Char(':') + parts.at(3);
        if (!command.isEmpty()) {
            RunIconCommand(command, parts.at(0), field);
            return 1;
        }
    }
    return 0;
}

void xfStaticImageControl::RunIconCommand(const QString& expression, const QString& removal, xfFieldModel* field)
{
    // An empty expression ends here, before anything is submitted.
    if (!field || expression.isEmpty())
        return;
    xfValueExpression parsed;
    xfParseValueExpression(expression.trimmed(), parsed);
    // Read now but sent at the very end, so that command values and field changes are in place
    // before the submit.
    const int key = parsed.number;
    if (!parsed.text.isEmpty()) {
        // "#name" (after an optional "Fnn:"): the host command of that name
        // runs in the job.
        const QString name = QString(parsed.text).remove(QLatin1Char('#'));
        ClearJobToolbarButtons();
        if (const xfQvCmd* command = FindCommandByKey(name)) {
            auto values = FillCommandValues(*command);
            // The command runs only if its values could be filled and matched to the field. They
            // are moved to the job first, so values is empty afterwards.
            if (values && MatchCommandToField(*command, *values, false)) {
                AddCommandValues(GetJob(), std::move(values), *command);
                if (xfFormatViewport* owner = GetOwnerFormatViewport())
                    if (xfFormatViewport* root = owner->GetRootViewport())
                        root->ExecuteToolbarCommand(command->m_id);
            }
        }
    } else if (!parsed.fieldName.isEmpty()) {
        // "[format.]field=value": the field takes the value.
        xfFormatModel* format = GetOwningFormat();
        // An unknown format name is no error: the search then stays in the control's own format.
        if (format && !parsed.formatName.isEmpty())
            if (auto* named = dynamic_cast<xfFormatModel*>(format->FindFormatByName(parsed.formatName)))
                format = named;
        auto* target = format ? dynamic_cast<xfFieldModel*>(format->FindField(parsed.fieldName, true)) : nullptr;
        if (target) {
            target->SetValue(parsed.value, true);
            target->SetChanged(1);
        }
    }
    // One-shot codes leave the value once used.
    if (!removal.isEmpty()) {
        QString text = field->GetValue();
        const qsizetype at = text.indexOf(QLatin1Char('-') + removal, 1);
        // The search starts at index 1, so a dash at the very start is not a match, and a removal
        // that does not occur leaves the value alone.
        if (at > 0) {
            // With removal "#67890", "#12345-#67890" loses the six characters before the dash and
            // becomes "-#67890". With removal "B.ZDF", "A.ZDF-B.ZDF" loses everything through the
            // dash and becomes "B.ZDF".
            if (removal.startsWith(QLatin1Char('#')))
                text.remove(std::max<qsizetype>(0, at - 6), 6);
            else
                text.remove(0, at + 1);
            field->SetValue(text, true);
            update();
        }
    }
    // The submit happens even when no command or field was found above; without a positive key
    // number it is Enter.
    if (key > 0)
        SubmitFunctionKey(key);
    else
        SubmitEnter();
}

QString xfStaticImageControl::IconCodeTip(const QString& code) const
{
    xfFieldModel* field = GetFieldModel();
    if (!field || code.isEmpty())
        return {};
    QString description;
    QString text;
    QString option;
    // The field's own entry wins if it has a text; otherwise the record format is asked, and an
    // unknown code gives an empty tip.
    if (field->FindImageKeyEntry(code, description, text, option) && !text.isEmpty())
        return text;
    QString tip;
    if (xfFormatModel* format = GetRecordFormat())
        format->LookupImageText(code, tip);
    return tip;
}

QString xfStaticImageControl::TipAt(const QPoint& point) const
{
    xfFieldModel* field = GetFieldModel();
    const QString current = field ? field->GetValue().trimmed() : QString();
    // Values shorter than five characters skip the hit test and get the widget's general tip.
    if (m_shown == Shown::IconCodes && isIconCodes(current) && current.size() >= 5) {
        QString codes = current;
        codes.remove(QLatin1Char(';'));
        // The strip is drawn 3 pixels to the left of the client rectangle.
        const QRect cell = rect().translated(mapToGlobal(QPoint(0, 0))).translated(-3, 0);
        QString code;
        xfDrawingAndFormatting* drawing = xfGetDrawingAndFormatting();
        if (drawing && drawing->IconCodeAtPoint(codes, point, code, cell)) {
            const QString tip = IconCodeTip(code);
            if (!tip.isEmpty())
                return xfPlainToolTip(tip);
        }
        // Between icons, or an icon without a description: the link text.
        const QString link = GetLinkText();
        return link.isEmpty() ? QString() : xfPlainToolTip(link);
    }
    return toolTip();
}

bool xfStaticImageControl::event(QEvent* event)
{
    // A strip has one tip per icon, so the text is worked out from the mouse position; the other
    // kinds use the tip UpdateView set.
    if (event->type() == QEvent::ToolTip && m_shown == Shown::IconCodes) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = TipAt(help->globalPos());
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this);
        return true;
    }
    return xfStaticControl::event(event);
}

void xfStaticImageControl::paintEvent(QPaintEvent* event)
{
    (void)event;
    QPainter dc(this);
    const QRect client = rect();
    dc.fillRect(client, backgroundColor());
    xfFieldModel* field = GetFieldModel();
    if (!field)
        return;
    switch (m_shown) {
    case Shown::Bar:
        if (xfDrawingAndFormatting* drawing = xfGetDrawingAndFormatting())
            drawing->DrawGraphCell(m_barValue, dc, field, client.adjusted(-3, 0, -3, 0));
        break;
    case Shown::IconCodes:
        if (xfDrawingAndFormatting* drawing = xfGetDrawingAndFormatting()) {
            const QRect r = client.translated(-3, 0);
            // Right and bottom are passed as left plus width and top plus height, one more than
            // QRect::right() and bottom() return: a client 100 wide gives -3 and 97.
            drawing->DrawIconCodes(field->GetValue().trimmed(), r.left(), r.top(), r.left() + r.width(),
                                   r.top() + r.height(), dc);
        }
        break;
    case Shown::ContainerIcon:
    case Shown::IconFile:
        if (!m_icon.isNull()) {
            // Centred across but aligned to the top: in a client 100 wide the centre is 49, so an
            // icon of 32 starts at 33.
            const int left = client.center().x() - m_iconSize.width() / 2;
            dc.drawPixmap(QRect(QPoint(left, client.top()), m_iconSize), m_icon);
        }
        break;
    case Shown::Picture:
        xfPicture::DrawImage(dc, client, m_imageFile);
        break;
    case Shown::Nothing:
    case Shown::Movie:
        break;
    }
}

// --- the image button -------------------------------------------------------------

xfStaticBtnImageControl::xfStaticBtnImageControl() = default;
xfStaticBtnImageControl::~xfStaticBtnImageControl() = default;

bool xfStaticBtnImageControl::IsPointInClient(const QPoint& screen) const
{
    const QPoint local = mapFromGlobal(screen);
    // The comparison includes both edges, so x may equal the width and y the height.
    return local.x() >= 0 && local.y() >= 0 && local.x() <= width() && local.y() <= height();
}

void xfStaticBtnImageControl::OnMouseMove(int flags, int x, int y)
{
    (void)flags;
    xfFieldModel* field = GetFieldModel();
    if (!field || !field->IsDisplayed())
        return;
    if (!m_tracked) {
        // The first move of a hover only starts tracking it.
        m_tracked = true;
        update();
        return;
    }
    // The point is mapped from global coordinates, so x and y are taken as a screen position.
    const Qt::CursorShape shape = IsPointInClient(QPoint(x, y)) ? Qt::PointingHandCursor : Qt::ArrowCursor;
    if (cursor().shape() != shape)
        setCursor(shape);
}

int xfStaticBtnImageControl::OnMouseLeave()
{
    m_tracked = false;
    setCursor(Qt::ArrowCursor);
    update();
    return 0;
}

void xfStaticBtnImageControl::leaveEvent(QEvent* event)
{
    OnMouseLeave();
    xfStaticImageControl::leaveEvent(event);
}

void xfStaticBtnImageControl::ShowViewport()
{
    // The base is called only for a displayed field in a written record, so a general refresh does
    // not bring a hidden button back.
    if (isVisibleOnScreen())
        xfStaticImageControl::ShowViewport();
    else
        hide();
}

int xfStaticBtnImageControl::OnLButtonUp(int x, int y)
{
    (void)x;
    (void)y;
    xfFieldModel* field = GetFieldModel();
    if (!field || field->IsProtected())
        return 0;
    xfFormatModel* format = GetOwningFormat();
    const QString text = field->GetValue().trimmed();
    if (!format || text.isEmpty())
        return 0;
    // Image part, tip and command, separated by ":".
    QString command = text.section(QLatin1Char(':'), 2);
    // "A.ZDF:Tip:F6:#RUN;x" gives "F6:#RUN;x", which the cut at ";" turns into "F6:#RUN". Without
    // a third part the first one is the command, so a plain "RUN" works as well.
    if (command.isEmpty())
        command = text.section(QLatin1Char(':'), 0, 0);
    else
        command = command.section(QLatin1Char(';'), 0, 0);
    ExecuteClickCommand(command);
    // Zero is returned even after the command ran, so the result does not tell a caller whether
    // the click did anything.
    return 0;
}
