// Cases that end their process in each way a batch of cases must come
// through: test_batch_test.sh runs them through scripts/test-batch.sh, and
// no other test runs them.
#include <gtest/gtest.h>

#include <cstdlib>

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

TEST(Later, Passes)
{
}
TEST(Later, Skips)
{
    GTEST_SKIP() << "as a case without its device would";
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
