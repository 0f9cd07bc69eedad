/*
 * Tests the preference stores, which keep int, float and string values under string keys in
 * memory, in a checksummed JSON file, or behind a wrapper that calls back after writes. One
 * parameterised suite runs the same checks over four store set-ups; further suites cover the
 * callback's timing, the file's format, damaged files and failed writes. The file tests share a
 * temporary folder and a list of collected warnings, and usually write through one store, then
 * open another on the same path to see what reached the disk. The last suite kills a separate
 * writer process again and again and reloads its file after each kill.
 */
#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <ostream>
#include <random>
#include <regex>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/prefs/ObservedPrefStore.h"
#include "engine/prefs/PrefStore.h"

#ifndef GREASEPAINT_PREF_WRITER
#error "GREASEPAINT_PREF_WRITER must name the pref_writer helper binary"
#endif

namespace engine {
namespace {

namespace fs = std::filesystem;

// Comparing representations tells -0.0f (0x80000000) from 0.0f (0x00000000), which == treats as
// equal.
std::uint32_t Bits(float value) {
  return std::bit_cast<std::uint32_t>(value);
}

// A file that cannot be opened reads as an empty string, so it is the caller's comparison with the
// expected bytes that notices it.
std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ASSERT_TRUE needs a function returning void. When it fails it leaves only this helper, and the
// calling test runs on.
void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
  ASSERT_TRUE(out.good()) << file;
}

// A fresh folder per test, deleted afterwards.
class TempFolder {
 public:
  TempFolder() {
    // mkdtemp overwrites the trailing XXXXXX in place, so it needs a writable buffer, and path_
    // can be taken only after the call.
    std::string pattern = (fs::temp_directory_path() / "greasepaint-prefs-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    // A test may have taken write permission from the folder, which would stop remove_all from
    // deleting its entries, so the owner's rights come back first. The error_code overloads keep
    // both calls from throwing file system errors out of the destructor.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
  }
  // A copy would be a second owner: the first one destroyed would delete the folder under the
  // other.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Names in `folder` that start with `prefix`.
std::vector<fs::path> FilesStartingWith(const fs::path& folder, const std::string& prefix) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    // rfind with start position 0 can match only at the very beginning, which makes this a
    // starts-with test. The order of the entries is unspecified, so callers must not rely on it.
    if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
  }
  return found;
}

// Puts a matching checksum in front of any body, so a load that fails on the result fails because
// of the body or the version, not the checksum. The body must include its own final newline, as
// the checksum covers it.
std::string WithHeader(const std::string& body, int version = 1) {
  // Eight hex digits, padded with zeros, and the terminating NUL.
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(FilePrefStore::Checksum(body)));
  return "greasepaint-prefs " + std::to_string(version) + " " + crc + "\n" + body;
}

// ---------------------------------------------------------------------------------------------
// Behaviour every PrefStore shares.

struct StoreKind {
  const char* name;
  // The folder is for the kinds that keep a file; the in-memory kinds ignore it.
  std::function<std::unique_ptr<PrefStore>(const fs::path& folder)> open;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in StoreKind's namespace.
// Without it, failure messages would show the parameter as raw bytes.
void PrintTo(const StoreKind& kind, std::ostream* out) {
  *out << kind.name;
}

// The folder belongs to the fixture and the stores are locals of the test body, so a file store is
// destroyed while its folder still exists.
class PrefStoreContractTest : public testing::TestWithParam<StoreKind> {
 protected:
  std::unique_ptr<PrefStore> Open() { return GetParam().open(folder_.path()); }

