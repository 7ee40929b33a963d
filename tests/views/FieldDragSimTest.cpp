// Dragging fields onto fields on the demo customer list against the
// gateway simulator: when a drag starts, what a drop is given, the batch a
// drop sends (STARTSEC) and the value typed when no command fits. Drags
// and drops are called with their data, never through a drag loop.
#include "DemoSimSupport.h"

#include "bars/xfCommandDrag.h"
#include "controls/xfFieldViewport.h"
#include "foundation/xfResourceStrings.h"
#include "model/xfFieldModel.h"

#include <QDateTime>
#include <array>
#include <QFile>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>

using namespace qv::test;

namespace {

// Counts the drags it would run and keeps their paths.
class DraggingViewport : public xfFormatViewport
{
public:
    // Stands in for the drag loop, so a test carries on at once after the mouse move that starts a
    // drag. The data belongs to this override from here on, and it is deleted before returning.
    void RunDrag(QMimeData* data) override
    {
        ++drags;
        // A drag without data is still counted, but adds no path; `drags` and the size of `paths`
        // can therefore differ.
        if (data) {
            QString path;
            EXPECT_TRUE(xfCommandDrag::ReadDraggedPath(data, path));
            paths << path;
            // Checked here because the document has to exist while the drag runs; once the mouse
            // move has returned, the tests expect it to be gone.
            EXPECT_TRUE(QFile::exists(path));
        }
        delete data;
    }
    // Counts over the viewport's whole life and is not reset between gestures, so a test that
    // makes two of them compares with the running total.
    int drags = 0;
    QStringList paths;
};

// A CMDS document as another field or a subfile row writes it.
QString writeDocument(const QStringList& commands, const QString& data, qint64 msecs)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CMDS>";
    // Only a null string leaves the FIELD element out; an empty but non-null one still writes it.
    // The time is split into seconds and milliseconds without padding: 1700000000005 becomes
    // "1700000000;5".
    if (!data.isNull())
        xml += "<FIELD><ENV_DATA>" + data.toHtmlEscaped().toUtf8() + "</ENV_DATA><ENV_TIME>"
            + QByteArray::number(msecs / 1000) + ";" + QByteArray::number(msecs % 1000) + "</ENV_TIME></FIELD>";
    // The commands go in as they are, since command() has already escaped their texts; escaping
    // again here would spoil their tags.
    for (const QString& c : commands)
        xml += c.toUtf8();
    xml += "</CMDS>";
    return xfCommandDrag::WriteDocument(xml);
}

// One CMD element for writeDocument. The texts are escaped because they may hold markup
// characters: the '&2' of a parameter is written as '&amp;2'.
QString command(const char* key, const QString& cmd, const QString& pre = QString(), const QString& post = QString())
{
    // The four values are given to a single arg() call, which replaces the markers in one pass.
    // With chained calls, a "%1" inside a command text would itself be replaced.
    return QStringLiteral("<CMD><KEY>%1</KEY><CMD>%2</CMD><PRE>%3</PRE><POST>%4</POST></CMD>")
        .arg(QLatin1String(key), cmd.toHtmlEscaped(), pre.toHtmlEscaped(), post.toHtmlEscaped());
}

// The same kind of command as an object, for the tests that call BuildBatchText or OnDropCommands
// directly without a document. The text "Comando <key>" is what the menu entries and the wait text
// are compared with later.
std::unique_ptr<xfDnDCommandValues> value(const char* key, int id, const QString& cmd, const QString& pre = QString(),
                                          const QString& post = QString())
{
    auto v = std::make_unique<xfDnDCommandValues>();
    v->m_commandKey = QLatin1String(key);
    v->m_commandId = id;
    v->m_text = QStringLiteral("Comando %1").arg(QLatin1String(key));
    v->m_command = cmd;
    v->m_commandBefore = pre;
    v->m_commandAfter = post;
    return v;
}

// Borrowed pointers in the order of the list, for BuildBatchText. The list keeps ownership and
// must outlive the result.
std::vector<xfDnDCommandValues*> raw(const std::vector<std::unique_ptr<xfDnDCommandValues>>& list)
{
    std::vector<xfDnDCommandValues*> out;
    for (const auto& v : list)
        out.push_back(v.get());
    return out;
}

