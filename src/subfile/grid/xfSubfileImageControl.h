#pragma once

#include "subfile/grid/CellControl.h"
#include "subfile/xfCellImageFetch.h"

#include <QPointer>

class xfFieldModel;
class xfSubfileControl;

// The image cells of a subfile grid (fields of kind 35). One value means
// one of four things, told apart by its first characters and its
// extension: a value bar ("*1;..."), a strip of icon codes ("#0001;..."),
// an icon of the host's resource containers ("NAME.ZDF:tip") or a link to
// a picture, fetched into the object cache when it is not there yet; the
// cell shows the download placeholder at once and the picture once the
// grid's timer finds it. Anything else is drawn as the kit's static text
// (a "#BMP(n)" value as the grid's own bitmap).
class xfSubfileImageControl : public CellStaticText
{
public:
    explicit xfSubfileImageControl(xfSubfileControl* grid);

    void Draw(QPainter& painter, const QRect& rect, const CellStyle& style,
              const QStyleOptionViewItem& option) const override;

    // What a cell value stands for.
    enum class Kind { Nothing, ValueBar, IconCodes, ResourceIcon, PictureLink, Text };
    // The kind of `value` in a column whose picture options (FIT or TN)
    // are `pictureField`.
    static Kind KindOf(const QString& value, bool pictureField);
    // A picture link's own extensions (upper case, with the point).
    static bool IsPictureExtension(const QString& upperExtension);
    // Whether a resolved local file may be drawn: it lies in the client's
    // object cache or its temporary folder. Host text naming any other
    // local file draws as text.
    static bool IsAllowedLocalFile(const QString& path);
    // The tip of an image value: the text after the link's ":" (a drive
    // letter's colon stays), empty without one.
    static QString TipOfValue(const QString& value);
    // Links are resolved once and kept; a new screen asks again.
    static void ForgetResolvedLinks();

private:
    xfSubfileControl* m_grid;
};

// The fetch behind the grid's image timer events: a pending link is asked
// of the object cache again; 3 and the local file once it has arrived.
class xfSubfileImageFetch : public xfCellImageFetch
{
public:
    int FetchImage(xfTimerEventObject* link, QString& localFile) override;
};