  TempFolder folder_;
};

TEST_P(PrefStoreContractTest, AbsentKeysReadAsEmptyValues) {
  const auto store = Open();
  EXPECT_FALSE(store->HasKey("volume"));
  EXPECT_EQ(store->GetInt("volume"), 0);
  // Compared as bits so that an absent float must be +0.0f; -0.0f would fail here.
  EXPECT_EQ(Bits(store->GetFloat("volume")), Bits(0.0f));
  EXPECT_EQ(store->GetString("volume"), "");
}

TEST_P(PrefStoreContractTest, EachKeyReadsBackOnlyAsTheTypeItWasSetWith) {
  const auto store = Open();
  store->SetInt("slot", -4);
  store->SetFloat("gamma", 2.2f);
  store->SetString("language", "fr");

  EXPECT_EQ(store->GetInt("slot"), -4);
  // Reading with another type gives that type's empty value and never converts: the int -4 does
  // not come back as -4.0f or "-4".
  EXPECT_EQ(store->GetFloat("slot"), 0.0f);
  EXPECT_EQ(store->GetString("slot"), "");

  EXPECT_EQ(store->GetFloat("gamma"), 2.2f);
  EXPECT_EQ(store->GetInt("gamma"), 0);
  EXPECT_EQ(store->GetString("gamma"), "");

  EXPECT_EQ(store->GetString("language"), "fr");
  EXPECT_EQ(store->GetInt("language"), 0);
  EXPECT_EQ(store->GetFloat("language"), 0.0f);

  EXPECT_TRUE(store->HasKey("slot"));
  EXPECT_TRUE(store->HasKey("gamma"));
  EXPECT_TRUE(store->HasKey("language"));
}

TEST_P(PrefStoreContractTest, SettingAKeyWithAnotherTypeReplacesTheOldValue) {
  // Each setter stores a non-empty value; each check tells whether a key reads back as it.
  struct Kind {
    const char* name;
    std::function<void(PrefStore&, const std::string&)> set;
    std::function<bool(const PrefStore&, const std::string&)> readsBack;
  };
  const std::vector<Kind> kinds = {
      {"int", [](PrefStore& s, const std::string& k) { s.SetInt(k, 7); },
       [](const PrefStore& s, const std::string& k) { return s.GetInt(k) == 7; }},
      {"float", [](PrefStore& s, const std::string& k) { s.SetFloat(k, 0.5f); },
       [](const PrefStore& s, const std::string& k) { return s.GetFloat(k) == 0.5f; }},
      {"string", [](PrefStore& s, const std::string& k) { s.SetString(k, "on"); },
       [](const PrefStore& s, const std::string& k) { return s.GetString(k) == "on"; }},
  };
  const auto store = Open();
  // Three kinds give six ordered pairs. Each pair has its own key, such as "int->float", so no
  // pair sees what another left behind. A kind paired with itself is skipped because its value
  // would rightly still read back.
  for (const Kind& first : kinds) {
    for (const Kind& second : kinds) {
      if (&first == &second) continue;
      const std::string key = std::string(first.name) + "->" + second.name;
      SCOPED_TRACE(key);
      first.set(*store, key);
      second.set(*store, key);
      EXPECT_TRUE(second.readsBack(*store, key));
      // This can tell the old value is gone only because each stored value is non-empty; a stored
      // 0 or "" would look the same as an absent one.
      EXPECT_FALSE(first.readsBack(*store, key));
    }
  }
}

TEST_P(PrefStoreContractTest, InvalidUtf8IsStoredWithReplacementCharacters) {
  const auto store = Open();
  // The byte C0 never occurs in valid UTF-8, so the key itself needs replacing too.
  const std::string badKey = "name\xC0";
  store->SetString(badKey, "Bo\xFF\xFEzo");
  EXPECT_TRUE(store->HasKey(badKey));
  // EF BF BD is U+FFFD in UTF-8. Each bad byte gets one of its own, so FF FE turns into two.
  EXPECT_EQ(store->GetString(badKey), "Bo\xEF\xBF\xBD\xEF\xBF\xBDzo");
  // The key passes through the same replacement when it is set and when it is looked up, so the
  // raw and the cleaned spelling reach the same entry.
  EXPECT_EQ(store->GetString("name\xEF\xBF\xBD"), store->GetString(badKey));
}

// The file stores turn any warning into a test failure. The shared tests never call Flush, so the
// FileOnFlush kind also proves that values still waiting to be written can be read back.
INSTANTIATE_TEST_SUITE_P(
    AllStores, PrefStoreContractTest,
    testing::Values(StoreKind{"Memory",
                              [](const fs::path&) { return std::make_unique<MemoryPrefStore>(); }},
                    StoreKind{"File",
                              [](const fs::path& folder) {
                                return std::make_unique<FilePrefStore>(
                                    folder / "prefs.json", [](const std::string& line) {
                                      ADD_FAILURE() << "unexpected warning: " << line;
                                    });
                              }},
                    StoreKind{"FileOnFlush",
                              [](const fs::path& folder) {
                                return std::make_unique<FilePrefStore>(
                                    folder / "prefs.json",
                                    [](const std::string& line) {
                                      ADD_FAILURE() << "unexpected warning: " << line;
                                    },
                                    FilePrefStore::Writes::OnFlush);
                              }},
                    StoreKind{"Observed",
                              [](const fs::path&) {
                                return std::make_unique<ObservedPrefStore>(
                                    std::make_unique<MemoryPrefStore>(), [] {});
                              }}),
    [](const testing::TestParamInfo<StoreKind>& kind) { return std::string(kind.param.name); });

// The call after each write comes once the value is stored, so what it starts (a page's copy to
// the browser's storage) takes the new value; reads call nothing.
TEST(ObservedPrefStoreTest, EveryWriteIsFollowedByOneCallThatSeesTheNewValue) {
  std::vector<std::string> seen;
  // The callback has to exist before the store it reads from, so it goes through this pointer,
  // which is set right after construction. It must not run before that.
  ObservedPrefStore* observed = nullptr;
  auto store = std::make_unique<ObservedPrefStore>(std::make_unique<MemoryPrefStore>(), [&] {
    seen.push_back(std::to_string(observed->GetInt("Level")) + "/" + observed->GetString("Name") +
                   "/" + std::to_string(observed->GetFloat("Volume")));
  });
  observed = store.get();
  store->SetInt("Level", 3);
  store->SetString("Name", "kid");
  store->SetFloat("Volume", 0.5f);
  (void)store->GetInt("Level");
  (void)store->HasKey("Name");
  // Unset values show as empty text and 0.000000, so each entry tells which writes were visible at
  // that call. Exactly three entries also means that the two reads above added none.
  EXPECT_EQ(seen, (std::vector<std::string>{"3//0.000000", "3/kid/0.000000", "3/kid/0.500000"}));
}

// Over a store that holds its writes for Flush, the call follows the write itself: one call per
// Flush that wrote, when the file on disk already holds every change before it.
TEST(ObservedPrefStoreTest, OverAStoreWritingOnFlushEachFlushThatWroteIsFollowedByOneCall) {
  TempFolder folder;
  const fs::path file = folder.path() / "prefs.json";
  std::vector<std::string> onDisk;
  ObservedPrefStore store(
      std::make_unique<FilePrefStore>(file, nullptr, FilePrefStore::Writes::OnFlush), [&] {
        // A second store on the same path sees only what is on disk, not the values the first one
        // holds in memory.
        const FilePrefStore read(file, nullptr);
        onDisk.push_back(std::to_string(read.GetInt("Level")) + "/" + read.GetString("Name"));
      });
  store.SetInt("Level", 3);
  store.SetString("Name", "kid");
  EXPECT_TRUE(store.writePending());
  EXPECT_TRUE(onDisk.empty());
  EXPECT_TRUE(store.Flush());
  EXPECT_FALSE(store.Flush());  // nothing new: no write, no call
  store.SetInt("Level", 4);
  EXPECT_TRUE(store.Flush());
  // The first entry holds both sets made before the flush. The second still has the name, because
  // a flush writes the whole set of values and not just the changed one.
  EXPECT_EQ(onDisk, (std::vector<std::string>{"3/kid", "4/kid"}));
}

// ---------------------------------------------------------------------------------------------
// FilePrefStore on disk.

class FilePrefStoreTest : public testing::Test {
 protected:
  fs::path File() const { return folder_.path() / "prefs.json"; }

