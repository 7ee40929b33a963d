/*
 * Plays a field's chart in a movie window that is a separate widget from the control, which hides
 * itself on each refresh. The field value names a movie and a data document. LoadremoteFiles
 * fetches both through the format's session and leaves its results in m_movieFile and
 * m_movieVariables, and UpdateView hands these to the window. Variables have to be set before
 * SetMovie or Rewind, because the Qt Charts window draws from whatever variables it holds at that
 * moment. m_loadPending decides whether a refresh fetches: DoDataExchange with a nonzero argument
 * raises it, and handing a chart over lowers it.
 */
#include "controls/xfStaticSWFGraphControl.h"

#include "controls/xfButtonControl.h"
#include "environment/xf400EnvironmentControl.h"
#include "environment/xfColourValue.h"
#include "environment/xfDrawingStyle.h"
#include "environment/xfTrace.h"
#include "foundation/xfFileHelpers.h"
#include "host/xfQuovane400Session.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "views/xfFormatViewport.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFile>
#include <QFileInfo>
#include <QLegend>
#include <QValueAxis>

#include <libxml/parser.h>
#include <libxml/tree.h>

namespace {

// The static is built on the first call, so a maker can be set at any point of start-up, whatever
// order globals are initialised in. An empty function selects xfChartStandIn.
xfChartMovieMaker& movieMaker()
{
    static xfChartMovieMaker maker;
    return maker;
}

// Accepts a name that can be appended to a directory and still denote an entry directly inside it.
// Both slash kinds are refused, since a backslash separates folders on Windows: "bar.swf" passes,
// "a\bar.swf" and ".." do not.
bool isPlainName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

QString optionsBarHex(xfFormatModel* record)
{
    xf400EnvironmentControl* env = xfGetEnvironment();
    const xfDrawingStyle* style =
        env ? env->GetDrawingStyle(record ? record->m_header[xfFormatModel::DisplayFileLibrary] : QString()) : nullptr;
    const quint32 c = style ? style->GetOptionsBarColor() : 0;
    // Each component is padded to two digits so the result is six characters in red, green, blue
    // order: 255, 10, 0 gives "ff0a00". Without an environment or style the colour is 0 and the
    // text is "000000".
    return QStringLiteral("%1%2%3")
        .arg(xfGetRValue(c), 2, 16, QLatin1Char('0'))
        .arg(xfGetGValue(c), 2, 16, QLatin1Char('0'))
        .arg(xfGetBValue(c), 2, 16, QLatin1Char('0'));
}

} // namespace

void xfSetChartMovieMaker(xfChartMovieMaker maker)
{
    movieMaker() = std::move(maker);
}

// --- the stand-in ------------------------------------------------------------------

xfChartStandIn::xfChartStandIn() = default;

xfChartStandIn::~xfChartStandIn()
{
    // The parent widget also owns the view and may have deleted it already. The QPointer is then
    // null and this delete does nothing; a raw pointer would be deleted twice.
    delete m_view.data();
}

bool xfChartStandIn::Create(const QRect& rect, QWidget* parent, int id)
{
    if (!parent)
        return false;
    auto* view = new QChartView(parent);
    view->setObjectName(QStringLiteral("xfChartMovie%1").arg(id));
    view->setGeometry(rect);
    view->setFrameShape(QFrame::NoFrame);
    view->chart()->legend()->setAlignment(Qt::AlignBottom);
    view->show();
    m_view = view;
    return true;
}

QWidget* xfChartStandIn::GetWindow() const
{
    return m_view.data();
}

QChart* xfChartStandIn::GetChart() const
{
    // Null before Create succeeds and again once the parent has destroyed the view, so callers
    // have to test the result.
    return m_view ? m_view->chart() : nullptr;
}

void xfChartStandIn::SetMovie(const QString& address)
{
    // The address is stored for GetMovie and is not opened here. What gets drawn comes from
    // m_variables, so setting the same address again still redraws.
    m_movie = address;
    play();
}

void xfChartStandIn::Rewind()
{
    play();
}

void xfChartStandIn::SetBackgroundColor(const QString& rgbHex)
{
    // The hex text comes without "#", which QColor needs to read it as a colour. Chart and view
    // are both painted because the view can show around the chart. A later play() replaces this
    // colour when its document names a valid one.
    if (QChart* chart = GetChart())
        chart->setBackgroundBrush(QColor(QLatin1Char('#') + rgbHex));
    if (m_view)
        m_view->setBackgroundBrush(QColor(QLatin1Char('#') + rgbHex));
}

