// The grid as a field viewport on the demo customer list: an option written
// into the selected rows, Enter to the format's controller, the calendar of
// a date cell and the timer events the grid carries out.
#include "SubfileGridDemoSupport.h"

#include "model/xfAttribute.h"
#include "model/xfModelMessage.h"
#include "model/xfSubfileRow.h"
#include "model/xfTimerEvent.h"
#include "subfile/xfCellImageFetch.h"
#include "views/xfViewportEvents.h"

#include <QCalendarWidget>
#include <QItemSelectionModel>
#include <QPointer>

#include <gtest/gtest.h>

using namespace qv::test;

namespace {

class SubfileViewport : public CustomerListGridTest
{
protected:
    // Grid rows of records 1-based: the two header rows come first.
    static int rowOf(int record) { return record + 1; }

    void selectRecords(std::initializer_list<int> records)
    {
        QItemSelectionModel* selection = grid->selectionModel();
        selection->clearSelection();
        for (int record : records)
            selection->select(grid->model()->index(rowOf(record), 1),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    xfFieldModel* optionOf(int record)
    {
        xfSubfileRow* row = model->GetRow(record - 1);
        return row ? row->FindField(QStringLiteral("OPT")) : nullptr;
    }
    QFrame* calendarPopup() const
    {
        return grid->findChild<QFrame*>(QStringLiteral("xfCalendarPopup"), Qt::FindDirectChildrenOnly);
    }
};

TEST_F(SubfileViewport, TheOptionColumnIsARowFieldAndTheLegendItsOptionList)
{
    EXPECT_GT(columnOf("OPT"), 0);
    ASSERT_NE(optionOf(1), nullptr);
    xfFormatModel* control = job->GetRootFormat()->FindFormatByName(QStringLiteral("QVCUSTCTL"));
    ASSERT_NE(control, nullptr);
    auto* legend = dynamic_cast<xfFieldModel*>(control->FindCommandField(QStringLiteral("LEGEND")));
    ASSERT_NE(legend, nullptr);
    EXPECT_EQ(legend->GetControlType(), 804);
    const xfAttribute* served = legend->FindAttribute(2196);
    ASSERT_NE(served, nullptr);
    QString name;
    served->GetValuePart(name);
    EXPECT_EQ(name, QStringLiteral("CUSTSFL"));
}

TEST_F(SubfileViewport, AnOptionMessageWritesIntoTheSelectedRowsButNotAProtectedOne)
{
    // Record 4's option is protected by its answer.
    xfFieldModel* locked = optionOf(4);
    ASSERT_NE(locked, nullptr);
    locked->m_answerAttributes = 1;
    locked->SetDisplayFlag(xfBaseModel::DspPR, true);

    selectRecords({2, 4, 6});
    const QString text = QStringLiteral("4");
    xfSubfileMessage message(1, reinterpret_cast<std::uintptr_t>(&text));
    model->UpdateAllObservers(nullptr, &message);

    for (int record : {2, 6}) {
        EXPECT_EQ(optionOf(record)->GetValue(), QStringLiteral("4")) << record;
        EXPECT_EQ(model->GetRow(record - 1)->m_status, QLatin1Char('C')) << record;
    }
    EXPECT_EQ(optionOf(4)->GetValue().trimmed(), QString());
    EXPECT_NE(model->GetRow(3)->m_status, QLatin1Char('C'));
    for (int record : {1, 3, 5})
        EXPECT_EQ(optionOf(record)->GetValue().trimmed(), QString()) << record;
    // The grid shows the written option.
    EXPECT_EQ(grid->model()->index(rowOf(2), columnOf("OPT")).data().toString(), QStringLiteral("4"));
}

TEST_F(SubfileViewport, WithOneRowSelectedTheCurrentRowTakesTheOption)
{
    grid->SetCurrentCell(rowOf(3), columnOf("NAME"));
    selectRecords({3});
    EXPECT_EQ(grid->WriteOptionToSelectedRows(QStringLiteral("1")), 1);
    EXPECT_EQ(optionOf(3)->GetValue(), QStringLiteral("1"));
}

TEST_F(SubfileViewport, EnterGoesToTheParentOfADsfSubfileElseToTheSubfileItself)
{
    xfFormatModel* parent = model->GetParentFormat();
    ASSERT_NE(parent, nullptr);
    // The record the subfile belongs to, else the subfile itself.
    xfFormatModel* own = model->GetReferenceFormat() ? model->GetReferenceFormat() : model;
    ASSERT_NE(own, parent);
    WindowMessageRecorder toParent;
    WindowMessageRecorder toSubfile;
    parent->AddObserver(&toParent);
    own->AddObserver(&toSubfile);
    const auto enter = std::vector<std::pair<unsigned, qintptr>>{{unsigned(xfWM_KEYDOWN), qintptr(xfVK_RETURN)}};
    const auto collected = [](WindowMessageRecorder& recorder) {
        std::vector<std::pair<unsigned, qintptr>> keys;
        for (const auto& m : recorder.messages)
            if (m.first == unsigned(xfWM_KEYDOWN))
                keys.push_back(m);
        recorder.messages.clear();
        return keys;
    };

    // The viewport answers Enter with a request: keep the observers quiet.
    model->RemoveObserver(viewport.get());
    parent->RemoveObserver(viewport.get());
    const QString name = model->m_Name;
    EXPECT_EQ(grid->SubmitEnter(), 1);
    EXPECT_EQ(collected(toSubfile), enter);
    EXPECT_TRUE(collected(toParent).empty());
    model->m_Name = QStringLiteral("DSF_CUSTSFL");
    EXPECT_EQ(grid->SubmitEnter(), 1);
    EXPECT_EQ(collected(toParent), enter);
    EXPECT_TRUE(collected(toSubfile).empty());
    model->m_Name = name;
    parent->RemoveObserver(&toParent);
    own->RemoveObserver(&toSubfile);
}

TEST_F(SubfileViewport, AltDOpensTheCalendarOnTheCellsDateOnlyForInputCellsOfAnEnabledGrid)
{
    const int col = columnOf("DATE");
    ASSERT_GT(col, 0);
    xfSubfileRow* row = model->GetRow(0);
    xfFieldModel* date = row->FindField(QStringLiteral("DATE"));
    ASSERT_NE(date, nullptr);
    row->SetFieldValue(date, QStringLiteral("311299"), false);
    xfFieldModel* column = model->GetColumnCellField(col - 1);
    grid->SetCurrentCell(rowOf(1), col);

    // An output cell opens nothing.
    QTest::keyClick(grid, Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(calendarPopup(), nullptr);

    column->DefW().m_ControlType = 1;
    date->DefW().m_ControlType = 1;
    grid->setEnabled(false);
    grid->ShowCalendar();
    EXPECT_EQ(calendarPopup(), nullptr);
    grid->setEnabled(true);

    grid->SetCurrentCell(rowOf(1), col);
    QTest::keyClick(grid, Qt::Key_D, Qt::AltModifier);
    QFrame* popup = calendarPopup();
    ASSERT_NE(popup, nullptr);
    auto* calendar = popup->findChild<QCalendarWidget*>();
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->selectedDate(), QDate(1999, 12, 31));
    // Over the cell (kept on the screen).
    const QRect cell = grid->visualRect(grid->model()->index(rowOf(1), col));
    const QRect onScreen(grid->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    EXPECT_TRUE(popup->geometry().intersects(onScreen));
    // A chosen date closes the popup.
    QPointer<QFrame> chosen = popup;
    Q_EMIT calendar->activated(QDate(2000, 1, 3));
    QApplication::processEvents();
    EXPECT_TRUE(chosen.isNull() || !chosen->isVisible());

    // The next calendar replaces it; a cell without a valid date starts today.
    for (const char* value : {"", "321399"}) {
        row->SetFieldValue(date, QString::fromLatin1(value), false);
        grid->ShowCalendar();
        ASSERT_NE(calendarPopup(), nullptr) << value;
        EXPECT_EQ(grid->findChildren<QFrame*>(QStringLiteral("xfCalendarPopup"), Qt::FindDirectChildrenOnly).size(),
                  1);
        EXPECT_EQ(calendarPopup()->findChild<QCalendarWidget*>()->selectedDate(), QDate::currentDate()) << value;
    }
    // The value that stands for a blank date gives no date either.
    row->SetFieldValue(date, QStringLiteral("010101"), false);
    grid->ShowCalendar();
    EXPECT_EQ(calendarPopup()->findChild<QCalendarWidget*>()->selectedDate(), QDate(2001, 1, 1));
    column->AddAttribute(std::make_unique<xfAttribute>(2199, QStringLiteral("R(*BLANK '010101')")));
    grid->ShowCalendar();
    EXPECT_EQ(calendarPopup()->findChild<QCalendarWidget*>()->selectedDate(), QDate::currentDate());
}

// Answers 3 with a local file and records the texts given to image cells.
class ReadyImageFetch : public xfCellImageFetch
{
public:
    int FetchImage(xfTimerEventObject* link, QString& localFile) override
    {
        (void)link;
        localFile = QStringLiteral("/tmp/picture.png");
        return 3;
    }
    void SetImageText(xfTimerEventObject* link, const QString& localFile) override
    {
        (void)link;
        texts << localFile;
    }
    QStringList texts;
};

// A field without the date attribute: its shown text split by the desktop's
// date order (day first in Italy).
TEST_F(SubfileViewport, AnInputCellWithoutTheDateAttributeReadsTheDesktopDateOrder)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    const int col = columnOf("CITY");
    ASSERT_GT(col, 0);
    xfSubfileRow* row = model->GetRow(1);
    xfFieldModel* city = row->FindField(QStringLiteral("CITY"));
    ASSERT_NE(city, nullptr);
    model->GetColumnCellField(col - 1)->DefW().m_ControlType = 1;
    city->DefW().m_ControlType = 1;
    row->SetFieldValue(city, QStringLiteral("05.03.24"), false);
    grid->SetCurrentCell(rowOf(2), col);
    grid->ShowCalendar();
    QLocale::setDefault(saved);
    ASSERT_NE(calendarPopup(), nullptr);
    EXPECT_EQ(calendarPopup()->findChild<QCalendarWidget*>()->selectedDate(), QDate(2024, 3, 5));
}

TEST_F(SubfileViewport, TimerEventsOfKindOneWithoutALinkStayOthersAreDone)
{
    xfTimerEvent fetch(1, 0, 0, nullptr, 0, 0, 0);
    xfTimerEvent keepAlive(2, 0, 0, nullptr, 0, 0, 0);
    xfTimerEvent refresh(4, 0, 0, nullptr, 0, 0, 0);
    EXPECT_EQ(grid->TimerEventExecute(&fetch), 0);
    EXPECT_EQ(grid->TimerEventExecute(&keepAlive), 1);
    EXPECT_EQ(grid->TimerEventExecute(&refresh), 1);

    // With a link the event waits until the fetch has the file, which
    // then becomes the cell's text.
    xfTimerEventObject link;
    xfTimerEvent image(1, 3, 2, &link, 0, 0, 0);
    EXPECT_EQ(grid->TimerEventExecute(&image), 0);
    ReadyImageFetch ready;
    xfSetCellImageFetch(&ready);
    EXPECT_EQ(grid->TimerEventExecute(&image), 1);
    xfSetCellImageFetch(nullptr);
    EXPECT_EQ(ready.texts, QStringList{QStringLiteral("/tmp/picture.png")});
}

// Rows 3 and 5 take option 2 and Enter sends them: the simulator answers
// for both customers.
TEST_F(SubfileViewport, AnOptionOnTwoRowsGoesToTheHostWithEnter)
{
    // The subfile's Enter goes to its control record, whose viewport sends
    // the screen.
    ASSERT_NE(model->GetReferenceFormat(), nullptr);
    selectRecords({3, 5});
    EXPECT_EQ(grid->WriteOptionToSelectedRows(QStringLiteral("2")), 2);
    grid->SubmitEnter();
    const int before = count("PROCEED");
    for (int i = 0; i < 100 && count("PROCEED") == before; ++i)
        QTest::qWait(20);
    QTest::qWait(50);
    EXPECT_EQ(count("PROCEED"), before + 1);
    xfQuovane400MessageList* messages = job->GetMessageList();
    ASSERT_NE(messages, nullptr);
    QStringList texts;
    for (int i = 0; i < messages->GetCount(); ++i)
        texts << messages->GetAt(i)->m_text;
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Opzione 2 sul cliente 1008 eseguita."),
                                  QStringLiteral("Opzione 2 sul cliente 1012 eseguita.")}));
}

} // namespace
