// Cases that end their process in each way a batch of cases must come
// through: test_batch_test.sh runs them through scripts/test-batch.sh, and
// no other test runs them.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

// With BATCH_FIXTURE_SKIP_ALL set, the global set-up skips, and GoogleTest
// closes its run without starting a case (and says they passed).
class SkipsAll : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (std::getenv("BATCH_FIXTURE_SKIP_ALL"))
            GTEST_SKIP() << "as a global set-up without its device would";
    }
};
const auto* const kSkipsAll = ::testing::AddGlobalTestEnvironment(new SkipsAll);

TEST(Crash, BeforeIt)
{
}
TEST(Crash, Aborts)
{
    std::abort();
}
TEST(Crash, AfterIt)
{
}

// GoogleTest runs the suites in the order they stand here, whatever the
// filter's order.
TEST(Ends, Exits)
{
    std::exit(0);
}
// The status ctest reads as a skipped test.
TEST(Ends, ExitsWithTheSkipStatus)
{
    std::exit(77);
}

TEST(Later, Passes)
{
}
TEST(Later, Skips)
{
    GTEST_SKIP() << "as a case without its device would";
}

TEST(Hangs, BeforeIt)
{
}
TEST(Hangs, Forever)
{
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}
TEST(Hangs, AfterIt)
{
}

TEST(Skip, One)
{
    GTEST_SKIP();
}
TEST(Skip, Two)
{
    GTEST_SKIP();
}

TEST(Fails, One)
{
    ADD_FAILURE() << "an ordinary failure";
}

// The process ends after its cases, as a leak found at its exit ends it.
TEST(AtExit, Aborts)
{
    std::atexit([] { std::abort(); });
}
TEST(AtExit, ExitsWithTheSkipStatus)
{
    std::atexit([] { std::_Exit(77); });
}

class SetUpDies : public ::testing::Test {
protected:
    static void SetUpTestSuite() { std::abort(); }
};
TEST_F(SetUpDies, First)
{
}
TEST_F(SetUpDies, Second)
{
}