  // Warnings from each store opened here pile up in one list, so a test that counts them per case
  // must clear it first. The callback keeps `this`, so no store may outlive the fixture.
  std::unique_ptr<FilePrefStore> Open(const fs::path& file) {
    return std::make_unique<FilePrefStore>(
        file, [this](const std::string& line) { warnings_.push_back(line); });
  }
  std::unique_ptr<FilePrefStore> Open() { return Open(File()); }

  // The bytes a real store writes for a few settings.
  std::string ValidFileBytes() {
    // Uses a folder of its own, leaving folder_ untouched. The bytes can be read while the store
    // is still open because in the default mode each Set has written the file before it returns.
    TempFolder other;
    FilePrefStore store(other.path() / "prefs.json", nullptr);
    store.SetInt("lastSlot", 3);
    store.SetFloat("volume", 0.8f);
    store.SetString("language", "fr");
    return ReadBytes(other.path() / "prefs.json");
  }

  TempFolder folder_;
  std::vector<std::string> warnings_;
};

TEST_F(FilePrefStoreTest, ValuesAndTypesSurviveReopening) {
  struct Case {
    std::string key;
    detail::PrefValue value;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Limits and awkward values of each type, plus an empty and a non-ASCII key. The string with a
  // NUL inside is given its length, 6 + 1 + 5 = 12, since otherwise it would end at the NUL.
  const std::vector<Case> cases = {
      {"int.zero", 0},
      {"int.negative", -42},
      {"int.min", std::numeric_limits<int>::min()},
      {"int.max", std::numeric_limits<int>::max()},
      {"float.tenth", 0.1f},
      {"float.third", 1.0f / 3.0f},
      {"float.negativeZero", -0.0f},
      {"float.whole", 3.0f},
      {"float.max", std::numeric_limits<float>::max()},
      {"float.lowest", std::numeric_limits<float>::lowest()},
      {"float.smallestSubnormal", std::numeric_limits<float>::denorm_min()},
      {"float.smallestNormal", std::numeric_limits<float>::min()},
      {"float.infinity", std::numeric_limits<float>::infinity()},
      {"float.negativeInfinity", -std::numeric_limits<float>::infinity()},
      {"float.nan", nan},
      {"string.empty", std::string()},
      {"string.unicode", std::string("Grüße, 世界 🎪")},
      {"string.escapes", std::string("quote \" backslash \\ newline \n tab \t bell \x07")},
      {"string.embeddedNul", std::string("before\0after", 12)},
      {"", std::string("the empty key")},
      {"clé.ünïcödé", 5},
  };

  {
    const auto store = Open();
    for (const Case& c : cases) {
      // Give every key another type first, so reopening also proves the replacement stuck.
      if (std::holds_alternative<int>(c.value)) {
        store->SetString(c.key, "decoy");
      } else {
        store->SetInt(c.key, 99);
      }
      // The setter follows the type held in the variant. The branches must be `if constexpr`: the
      // lambda is compiled once for each type, and a string would not compile as SetInt's
      // argument.
      std::visit(
          [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, int>) store->SetInt(c.key, v);
            if constexpr (std::is_same_v<T, float>) store->SetFloat(c.key, v);
            if constexpr (std::is_same_v<T, std::string>) store->SetString(c.key, v);
          },
          c.value);
      ASSERT_FALSE(store->WriteFailed());
    }
  }

  const auto reopened = Open();
  // The streamed message is evaluated only when the check fails, that is, when the list is not
  // empty, so front() is valid there.
  EXPECT_TRUE(warnings_.empty()) << warnings_.front();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    ASSERT_TRUE(reopened->HasKey(c.key));
    if (const int* i = std::get_if<int>(&c.value)) {
      EXPECT_EQ(reopened->GetInt(c.key), *i);
      EXPECT_EQ(reopened->GetString(c.key), "");
    } else if (const float* f = std::get_if<float>(&c.value)) {
      // NaN never equals itself, so the only demand is that it is still a NaN; its exact bits are
      // not checked.
      if (std::isnan(*f)) {
        EXPECT_TRUE(std::isnan(reopened->GetFloat(c.key)));
      } else {
        // Equal bits are a stricter demand than ==, which would let -0.0f come back as 0.0f.
        EXPECT_EQ(Bits(reopened->GetFloat(c.key)), Bits(*f)) << reopened->GetFloat(c.key);
      }
      EXPECT_EQ(reopened->GetInt(c.key), 0);
    } else {
      EXPECT_EQ(reopened->GetString(c.key), std::get<std::string>(c.value));
      EXPECT_EQ(reopened->GetInt(c.key), 0);
    }
  }
}