// Rebuilds the whole chart from m_variables. If they cannot be read, the chart stays empty and
// IsPlaying reports false.
void xfChartStandIn::play()
{
    QChart* chart = GetChart();
    if (!chart)
        return;
    // This also deletes the series, so none is still attached when the axes are deleted below.
    // axes() returns its list by value, which lets the loop remove axes while walking it.
    chart->removeAllSeries();
    // The chart gives a removed axis back to its caller: each replay would
    // otherwise keep the last one's axes.
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    QString document;
    int width = 0;
    int height = 0;
    // Reset first, because a failure in xfParseChartVariables skips xfReadChartData and GetData
    // would otherwise still report the previous chart.
    m_data = xfChartData();
    if (!xfParseChartVariables(m_variables, document, width, height) || !xfReadChartData(document.toUtf8(), m_data)) {
        m_playing = false;
        return;
    }
    chart->setTitle(m_data.title);
    if (!m_data.backgroundColour.isEmpty()) {
        const QColor colour(QLatin1Char('#') + m_data.backgroundColour);
        if (colour.isValid()) {
            chart->setBackgroundBrush(colour);
            chart->setBackgroundRoundness(0);
            m_view->setBackgroundBrush(colour);
        }
    }
    auto* bars = new QBarSeries(chart);
    for (const xfChartSeries& series : m_data.series) {
        auto* set = new QBarSet(series.name);
        for (double v : series.values)
            *set << v;
        bars->append(set);
    }
    // The chart takes ownership of the series here. Qt attaches an axis only when series and axis
    // both belong to the same chart, so addSeries and addAxis have to come before each attachAxis.
    chart->addSeries(bars);
    auto* categories = new QBarCategoryAxis(chart);
    categories->append(m_data.labels);
    chart->addAxis(categories, Qt::AlignBottom);
    bars->attachAxis(categories);
    auto* values = new QValueAxis(chart);
    chart->addAxis(values, Qt::AlignLeft);
    bars->attachAxis(values);
    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(Qt::AlignBottom);
    m_playing = true;
}

// --- the chart field ---------------------------------------------------------------

xfStaticSWFGraphControl::xfStaticSWFGraphControl() = default;

xfStaticSWFGraphControl::~xfStaticSWFGraphControl()
{
    destroyMovieWindow();
}

// Leaves m_movieCreationFailed alone, so after a window that did work, the next UpdateView can
// make a new one.
void xfStaticSWFGraphControl::destroyMovieWindow()
{
    m_movieWindow.reset();
    m_showingMovie = false;
}

// The movie window is not made here but by the first UpdateView, which needs the model set below
// and the parent widget.
bool xfStaticSWFGraphControl::CreateControl(xfFieldModel* field, xfFormatViewport* owner)
{
    if (!field)
        return false;
    SetModel(field);
    SetOwner(owner);
    // Created without drawing: the chart shows when its format does.
    return placeControlWindow(*this, *field, owner, xfApplyImageSize(*field));
}

