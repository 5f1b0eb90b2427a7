// The exported create entry, reached through dlopen as another program would.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using CreateEntry = int (*)(const char*);

TEST(CreateEntry, LoadsThroughTheUnmangledSymbol) {
  void* library = dlopen(VELK_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  auto entry = reinterpret_cast<CreateEntry>(dlsym(library, "velk_create_instances"));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry(velk::testing::SamplePath("iris").c_str()), 0);
  EXPECT_NE(entry("/nonexistent/folder/iris"), 0);
  EXPECT_NE(entry(nullptr), 0);
  EXPECT_EQ(dlsym(library, "_ZN4velk15CreateInstancesERNS_9WorkbenchERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE"),
            nullptr);
  dlclose(library);
}

// Eight threads load two data sets over and over into the library's one
// table; every call must read its file whole. Under the sanitizer build a
// second load replacing the table mid-read would be a use after free.
TEST(CreateEntry, IsSafeToCallFromEightThreadsAtOnce) {
  void* library = dlopen(VELK_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  auto entry = reinterpret_cast<CreateEntry>(dlsym(library, "velk_create_instances"));
  ASSERT_NE(entry, nullptr);
  const std::string sets[] = {velk::testing::SamplePath("iris"), velk::testing::SamplePath("iris-train")};
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        if (entry(sets[(t + i) % 2].c_str()) != 0) ++failures;
        if (entry("/nonexistent/folder/iris") == 0) ++failures;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  dlclose(library);
}

}  // namespace
