// The frame's typed command against the gateway simulator: the program
// launcher starts the typed program as a new session document.
#include "ShellSimSupport.h"

#include "shell/xfMainFrameCommands.h"

using namespace qv::test;

namespace {

using MainFrameCommandsSim = ShellSimTest;

TEST_F(MainFrameCommandsSim, TypedCommandOpensASessionDocument)
{
    xfMainFrameCommands* commands = xfGetMainFrameCommands(*frame);
    ASSERT_NE(commands, nullptr);
    const int before = count("START");
    ASSERT_TRUE(commands->RunTypedCommand(QStringLiteral(" demomenu ")));
    settle();
    EXPECT_EQ(count("START"), before + 1);
    // The launcher ran the demo program: its job goes on in a tab.
    EXPECT_EQ(tabs().size(), 1);
    EXPECT_EQ(sessions()->GetDocumentCount(), 1);
    EXPECT_TRUE(boxes.empty());
    // It is the first recent program now.
    QStringList recent;
    m_env->LoadRecentPrograms(recent);
    ASSERT_FALSE(recent.isEmpty());
    EXPECT_EQ(recent.first(), QStringLiteral("DEMOMENU"));
}

} // namespace
