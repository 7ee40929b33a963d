// A customer code dropped on the list's "Posiziona a" in the main window,
// against the gateway simulator: the command the two fields share goes to
// the host as one batch in a secondary job (STARTSEC), which opens beside
// the list.
#include "ShellSimSupport.h"
#include "common/KeyboardSupport.h"

#include "bars/xfCommandDrag.h"
#include "controls/xfFieldViewport.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"

#include <QDateTime>
#include <QFile>
#include <QJsonObject>
#include <QMimeData>
#include <QTest>

using namespace qv::test;

namespace {

// A CMDS document as a dragged list row writes it, dragged `age` ms ago.
QString rowDocument(qint64 age)
{
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CMDS><FIELD>"
                           "<ENV_DATA>A-;;;;;;;;QVCUSTSFL;0;&lt;QVCUSTSFLCODE;000123&gt;</ENV_DATA><ENV_TIME>"
                           + QByteArray::number((QDateTime::currentMSecsSinceEpoch() - age) / 1000) + ";0</ENV_TIME>"
                           "</FIELD><CMD><KEY>CUSTORD</KEY><CMD>CALL PGM(ORDNEW) PARM('000123' '&amp;2')</CMD>"
                           "<PRE></PRE><POST></POST></CMD></CMDS>";
    return xfCommandDrag::WriteDocument(xml);
}

// The environment of the test, whose documents open in the main window's
// templates as the client's own environment opens them.
class DocumentEnvironment : public xf400EnvironmentControl
{
public:
    void OpenDocument(const QString& command, int inWorkbook) override
    {
        xfGetUIEnvironment()->OpenDocument(command, inWorkbook);
    }
};

class FieldDropShellSim : public ShellSimTest
{
protected:
    std::unique_ptr<xf400EnvironmentControl> makeEnvironment() override
    {
        return std::make_unique<DocumentEnvironment>();
    }
    void openList()
    {
        ASSERT_NE(open(QStringLiteral("CALL PGM(QVDEMO/DEMOMENU)")), nullptr);
        ASSERT_NE(tab(), nullptr);
        typeKeys(tab(), QStringLiteral("1"));
        pressKey(tab(), Qt::Key_Return);
        settle();
        ASSERT_NE(field("QVCUSTCTLPOS"), nullptr);
    }
    // The centre of a control in the coordinates of the view's surface, as
    // the view's drop handler passes them on.
    QPoint onSurface(const char* name) const
    {
        QWidget* w = field(name);
        return w ? w->mapTo(view()->widget(), w->rect().center()) : QPoint();
    }
    QStringList notes(const char* action) const
    {
        QStringList out;
        for (const QJsonObject& o : simtest::readRequestLog(m_log))
            if (o.value(QStringLiteral("action")).toString() == QLatin1String(action))
                out << o.value(QStringLiteral("note")).toString();
        return out;
    }
    bool waitFor(const char* action, int n)
    {
        for (int i = 0; i < 150 && count(action) < n; ++i)
            QTest::qWait(20);
        return count(action) >= n;
    }
};

TEST_F(FieldDropShellSim, ADroppedCodeRunsTheSharedCommandInOneSecondaryJobOnTheHost)
{
    openList();
    const QString path = rowDocument(5000);
    ASSERT_FALSE(path.isEmpty());
    std::unique_ptr<QMimeData> data(xfCommandDrag::MakeMimeData(path));
    const QPoint target = onSurface("QVCUSTCTLPOS");
    EXPECT_EQ(view()->OnDragOverComponents(target), 1);
    ASSERT_EQ(count("STARTSEC"), 0);
    EXPECT_EQ(view()->OnDropOnComponent(data.get(), 1, target), 1);
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_TRUE(waitFor("STARTSEC", 1)) << actions().join(QLatin1Char(' ')).toStdString();
    settle();
    // One request: the batch went to the host as one secondary job, whose
    // session opened beside the list.
    EXPECT_EQ(count("STARTSEC"), 1);
    EXPECT_EQ(tabs().size(), 2);
    // The host was sent the shared command, with the dropped code.
    QStringList notes;
    for (const QJsonObject& o : simtest::readRequestLog(m_log))
        if (o.value(QStringLiteral("action")).toString() == QLatin1String("STARTSEC"))
            notes << o.value(QStringLiteral("note")).toString();
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes.first().contains(QLatin1String("CALL PGM(ORDNEW) PARM('000123'"))) << notes.first().toStdString();
}

} // namespace