int xfStaticSWFGraphControl::UpdateView()
{
    xfTrace(QStringLiteral("xfStaticSWFGraphControl::UpdateView()"));
    xfFieldModel* field = GetFieldModel();
    if (!field)
        return 0;
    // The chart shows only in its movie window.
    hide();
    // At most one window exists at a time. A failed creation is remembered, so later refreshes
    // skip this block and show no chart.
    if (!m_movieWindow && !m_movieCreationFailed) {
        xfTrace(QStringLiteral("xfStaticSWFGraphControl::!m_bShockWaveFlashCreated()"));
        // An image size of -1 means none is set, and width and height are judged separately: a 200
        // by 100 control with image width 300 and height -1 gives a 300 by 100 window.
        QRect r = geometry();
        if (field->Settings().m_imageWidth != -1)
            r.setWidth(field->Settings().m_imageWidth);
        if (field->Settings().m_imageHeight != -1)
            r.setHeight(field->Settings().m_imageHeight);
        std::unique_ptr<xfChartMovie> movie =
            movieMaker() ? movieMaker()() : std::unique_ptr<xfChartMovie>(std::make_unique<xfChartStandIn>());
        xfFormatModel* format = GetOwningFormat();
        const int id = format ? format->GetNextControlId() : 0;
        xfTrace(QStringLiteral("xfStaticSWFGraphControl::m_shockWaveFlash.Create()"));
        // The window becomes a sibling of this control, not its child; as a child it would vanish
        // with the hide() above. A maker that returns null counts as a failed creation.
        if (movie && movie->Create(r, parentWidget(), id))
            m_movieWindow = std::move(movie);
        else
            m_movieCreationFailed = true; // never tried again
    }
    if (m_movieWindow) {
        xfTrace(QStringLiteral("xfStaticSWFGraphControl::m_bShockWaveFlashCreated()"));
        QWidget* window = m_movieWindow->GetWindow();
        if (xfIsRecordWritten(GetOwningFormat()) && field->IsDisplayed()) {
            xfTrace(QStringLiteral("xfStaticSWFGraphControl::IsFormatEnabled(TRUE)"));
            if (m_loadPending) {
                xfTrace(QStringLiteral("xfStaticSWFGraphControl::LoadremoteFiles()"));
                if (LoadremoteFiles())
                    xfTrace(QStringLiteral("xfStaticSWFGraphControl::LoadremoteFiles(TRUE)"));
                // The decision rests on the two strings and not on the result of LoadremoteFiles,
                // which is true for any readable document, even one that gave no variables.
                if (!m_movieFile.isEmpty() && !m_movieVariables.isEmpty()) {
                    const QString address = m_movieWindow->GetMovie();
                    if (window)
                        window->hide();
                    m_movieWindow->SetVariables(m_movieVariables);
                    const QString movie = QStringLiteral("file://%1").arg(m_movieFile);
                    if (movie != address)
                        m_movieWindow->SetMovie(movie);
                    else
                        m_movieWindow->Rewind();
                    if (window) {
                        window->setEnabled(true);
                        window->show();
                    }
                    // Emptying both strings matters for the next load: if that fetch fails, the
                    // test above sees empty text and does not replay old data.
                    m_loadPending = false;
                    m_movieFile.clear();
                    m_movieVariables.clear();
                } else {
                    // m_loadPending stays true on this path, so the next UpdateView tries the
                    // fetch again.
                    if (window) {
                        window->hide();
                        window->setEnabled(false);
                    }
                    setEnabled(false);
                }
            }
        } else {
            // The window is destroyed here, whereas ShowViewport merely hides and disables it.
            destroyMovieWindow();
            hide();
        }
    }
    xfTrace(QStringLiteral("xfStaticSWFGraphControl::UpdateView(END)"));
    return 0;
}

