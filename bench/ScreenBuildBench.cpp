// A format of 1 000 and of 20 000 fields put on the screen offscreen from a
// simulator-shaped answer: the controls made, laid out and painted once into
// an image. The floor, in the same run: bare Qt widgets of the same kinds,
// geometry and text (taken from the controls the client made) in a plain
// window of the same size, shown and painted once into an image. Pass mark:
// the client's build takes at most 2 times the floor (the best of several
// runs each), and a format of 20 000 fields stays within the client's field
// limit.
#include "AnswerDocument.h"
#include "BenchDisplayFile.h"
#include "actions/DemoScreens.h"

#include "environment/xf400EnvironmentControl.h"
#include "foundation/xfHostInputLimits.h"
#include "host/xfQuovane400ResponseEx.h"
#include "host/xfXmlHelpers.h"
#include "model/xfFormatModel.h"
#include "platform/MemoryStatus.h"
#include "views/xfFormatViewport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

const QString kFormat = QStringLiteral("QVBIGFMT");
constexpr int kPerLine = 10;

QString fieldName(int i)
{
    return kFormat + QStringLiteral("F%1").arg(i, 5, 10, QLatin1Char('0'));
}

// Ten fields a line, input and output in turn, on a format as tall as it
// needs.
QByteArray definition(int fields)
{
    const int lines = (fields + kPerLine - 1) / kPerLine;
    QByteArray x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DSPFILE XFFMTN=\"BIGSCR\" XFTYPE=\"1\" XFSIZX=\"132\" XFSIZY=\""
        + QByteArray::number(lines + 2) + "\"><CHILDREN><FORMAT XFSTYP=\"0\" XFFMTN=\"" + kFormat.toLatin1()
        + "\" XFTYPE=\"1\" XFSIZX=\"132\" XFSIZY=\"" + QByteArray::number(lines + 2)
        + "\" XFPOSX=\"1\" XFPOSY=\"1\"><CHILDREN>";
    for (int i = 0; i < fields; ++i) {
        const bool input = i % 2 == 0;
        const QByteArray length = input ? "10" : "12";
        x += "<FIELD XFSTYP=\"1\" XFFLDN=\"" + fieldName(i).toLatin1() + "\" XFFLDT=\"A\" XFLEN=\"" + length
            + "\" XFCTYP=\"" + (input ? "1" : "2") + "\" XFSIZX=\"" + length + "\" XFSIZY=\"1\" XFPOSX=\""
            + QByteArray::number(2 + (i % kPerLine) * 13) + "\" XFPOSY=\"" + QByteArray::number(1 + i / kPerLine)
            + "\"/>";
    }
    return x + "</CHILDREN></FORMAT></CHILDREN></DSPFILE>\n";
}

// The screen's answer as the simulator writes one: its header and every
// field's value.
QByteArray answer(int fields)
{
    using namespace qvsim;
    AnswerDocument a;
    a.setAction(QLatin1String(action::Proceed));
    a.setHeader(QStringLiteral("K18"), QStringLiteral("0000000000000001"));
    a.setHeader(QStringLiteral("KPGM18"), QStringLiteral("0000000000000001"));
    a.setHeader(QStringLiteral("JOBNAME"), QStringLiteral("123456/TESTER/QVDEMO"));
    a.setHeader(QStringLiteral("DSPFNAME"), QStringLiteral("BIGSCR"));
    a.setHeader(QStringLiteral("QVDSPFLIB"), QStringLiteral("QVDEMO"));
    a.setHeader(QStringLiteral("MSTFMTN"), kFormat);
    a.setHeader(QStringLiteral("FMTISWIN"), QStringLiteral("N"));
    a.setHeader(QStringLiteral("DSPHAVESFL"), QStringLiteral("N"));
    a.addHeaderFormatName(kFormat);
    QByteArray inner = fieldElement(kFormat + QStringLiteral("IND99"), QString::fromLatin1(packedIndicators({})));
    for (int i = 0; i < fields; ++i)
        inner += formatFieldElement(kFormat, fieldName(i), QStringLiteral("V%1").arg(i));
    const QByteArray n = kFormat.toLatin1();
    a.setFormatsXml("<" + n + " O=\"" + n + "\">" + inner + "</" + n + ">");
    return a.toXml();
}

