// Files a test writes again and again: the first write at once, then only the
// last one, at the flush; failures come back where they happen.
#include "store/latest_writes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace velk {
namespace {

TEST(LatestWrites, WritesTheFirstAtOnceAndOnlyTheLastAtTheFlush) {
  LatestWrites latest;
  std::vector<std::string> written;
  const auto put = [&](const std::string& target, const std::string& text) {
    return latest.Put(target, [&written, target, text] {
      written.push_back(target + ":" + text);
      return Status::Ok();
    });
  };
  ASSERT_TRUE(put("a", "1").ok());
  ASSERT_TRUE(put("b", "1").ok());
  ASSERT_TRUE(put("a", "2").ok());
  ASSERT_TRUE(put("a", "3").ok());
  EXPECT_EQ(written, (std::vector<std::string>{"a:1", "b:1"}));
  ASSERT_TRUE(latest.Flush().ok());
  EXPECT_EQ(written, (std::vector<std::string>{"a:1", "b:1", "a:3"}));
  ASSERT_TRUE(latest.Flush().ok());  // nothing kept is written twice
  EXPECT_EQ(written.size(), 3u);
}

// Flushed one after another and side by side (each write on a thread of its
// own): every kept write runs, and the failure of the first target is the
// result.
TEST(LatestWrites, AFailedFirstWriteIsReportedAtOnceAndAFailedFlushAfterTheOthersRan) {
  const ForEachIndex threads = [](std::size_t count, const std::function<void(std::size_t)>& body) {
    std::vector<std::thread> running;
    for (std::size_t k = 0; k < count; ++k) running.emplace_back(body, k);
    for (std::thread& t : running) t.join();
  };
  for (const ForEachIndex& each : {ForEachIndex{}, threads}) {
    LatestWrites latest;
    std::atomic<int> runs{0};
    const Status first = latest.Put("a", [] { return Status::Fail("Can not write a."); });
    ASSERT_FALSE(first.ok());
    EXPECT_EQ(first.message().text, "Can not write a.");
    ASSERT_TRUE(latest.Put("a", [] { return Status::Fail("Can not write a again."); }).ok());
    for (const char* target : {"b", "c", "b", "c"}) {
      ASSERT_TRUE(latest.Put(target, [&runs] { return ++runs, Status::Ok(); }).ok());
    }
    ASSERT_TRUE(latest.Put("d", [] { return Status::Ok(); }).ok());
    ASSERT_TRUE(latest.Put("d", [] { return Status::Fail("Can not write d."); }).ok());
    const Status flushed = latest.Flush(each);
    ASSERT_FALSE(flushed.ok());
    EXPECT_EQ(flushed.message().text, "Can not write a again.");
    EXPECT_EQ(runs.load(), 4);
  }
}

}  // namespace
}  // namespace velk