TEST_F(FilePrefStoreTest, RandomFloatsSurviveReopeningBitForBit) {
  // The seed changes on each run and is shown with any failure; putting it in here by hand replays
  // the same values.
  const unsigned seed = std::random_device()();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::vector<float> values;
  while (values.size() < 200) {
    // Reinterpreting 32 random bits reaches all exponents, subnormals included, where a uniform
    // distribution would hardly ever give tiny numbers. Infinities and NaNs are dropped here, as
    // the test above covers them.
    const float f = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    if (std::isfinite(f)) values.push_back(f);
  }
  {
    const auto store = Open();
    for (std::size_t i = 0; i < values.size(); ++i) store->SetFloat(std::to_string(i), values[i]);
  }
  const auto reopened = Open();
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(Bits(reopened->GetFloat(std::to_string(i))), Bits(values[i])) << values[i];
  }
}

TEST_F(FilePrefStoreTest, ChecksumIsTheStandardCrc32) {
  EXPECT_EQ(FilePrefStore::Checksum(""), 0x00000000u);
  // The digits 1 to 9 are the customary check input for CRC-32, so a wrong polynomial, bit order
  // or final inversion would show here.
  EXPECT_EQ(FilePrefStore::Checksum("123456789"), 0xCBF43926u);
}

TEST_F(FilePrefStoreTest, WritesAHeaderLineThenReadableJson) {
  const auto store = Open();
  store->SetFloat("volume", 0.1f);
  store->SetInt("lastSlot", -3);
  store->SetString("language", "fr");

  const std::string bytes = ReadBytes(File());
  const std::size_t newline = bytes.find('\n');
  ASSERT_NE(newline, std::string::npos);
  const std::string header = bytes.substr(0, newline);
  const std::string body = bytes.substr(newline + 1);
  std::smatch match;
  // regex_match must cover the whole header, so capital hex digits, a missing leading zero or
  // trailing blanks would fail.
  ASSERT_TRUE(std::regex_match(header, match, std::regex("greasepaint-prefs 1 ([0-9a-f]{8})")))
      << header;
  // The checksum covers everything after the header's newline, byte for byte, and not the header
  // itself.
  EXPECT_EQ(std::stoul(match[1].str(), nullptr, 16), FilePrefStore::Checksum(body));
  // The float is written as the short 0.1 and not as its exact double value, 0.100000001490116...,
  // which keeps the file readable.
  EXPECT_NE(body.find("\"volume\": 0.1\n"), std::string::npos) << body;

  const auto json = nlohmann::json::parse(body);
  EXPECT_EQ(json.at("i").at("lastSlot"), -3);
  EXPECT_EQ(json.at("s").at("language"), "fr");
  EXPECT_TRUE(json.at("f").at("volume").is_number_float());
}

TEST_F(FilePrefStoreTest, LoadsAFileWrittenByHandInTheDocumentedFormat) {
  // Checksum computed independently (zlib.crc32 of the second line with its newline).
  WriteBytes(
      File(),
      "greasepaint-prefs 1 94fc8bf3\n"
      R"({"f": {"gamma": 2.2, "volume": 0.8}, "i": {"lastSlot": -3}, "s": {"language": "fr"}})"
      "\n");
  // The body sits on one line, unlike what the store writes itself: the layout of the JSON is free
  // as long as the checksum fits the bytes.
  const auto store = Open();
  EXPECT_TRUE(warnings_.empty()) << warnings_.front();
  EXPECT_EQ(store->GetFloat("gamma"), 2.2f);
  EXPECT_EQ(store->GetFloat("volume"), 0.8f);
  EXPECT_EQ(store->GetInt("lastSlot"), -3);
  EXPECT_EQ(store->GetString("language"), "fr");
}

TEST_F(FilePrefStoreTest, AMissingFolderIsCreatedByTheFirstSet) {
  // Two folder levels are missing, and one has a space in its name. Opening a store there is not
  // an error: it reads as empty and gives no warning.
  const fs::path file = folder_.path() / "saves" / "profile 1" / "prefs.json";
  {
    const auto store = Open(file);
    EXPECT_FALSE(store->HasKey("volume"));
    store->SetFloat("volume", 0.25f);
    EXPECT_FALSE(store->WriteFailed());
  }
  EXPECT_TRUE(fs::is_regular_file(file));
  EXPECT_EQ(Open(file)->GetFloat("volume"), 0.25f);
  EXPECT_TRUE(warnings_.empty()) << warnings_.front();
}