TEST(DragTime, MoreThan300MillisecondsMustHavePassed)
{
    // Lower-case s and m are the start in seconds and milliseconds, upper-case S and M the later
    // moment. The limit itself does not count: from 10;900 to 11;200 is exactly 300 ms and gives
    // false, 11;201 gives true.
    struct Case {
        qint64 s;
        int m;
        qint64 S;
        int M;
        bool elapsed;
    };
    const Case cases[] = {
        {10, 900, 11, 200, false}, // one second apart, 300 ms
        {10, 900, 11, 201, true},
        {10, 100, 10, 400, false}, // the same second
        {10, 100, 10, 401, true},
        {10, 999, 12, 0, true},    // two seconds apart
        {11, 0, 10, 999, false},   // an earlier second
    };
    for (const Case& c : cases)
        EXPECT_EQ(xfFieldViewport::DragTimeElapsed(c.s, c.m, c.S, c.M), c.elapsed) << c.s << ";" << c.m << " " << c.S << ";" << c.M;
}

TEST(DropBatch, PreAndPostFrameTheCommandsOfOneDrop)
{
    // Filled by BuildBatchText as an output; its value is checked only after the second call.
    QString afterKey;
    std::vector<std::unique_ptr<xfDnDCommandValues>> one;
    one.push_back(value("K", 1, QStringLiteral("CMD1"), QStringLiteral("PRE"), QStringLiteral("POST")));
    EXPECT_EQ(xfCommandDrag::BuildBatchText(raw(one), QString(), {}, afterKey),
              QStringLiteral("<PRE>PRE</PRE><CMD1>CMD1</CMD1><POST>POST</POST>"));
    // Rows of one command carry pre and post on the first only.
    std::vector<std::unique_ptr<xfDnDCommandValues>> rows;
    // Three rows with the same id 1 make one batch, numbered CMD1 to CMD3 in row order. The
    // expected text opens with the first row's PRE and holds no POST.
    rows.push_back(value("K", 1, QStringLiteral("A"), QStringLiteral("PRE"), QStringLiteral("POST")));
    rows.push_back(value("K", 1, QStringLiteral("B")));
    rows.push_back(value("K", 1, QStringLiteral("C")));
    // The first row has no after key, the second has F5 and the third ENTER. One batch ends with
    // one key, and the earlier of the two is expected.
    rows[1]->m_afterKey = QStringLiteral("F5");
    rows[2]->m_afterKey = QStringLiteral("ENTER");
    EXPECT_EQ(xfCommandDrag::BuildBatchText(raw(rows), QString(), {}, afterKey),
              QStringLiteral("<PRE>PRE</PRE><CMD1>A</CMD1><CMD2>B</CMD2><CMD3>C</CMD3>"));
    EXPECT_EQ(afterKey, QStringLiteral("F5"));
}

