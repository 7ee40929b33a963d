#pragma once

#include "controls/core/xfChartData.h"
#include "controls/xfStaticImageControl.h"

#include <QPointer>

#include <functional>
#include <memory>

class QChart;
class QChartView;

// The movie window a chart field plays its chart in: the operations of the
// movie player's wrapper. No movie player exists here; the stand-in below
// draws the chart with Qt Charts from the variables it is given.
class xfChartMovie
{
public:
    virtual ~xfChartMovie() = default;
    // A child window of `parent` at `rect`, visible; false when it cannot be.
    virtual bool Create(const QRect& rect, QWidget* parent, int id) = 0;
    virtual QString GetMovie() const = 0;
    virtual void SetMovie(const QString& address) = 0;
    virtual void SetBackgroundColor(const QString& rgbHex) = 0;
    virtual void SetVariables(const QString& variables) = 0;
    // The same movie again, with the variables it now has.
    virtual void Rewind() = 0;
    virtual void StopPlay() = 0;
    virtual bool IsPlaying() const = 0;
    virtual QWidget* GetWindow() const = 0;
};

// The Qt Charts stand-in: it reads the data document back out of the
// variables and draws it as a bar chart, title above, legend below.
class xfChartStandIn : public xfChartMovie
{
public:
    xfChartStandIn();
    ~xfChartStandIn() override;
    bool Create(const QRect& rect, QWidget* parent, int id) override;
    QString GetMovie() const override { return m_movie; }
    void SetMovie(const QString& address) override;
    void SetBackgroundColor(const QString& rgbHex) override;
    void SetVariables(const QString& variables) override { m_variables = variables; }
    void Rewind() override;
    void StopPlay() override { m_playing = false; }
    bool IsPlaying() const override { return m_playing; }
    QWidget* GetWindow() const override;
    QChart* GetChart() const;
    const xfChartData& GetData() const { return m_data; }

private:
    void play();

    QPointer<QChartView> m_view;
    QString m_movie;
    QString m_variables;
    xfChartData m_data;
    bool m_playing = false;
};

// Makes the movie window of a chart field; tests swap it.
using xfChartMovieMaker = std::function<std::unique_ptr<xfChartMovie>()>;
void xfSetChartMovieMaker(xfChartMovieMaker maker);

// A chart field: its value names the chart movie and, after ";", the chart
// data document on the gateway's IFS. The movie is fetched into the
// resource folder once (only its base name becomes a local file), the data
// document every time the format is shown anew (a name without "/" lives
// in "/QUOVANE400/Res" and is removed there once read; one with "/" stays
// under "/QUOVANE400"). Both come from the format's own gateway session.
// The document becomes the movie's variables, which the movie window plays.
class xfStaticSWFGraphControl : public xfStaticImageControl
{
    Q_OBJECT
public:
    xfStaticSWFGraphControl();
    ~xfStaticSWFGraphControl() override;

    bool CreateControl(xfFieldModel* field, xfFormatViewport* owner) override;
    int UpdateView() override;
    // Fetches movie and data; true when the data document was read.
    bool LoadremoteFiles();
    bool ParseXmlDataFile(const QString& file);
    int DoDataExchange(int save) override;
    void ShowViewport() override;
    int OnLButtonUp(int x, int y) override
    {
        (void)x, (void)y;
        return 0;
    }

    xfChartMovie* GetMovieWindow() const { return m_movieWindow.get(); }
    bool IsLoadPending() const { return m_loadPending; }
    const QString& GetMovieVariables() const { return m_movieVariables; }
    const QString& GetMovieFile() const { return m_movieFile; }

private:
    void destroyMovieWindow();

    std::unique_ptr<xfChartMovie> m_movieWindow;
    bool m_movieCreationFailed = false;
    QString m_movieVariables;
    QString m_movieFile;
    bool m_loadPending = true;
};