TEST_F(FilePrefStoreTest, WritesOnFlushWaitForTheFlushAndTakeOneWriteForEveryChange) {
  // The file's inode number, or -1 when there is no file.
  const auto identity = [this] {
    struct stat st {};
    return ::stat(File().c_str(), &st) == 0 ? static_cast<long long>(st.st_ino) : -1LL;
  };
  {
    FilePrefStore store(File(), nullptr, FilePrefStore::Writes::OnFlush);
    store.SetInt("lastSlot", 3);
    store.SetFloat("volume", 0.5f);
    store.SetString("language", "fr");
    EXPECT_EQ(store.GetFloat("volume"), 0.5f);  // reads back at once
    EXPECT_TRUE(store.writePending());
    EXPECT_FALSE(fs::exists(File()));  // nothing on disk before the flush

    EXPECT_TRUE(store.Flush());
    EXPECT_FALSE(store.writePending());
    // Opened while the first store is still alive, so these values come from the flush and not
    // from the write at destruction.
    const auto read = Open();
    EXPECT_EQ(read->GetInt("lastSlot"), 3);
    EXPECT_EQ(read->GetFloat("volume"), 0.5f);
    EXPECT_EQ(read->GetString("language"), "fr");

    // Every write replaces the file (a new one renamed over it): an unchanged file was not
    // written.
    const long long written = identity();
    store.SetInt("lastSlot", 3);  // unchanged
    EXPECT_FALSE(store.writePending());
    EXPECT_FALSE(store.Flush());
    EXPECT_EQ(identity(), written);

    store.SetInt("lastSlot", 4);  // left pending: the store writes it as it goes
  }
  EXPECT_EQ(Open()->GetInt("lastSlot"), 4);
  EXPECT_TRUE(warnings_.empty()) << warnings_.front();
}

TEST_F(FilePrefStoreTest, LeftoverTempFilesAreDeletedOnOpen) {
  Open()->SetInt("lastSlot", 2);
  // Named like this store's own temporary files, the file name followed by ".tmp-", and cut short
  // as by a crash in mid-write. It must be deleted, never loaded.
  WriteBytes(folder_.path() / "prefs.json.tmp-a1B2c3", "half a wri");
  // Belongs to a different preference file in the same folder, so the clean-up has to match the
  // full file name and not just ".tmp-".
  WriteBytes(folder_.path() / "other.json.tmp-a1B2c3", "not ours");

  const auto store = Open();
  EXPECT_EQ(store->GetInt("lastSlot"), 2);
  EXPECT_TRUE(warnings_.empty()) << warnings_.front();
  EXPECT_TRUE(FilesStartingWith(folder_.path(), "prefs.json.tmp-").empty());
  EXPECT_TRUE(fs::exists(folder_.path() / "other.json.tmp-a1B2c3"));
}