class FieldDragSim : public DemoListSimTest
{
protected:
    void TearDown() override
    {
        // The chooser is static and so outlives the test. It is cleared here because a test's
        // lambda may hold references to its local variables, which are gone by the next test.
        xfFieldViewport::SetDropCommandChooser({});
        DemoListSimTest::TearDown();
    }
    // Like openList, but with the viewport that counts drags. It has to be in place before the
    // list is opened, because the list is shown through it.
    void openDraggingList()
    {
        dragging = new DraggingViewport;
        viewport.reset(dragging);
        ASSERT_TRUE(openDemoCustomerList(job, host, *viewport));
    }
    // The widget is found by its object name and then cast across to its viewport side. The result
    // is null both when there is no such widget and when it is not a field.
    xfFieldViewport* field(const char* name) const
    {
        auto* w = host->findChild<QWidget*>(QLatin1String(name));
        return dynamic_cast<xfFieldViewport*>(w);
    }
    // The middle of a widget in global coordinates, as OnLButtonDown and OnMouseMove are given
    // them. A missing widget gives a null point, which callers can test with isNull().
    QPoint centre(const char* name) const
    {
        auto* w = host->findChild<QWidget*>(QLatin1String(name));
        return w ? w->mapToGlobal(w->rect().center()) : QPoint();
    }
    // The same point relative to the host widget, which is what the drag-over and drop calls take.
    // Mixing up the two systems would hit another field or none.
    QPoint windowPoint(const char* name) const { return host->mapFromGlobal(centre(name)); }
    // Mime data as a real drag of this process carries it. The caller owns the result.
    QMimeData* ours(const QString& path) const { return xfCommandDrag::MakeMimeData(path); }
    QStringList notes(const char* action) const
    {
        QStringList out;
        for (const QJsonObject& o : simtest::readRequestLog(m_log))
            if (o.value(QStringLiteral("action")).toString() == QLatin1String(action))
                out << o.value(QStringLiteral("note")).toString();
        return out;
    }
    QString text(const char* name) const
    {
        auto* e = host->findChild<QLineEdit*>(QLatin1String(name));
        return e ? e->text() : QStringLiteral("<none>");
    }
    // Waits until the request log holds `expected` requests of this action, for at most 100 rounds
    // of 20 ms, about two seconds. It returns the count really found, so a comparison by the
    // caller also notices a request too many that has been logged by then.
    int settle(const char* action, int expected)
    {
        for (int i = 0; i < 100 && count(action) < expected; ++i) {
            // Keys and requests may be posted rather than run at once; they are delivered before
            // each wait and once more after the loop.
            QCoreApplication::sendPostedEvents();
            QTest::qWait(20);
        }
        QCoreApplication::sendPostedEvents();
        return count(action);
    }
    // Not an owner: it points to the object held by `viewport`, and is null unless
    // openDraggingList was called.
    DraggingViewport* dragging = nullptr;
};

TEST_F(FieldDragSim, ADragStartsOnceTheFieldIsLeftAndNotWithTheSwitchOff)
{
    openDraggingList();
    const QPoint pressed = centre("QVCUSTCTLPOS");
    ASSERT_FALSE(pressed.isNull());
    viewport->OnLButtonDown(pressed.x(), pressed.y());
    // Copies, because the second press below could overwrite the viewport's own arrays and the
    // comparison would then prove nothing.
    const std::array<int, 2> start{viewport->m_dragStart[0], viewport->m_dragStart[1]};
    EXPECT_EQ(start[0], pressed.x());
    const std::array<int, 4> rect{viewport->m_dragRect[0], viewport->m_dragRect[1], viewport->m_dragRect[2],
                                  viewport->m_dragRect[3]};
    // Pressing again at that point keeps both.
    viewport->OnLButtonDown(pressed.x(), pressed.y());
    EXPECT_EQ(viewport->m_dragStart[0], start[0]);
    EXPECT_EQ(viewport->m_dragRect[2], rect[2]);
    // Three pixels aside is still inside the remembered rectangle, so no drag starts although the
    // button is held.
    viewport->OnMouseMove(1, pressed.x() + 3, pressed.y());
    EXPECT_EQ(dragging->drags, 0);
    // Elements 2 and 3 of the rectangle are its right and bottom edges, so this point lies 40
    // pixels beyond both. Two moves out there with the button held must give one drag in all, not
    // one each.
    const QPoint outside(rect[2] + 40, rect[3] + 40);
    viewport->OnMouseMove(1, outside.x(), outside.y());
    viewport->OnMouseMove(1, outside.x() + 5, outside.y());
    EXPECT_EQ(dragging->drags, 1);
    // The document was the drag's only: it is gone once the drag ended.
    ASSERT_EQ(dragging->paths.size(), 1);
    EXPECT_FALSE(QFile::exists(dragging->paths.first()));
    // A move without a button and a release end the gesture, so that the next press starts afresh.
    viewport->OnMouseMove(0, outside.x(), outside.y());
    viewport->OnLButtonUp(outside.x(), outside.y());

    // With the user setting off, the same press and the same move outside leave the count at 1.
    root()->SetUserSettingOn(false);
    viewport->OnLButtonDown(pressed.x(), pressed.y());
    viewport->OnMouseMove(1, outside.x(), outside.y());
    EXPECT_EQ(dragging->drags, 1);
    root()->SetUserSettingOn(true);
}

