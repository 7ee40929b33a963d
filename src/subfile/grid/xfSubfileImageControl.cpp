/*
 * Paints a grid cell according to what its text stands for, and remembers how links resolved. Draw
 * finds the cell's field, KindOf sorts its value, and each kind is either painted here or turned
 * into a value for CellStaticText::Draw. A picture still being fetched leaves a timer event in the
 * subfile model. FetchImage answers that event and writes the local path into the table Draw
 * reads, so a later paint finds the picture. The table is process-wide and keeps its entries until
 * ForgetResolvedLinks empties it.
 */
#include "subfile/grid/xfSubfileImageControl.h"

#include "controls/xfStaticImageControl.h"
#include "environment/xf400EnvironmentControl.h"
#include "bars/xfPicture.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "model/xfSubfileModel.h"
#include "model/xfTimerEvent.h"
#include "platform/Seams.h"
#include "queries/core/xfObjectURL.h"
#include "shell/xfDrawingAndFormatting.h"
#include "subfile/xfSubfileControl.h"

#include <QDir>
#include <QHash>
#include <QFileInfo>
#include <QPainter>
#include <QStyleOptionViewItem>

#include <memory>

namespace {

// Timer events of picture downloads (kind 1) and how often they look
// again (seconds).
constexpr int kImageEventKind = 1;
constexpr int kImagePollPeriod = 3;

// A link whose picture is being fetched: the grid's timer asks the object
// cache for it again until it is there.
class PendingCellImage : public xfTimerEventObject
{
public:
    // A copy of the URL Draw built, so FetchImage looks up with the same library and arrives at
    // the same table key.
    xfObjectURL url;
    QString link;
};

// What a link resolved to, kept so that painting asks the object cache
// only once per link: 3 and the local file, or the pending state.
struct ResolvedLink
{
    // With 3, `path` can be used. With 1 or 2 Draw waits for a download, unless `kind` is
    // kindFile. Other states show bitmap 2050.
    int state = 0;
    int kind = 0;
    QString path;
};

QHash<QString, ResolvedLink>& resolvedLinks()
{
    // Built on first use; no lock guards it, so Draw, FetchImage and ForgetResolvedLinks have to
    // run on one thread.
    static QHash<QString, ResolvedLink> links;
    return links;
}

QString linkKey(const QString& link, const QString& library)
{
    // The library is part of the key, so "LIBA|pic.jpg" and "LIBB|pic.jpg" are separate entries.
    return library + QLatin1Char('|') + link;
}

bool insideFolder(const QString& path, const QString& folder)
{
    // canonicalPath is empty for a folder that does not exist; without the isEmpty test every
    // absolute path would then start with the bare "/". The added slash keeps "/tmp/qv2/a.bmp"
    // from counting as inside "/tmp/qv".
    const QString root = QDir(folder).canonicalPath();
    return !root.isEmpty() && (path == root || path.startsWith(root + QLatin1Char('/')));
}

} // namespace

xfSubfileImageControl::xfSubfileImageControl(xfSubfileControl* grid)
    : m_grid(grid)
{
}

bool xfSubfileImageControl::IsPictureExtension(const QString& upperExtension)
{
    static const QStringList pictures = {QStringLiteral(".ICO"), QStringLiteral(".GIF"), QStringLiteral(".TIF"),
                                         QStringLiteral(".JPG"), QStringLiteral(".BMP"), QStringLiteral(".DIB"),
                                         QStringLiteral(".PCX")};
    // The comparison is case-sensitive, so callers convert to upper case first.
    return pictures.contains(upperExtension);
}