double elapsedMs(const QElapsedTimer& clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

// A control the client made, as a bare widget makes it again.
struct Shape
{
    enum Kind { Edit, Label, Button, Combo, Plain } kind;
    QRect geometry; // in the window
    QString text;
};

Shape::Kind kindOf(const QWidget* w)
{
    if (qobject_cast<const QLineEdit*>(w))
        return Shape::Edit;
    if (qobject_cast<const QLabel*>(w))
        return Shape::Label;
    if (qobject_cast<const QAbstractButton*>(w))
        return Shape::Button;
    if (qobject_cast<const QComboBox*>(w))
        return Shape::Combo;
    return Shape::Plain;
}

// The client's road: a viewport made on a new window, the format's
// controls made and laid out, the window shown and painted.
struct ClientScreen
{
    std::unique_ptr<QWidget> host;
    std::unique_ptr<xfFormatViewport> viewport;
    QImage image;

    void build(xfFormatModel& root)
    {
        host = std::make_unique<QWidget>();
        host->setGeometry(0, 0, 1024, 768);
        viewport = std::make_unique<xfFormatViewport>();
        viewport->Create(host.get(), nullptr);
        viewport->SetModel(&root);
        viewport->OnInitialUpdate();
        viewport->ShowViewport();
        host->show();
        QApplication::sendPostedEvents();
        image = QImage(host->size(), QImage::Format_ARGB32_Premultiplied);
        host->render(&image);
    }
    // The field controls (input and output kinds) and every other widget.
    std::vector<Shape> shapes() const
    {
        std::vector<Shape> out;
        for (QWidget* w : host->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(host.get()) || !w->objectName().startsWith(kFormat))
                continue;
            Shape s {kindOf(w), QRect(w->mapTo(host.get(), QPoint(0, 0)), w->size()), QString()};
            if (auto* e = qobject_cast<QLineEdit*>(w))
                s.text = e->text();
            else if (auto* l = qobject_cast<QLabel*>(w))
                s.text = l->text();
            out.push_back(s);
        }
        return out;
    }
    void drop()
    {
        viewport.reset();
        host.reset();
    }
};

// The floor: the same controls as bare widgets.
double bareScreenMs(const std::vector<Shape>& shapes)
{
    QElapsedTimer clock;
    clock.start();
    auto host = std::make_unique<QWidget>();
    host->setGeometry(0, 0, 1024, 768);
    for (const Shape& s : shapes) {
        QWidget* w = nullptr;
        switch (s.kind) {
        case Shape::Edit:
            w = new QLineEdit(s.text, host.get());
            break;
        case Shape::Label:
            w = new QLabel(s.text, host.get());
            break;
        case Shape::Button:
            w = new QPushButton(s.text, host.get());
            break;
        case Shape::Combo:
            w = new QComboBox(host.get());
            break;
        case Shape::Plain:
            w = new QWidget(host.get());
            break;
        }
        w->setGeometry(s.geometry);
    }
    host->show();
    QApplication::sendPostedEvents();
    QImage image(host->size(), QImage::Format_ARGB32_Premultiplied);
    host->render(&image);
    const double ms = elapsedMs(clock);
    host.reset();
    QApplication::processEvents();
    return ms;
}

void BM_ScreenBuild(benchmark::State& state)
{
    const int fields = int(state.range(0));
    const int runs = fields > 5000 ? 3 : 7;
    QTemporaryDir folder;
    qvbench::BenchDisplayFile file(qvbench::BenchDisplayFile::writeDefinition(folder, definition(fields)));
    const QByteArray bytes = answer(fields);
    xfQuovane400ResponseEx response;
    response.DecodeHostResponseBuffer(bytes, nullptr);
    file.root.Load(&response);

    double client = -1;
    double bare = -1;
    size_t made = 0;
    size_t edits = 0;
    for (auto _ : state) {
        std::vector<Shape> shapes;
        for (int i = 0; i < runs; ++i) {
            ClientScreen screen;
            QElapsedTimer clock;
            clock.start();
            screen.build(file.root);
            const double ms = elapsedMs(clock);
            client = client < 0 ? ms : qMin(client, ms);
            if (shapes.empty())
                shapes = screen.shapes();
            screen.drop();
            QApplication::processEvents();
        }
        made = shapes.size();
        for (const Shape& s : shapes)
            edits += s.kind == Shape::Edit ? 1 : 0;
        // The bare runs after the client's, alternated would share nothing:
        // every run starts from a fresh window.
        for (int i = 0; i < runs; ++i) {
            const double ms = bareScreenMs(shapes);
            bare = bare < 0 ? ms : qMin(bare, ms);
        }
    }
    const double ratio = bare > 0 ? client / bare : 0;
    const bool withinLimit = fields <= xfMaxWindowFields();
    const bool pass = bare > 0 && ratio <= 2 && withinLimit && made == size_t(fields);
    state.counters["controls"] = double(made);
    state.counters["inputs"] = double(edits);
    state.counters["client_ms"] = client;
    state.counters["bare_ms"] = bare;
    state.counters["ratio"] = ratio;
    state.counters["pass_mark"] = 2;
    state.counters["pass"] = pass ? 1 : 0;
    std::printf("%s screen of %d fields (%zu controls, field limit %d): client %.1f ms, bare Qt %.1f ms, %.2f (mark <= 2.00)\n",
                pass ? "PASS" : "FAIL", fields, made, xfMaxWindowFields(), client, bare, ratio);
}
BENCHMARK(BM_ScreenBuild)->Arg(1000)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qv::platform::KeepFreedMemory();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir root;
    qvbench::isolate(root.path());
    QApplication app(argc, argv);
    xf400EnvironmentControl env;
    xfSetEnvironment(&env);
    env.SetApplicationName(QStringLiteral("QUOVANE400"));
    xfSetXmlUtf8Mode(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    xfSetEnvironment(nullptr);
    return 0;
}
