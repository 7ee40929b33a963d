// The tip of a column heading of the customer list, its headings rewritten
// with markup by the host (a copy of the simulator's demo data): hovering
// shows each heading as plain text, exactly as the host wrote it; no link,
// no picture.
#include "SubfileGridDemoSupport.h"

#include "foundation/xfHostInputLimits.h"

#include <QHelpEvent>
#include <QLabel>
#include <QTableView>
#include <QTextDocument>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace qv::test;

namespace {

const QString kLink = QStringLiteral("<a href=\"file:///x\">Dettagli</a>");

// The hostile headings, by field of the list's subfile record.
const std::pair<const char*, QString>& heading(int i)
{
    static const std::pair<const char*, QString> headings[] = {
        {"OPT", QStringLiteral("<img src=\"/dev/zero\">")},
        {"CODE", kLink},
        {"NAME", QStringLiteral("Ragione <b>sociale</b>")},
        {"CITY", QStringLiteral("<img src=\"/etc/hostname\">")},
        {"BAL", QStringLiteral("&lt;")},
        // Longer than a tip shows: cut for showing.
        {"DATE", QStringLiteral("Ultimo ").repeated(700) + kLink},
    };
    return headings[i];
}
constexpr int kHeadings = 6;

// The label of the tip shown now.
QLabel* shownTip()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel") && w->isVisible())
            return qobject_cast<QLabel*>(w);
    return nullptr;
}

// What `label` shows, as plain text.
QString shownText(const QLabel& label)
{
    const bool rich = label.textFormat() == Qt::RichText
                      || (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
    if (!rich)
        return label.text();
    QTextDocument doc;
    doc.setHtml(label.text());
    return doc.toPlainText();
}

class SubfileHeaderTipHostText : public CustomerListGridTest
{
protected:
    void SetUp() override
    {
        m_simArguments = {QStringLiteral("--data"), demoDataCopy(QStringLiteral("CUSTLIST"), [](QByteArray& xml) {
                              for (int i = 0; i < kHeadings; ++i) {
                                  const QByteArray field = QByteArray("XFFLDN=\"QVCUSTSFL") + heading(i).first + "\" XFDESC=\"";
                                  const qsizetype at = xml.indexOf(field);
                                  ASSERT_GE(at, 0) << heading(i).first;
                                  const qsizetype from = at + field.size();
                                  xml.replace(from, xml.indexOf('"', from) - from,
                                              heading(i).second.toHtmlEscaped().toUtf8());
                              }
                          })};
        CustomerListGridTest::SetUp();
    }
};

TEST_F(SubfileHeaderTipHostText, EachHeadingTipShowsTheHostTextAsPlainText)
{
    QTableView* band = grid->FrozenTopView();
    ASSERT_NE(band, nullptr);
    for (int i = 0; i < kHeadings; ++i) {
        const auto& [name, text] = heading(i);
        SCOPED_TRACE(name);
        const int col = columnOf(name);
        ASSERT_GT(col, 0);
        // "//" breaks a heading's lines; the tip shows a space there.
        const QString expected = xfCutHostTextForShow(QString(text).replace(QLatin1String("//"), QLatin1String(" ")));
        for (int row = 0; row < 2; ++row) {
            const QPoint pointer = band->visualRect(grid->Model().index(row, col)).center();
            QHelpEvent hover(QEvent::ToolTip, pointer, band->viewport()->mapToGlobal(pointer));
            QApplication::sendEvent(band->viewport(), &hover);
            QApplication::processEvents();
            QLabel* tip = shownTip();
            ASSERT_NE(tip, nullptr) << "no tip in header row " << row;
            EXPECT_FALSE(tip->openExternalLinks());
            EXPECT_EQ(shownText(*tip), expected) << "header row " << row;
            EXPECT_FALSE(tip->text().contains(QLatin1String("<img"))) << "markup reaches the tip";
            EXPECT_FALSE(tip->text().contains(QLatin1String("<a "))) << "markup reaches the tip";
            (void)tip->grab(); // painting reads no file and loads no picture
            QToolTip::hideText();
        }
    }
}

} // namespace