// The mouse as a user moves it: pressed on the list's title, which lies in
// the header drawn into the screen, and moved off it with the button held:
// the screen's viewport starts the drag. The fields take drops only through
// the screen (an edit's own text drop would type the document's path).
TEST_F(FieldDragSim, AFieldOfAScreensPartIsDraggedWithTheMouse)
{
    openDraggingList();
    auto* title = host->findChild<QWidget*>(QStringLiteral("QVCUSTHDRTITLE"));
    ASSERT_NE(title, nullptr);
    const QPoint inside = title->rect().center();
    QTest::mousePress(title, Qt::LeftButton, {}, inside);
    // The press was sent to the title widget, yet the start point is found in the screen's
    // viewport, in global coordinates: the event has travelled up from the header part.
    EXPECT_EQ(viewport->m_dragStart[0], title->mapToGlobal(inside).x());
    QTest::mouseMove(title, inside + QPoint(3, 0));
    EXPECT_EQ(dragging->drags, 0);
    // Positions are relative to the title even outside it, so height() + 40 is 40 pixels below its
    // lower edge.
    QTest::mouseMove(title, QPoint(inside.x(), title->height() + 40));
    EXPECT_EQ(dragging->drags, 1);
    QTest::mouseRelease(title, Qt::LeftButton, {}, QPoint(inside.x(), title->height() + 40));

    for (const char* name : {"QVCUSTCTLPOS", "QVCUSTHDRTITLE"}) {
        auto* w = host->findChild<QWidget*>(QLatin1String(name));
        ASSERT_NE(w, nullptr) << name;
        EXPECT_FALSE(w->acceptDrops()) << name;
    }
}

TEST_F(FieldDragSim, OnlyDragsOfThisProcessAreTakenAndTheirDocumentGoes)
{
    openList();
    // Dated five seconds back, far beyond the 300 ms limit, so a refusal below cannot come from
    // the drag being too short.
    const QString path = writeDocument({command("CUSTORD", QStringLiteral("CALL PGM(ORDNEW) PARM('000123' '&2')"))},
                                       QStringLiteral("A-;;;;;;;;QVCUSTSFL;0;<QVCUSTSFLCODE;000123>"),
                                       QDateTime::currentMSecsSinceEpoch() - 5000);
    ASSERT_FALSE(path.isEmpty());
    // A plain path, as another program would drop it: nothing runs.
    QMimeData plain;
    plain.setText(path);
    EXPECT_EQ(viewport->OnDropOnComponent(&plain, 1, windowPoint("QVCUSTCTLPOS")), 0);
    QMimeData forged;
    // The right format name alone is not enough: the first line was not written by MakeMimeData,
    // so the path after it is not used.
    forged.setData(QLatin1String(xfCommandDrag::kMimeType), QByteArray(64, '0') + '\n' + path.toUtf8());
    EXPECT_EQ(viewport->OnDropOnComponent(&forged, 1, windowPoint("QVCUSTCTLPOS")), 0);
    EXPECT_EQ(count("STARTSEC"), 0);
    EXPECT_TRUE(text("QVCUSTCTLPOS").isEmpty());
    // Where no field is, nothing takes a drop.
    std::unique_ptr<QMimeData> data(ours(path));
    EXPECT_EQ(viewport->OnDragOverComponents(QPoint(2, 2)), 0);
    EXPECT_EQ(viewport->OnDropOnComponent(data.get(), 1, QPoint(2, 2)), 0);
    // A refused drop leaves the document in place; only the accepted one below removes it.
    EXPECT_TRUE(QFile::exists(path));
    // Answers "nothing chosen" should a menu come up, so the test cannot hang on one. A single
    // shared command is expected to run without it.
    xfFieldViewport::SetDropCommandChooser([](QMenu&, const QPoint&) { return 0; });
    // A drag of this process onto the position field: the shared command
    // runs in one batch and Enter follows.
    EXPECT_EQ(viewport->OnDragOverComponents(windowPoint("QVCUSTCTLPOS")), 1);
    EXPECT_TRUE(field("QVCUSTCTLPOS")->IsDragHighlighted());
    // Opening the list has already logged requests, so only the increase over this count tells
    // what the drop sent.
    const int proceeds = count("PROCEED");
    EXPECT_EQ(viewport->OnDropOnComponent(data.get(), 1, windowPoint("QVCUSTCTLPOS")), 1);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(settle("PROCEED", proceeds + 1), proceeds + 1);
}