TEST_F(FilePrefStoreTest, ABadFileIsMovedAsideAndTheStoreStartsFromDefaults) {
  struct Case {
    const char* name;
    std::function<std::string(const std::string& valid)> contents;
  };
  // Wraps a body with a correct header and checksum, so that the load gets as far as parsing and
  // checking the JSON.
  const auto json = [](const char* body) {
    return [body](const std::string&) { return WithHeader(std::string(body) + "\n"); };
  };
  // The first cases damage the header or the bytes, the later ones only the JSON. The magic word
  // is 17 characters long, hence substr(17). 3000000000 is above the int maximum of 2147483647,
  // and 1e39 is above the largest float, about 3.4e38.
  const std::vector<Case> cases = {
      {"empty file", [](const std::string&) { return std::string(); }},
      {"binary garbage", [](const std::string&) { return std::string("\x7f\0\xff\x13 zz", 7); }},
      {"header without a newline",
       [](const std::string& valid) { return valid.substr(0, valid.find('\n')); }},
      {"truncated in the middle",
       [](const std::string& valid) { return valid.substr(0, valid.size() / 2); }},
      {"truncated by one byte",
       [](const std::string& valid) { return valid.substr(0, valid.size() - 1); }},
      {"one flipped bit in the body",
       [](const std::string& valid) {
         std::string damaged = valid;
         // The XOR changes one bit, and the header keeps the old checksum, so the two no longer
         // agree.
         damaged[damaged.size() - 5] ^= 0x04;
         return damaged;
       }},
      {"another program's file",
       [](const std::string&) { return std::string("[Video]\nfullscreen=1\n"); }},
      {"wrong magic word",
       [](const std::string& valid) { return "greasepaint-save" + valid.substr(17); }},
      {"checksum is not hex",
       [](const std::string&) { return std::string("greasepaint-prefs 1 zzzzzzzz\n{}\n"); }},
      {"newer format version", [](const std::string&) { return WithHeader("{}\n", 2); }},
      {"invalid JSON with a valid checksum", json(R"({"i": {"lastSlot": 3)")},
      {"text after the JSON", json(R"({"i": {}} trailing)")},
      {"JSON array instead of an object", json("[1, 2, 3]")},
      {"unknown section", json(R"({"x": {"a": 1}})")},
      {"section is not an object", json(R"({"i": [1, 2]})")},
      {"fractional int", json(R"({"i": {"lastSlot": 1.5}})")},
      {"int out of range", json(R"({"i": {"lastSlot": 3000000000}})")},
      {"string in the int section", json(R"({"i": {"lastSlot": "3"}})")},
      {"float literal out of range", json(R"({"f": {"volume": 1e39}})")},
      {"unknown word in the float section", json(R"({"f": {"volume": "loud"}})")},
      {"number in the string section", json(R"({"s": {"language": 7}})")},
      {"key in two sections", json(R"({"i": {"volume": 1}, "f": {"volume": 0.5}})")},
  };

  const std::string valid = ValidFileBytes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const fs::path file = folder.path() / "prefs.json";
    const std::string original = c.contents(valid);
    WriteBytes(file, original);
    warnings_.clear();

    {
      const auto store = Open(file);
      // The valid file sets all three keys, and several bad bodies name one of them. None may show
      // up, even when part of the file could have been parsed.
      EXPECT_FALSE(store->HasKey("lastSlot"));
      EXPECT_FALSE(store->HasKey("volume"));
      EXPECT_FALSE(store->HasKey("language"));

      const std::vector<fs::path> aside = FilesStartingWith(folder.path(), "prefs.json.corrupt-");
      ASSERT_EQ(aside.size(), 1u);
      EXPECT_TRUE(std::regex_match(aside[0].filename().string(),
                                   std::regex(R"(prefs\.json\.corrupt-\d+)")));
      // The file is kept exactly as it was, so the user's data can still be recovered by hand.
      EXPECT_EQ(ReadBytes(aside[0]), original);
      EXPECT_FALSE(fs::exists(file));
      // One warning names both the original path and the place where the file went.
      ASSERT_EQ(warnings_.size(), 1u);
      EXPECT_NE(warnings_[0].find(file.string()), std::string::npos) << warnings_[0];
      EXPECT_NE(warnings_[0].find(aside[0].string()), std::string::npos) << warnings_[0];

      // The original path is free again, so the store can save there as if the file had never
      // existed.
      store->SetInt("lastSlot", 5);
      EXPECT_FALSE(store->WriteFailed());
    }
    EXPECT_EQ(Open(file)->GetInt("lastSlot"), 5);
    // Still the one warning from the first open: the file moved aside is not looked at again.
    EXPECT_EQ(warnings_.size(), 1u);
  }
}

TEST_F(FilePrefStoreTest, AnUnreadableFileIsMovedAsideLikeACorruptOne) {
  // A folder where the file should be: open() succeeds, read() fails, even for root.
  fs::create_directories(File());
  WriteBytes(File() / "keep.txt", "mine");

  {
    const auto store = Open();
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_NE(warnings_[0].find("could not be read"), std::string::npos) << warnings_[0];
    const std::vector<fs::path> aside = FilesStartingWith(folder_.path(), "prefs.json.corrupt-");
    ASSERT_EQ(aside.size(), 1u);
    // The folder is moved as a whole, with its contents intact.
    EXPECT_EQ(ReadBytes(aside[0] / "keep.txt"), "mine");

    store->SetInt("lastSlot", 1);
    EXPECT_FALSE(store->WriteFailed());
  }
  EXPECT_EQ(Open()->GetInt("lastSlot"), 1);
}

TEST_F(FilePrefStoreTest, ASecondBadFileDoesNotOverwriteTheFirstOneMovedAside) {
  WriteBytes(File(), "first garbage");
  // The unnamed store is destroyed at once; opening it is enough to move the file aside. The
  // second open follows directly, so the two names must differ even when made in quick succession.
  Open();
  WriteBytes(File(), "second garbage");
  Open();

  std::vector<std::string> kept;
  for (const fs::path& aside : FilesStartingWith(folder_.path(), "prefs.json.corrupt-")) {
    kept.push_back(ReadBytes(aside));
  }
  // Folder order is unspecified, so the contents are sorted before they are compared.
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{"first garbage", "second garbage"}));
  EXPECT_EQ(warnings_.size(), 2u);
}

