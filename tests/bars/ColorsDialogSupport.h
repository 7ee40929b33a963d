#pragma once

// The colour management dialog in tests: a chooser that answers in place of
// the colour dialog, the message boxes kept, and helpers that read the
// level buttons, the wells and the styles folder.

#include "bars/xfColorPages.h"
#include "bars/xfColorPicker.h"
#include "bars/xfColorsDlg.h"
#include "environment/EnvTestSupport.h"
#include "environment/xfDrawingStyle.h"
#include "environment/xfSessionConfig.h"
#include "foundation/xfMessageBoxHook.h"
#include "host/ui/xfMessageBox.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace qv::test {

// Answers the colour wells: records the colour each opened on and gives
// `answer` (or cancels).
class AnsweringChooser : public xfColourChooser
{
public:
    bool ChooseColour(QWidget* parent, quint32& colour) override
    {
        (void)parent;
        asked.push_back(colour);
        if (!accept)
            return false;
        colour = answer;
        return true;
    }
    std::vector<quint32> asked;
    quint32 answer = 0;
    bool accept = true;
};

// The style keys in the order of the dialog's pages.
inline QStringList colourKeys()
{
    QStringList keys{"BTNFACECLR", "BARGRDHCLR", "FKEYBARCLR", "OPTSBARCLR", "CMDBARCLR",
                     "GRIDSTDCLR", "GRIDALTCLR", "GRIDALTGRPCLR", "GRADIENTCLR", "MFRMBKGCLR",
                     "DFTEDTTCLR", "DFTSTCTCLR", "DFTEDTBKGCLR",
                     "REDTCLR", "GREENTCLR", "BLUETCLR", "PINKTCLR", "YELLOWTCLR", "TRQTCLR",
                     "REDBCLR", "GREENBCLR", "BLUEBCLR", "YELLOWBCLR", "PINKBCLR", "TRQBCLR"};
    for (int background = 1; background >= 0; --background)
        for (int r = 0; r < xfDrawingStyle::kCombinations; ++r)
            keys << xfDrawingStyle::CombinationElement(r, background != 0);
    return keys;
}

// A style's colours as the dialog shows them (the window background is the
// bars' face).
inline std::vector<quint32> styleColours(const xfDrawingStyle& style)
{
    std::vector<quint32> out;
    for (const QString& key : colourKeys()) {
        quint32 colour = 0;
        if (key == QLatin1String("BTNFACECLR"))
            colour = style.GetOptionsBarColor();
        else
            EXPECT_TRUE(style.GetHostValue(key, colour)) << key.toStdString();
        out.push_back(colour & 0xFFFFFF);
    }
    return out;
}

// The ids of the 55 wells, in the pages' order.
inline std::vector<int> wellIds()
{
    std::vector<int> ids;
    for (int id = 59098; id <= 59122; ++id)
        ids.push_back(id);
    for (int r = 0; r < 15; ++r)
        ids.push_back(r < 12 ? 59123 + r : 59136 + (r - 12));
    for (int r = 0; r < 15; ++r)
        ids.push_back(59139 + r);
    return ids;
}

// The chooser and the message boxes installed, the demo user's levels, and
// readers of the dialog's controls.
class ColorsDialogHelpers
{
public:
    void setUpDialogs(xf400EnvironmentControl& env)
    {
        xfCurrentSessionConfig() = xfSessionConfig();
        env.SetUser(QStringLiteral("QVDEMO"));
        env.SaveInformationSystem(QStringLiteral("A"), 1);
        xfSetColourChooser(&m_chooser);
        xfSetMessageBoxAnswerer([this](const QString& text, int kind) {
            m_boxes << text;
            return xfHeadlessMessageBoxAnswer(kind);
        });
    }
    void tearDownDialogs()
    {
        xfSetMessageBoxAnswerer([](const QString&, int kind) { return xfHeadlessMessageBoxAnswer(kind); });
        xfSetColourChooser(nullptr);
        xfCurrentSessionConfig() = xfSessionConfig();
    }

    static QPushButton* button(xfColorsDlg& dialog, int id)
    {
        auto* b = qobject_cast<QPushButton*>(xfGetDlgItem(&dialog, id));
        EXPECT_NE(b, nullptr) << id;
        return b;
    }
    static QLineEdit* edit(xfColorsDlg& dialog, int id)
    {
        return qobject_cast<QLineEdit*>(xfGetDlgItem(&dialog, id));
    }
    static xfColorPicker* picker(xfColorsDlg& dialog, int id)
    {
        auto* p = qobject_cast<xfColorPicker*>(xfGetDlgItem(&dialog, id));
        EXPECT_NE(p, nullptr) << id;
        return p;
    }
    static void click(xfColorsDlg& dialog, int id)
    {
        if (QPushButton* b = button(dialog, id))
            QTest::mouseClick(b, Qt::LeftButton);
    }
    // "D", "C", "U" for the selected levels, "-" for the others.
    static QString levels(xfColorsDlg& dialog)
    {
        QString out;
        out += button(dialog, xfColorsDlg::IdDefault)->isChecked() ? QLatin1Char('D') : QLatin1Char('-');
        out += button(dialog, xfColorsDlg::IdCompany)->isChecked() ? QLatin1Char('C') : QLatin1Char('-');
        out += button(dialog, xfColorsDlg::IdUser)->isChecked() ? QLatin1Char('U') : QLatin1Char('-');
        return out;
    }
    static std::vector<quint32> wellColours(xfColorsDlg& dialog)
    {
        std::vector<quint32> out;
        for (int id : wellIds())
            if (xfColorPicker* p = picker(dialog, id))
                out.push_back(p->GetColor());
        return out;
    }
    static QStringList styleFiles()
    {
        return QDir(xfGetEnvironment()->GetStylesDirectory()).entryList(QDir::Files);
    }
    static QString stylePath(const QString& name)
    {
        return QDir(xfGetEnvironment()->GetStylesDirectory()).filePath(name);
    }

    AnsweringChooser m_chooser;
    QStringList m_boxes;
};

class ColorsDialogFixture : public EnvironmentTest, public ColorsDialogHelpers
{
protected:
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        setUpDialogs(*m_env);
    }
    void TearDown() override
    {
        tearDownDialogs();
        EnvironmentTest::TearDown();
    }
};

} // namespace qv::test
