#include "base/loaded_library.h"

#include <gmock/gmock.h>

#include <cstring>

namespace tova::test {
namespace {

using testing::HasSubstr;

#if !defined(_WIN32)

#define TOVA_TEST_FUNCTIONS(X) X(strlen)

struct TestFunctions {
  TOVA_TEST_FUNCTIONS(TOVA_LIBRARY_MEMBER)
};

Result<TestFunctions> find_test_functions(const char* file) {
  TestFunctions functions;
  const LoadedLibrary library = TOVA_TRY(load_library(file, "the C library"));
#define TOVA_TEST_FOUND(name) TOVA_LIBRARY_FIND(library, functions, name);
  TOVA_TEST_FUNCTIONS(TOVA_TEST_FOUND)
#undef TOVA_TEST_FOUND
  return functions;
}

TEST(LoadedLibrary, FillsATableOrSaysWhichLibraryOrFunctionIsMissing) {
  const Result<TestFunctions> found = find_test_functions("libc.so.6");
  ASSERT_TRUE(found) << found.error().message();
  EXPECT_EQ(found->strlen("four"), 4u);

  const Result<TestFunctions> missing = find_test_functions("libtova-nowhere.so.1");
  ASSERT_FALSE(missing);
  EXPECT_THAT(missing.error().message(), HasSubstr("cannot load the C library: "));
  EXPECT_THAT(missing.error().message(), HasSubstr("libtova-nowhere.so.1"));

  const LoadedLibrary c = *load_library("libc.so.6", "the C library");
  const Result<void*> none = find_in_library(c, "tova_nowhere");
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message(), "the C library has no tova_nowhere");
}

#endif

}  // namespace
}  // namespace tova::test
