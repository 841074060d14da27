#include "platform/thread.hpp"

#include <gtest/gtest.h>

#include <pthread.h>

namespace quorvant::platform {
namespace {

TEST(SizedThread, RunsItsBodyWithTheStackAndNameItAskedFor) {
    std::size_t stack = 0;
    char name[16] = {};
    auto thread = SizedThread::start("generated-context-thread", 8 * 1024 * 1024, [&] {
        pthread_attr_t attributes;
        pthread_getattr_np(pthread_self(), &attributes);
        pthread_attr_getstacksize(&attributes, &stack);
        pthread_attr_destroy(&attributes);
        pthread_getname_np(pthread_self(), name, sizeof name);
    });
    ASSERT_TRUE(thread);
    thread->join();
    EXPECT_GE(stack, 8u * 1024 * 1024);
    EXPECT_STREQ(name, "generated-conte");
}

TEST(SizedThread, ReportsTheSystemsReasonWhenItCannotStart) {
    // A stack smaller than the system's minimum is refused before any thread exists.
    auto thread = SizedThread::start("tiny", 1, [] {});
    ASSERT_FALSE(thread);
    EXPECT_NE(thread.error().find("os error"), std::string::npos) << thread.error();
}

}  // namespace
}  // namespace quorvant::platform