xfSubfileImageControl::Kind xfSubfileImageControl::KindOf(const QString& value, bool pictureField)
{
    // The order of the tests decides: a leading "*" or "#" wins over a ".ZDF" further on, and only
    // what passes them all can be a picture link.
    if (value.isEmpty())
        return Kind::Nothing;
    if (value.startsWith(QLatin1Char('*')))
        return Kind::ValueBar;
    // "#BMP(2050)" is Text, so that the static text control draws the bitmap, while "#0001" is
    // IconCodes. The size test guards at(1) when the value is a lone "#".
    if (value.startsWith(QLatin1Char('#')))
        return value.size() > 1 && (value.at(1) == QLatin1Char('B') || value.at(1) == QLatin1Char('b')) ? Kind::Text
                                                                                                     : Kind::IconCodes;
    if (value.contains(QLatin1String(".ZDF")) || value.contains(QLatin1String(".zdf")))
        return Kind::ResourceIcon;
    if (!pictureField)
        return Kind::Text;
    const QString link = xfStaticImageControl::LinkOfValue(value);
    // A dot counts as an extension only after the last separator. "/a.b/pic" has its dot at 2 and
    // slash at 4, so it has none and stays a link; "/a/pic.txt" has 6 and 2, and ".TXT" makes it
    // Text.
    const qsizetype dot = link.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = qMax(link.lastIndexOf(QLatin1Char('/')), link.lastIndexOf(QLatin1Char('\\')));
    if (dot > slash && !IsPictureExtension(link.mid(dot).toUpper()))
        return Kind::Text;
    return Kind::PictureLink;
}

bool xfSubfileImageControl::IsAllowedLocalFile(const QString& path)
{
    const QFileInfo info(path);
    // The symlink test has to use the path as given, because canonicalFilePath below already
    // follows links.
    if (path.isEmpty() || info.isSymLink() || !info.isFile())
        return false;
    // Resolving ".." and linked folders first means the file is judged by where it really lies,
    // not by how its path is spelled.
    const QString canonical = info.canonicalFilePath();
    xf400EnvironmentControl* env = xfGetEnvironment();
    return insideFolder(canonical, qv::platform::clientTempFolder())
           || (env && insideFolder(canonical, env->GetObjectsCacheDirectory()));
}

QString xfSubfileImageControl::TipOfValue(const QString& value)
{
    const QString link = xfStaticImageControl::LinkOfValue(value);
    // A link as long as the value leaves no room for a tip. Otherwise, with a link of 7
    // characters, the separator is at position 7 and the tip starts at 8.
    if (link.size() >= value.size())
        return {};
    QString tip = value.mid(link.size() + 1);
    // An icon's value may go on with the object a click runs
    // ("NAME.ZDF:tip:object"): that is no part of its tip.
    if (KindOf(value, false) == Kind::ResourceIcon)
        tip = tip.section(QLatin1Char(':'), 0, 0);
    return tip.trimmed();
}