TEST_F(FieldDragSim, CommandsTheTargetDoesNotKnowRunNothingAndAValueIsTypedOnlyAfterARealDrag)
{
    openList();
    // The last part names the dragged field and its value; "Elenco clienti" is the text expected
    // in the target once a value is typed.
    const QString data = QStringLiteral("A-;;;;;;;;QVCUSTHDR;0;<QVCUSTHDRTITLE;Elenco clienti>");
    // Unknown commands, and a drop within 300 ms of the drag: a click.
    const QString quick = writeDocument({command("NOSUCH", QStringLiteral("CALL X"))}, data,
                                        QDateTime::currentMSecsSinceEpoch());
    std::unique_ptr<QMimeData> first(ours(quick));
    // The drop counts as taken and its document is removed, even though no command runs and
    // nothing is typed.
    EXPECT_EQ(viewport->OnDropOnComponent(first.get(), 1, windowPoint("QVCUSTCTLPOS")), 1);
    EXPECT_FALSE(QFile::exists(quick));
    EXPECT_EQ(count("STARTSEC"), 0);
    EXPECT_TRUE(text("QVCUSTCTLPOS").isEmpty());
    // The same a second later: the value is typed.
    const QString later = writeDocument({}, data, QDateTime::currentMSecsSinceEpoch() - 1500);
    std::unique_ptr<QMimeData> second(ours(later));
    EXPECT_EQ(viewport->OnDropOnComponent(second.get(), 1, windowPoint("QVCUSTCTLPOS")), 1);
    EXPECT_EQ(text("QVCUSTCTLPOS"), QStringLiteral("Elenco clienti"));
    EXPECT_EQ(count("STARTSEC"), 0);
}

TEST_F(FieldDragSim, AHundredOfOneCommandRunAndTwoCommandsAsk)
{
    openList();
    xfFieldViewport* target = field("QVCUSTCTLPOS");
    ASSERT_NE(target, nullptr);
    std::vector<std::unique_ptr<xfDnDCommandValues>> rows;
    for (int i = 0; i < 150; ++i)
        rows.push_back(value("K", 1, QStringLiteral("CALL PGM(X) PARM('*DS')")));
    EXPECT_EQ(target->OnDropCommands(rows, 10, 10), 1);
    const QString batch = target->GetLastBatchText();
    // Counts opening tags only, since a closing tag has a slash after its bracket. Of the 150
    // rows, 100 go into the batch.
    EXPECT_EQ(batch.count(QStringLiteral("<CMD")), 100);
    // '*DS' is replaced by a block of 100 characters: the number of rows dropped, the row's own
    // number, both in three digits, then 94 blanks. The first row gives 150001 and the hundredth
    // 150100, so the total stays 150 even though only 100 rows run.
    EXPECT_TRUE(batch.contains(QStringLiteral("<CMD1>CALL PGM(X) PARM('150001") + QString(94, QLatin1Char(' ')) + "')</CMD1>"))
        << batch.left(240).toStdString();
    EXPECT_TRUE(batch.contains(QStringLiteral("PARM('150100")));
    EXPECT_FALSE(batch.contains(QStringLiteral("<CMD101>")));
    EXPECT_EQ(target->GetLastWaitText(), QStringLiteral("Comando K\n") + xfLoadResourceString(57487));

    // Two commands: a menu; choosing none runs nothing.
    std::vector<std::unique_ptr<xfDnDCommandValues>> two;
    two.push_back(value("A", 1, QStringLiteral("CALL A")));
    two.push_back(value("B", 2, QStringLiteral("CALL B")));
    // A second row of command id 1, placed after B, shows that the menu offers each command once
    // and that rows need not be adjacent to belong together.
    two.push_back(value("A", 1, QStringLiteral("CALL A2")));
    QStringList offered;
    xfFieldViewport::SetDropCommandChooser([&offered](QMenu& menu, const QPoint&) {
        for (QAction* a : menu.actions())
            offered << a->text();
        return 0;
    });
    EXPECT_EQ(target->OnDropCommands(two, 10, 10), 0);
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Comando A"), QStringLiteral("Comando B")}));
    // The last batch text is still that of the hundred rows: a cancelled menu builds no new one.
    EXPECT_EQ(target->GetLastBatchText(), batch);
    // Choosing A runs both rows of A.
    xfFieldViewport::SetDropCommandChooser([](QMenu&, const QPoint&) { return 1; });
    EXPECT_EQ(target->OnDropCommands(two, 10, 10), 1);
    // The chooser's answer 1 is the id of A. B's row between the two is left out, and the numbers
    // run on without a gap.
    EXPECT_EQ(target->GetLastBatchText(), QStringLiteral("<CMD1>CALL A</CMD1><CMD2>CALL A2</CMD2>"));
}

