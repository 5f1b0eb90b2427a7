// VELK_THREADS sets the threads velk starts with, as `threads N` would; a
// value `threads` refuses is refused and leaves the setting as it was.
#include "shell/cli/threads_environment.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace velk::cli {
namespace {

struct ThreadsVariable {
  explicit ThreadsVariable(const char* value) {
    if (value) {
      ::setenv("VELK_THREADS", value, 1);
    } else {
      ::unsetenv("VELK_THREADS");
    }
  }
  ~ThreadsVariable() { ::unsetenv("VELK_THREADS"); }
};

TEST(ThreadsEnvironment, SetsTheThreadsOrSaysWhyNot) {
  struct Case {
    const char* value;
    unsigned threads;  ///< the setting after, from 3
    bool refused;
  };
  const Case cases[] = {
      {nullptr, 3, false}, {"4", 4, false}, {"0", 0, false},   {"1024", 1024, false},
      {"1025", 3, true},   {"-1", 3, true}, {"2x", 3, true},   {"", 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    const ThreadsVariable variable(c.value);
    Workbench wb;
    wb.training.threads = 3;
    const std::string error = ApplyThreadsFromEnvironment(wb);
    EXPECT_EQ(!error.empty(), c.refused) << error;
    if (c.refused) {
      EXPECT_EQ(error.rfind("VELK_THREADS must be a whole number", 0), 0u) << error;
    }
    EXPECT_EQ(wb.training.threads, c.threads);
  }
}

}  // namespace
}  // namespace velk::cli
