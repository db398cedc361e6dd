/*
 * Loads a table of functions from a shared library by name, and checks the error text when the
 * library or one function is missing. One list macro feeds both the table's members and its
 * finders, so the two cannot drift apart.
 */
#include "base/loaded_library.h"

#include <gmock/gmock.h>

#include <cstring>

namespace tova::test {
namespace {

using testing::HasSubstr;

#if !defined(_WIN32)

// Each X(name) becomes a member of TestFunctions and a name for the finders to look up.
#define TOVA_TEST_FUNCTIONS(X) X(strlen)

struct TestFunctions {
  TOVA_TEST_FUNCTIONS(TOVA_LIBRARY_MEMBER)
};

TOVA_LIBRARY_FINDER(find_in_c, TestFunctions, TOVA_TEST_FUNCTIONS, "libc.so.6", "the C library")
TOVA_LIBRARY_FINDER(find_nowhere, TestFunctions, TOVA_TEST_FUNCTIONS, "libtova-nowhere.so.1",
                    "the library of nowhere")

TEST(LoadedLibrary, FillsATableOrSaysWhichLibraryOrFunctionIsMissing) {
  const auto& found = loaded_table<find_in_c>();
  ASSERT_TRUE(found.loaded) << found.loaded.error().message();
  EXPECT_EQ(found.functions.strlen("four"), 4u);
  // The same address twice: later calls share one table.
  EXPECT_EQ(&loaded_table<find_in_c>(), &found);

  const Result<const TestFunctions*> missing = loaded_table<find_nowhere>().table();
  ASSERT_FALSE(missing);
  EXPECT_THAT(missing.error().message(), HasSubstr("cannot load the library of nowhere: "));
  EXPECT_THAT(missing.error().message(), HasSubstr("libtova-nowhere.so.1"));

  const LoadedLibrary c = *load_library("libc.so.6", "the C library");
  const Result<void*> none = find_in_library(c, "tova_nowhere");
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message(), "the C library has no tova_nowhere");
}

#endif

}  // namespace
}  // namespace tova::test