// A field of the command-activation screen (named "ICMNACT…") takes a drag
// only while it shows a value; other fields take it either way.
TEST_F(FieldDragSim, AnEmptyActivationFieldRefusesADrag)
{
    openList();
    xfFieldViewport* target = field("QVCUSTCTLPOS");
    ASSERT_NE(target, nullptr);
    // The rule goes by the name in the field's model, so an ordinary field is renamed for each
    // case instead of opening the activation screen.
    xfFieldModel* model = target->GetFieldModel();
    const QString name = model->m_Name;
    struct Case
    {
        const char* name;
        const char* shown;
        int taken;
    };
    // A null name stands for the field's own one. Blanks count as no value: "  " is refused just
    // like "", while "X" is taken.
    for (const Case& c : {Case {"ICMNACTEDT", "", 0}, Case {"ICMNACTEDT", "  ", 0}, Case {"ICMNACTEDT", "X", 1},
                          Case {nullptr, "", 1}}) {
        SCOPED_TRACE(c.shown);
        model->m_Name = c.name ? QString::fromLatin1(c.name) : name;
        auto* edit = host->findChild<QLineEdit*>(QStringLiteral("QVCUSTCTLPOS"));
        ASSERT_NE(edit, nullptr);
        edit->setText(QString::fromLatin1(c.shown));
        EXPECT_EQ(viewport->OnDragOverComponents(windowPoint("QVCUSTCTLPOS")), c.taken);
    }
    // The field gets its own name back before the list is torn down.
    model->m_Name = name;
}

TEST_F(FieldDragSim, TheAfterKeyIsPressedOnTheScreen)
{
    openList();
    xfFieldViewport* target = field("QVCUSTCTLPOS");
    ASSERT_NE(target, nullptr);
    // A key of one blank is expected to send the screen as ENTER does: each round must add exactly
    // one PROCEED.
    for (const char* key : {"ENTER", " "}) {
        std::vector<std::unique_ptr<xfDnDCommandValues>> rows;
        rows.push_back(value("K", 1, QStringLiteral("CALL A")));
        rows.front()->m_afterKey = QLatin1String(key);
        const int proceeds = count("PROCEED");
        // Looked up again in each round, because the answer to the previous key may have rebuilt
        // the screen and its widgets.
        target = field("QVCUSTCTLPOS");
        ASSERT_NE(target, nullptr);
        target->OnDropCommands(rows, 10, 10);
        EXPECT_EQ(settle("PROCEED", proceeds + 1), proceeds + 1) << key;
    }
    std::vector<std::unique_ptr<xfDnDCommandValues>> rows;
    rows.push_back(value("K", 1, QStringLiteral("CALL A")));
    // A function key goes the same way as ENTER and also ends in one PROCEED.
    rows.front()->m_afterKey = QStringLiteral("F12");
    const int proceeds = count("PROCEED");
    field("QVCUSTCTLPOS")->OnDropCommands(rows, 10, 10);
    EXPECT_EQ(settle("PROCEED", proceeds + 1), proceeds + 1);
}

} // namespace
