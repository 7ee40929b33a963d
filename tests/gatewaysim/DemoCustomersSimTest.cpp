// The length of the demo's customer list: one fixed sequence, chosen on the
// simulator's command line within the six digits of the customer code.
#include "DemoCustomers.h"
#include "common/SimHarness.h"

#include <gtest/gtest.h>

#include <QProcess>

using namespace simtest;

namespace {

// Checks the demo customer list from two sides: in process, by calling the generator and the count
// setter directly, and from outside, by running the simulator with a --demo-customers value. The
// in-process test compares the longest list with the served one and then tries a refused count.
// The command-line tests let the simulator run to its own exit for refused values and start it
// through SimProcess for accepted ones.
TEST(DemoCustomers, LongerListsKeepTheFirstCustomersAndSixDigitCodes)
{
    const QList<qvsim::DemoCustomer> longest = qvsim::generateDemoCustomers(qvsim::kMaxDemoCustomerCount);
    const QList<qvsim::DemoCustomer>& served = qvsim::demoCustomers();
    // Holds only while nothing in this process has set another count.
    ASSERT_EQ(served.size(), qvsim::kDemoCustomerCount);
    for (qsizetype i = 0; i < served.size(); ++i) {
        EXPECT_EQ(longest[i].code, served[i].code) << i;
        EXPECT_EQ(longest[i].name, served[i].name) << i;
        EXPECT_EQ(longest[i].city, served[i].city) << i;
        EXPECT_EQ(longest[i].balanceCents, served[i].balanceCents) << i;
        EXPECT_EQ(longest[i].lastOrder, served[i].lastOrder) << i;
    }
    // The codes rise strictly, as the loop below checks, so bounding the last one bounds the whole
    // list.
    EXPECT_LE(longest.last().code, 999999);
    for (qsizetype i = 1; i < longest.size(); ++i)
        ASSERT_LT(longest[i - 1].code, longest[i].code) << i; // codes stay unique

    QString error;
    EXPECT_FALSE(qvsim::setDemoCustomerCount(0, &error));
    EXPECT_FALSE(error.isEmpty());
    // A refused count must leave the served list at its former length.
    EXPECT_EQ(qvsim::demoCustomers().size(), qvsim::kDemoCustomerCount);
}

TEST(DemoCustomersCommandLine, RefusesCountsOutsideTheRange)
{
    // The neighbours of both limits, then a negative number, a word and a fraction, which must not
    // be read as 1.
    for (const char* value : {"0", "300001", "-1", "many", "1.5"}) {
        QProcess p;
        p.start(simulatorPath(), {QStringLiteral("--data"), makeDataFolder(), QStringLiteral("--demo-customers"),
                                  QString::fromLatin1(value)});
        ASSERT_TRUE(p.waitForFinished(10000)) << value;
        EXPECT_NE(p.exitCode(), 0) << value;
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty()) << value;
        EXPECT_TRUE(p.readAllStandardError().contains("from 1 to 300000")) << value;
    }
    // The option without its value is an error too, not a request for the default count.
    QProcess missing;
    missing.start(simulatorPath(), {QStringLiteral("--demo-customers")});
    ASSERT_TRUE(missing.waitForFinished(10000));
    EXPECT_NE(missing.exitCode(), 0);

    QProcess help;
    help.start(simulatorPath(), {QStringLiteral("--help")});
    ASSERT_TRUE(help.waitForFinished(10000));
    EXPECT_TRUE(help.readAllStandardOutput().contains("--demo-customers N"));
}

TEST(DemoCustomersCommandLine, TheLimitsAreAccepted)
{
    for (const char* value : {"1", "300000"}) {
        SimProcess sim;
        QString error;
        EXPECT_TRUE(sim.start({QStringLiteral("--data"), makeDataFolder(), QStringLiteral("--demo-customers"),
                               QString::fromLatin1(value)},
                              &error))
            << value << ": " << error.toStdString();
    }
}

} // namespace