TEST_F(FilePrefStoreTest, AFailedWriteKeepsTheValueWarnsOnceAndRecoversOnTheNextSet) {
  for (const auto writes : {FilePrefStore::Writes::EachSet, FilePrefStore::Writes::OnFlush}) {
    const bool onFlush = writes == FilePrefStore::Writes::OnFlush;
    SCOPED_TRACE(onFlush ? "on flush" : "each set");
    warnings_.clear();
    // The folder path runs through a regular file: ENOTDIR, whatever the user's rights.
    const fs::path blocker = folder_.path() / "blocker";
    WriteBytes(blocker, "");
    const fs::path file = blocker / "prefs.json";

    FilePrefStore store(
        file, [this](const std::string& line) { warnings_.push_back(line); }, writes);
    // Makes a change and sees that a write is attempted: in the each-set mode SetInt does that
    // itself, in the other it takes the Flush.
    const auto set = [&](int value) {
      store.SetInt("lastSlot", value);
      if (onFlush) {
        // True means that a write was attempted, not that it succeeded: this also holds while the
        // path is blocked. WriteFailed tells the outcome.
        EXPECT_TRUE(store.Flush());
      }
    };
    // Opening a store on a path that cannot exist counts as having no file yet, so trouble is
    // reported only at the first write.
    EXPECT_TRUE(warnings_.empty()) << warnings_.front();
    EXPECT_FALSE(store.WriteFailed());

    set(7);
    EXPECT_TRUE(store.WriteFailed());
    EXPECT_EQ(store.GetInt("lastSlot"), 7);
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_NE(warnings_[0].find(file.string()), std::string::npos) << warnings_[0];
    EXPECT_NE(warnings_[0].find(std::strerror(ENOTDIR)), std::string::npos) << warnings_[0];

    set(8);  // same cause: no second warning
    EXPECT_TRUE(store.WriteFailed());
    EXPECT_EQ(store.GetInt("lastSlot"), 8);
    EXPECT_EQ(warnings_.size(), 1u);

    // With the regular file gone, the store can create a folder of that name and write into it.
    fs::remove(blocker);
    set(8);  // unchanged, but the failed write must be retried
    EXPECT_FALSE(store.WriteFailed());
    EXPECT_EQ(Open(file)->GetInt("lastSlot"), 8);
    EXPECT_EQ(warnings_.size(), 1u);
    // By now this is a folder; it has to go so that the next mode can put a regular file there
    // again.
    fs::remove_all(blocker);
  }
}

TEST_F(FilePrefStoreTest, AWriteIntoAReadOnlyFolderFailsWithTheReason) {
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
  const auto store = Open();
  store->SetInt("lastSlot", 1);
  // Creating and renaming files needs write permission on the folder, not on the file being
  // replaced. TempFolder's destructor gives the owner's rights back.
  fs::permissions(folder_.path(),
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);

  store->SetInt("lastSlot", 2);
  EXPECT_TRUE(store->WriteFailed());
  EXPECT_EQ(store->GetInt("lastSlot"), 2);
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_NE(warnings_[0].find(std::strerror(EACCES)), std::string::npos) << warnings_[0];
  EXPECT_EQ(Open()->GetInt("lastSlot"), 1);  // the old file is still whole
}

// ---------------------------------------------------------------------------------------------
// Crash safety: a separate process saves as fast as it can and is SIGKILLed at random moments.