void xfSubfileImageControl::Draw(QPainter& painter, const QRect& rect, const CellStyle& style,
                                 const QStyleOptionViewItem& option) const
{
    // Each lookup runs only if the one before it succeeded; a failure travels on as -1 or null, so
    // the single test before painting covers them all.
    xfSubfileModel* model = m_grid ? m_grid->GetSubfileModel() : nullptr;
    const int row = option.index.row();
    const int col = option.index.column();
    const int record = model && option.index.isValid() ? m_grid->GetRecordIndex(row, col) : -1;
    const int index = record >= 0 ? m_grid->GetFieldIndex(row, col) : -1;
    xfFieldModel* cell = index >= 0 ? model->GetCellField(record, index) : nullptr;
    xfFieldModel* column = index >= 0 ? model->GetColumnCellField(index) : nullptr;
    // A linked field takes the column's place, so the display flags and image sizes below are read
    // from it.
    if (cell && cell->GetLinkedField())
        column = cell->GetLinkedField();
    if (!cell || !column)
        return;
    QString value = cell->GetValue();
    // Trailing blanks would hide an extension (".JPG  " is on no list) and keep a blank field from
    // counting as Nothing.
    while (value.endsWith(QLatin1Char(' ')))
        value.chop(1);
    painter.save();
    painter.setClipRect(rect);
    // Its destructor undoes the save above on each of the returns below, so the clip never leaks
    // into the next cell.
    const struct Restore
    {
        QPainter& p;
        ~Restore() { p.restore(); }
    } restore{painter};
    const bool pictureField = (column->GetDisplayFlags() & (xfBaseModel::DspFIT | xfBaseModel::DspTN)) != 0;
    xfDrawingAndFormatting* drawing = xfGetDrawingAndFormatting();
    CellStyle shown = style;
    switch (KindOf(value, pictureField)) {
    case Kind::ValueBar:
        DrawBackground(painter, rect, style, option);
        if (drawing)
            drawing->DrawGraphValue(xfDrawingAndFormatting::GetGraphKind(value), painter, value, rect);
        return;
    case Kind::IconCodes:
        DrawBackground(painter, rect, style, option);
        if (drawing)
            drawing->DrawIconCodes(value, rect.left(), rect.top(), rect.right(), rect.bottom(), painter);
        return;
    case Kind::ResourceIcon: {
        DrawBackground(painter, rect, style, option);
        const QString upper = value.toUpper();
        const qsizetype zdf = upper.indexOf(QLatin1String(".ZDF"));
        // For "icons.zdf:Open" the position is 5, and the first 9 characters give "ICONS.ZDF".
        const QString name = zdf >= 0 ? upper.left(zdf + 4) : upper.section(QLatin1Char(':'), 0, 0);
        xf400EnvironmentControl* env = xfGetEnvironment();
        // The name is appended to the resource directory, so one with a separator is refused; only
        // the background is then drawn.
        if (!drawing || !env || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
            return;
        const QSize size = xfStaticImageControl::IconSizeFor(column->Settings().m_imageWidth,
                                                            column->Settings().m_imageHeight);
        const QPixmap icon =
            drawing->LoadServerIcon(env->GetResourceDirectory() + QLatin1Char('/') + name, name, size.width(), size.height());
        if (!icon.isNull())
            painter.drawPixmap(QRect(QPoint(rect.center().x() - size.width() / 2, rect.top() + 1), size), icon);
        return;
    }
    case Kind::PictureLink: {
        const QString link = xfStaticImageControl::LinkOfValue(value);
        xfFormatModel* format = model->GetTopFormat();
        xfObjectURL url(link, format ? format->m_header[xfFormatModel::DisplayFileLibrary] : QString());
        // Has to be set before ResolveURL runs, and is carried into the copy the timer event
        // keeps.
        if (link.toUpper().startsWith(QLatin1String("/QVPUBLIC/SYNCIMAGES/")))
            url.m_synchronisedImage = 1;
        const QString key = linkKey(link, url.m_library);
        auto known = resolvedLinks().constFind(key);
        // Each outcome is stored, failures and pending states too. Later paints reuse it until
        // FetchImage overwrites it or the table is cleared.
        if (known == resolvedLinks().constEnd()) {
            ResolvedLink resolved;
            resolved.state = url.ResolveURL(link, resolved.path, resolved.kind);
            known = resolvedLinks().insert(key, resolved);
        }
        const QString path = known->path;
        const int kind = known->kind;
        const int state = known->state;
        // A resolved "#BMP(" value is no file, so it goes to the static text control without the
        // local file checks.
        if (state == 3 && path.startsWith(QLatin1String("#BMP("))) {
            shown.SetValue(path);
        } else if (state == 3) {
            const QString upper = path.toUpper();
            const QString extension = upper.mid(upper.lastIndexOf(QLatin1Char('.')));
            // KindOf lets links without an extension through, so the resolved file's own extension
            // is tested here. A path without a dot yields the whole path, which is on no list. A
            // refused file shows the cell's value as text.
            if (!IsAllowedLocalFile(path) || !IsPictureExtension(extension)) {
                shown.SetValue(value);
            } else if (path.endsWith(QLatin1String(".ICO"))) {
                DrawBackground(painter, rect, style, option);
                // Each side is at least 16 pixels, so a column without an image size still gets a
                // visible icon.
                const QSize size(qMax(16, column->Settings().m_imageWidth), qMax(16, column->Settings().m_imageHeight));
                if (drawing) {
                    const QPixmap icon = drawing->LoadIconFromFile(path, size.width(), size.height(), false);
                    if (!icon.isNull())
                        painter.drawPixmap(QRect(QPoint(rect.center().x() - size.width() / 2, rect.top() + 1), size),
                                           icon);
                }
                return;
            } else {
                DrawBackground(painter, rect, style, option);
                // If the file cannot be drawn, the cell falls through to bitmap 2051.
                if (xfPicture::DrawImage(painter, rect.adjusted(2, 2, -2, -2), path))
                    return;
                shown.SetValue(QStringLiteral("#BMP(2051)"));
            }
        } else if ((state == 1 || state == 2) && kind != xfObjectURL::kindFile) {
            // The download runs on; the grid's timer looks for the picture
            // and redraws the cell. One look-out per cell.
            bool watched = false;
            // Without this search every repaint of a waiting cell would add another event.
            for (const auto& event : model->GetTimerEvents())
                watched = watched
                          || (event->GetKind() == kImageEventKind && int(event->m_data) == row
                              && int(event->m_data2) == col);
            if (!watched) {
                auto pending = std::make_unique<PendingCellImage>();
                pending->url = url;
                pending->url.m_requestPending = 1;
                pending->url.m_noRefresh = 1;
                pending->link = link;
                // release() gives up the pending object to the event. Row and column go in as the
                // two data values the search above compares.
                model->AddTimerEvent(std::make_unique<xfTimerEvent>(kImageEventKind, std::uintptr_t(row),
                                                                    std::uintptr_t(col), pending.release(),
                                                                    kImagePollPeriod, 1, 1));
            }
            shown.SetValue(QStringLiteral("#BMP(2052)"));
        } else {
            shown.SetValue(QStringLiteral("#BMP(2050)"));
        }
        break;
    }
    case Kind::Text:
    case Kind::Nothing:
        shown.SetValue(value);
        break;
    }
    // Reached by plain or empty text and by links that end in a bitmap or text; the other kinds
    // have returned.
    CellStaticText::Draw(painter, rect, shown, option);
}

void xfSubfileImageControl::ForgetResolvedLinks()
{
    resolvedLinks().clear();
}

int xfSubfileImageFetch::FetchImage(xfTimerEventObject* link, QString& localFile)
{
    // Null and the objects of other events both fail the cast and fetch nothing.
    auto* pending = dynamic_cast<PendingCellImage*>(link);
    if (!pending)
        return 0;
    // The broker marks a fetched file ready beside its request.
    QString file;
    pending->url.GetCachePath(pending->link, file);
    QString request;
    QString ready;
    pending->url.BuildMarkerFileName(file, QStringLiteral(".req"), request);
    pending->url.BuildMarkerFileName(file, QStringLiteral(".rdy"), ready);
    ResolvedLink resolved;
    // The file alone is not enough: unless both markers exist beside it, ResolveURL decides.
    if (!file.isEmpty() && QFileInfo::exists(request) && QFileInfo::exists(ready) && QFileInfo::exists(file)) {
        resolved.state = 3;
        resolved.path = file;
    } else {
        resolved.state = pending->url.ResolveURL(pending->link, resolved.path, resolved.kind);
    }
    // Until a real file is there the table stays untouched, so Draw goes on showing the
    // placeholder.
    if (resolved.state != 3 || resolved.path.startsWith(QLatin1String("#BMP(")))
        return 0;
    // Replaces the pending entry under Draw's key; without it the next paint would still read the
    // old state.
    resolvedLinks().insert(linkKey(pending->link, pending->url.m_library), resolved);
    localFile = resolved.path;
    return 3;
}