bool xfStaticSWFGraphControl::LoadremoteFiles()
{
    xfTrace(QStringLiteral("xfStaticSWFGraphControl::LoadremoteFiles()"));
    xfFieldModel* field = GetFieldModel();
    const QString value = field ? field->GetValue() : QString();
    // The first semicolon splits the value: "charts/bar.swf; sales.xml" gives movie
    // "charts/bar.swf" and data "sales.xml". Without one, which includes an empty value or no
    // model, nothing is fetched.
    const qsizetype semicolon = value.indexOf(QLatin1Char(';'));
    if (semicolon < 0)
        return false;
    const QString movie = value.left(semicolon).trimmed();
    const QString data = value.mid(semicolon + 1).trimmed();
    xfFormatModel* format = GetOwningFormat();
    // The cast gives null for any other kind of session, and the method then stops before touching
    // a file.
    auto* session = format ? dynamic_cast<xfQuovane400Session*>(format->GetSession()) : nullptr;
    xf400EnvironmentControl* env = xfGetEnvironment();
    if (!session || !env)
        return false;
    if (!movie.isEmpty()) {
        // Kept in the resource folder under its base name only.
        const QString base = movie.section(QLatin1Char('/'), -1);
        // The local name is the part after the last slash, "bar.swf" for "charts/bar.swf", while
        // the host path keeps the folders. A value ending in a slash has an empty base and leaves
        // m_movieFile unchanged.
        if (isPlainName(base)) {
            m_movieFile = env->GetResourceDirectory() + QLatin1Char('/') + base;
            xfTrace(QStringLiteral("xfStaticSWFGraphControl::Access Graph()"));
            if (!QFileInfo::exists(m_movieFile)) {
                xfTrace(QStringLiteral("xfStaticSWFGraphControl::Access Graph(KO)"));
                session->GetIFSObject(QStringLiteral("/QUOVANE400/Res/%1").arg(movie), m_movieFile, 0, 0, 0);
            }
        }
    }
    bool read = false;
    if (!data.isEmpty()) {
        // "sales.xml" becomes "/QUOVANE400/Res/sales.xml" and "/charts/sales.xml" becomes
        // "/QUOVANE400/charts/sales.xml". The second form adds no separator, so the value has to
        // bring its own leading slash.
        const bool inResources = !data.contains(QLatin1Char('/'));
        const QString hostPath = inResources ? QStringLiteral("/QUOVANE400/Res/%1").arg(data)
                                             : QStringLiteral("/QUOVANE400%1").arg(data);
        QString temp;
        xfGetTempFileName(temp, QStringLiteral("@GP"));
        if (!temp.isEmpty() && session->GetIFSObject(hostPath, temp, 0, 0, 0) == 1) {
            xfTrace(QStringLiteral("xfStaticSWFGraphControl::Data Loaded"));
            read = ParseXmlDataFile(temp);
        }
        // The temporary file goes whether or not the fetch or the parse succeeded; by now the
        // document has been copied into m_movieVariables.
        if (!temp.isEmpty())
            xfRemoveFile(temp, true);
        // A data document of the resource folder is used once.
        if (inResources)
            session->RemoveIFSObject(hostPath);
    }
    xfTrace(QStringLiteral("xfStaticSWFGraphControl::LoadremoteFiles(END)"));
    return read;
}

// True means the file was well-formed XML that could be written out again. It does not promise
// that m_movieVariables was set.
bool xfStaticSWFGraphControl::ParseXmlDataFile(const QString& file)
{
    xfTrace(QStringLiteral("xfStaticSWFGraphControl::ParseXmlDataFile"));
    // XML_PARSE_NONET stops libxml2 from loading anything over the network. The other two flags
    // silence its messages, so a malformed file shows up just as a null document.
    xmlDocPtr doc = xmlReadFile(QFile::encodeName(file).constData(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR
                                                                                 | XML_PARSE_NOWARNING);
    if (!doc)
        return false;
    xmlChar* text = nullptr;
    int size = 0;
    // The dump goes into a buffer of its own, so the document can be freed at once. That buffer
    // belongs to the caller and is released with xmlFree after the copy into a QString.
    xmlDocDumpMemory(doc, &text, &size);
    xmlFreeDoc(doc);
    const QString serialised = text ? QString::fromUtf8(reinterpret_cast<const char*>(text), size) : QString();
    xmlFree(text);
    if (serialised.isEmpty())
        return false;
    xfTrace(QStringLiteral("xfStaticSWFGraphControl::ParseXmlDataFile ok"));
    QString document;
    // The record's options bar colour goes into the preparation, and the variables carry this
    // control's own width and height.
    if (xfPrepareChartDocument(serialised, optionsBarHex(GetRecordFormat()), document)) {
        m_movieVariables = xfChartVariables(document, width(), height());
        xfTrace(m_movieVariables);
    }
    xfTrace(QStringLiteral("xfStaticSWFGraphControl::ParseXmlDataFile end"));
    return true;
}

// A nonzero argument fetches nothing by itself; it marks the chart as stale. Zero refreshes at
// once, and that refresh fetches only if the mark is set.
int xfStaticSWFGraphControl::DoDataExchange(int save)
{
    if (save)
        m_loadPending = true; // fetched again at the next show
    else
        UpdateView();
    return 1;
}

void xfStaticSWFGraphControl::ShowViewport()
{
    xfFieldModel* field = GetFieldModel();
    if (field && xfIsRecordWritten(GetOwningFormat()) && field->IsDisplayed()) {
        UpdateView();
        return;
    }
    setEnabled(false);
    hide();
    // The movie window is a sibling widget, so hiding this control does not hide it. It is kept
    // alive here, and GetWindow may still be null if its parent destroyed it.
    if (m_movieWindow)
        if (QWidget* window = m_movieWindow->GetWindow()) {
            window->hide();
            window->setEnabled(false);
        }
}