class WriterProcess {
 public:
  /// `writes` is the writer's store mode: "each-set" or "on-flush".
  WriterProcess(const fs::path& file, const char* writes) {
    int fds[2];
    // On failure pid_ and readFd_ stay -1, so started() is false. O_CLOEXEC closes both original
    // ends when the writer program starts, leaving it only the copy on its stdout.
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    // Both strings are built before the fork, so that the child need not allocate memory between
    // fork and exec, where a lock held by another thread could block it for good.
    const std::string program = GREASEPAINT_PREF_WRITER;
    const std::string argument = file.string();
    pid_ = ::fork();
    // If the program cannot be started, the child leaves through _exit, which skips the exit
    // handlers and stdio buffers copied from the parent. The test then finds exit code 127 where
    // it expects SIGKILL.
    if (pid_ == 0) {
      ::dup2(fds[1], STDOUT_FILENO);  // dup2 clears close-on-exec on the copy
      ::execl(program.c_str(), program.c_str(), argument.c_str(), writes,
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    // With the parent's write end closed, the child holds the last one, so reading reaches end of
    // stream once it dies. Otherwise the final draining in KillAndWait would wait forever.
    readFd_ = fds[0];
  }
  ~WriterProcess() {
    // The check matters: kill with a pid of -1 signals every process the user may signal. It also
    // keeps a child that was already reaped from being killed again.
    if (pid_ > 0) KillAndWait();
    if (readFd_ >= 0) ::close(readFd_);
  }
  WriterProcess(const WriterProcess&) = delete;
  WriterProcess& operator=(const WriterProcess&) = delete;

  bool started() const { return pid_ > 0 && readFd_ >= 0; }

  // Collects reports for `duration` (so the pipe never fills up and stalls the writer), or
  // only until the next report when `untilReport` is set.
  void Listen(std::chrono::microseconds duration, bool untilReport = false) {
    const auto deadline = std::chrono::steady_clock::now() + duration;
    const std::int64_t before = lastCompleted_;
    for (;;) {
      const auto left = deadline - std::chrono::steady_clock::now();
      if (left <= std::chrono::steady_clock::duration::zero()) return;
      if (untilReport && lastCompleted_ != before) return;
      // ppoll takes nanoseconds, where poll would round these microsecond waits to milliseconds.
      // 1.5 s is split into 1 second and 500000000 nanoseconds.
      const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
      const timespec timeout{static_cast<time_t>(ns / 1000000000),
                             static_cast<long>(ns % 1000000000)};
      pollfd poll{readFd_, POLLIN, 0};
      // A timeout or an interrupted wait goes round again and meets the deadline check. End of
      // stream has to stop the loop, because a closed pipe always polls as ready and would make it
      // spin.
      if (::ppoll(&poll, 1, &timeout, nullptr) > 0 && !Drain()) return;
    }
  }

  // Returns the wait status.
  int KillAndWait() {
    ::kill(pid_, SIGKILL);
    int status = 0;
    // A signal to this process can interrupt the wait, so it is repeated until the child is
    // reaped.
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    // From here on the destructor leaves the process alone.
    pid_ = -1;
    // Reports sent just before the kill are still in the pipe. Without reading to the end,
    // lastCompleted_ would be too low and a lost write could go unnoticed.
    while (Drain()) {
    }
    return status;
  }

  std::int64_t lastCompleted() const { return lastCompleted_; }

 private:
  // Reads what is available; false at end of stream.
  bool Drain() {
    char chunk[4096];
    const ssize_t n = ::read(readFd_, chunk, sizeof chunk);
    // An interrupted read counts as "try again" and returns true. Zero bytes is end of stream, and
    // any other error is treated the same way.
    if (n <= 0) return n < 0 && errno == EINTR;
    pending_.append(chunk, static_cast<std::size_t>(n));
    std::size_t used = 0;
    // Reports are plain 8-byte integers in the machine's own byte order, and a read may end inside
    // one. With 20 bytes pending, two reports are taken and 4 bytes wait for the next read.
    for (; pending_.size() - used >= sizeof(std::int64_t); used += sizeof(std::int64_t)) {
      std::int64_t value = 0;
      // Copied rather than cast, as the bytes in the string need not be aligned for a 64-bit
      // integer.
      std::memcpy(&value, pending_.data() + used, sizeof value);
      lastCompleted_ = std::max(lastCompleted_, value);
    }
    pending_.erase(0, used);
    return true;
  }

  pid_t pid_ = -1;
  int readFd_ = -1;
  std::string pending_;
  // The highest counter reported so far, 0 before the first report.
  std::int64_t lastCompleted_ = 0;
};

// WithParamInterface adds the mode to the existing fixture; TestWithParam would bring in a second
// testing::Test base.
class KilledWriterTest : public FilePrefStoreTest,
                         public testing::WithParamInterface<const char*> {};

TEST_P(KilledWriterTest, KillingAWriterAtAnyMomentNeverLosesACompletedWrite) {
  constexpr int kRounds = 200;
  const unsigned seed = std::random_device()();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  // Half of the kills come at any moment after the start (start-up, loading, first writes); the
  // others wait for a completed write first, then land somewhere in the following writes.
  std::bernoulli_distribution killAnytime(0.5);
  std::uniform_int_distribution<int> anytimeMicros(0, 30000);
  std::uniform_int_distribution<int> afterWriteMicros(0, 10000);

  // All rounds work on the same file, so the counter carries on from one round to the next and
  // must never go back.
  int previous = 0;
  int roundsWithProgress = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Lives for one round. When an assertion leaves the test early, the destructor still kills and
    // reaps the child.
    WriterProcess writer(File(), GetParam());
    ASSERT_TRUE(writer.started()) << std::strerror(errno);
    if (killAnytime(random)) {
      writer.Listen(std::chrono::microseconds(anytimeMicros(random)));
    } else {
      // Five seconds is only the upper limit; this returns as soon as a report arrives.
      writer.Listen(std::chrono::seconds(5), /*untilReport=*/true);
      writer.Listen(std::chrono::microseconds(afterWriteMicros(random)));
    }
    const int status = writer.KillAndWait();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer stopped by itself, exit code "
        << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);

    warnings_.clear();
    // Opening the file is the recovery step: it removes temporary files a kill left behind, so the
    // check for them has to come afterwards.
    const auto store = Open();
    ASSERT_TRUE(warnings_.empty()) << warnings_.front();
    ASSERT_TRUE(FilesStartingWith(folder_.path(), "prefs.json.corrupt-").empty());
    ASSERT_TRUE(FilesStartingWith(folder_.path(), "prefs.json.tmp-").empty());
    const int counter = store->GetInt("counter");
    // The file may be ahead of the reports, as a kill can fall between a finished write and its
    // report. It may never be behind: a reported 41 means that at least 41 is on disk.
    ASSERT_GE(counter, writer.lastCompleted());
    ASSERT_GE(counter, previous);
    if (counter > 0) {
      // A counter on disk must come with this long value, complete to its last character.
      ASSERT_EQ(store->GetString("padding.3"), std::string(5000, 'd'));
      // One Flush writes the changes made together, all or none.
      if (std::string(GetParam()) == "on-flush") {
        // A file with counter 41 must hold 82 here; 80 would mean that only part of a flush was
        // saved.
        ASSERT_EQ(store->GetInt("counter.twice"), 2 * counter);
      }
    }
    if (counter > previous) ++roundsWithProgress;
    previous = counter;
  }
  RecordProperty("finalCounter", previous);
  RecordProperty("roundsWithProgress", roundsWithProgress);
  // Guards against a writer that never gets going, which would make the checks above vacuous.
  EXPECT_GE(roundsWithProgress, kRounds / 4);
}

// Every Set written before it returns, or a frame's worth of Sets written by one Flush.
INSTANTIATE_TEST_SUITE_P(BothWriteModes, KilledWriterTest, testing::Values("each-set", "on-flush"),
                         [](const testing::TestParamInfo<const char*>& mode) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so the hyphenated modes cannot be used as they are.
                           return std::string(mode.param) == "each-set" ? "EachSet" : "OnFlush";
                         });

}  // namespace
}  // namespace engine
