// A model and its schema as one pair: the schema names the model it was
// saved with, a pair of different saves is refused naming both files, and a
// schema that cannot be written leaves the earlier pair.
#include "store/model_and_schema.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "store/named_instances.h"
#include "store/schema_file.h"
#include "store/settings.h"
#include "tests/support/test_support.h"

namespace velk {
namespace {

using velk::testing::FileExists;
using velk::testing::ReadFile;
using velk::testing::RecordingNotices;
using velk::testing::TempDir;
using velk::testing::WriteFile;

// A table of `rows` rows read from a small CSV file (relation `name`).
void NamedTable(Workbench& wb, const TempDir& dir, const std::string& name, int rows) {
  // Row r holds r, r*r modulo 7, and the class y for even r or x for odd: row 3 is "3,2,x". The
  // tests choose different row counts so that NumInstances tells which table was loaded. A failed
  // ASSERT in here leaves only this helper, not the calling test.
  std::string text = "a,b,class\n";
  for (int r = 0; r < rows; ++r) text += std::to_string(r) + "," + std::to_string(r * r % 7) + (r % 2 ? ",x\n" : ",y\n");
  const std::string path = dir.File(name + ".csv");
  WriteFile(path, text);
  ASSERT_TRUE(CreateNamedInstances(wb, path).ok());
  wb.settings.LEARN_MODE = LearnMode::Velk2;
}

TEST(ModelAndSchema, SavedTogetherLoadTogether) {
  TempDir dir;
  Workbench wb;
  NamedTable(wb, dir, "small", 6);
  const std::string base = dir.File("m");
  ASSERT_TRUE(SaveModelAndSchema(wb, base).ok());
  const std::string schema = ReadFile(base + ".schema");
  // rfind limited to position 0 tests that the text starts with this line.
  EXPECT_EQ(schema.rfind("velkarion schema 1\n", 0), 0u);
  // The model line records the byte size of the .sav file, followed by a further field, so the
  // expected size is taken from the file as written.
  EXPECT_NE(schema.find("\nmodel fnv1a64 " + std::to_string(ReadFile(base + ".sav").size()) + " "), std::string::npos)
      << schema;
  Workbench later;
  ASSERT_TRUE(LoadModelAndSchema(later, base).ok());
  ASSERT_TRUE(later.named.schema.has_value());
  EXPECT_EQ(*later.named.schema, *wb.named.schema);
  EXPECT_EQ(later.table.NumInstances, 6u);
  // A schema of an earlier version, without the model line, is read as before.
  WriteFile(base + ".schema", schema.substr(0, schema.find("model fnv1a64")));
  Workbench old;
  ASSERT_TRUE(LoadModelAndSchema(old, base).ok());
  EXPECT_TRUE(old.named.schema.has_value());
}

TEST(ModelAndSchema, RefusesAPairOfDifferentSavesNamingBothFiles) {
  TempDir dir;
  Workbench a, b;
  NamedTable(a, dir, "a", 6);
  NamedTable(b, dir, "b", 9);
  ASSERT_TRUE(SaveModelAndSchema(a, dir.File("a")).ok());
  ASSERT_TRUE(SaveModelAndSchema(b, dir.File("b")).ok());
  struct Case {
    const char* name;
    std::string model;
    std::string schema;
  };
  const std::string savedA = ReadFile(dir.File("a.sav"));
  // The edited model loses its last two bytes and gains two others, so its size still agrees with
  // the schema's model line and only the checksum can tell. This needs a saved model that does not
  // already end in "1\n", or the edit would change nothing.
  const Case cases[] = {
      {"schema_of_another_save", savedA, ReadFile(dir.File("b.schema"))},
      {"model_of_another_save", ReadFile(dir.File("b.sav")), ReadFile(dir.File("a.schema"))},
      {"model_edited", savedA.substr(0, savedA.size() - 2) + "1\n", ReadFile(dir.File("a.schema"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string base = dir.File(c.name);
    WriteFile(base + ".sav", c.model);
    WriteFile(base + ".schema", c.schema);
    Workbench wb;
    // Gives the workbench a table and schema of its own before the load, so the checks below can
    // show that a refusal replaces neither.
    NamedTable(wb, dir, "kept", 3);
    const DataSchema before = *wb.named.schema;
    const Status status = LoadModelAndSchema(wb, base);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.message().text, "The model file \"" + base + ".sav\" and the schema file \"" + base +
                                         ".schema\" do not belong together: the schema was saved with another "
                                         "model. Save the model again, or remove the schema file to load the model "
                                         "without its names.");
    EXPECT_EQ(wb.table.NumInstances, 3u);
    EXPECT_EQ(*wb.named.schema, before);
    // The schema's own reader refuses the pair too.
    Workbench other;
    ASSERT_TRUE(LoadModelAndSchema(other, dir.File("a")).ok());
    // In the last two cases the schema comes from the same save as the model already in this
    // workbench, so the refusal has to come from the .sav file beside the schema.
    EXPECT_FALSE(LoadSchemaBeside(other, base).ok());
  }
}

TEST(ModelAndSchema, ASchemaThatCannotBeWrittenKeepsTheEarlierPair) {
  TempDir dir;
  Workbench first, second;
  NamedTable(first, dir, "first", 4);
  NamedTable(second, dir, "second", 8);
  struct Case {
    const char* name;
    std::string base;
    // Puts something in the way of the schema file; null where the name alone makes the write
    // fail.
    void (*block)(const std::string& schemaFile);
  };
  // 249 characters and ".sav" make 253 bytes, within the limit; with ".schema" they make 256, one
  // too many.
  const Case cases[] = {
      {"fifo", dir.File("fifo"), [](const std::string& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }},
      {"folder", dir.File("folder"), [](const std::string& f) { std::filesystem::create_directory(f); }},
      // The model's name fits the system's limit of 255 bytes; the schema's does not.
      {"name_too_long", dir.File(std::string(249, 'n')), nullptr},
  };
  // A set, because directory iteration has no fixed order and the listings before and after are
  // compared whole.
  auto names = [&] {
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) found.insert(entry.path().filename());
    return found;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string earlier;
    if (c.block) {
      ASSERT_TRUE(SaveModelAndSchema(first, c.base).ok());
      earlier = ReadFile(c.base + ".sav");
      // Must go first, since neither a FIFO nor a folder can be created where a file already
      // stands.
      std::filesystem::remove(c.base + ".schema");
      c.block(c.base + ".schema");
    }
    // Taken after the obstacle is in place, so that it belongs to the expected listing.
    const std::set<std::string> before = names();
    EXPECT_FALSE(SaveModelAndSchema(second, c.base).ok());
    // The earlier model (or none), and no temporary left.
    if (c.block) {
      // Byte for byte the model of the first workbench: the failed save must not leave the new
      // model in place without its schema.
      EXPECT_EQ(ReadFile(c.base + ".sav"), earlier);
    } else {
      EXPECT_FALSE(FileExists(c.base + ".sav"));
    }
    EXPECT_EQ(names(), before);
  }
}

TEST(ModelAndSchema, ConcurrentSavesOfOneBaseNeverLoadAMismatchedPair) {
  TempDir dir;
  Workbench a, b;
  NamedTable(a, dir, "a", 5);
  NamedTable(b, dir, "b", 11);
  const std::string base = dir.File("shared");
  int refused = 0;
  for (int trial = 0; trial < 40; ++trial) {
    // The results are ignored on purpose, since the test judges only what can be loaded
    // afterwards. Each thread saves its own workbench, so the base name is all they share.
    std::thread one([&] { (void)SaveModelAndSchema(a, base); });
    std::thread two([&] { (void)SaveModelAndSchema(b, base); });
    one.join();
    two.join();
    Workbench loaded;
    const Status status = LoadModelAndSchema(loaded, base);
    // Being refused is an allowed outcome; loading one save's model with the other's schema is
    // not.
    if (!status.ok()) {
      ++refused;
      continue;
    }
    ASSERT_TRUE(loaded.named.schema.has_value());
    // The relation names the data set the model came from.
    const bool isA = loaded.named.schema->relation == "a";
    // The relation comes from the schema and the row count from the model, so 5 rows under "b" or
    // 11 under "a" would reveal a mixed pair.
    EXPECT_EQ(loaded.table.NumInstances, isA ? 5u : 11u) << "trial " << trial;
  }
  // Goes into the test report only and does not decide the result.
  RecordProperty("refused", refused);
}

TEST(ModelAndSchema, ASaveWithoutSchemaRemovesTheEarlierOne) {
  TempDir dir;
  Workbench wb;
  NamedTable(wb, dir, "small", 4);
  const std::string base = dir.File("m");
  ASSERT_TRUE(SaveModelAndSchema(wb, base).ok());
  wb.named.schema.reset();
  ASSERT_TRUE(SaveModelAndSchema(wb, base).ok());
  // The table has not changed between the saves, so a leftover schema could still seem to fit; its
  // absence is therefore checked directly.
  EXPECT_FALSE(FileExists(base + ".schema"));
  Workbench later;
  ASSERT_TRUE(LoadModelAndSchema(later, base).ok());
  EXPECT_FALSE(later.named.schema.has_value());
}

TEST(ModelAndSchema, ASchemaThatDoesNotFitIsANotice) {
  TempDir dir;
  Workbench wb;
  NamedTable(wb, dir, "small", 4);
  const std::string base = dir.File("m");
  ASSERT_TRUE(SaveModelAndSchema(wb, base).ok());
  // Without a model line the check for a mismatched pair does not apply. The schema names no
  // columns either, so it cannot describe the table, and the model loads without names.
  WriteFile(base + ".schema", "velkarion schema 1\nrelation \"r\"\n");
  Workbench later;
  RecordingNotices notices;
  // Set before the load, so that the notice it raises is recorded.
  later.SetNoticeSink(&notices);
  ASSERT_TRUE(LoadModelAndSchema(later, base).ok());
  EXPECT_FALSE(later.named.schema.has_value());
  ASSERT_EQ(notices.notices.size(), 1u);
}

}  // namespace
}  // namespace velk
