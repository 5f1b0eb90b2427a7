// The exported create entry, reached through dlopen as another program would.
#include <dlfcn.h>
#include <gtest/gtest.h>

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

}  // namespace
