/*
 * Holds typed preferences in a sorted map and, for the file-backed store, mirrors that map to disk
 * as a header line followed by JSON. Both stores look up through Find and change through Assign,
 * so they treat bad UTF-8 and type mismatches alike. FilePrefStore loads once, in its constructor:
 * ReadWholeFile feeds Decode, and a file that fails either is renamed aside while the table starts
 * empty. Later changes pass through Store, which saves at once or marks them pending for Flush.
 * Save always rewrites the whole table through a temp file and a rename.
 */
#include "engine/prefs/PrefStore.h"

#include <array>
#include <bit>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <limits>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

namespace fs = std::filesystem;
using detail::PrefMap;
using detail::PrefValue;

// Floats are kept as single precision inside the JSON document: nlohmann then prints the
// shortest text that reads back (with strtof) as the very same float, e.g. 0.1f as "0.1".
using PrefJson = nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t,
                                      std::uint64_t, float>;

// A file starts with this word, the version and eight hex digits, each separated by exactly one
// space.
constexpr std::string_view kMagic = "greasepaint-prefs";
// Decode accepts this version only. Raising it without teaching Decode the old one would send
// existing files aside and start them from defaults.
constexpr int kFormatVersion = 1;
// Save and RemoveStaleTempFiles must agree on this: for a file named "prefs" both work with names
// that begin "prefs.tmp-".
constexpr std::string_view kTempInfix = ".tmp-";
constexpr std::string_view kAsideInfix = ".corrupt-";

// The section carries the type, so the float 2.0 cannot come back as an int. Decode refuses a file
// with any other section name.
constexpr std::string_view kIntSection = "i";
constexpr std::string_view kFloatSection = "f";
constexpr std::string_view kStringSection = "s";

// Non-finite floats have no JSON number form, so they are written as these strings.
constexpr std::string_view kNaN = "nan";
constexpr std::string_view kInf = "inf";
constexpr std::string_view kNegInf = "-inf";

// --- CRC-32 (reflected polynomial 0xEDB88320, initial and final value 0xFFFFFFFF) ---

constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  // Each entry is the result of pushing one byte value through eight single-bit steps, so Checksum
  // can handle a whole byte per lookup. For n = 128, seven plain shifts give 1, and the eighth
  // step sees the low bit set and yields 0xEDB88320.
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < table.size(); ++n) {
    std::uint32_t c = n;
    for (int bit = 0; bit < 8; ++bit) {
      c = (c & 1u) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
    }
    table[n] = c;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

// --- UTF-8 ---

// Strict RFC 3629 check: no overlong forms, no surrogates, nothing above U+10FFFF. At least as
// strict as the JSON writer, so a string passing here is written byte for byte.
bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    std::uint32_t codePoint = 0;
    // Leads 0xC0 and 0xC1 are left out because they could only encode values below 0x80, which
    // must take one byte.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      codePoint = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      codePoint = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      codePoint = lead & 0x07u;
    } else {
      return false;
    }
    // Must come before the continuation bytes are read: a text ending in E2 82 has two bytes left
    // where three are needed.
    if (text.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0u) != 0x80u) return false;
      codePoint = (codePoint << 6) | (next & 0x3Fu);
    }
    // E0 80 80 decodes to 0, an overlong form, and ED A0 80 decodes to 0xD800, a surrogate; both
    // are refused here.
    if (length == 3 && (codePoint < 0x800 || (codePoint >= 0xD800 && codePoint <= 0xDFFF))) {
      return false;
    }
    // F4 is a permitted lead, yet F4 90 80 80 decodes to 0x110000, one past the last code point.
    if (length == 4 && (codePoint < 0x10000 || codePoint > 0x10FFFF)) return false;
    i += length;
  }
  return true;
}

// Returns `text` with invalid UTF-8 replaced by U+FFFD, exactly as the file writer would store
// it, so memory and disk always agree.
std::string SanitizedUtf8(std::string_view text) {
  if (IsValidUtf8(text)) return std::string(text);
  // Dumping and parsing back applies the writer's own replacement rule instead of a second one
  // that could drift from it. Only invalid text pays for this round trip.
  const std::string quoted =
      PrefJson(std::string(text)).dump(-1, ' ', false, PrefJson::error_handler_t::replace);
  return PrefJson::parse(quoted).get<std::string>();
}

// --- The value table shared by both stores ---

bool SameValue(const PrefValue& a, const PrefValue& b) {
  // Int 1 and float 1.0f count as different. The check also guarantees that b holds a float when a
  // does, so std::get below cannot throw.
  if (a.index() != b.index()) return false;
  // Comparing bits also makes a NaN equal to the same NaN, so setting it repeatedly does not
  // trigger a write each time.
  if (const float* fa = std::get_if<float>(&a)) {
    // Bitwise, so that 0.0f -> -0.0f counts as a change.
    return std::bit_cast<std::uint32_t>(*fa) == std::bit_cast<std::uint32_t>(std::get<float>(b));
  }
  return a == b;
}

// Stored keys are already cleaned, so an invalid key has to be cleaned the same way or it would
// miss its own entry. Valid keys are looked up without a copy. The result is null when the key is
// absent, and otherwise points into the map.
const PrefValue* Find(const PrefMap& values, std::string_view key) {
  const auto it = IsValidUtf8(key) ? values.find(key) : values.find(SanitizedUtf8(key));
  return it == values.end() ? nullptr : &it->second;
}

template <class T>
T Read(const PrefMap& values, std::string_view key, T absent) {
  // A missing key and an entry of another type both give `absent`; nothing is converted, so
  // reading int 3 as a float gives 0.0f.
  const PrefValue* value = Find(values, key);
  if (value == nullptr) return absent;
  const T* typed = std::get_if<T>(value);
  return typed != nullptr ? *typed : absent;
}

// Returns true when the table changed.
bool Assign(PrefMap& values, std::string_view key, PrefValue value) {
  // Only the key is cleaned here; callers clean string values first. Different invalid keys can
  // meet in one entry: the single bytes FE and FF both become U+FFFD.
  std::string cleanKey = SanitizedUtf8(key);
  const auto it = values.find(cleanKey);
  if (it == values.end()) {
    values.emplace(std::move(cleanKey), std::move(value));
    return true;
  }
  if (SameValue(it->second, value)) return false;
  // This may change the entry's type as well. A key therefore exists once across all types, which
  // Encode needs to put it in a single section.
  it->second = std::move(value);
  return true;
}

// --- File contents ---

std::string HexCrc(std::uint32_t crc) {
  // Eight digits plus the terminator snprintf adds. Leading zeros are kept, so 0x1A becomes
  // "0000001a" and meets the fixed length ParseHeader demands.
  std::array<char, 9> text{};
  std::snprintf(text.data(), text.size(), "%08x", static_cast<unsigned>(crc));
  return std::string(text.data(), 8);
}

// Sorts the entries into one JSON object per type and puts the checksummed header in front. Map
// and JSON objects are both ordered by key, so equal tables give identical bytes.
std::string Encode(const PrefMap& values) {
  PrefJson ints = PrefJson::object();
  PrefJson floats = PrefJson::object();
  PrefJson strings = PrefJson::object();
  for (const auto& [key, value] : values) {
    if (const int* i = std::get_if<int>(&value)) {
      ints[key] = *i;
    } else if (const float* f = std::get_if<float>(&value)) {
      if (std::isfinite(*f)) {
        floats[key] = *f;
      } else {
        // NaN has to be tested first: NaN > 0 is false, so it would otherwise be written as
        // "-inf".
        floats[key] = std::string(std::isnan(*f) ? kNaN : (*f > 0 ? kInf : kNegInf));
      }
    } else {
      strings[key] = std::get<std::string>(value);
    }
  }
  PrefJson root = PrefJson::object();
  root[std::string(kFloatSection)] = std::move(floats);
  root[std::string(kIntSection)] = std::move(ints);
  root[std::string(kStringSection)] = std::move(strings);

  std::string body = root.dump(2, ' ', false, PrefJson::error_handler_t::replace);
  // The final newline is part of the checksummed body, since Decode sums everything after the
  // header's newline. Nothing may be added to the body once the checksum is taken.
  body += '\n';
  std::string contents(kMagic);
  contents += ' ';
  contents += std::to_string(kFormatVersion);
  contents += ' ';
  contents += HexCrc(FilePrefStore::Checksum(body));
  contents += '\n';
  contents += body;
  return contents;
}

// Expects the first line without its newline. When it returns false, `version` and `crc` may
// already have been changed and mean nothing.
bool ParseHeader(std::string_view header, int& version, std::uint32_t& crc) {
  if (header.substr(0, kMagic.size()) != kMagic) return false;
  header.remove_prefix(kMagic.size());
  if (header.empty() || header.front() != ' ') return false;
  header.remove_prefix(1);

  const std::size_t space = header.find(' ');
  if (space == std::string_view::npos || space == 0) return false;
  const std::string_view versionText = header.substr(0, space);
  const std::string_view crcText = header.substr(space + 1);
  const char* versionEnd = versionText.data() + versionText.size();
  const auto [versionPtr, versionErr] = std::from_chars(versionText.data(), versionEnd, version);
  // from_chars stops at the first character it cannot use, so "1x" would pass as 1 without the end
  // check.
  if (versionErr != std::errc() || versionPtr != versionEnd) return false;

  // Exactly eight digits keeps the value within 32 bits. A header ending in a carriage return has
  // nine characters here and is refused.
  if (crcText.size() != 8) return false;
  const char* crcEnd = crcText.data() + crcText.size();
  const auto [crcPtr, crcErr] = std::from_chars(crcText.data(), crcEnd, crc, 16);
  return crcErr == std::errc() && crcPtr == crcEnd;
}

std::string Quoted(std::string_view text) {
  std::string out = "'";
  out += text;
  out += '\'';
  return out;
}

// Converts one JSON value to the type its section stands for, and sets `out` only when it returns
// true. The section name must already be checked, because anything but the int and float sections
// is treated as strings.
bool DecodeEntry(std::string_view section, const std::string& key, const PrefJson& value,
                 PrefValue& out) {
  if (section == kIntSection) {
    // Unsigned must be tested before integer, because is_number_integer is true for both. Through
    // the signed branch 18446744073709551615 would turn into -1 and pass the range check.
    if (value.is_number_unsigned()) {
      const auto n = value.get<std::uint64_t>();
      // 2147483648 makes the entry bad instead of wrapping to a negative int.
      if (n > static_cast<std::uint64_t>(INT_MAX)) return false;
      out = static_cast<int>(n);
      return true;
    }
    if (value.is_number_integer()) {
      const auto n = value.get<std::int64_t>();
      if (n < INT_MIN || n > INT_MAX) return false;
      out = static_cast<int>(n);
      return true;
    }
    return false;
  }
  if (section == kFloatSection) {
    if (value.is_number_float()) {
      const float f = value.get<float>();
      if (!std::isfinite(f)) return false;  // an out-of-range literal
      out = f;
      return true;
    }
    // Whole numbers are accepted as floats, with the usual rounding: 16777217 loads as 16777216.
    if (value.is_number_unsigned()) {
      out = static_cast<float>(value.get<std::uint64_t>());
      return true;
    }
    if (value.is_number_integer()) {
      out = static_cast<float>(value.get<std::int64_t>());
      return true;
    }
    if (value.is_string()) {
      const auto& text = value.get_ref<const std::string&>();
      // Only the three spellings that Encode writes are accepted; another text here makes the
      // whole file unusable.
      if (text == kNaN) {
        out = std::numeric_limits<float>::quiet_NaN();
      } else if (text == kInf) {
        out = std::numeric_limits<float>::infinity();
      } else if (text == kNegInf) {
        out = -std::numeric_limits<float>::infinity();
      } else {
        return false;
      }
      return true;
    }
    return false;
  }
  if (value.is_string()) {
    out = value.get<std::string>();
    return true;
  }
  return false;
}

// Fills `values` from a whole file, or explains in `problem` why the file is not usable.
bool Decode(std::string_view contents, PrefMap& values, std::string& problem) {
  if (contents.empty()) {
    problem = "is empty";
    return false;
  }
  const std::size_t newline = contents.find('\n');
  int version = 0;
  std::uint32_t expectedCrc = 0;
  if (newline == std::string_view::npos ||
      !ParseHeader(contents.substr(0, newline), version, expectedCrc)) {
    problem = "has no valid header line";
    return false;
  }
  // Tested before the checksum, so a file in another format is reported by its version and not as
  // damaged.
  if (version != kFormatVersion) {
    problem = "has unsupported format version " + std::to_string(version);
    return false;
  }
  const std::string_view body = contents.substr(newline + 1);
  const std::uint32_t actualCrc = FilePrefStore::Checksum(body);
  if (actualCrc != expectedCrc) {
    problem = "fails its checksum (header " + HexCrc(expectedCrc) + ", contents " +
              HexCrc(actualCrc) + "; truncated or damaged)";
    return false;
  }

  // A matching checksum shows the bytes are unchanged, not that they are JSON, so parsing can
  // still throw.
  PrefJson root;
  try {
    root = PrefJson::parse(body);
  } catch (const std::exception& error) {
    problem = std::string("is not valid JSON (") + error.what() + ")";
    return false;
  }
  if (!root.is_object()) {
    problem = "does not hold a JSON object";
    return false;
  }
  // Entries collect in a separate map, so any failure below leaves `values` untouched and no
  // half-loaded table gets out.
  PrefMap decoded;
  for (const auto& [section, entries] : root.items()) {
    if (section != kIntSection && section != kFloatSection && section != kStringSection) {
      problem = "has an unknown section " + Quoted(section);
      return false;
    }
    if (!entries.is_object()) {
      problem = "has a section " + Quoted(section) + " that is not an object";
      return false;
    }
    for (const auto& [key, value] : entries.items()) {
      PrefValue typed;
      if (!DecodeEntry(section, key, value, typed)) {
        problem = "has a bad value for " + Quoted(key) + " in section " + Quoted(section);
        return false;
      }
      // Within one section the JSON object holds each key once, so a refused insert means another
      // section already had it, for example as both a float and an int.
      if (!decoded.emplace(key, std::move(typed)).second) {
        problem = "has the key " + Quoted(key) + " in more than one section";
        return false;
      }
    }
  }
  values = std::move(decoded);
  return true;
}

// --- POSIX helpers; they return 0 or an errno value ---

std::string ErrorText(int error) {
  return std::error_code(error, std::generic_category()).message();
}

// Appends the file to `out` until read reports the end. After an error `out` may hold the part
// read so far.
int ReadWholeFile(const fs::path& file, std::string& out) {
  int fd = -1;
  do {
    fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  std::array<char, std::size_t{64} * 1024> buffer{};
  int error = 0;
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n > 0) {
      out.append(buffer.data(), static_cast<std::size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      // Saved now because the close below may overwrite errno.
      error = errno;
      break;
    }
  }
  ::close(fd);
  return error;
}

// write may take fewer bytes than offered: if 60 of 100 are accepted, the loop goes round again
// with the remaining 40.
int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // Without this, a write that accepts nothing would repeat forever.
    if (n == 0) return EIO;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

int Fsync(int fd) {
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

// A bare name such as "prefs" has an empty parent path, which could not be opened or listed; "."
// names the same folder.
fs::path FolderOf(const fs::path& file) {
  fs::path folder = file.parent_path();
  return folder.empty() ? fs::path(".") : folder;
}

}  // namespace

// --- MemoryPrefStore ---

int MemoryPrefStore::GetInt(std::string_view key) const {
  // The type of the default picks the type that is read, so 0 matches int entries only.
  return Read(values_, key, 0);
}
float MemoryPrefStore::GetFloat(std::string_view key) const {
  return Read(values_, key, 0.0f);
}
std::string MemoryPrefStore::GetString(std::string_view key) const {
  return Read(values_, key, std::string());
}
bool MemoryPrefStore::HasKey(std::string_view key) const {
  return Find(values_, key) != nullptr;
}

void MemoryPrefStore::SetInt(std::string_view key, int value) {
  Assign(values_, key, value);
}
void MemoryPrefStore::SetFloat(std::string_view key, float value) {
  Assign(values_, key, value);
}
void MemoryPrefStore::SetString(std::string_view key, std::string_view value) {
  // Cleaning comes before the comparison in Assign, so setting the same invalid bytes twice is no
  // change the second time.
  Assign(values_, key, SanitizedUtf8(value));
}

// --- FilePrefStore ---

std::uint32_t FilePrefStore::Checksum(std::string_view bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char c : bytes) {
    // The low byte of the running value, combined with the input byte, picks the table entry; the
    // other 24 bits move down. Empty input skips the loop and gives 0.
    crc = kCrcTable[(crc ^ static_cast<unsigned char>(c)) & 0xFFu] ^ (crc >> 8);
  }
  return crc ^ 0xFFFFFFFFu;
}

// Load runs after all members are set because it uses file_ and may call the logger, which must
// therefore be ready to use during construction.
FilePrefStore::FilePrefStore(std::filesystem::path file, Logger warn, Writes writes)
    : file_(std::move(file)), warn_(std::move(warn)), writes_(writes) {
  Load();
}

// The save made here may call the logger, so whatever the logger refers to has to outlive the
// store.
FilePrefStore::~FilePrefStore() {
  Flush();
}

// Returns true when a save was attempted, even if it failed; WriteFailed tells the outcome.
// pending_ is cleared first, so a failed save is not repeated by the next Flush but waits for
// another Set.
bool FilePrefStore::Flush() {
  if (!pending_) return false;
  pending_ = false;
  Save();
  return true;
}

int FilePrefStore::GetInt(std::string_view key) const {
  return Read(values_, key, 0);
}
float FilePrefStore::GetFloat(std::string_view key) const {
  return Read(values_, key, 0.0f);
}
std::string FilePrefStore::GetString(std::string_view key) const {
  return Read(values_, key, std::string());
}
bool FilePrefStore::HasKey(std::string_view key) const {
  return Find(values_, key) != nullptr;
}

void FilePrefStore::SetInt(std::string_view key, int value) {
  Store(key, value);
}
void FilePrefStore::SetFloat(std::string_view key, float value) {
  Store(key, value);
}
void FilePrefStore::SetString(std::string_view key, std::string_view value) {
  Store(key, SanitizedUtf8(value));
}

// Reflects the last save attempted; changes still waiting for Flush do not affect it.
bool FilePrefStore::WriteFailed() const {
  return writeFailed_;
}

// An empty logger means silence. Exceptions stop here because the destructor can reach this code,
// and one escaping from there would end the process.
void FilePrefStore::Warn(const std::string& line) const {
  if (!warn_) return;
  try {
    warn_(line);
  } catch (...) {
    // A failing logger must not take the game down with it.
  }
}

// Ends in one of three ways: no file and an empty table, a fully decoded table, or an empty table
// with the file moved aside. Exceptions from reading or decoding take the third way.
void FilePrefStore::Load() {
  std::string contents;
  std::string problem;
  try {
    RemoveStaleTempFiles();
    const int error = ReadWholeFile(file_, contents);
    // ENOTDIR: part of the folder path is a file. Nothing to load; saving will report it.
    if (error == ENOENT || error == ENOTDIR) return;
    if (error != 0) {
      problem = "could not be read (" + ErrorText(error) + ")";
    } else {
      PrefMap loaded;
      if (Decode(contents, loaded, problem)) {
        values_ = std::move(loaded);
        return;
      }
      // Decode's texts are sentence endings, so an empty file reads "is corrupt: it is empty"
      // after the file name that MoveAside adds.
      problem = "is corrupt: it " + problem;
    }
  } catch (const std::exception& error) {
    problem = std::string("could not be loaded (") + error.what() + ")";
  }
  values_.clear();
  // Renaming gets the bad file out of the way, so the next save does not replace what could still
  // be recovered from it.
  MoveAside(problem);
}

void FilePrefStore::RemoveStaleTempFiles() {
  // Only a write that was interrupted leaves one of these behind; the real file is untouched.
  const std::string prefix = file_.filename().string() + std::string(kTempInfix);
  std::error_code ec;
  // A missing folder sets ec instead of throwing, and the loop is then never entered.
  fs::directory_iterator it(FolderOf(file_), ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The name must go on after the prefix, so the real file and the ".corrupt-" copies do not
    // match. No other store may be saving to the same path now, as its temp file would match too.
    if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0) {
      // A separate error code, so that one file that cannot be deleted does not end the loop.
      std::error_code removeError;
      fs::remove(it->path(), removeError);
    }
  }
}

void FilePrefStore::MoveAside(const std::string& problem) {
  fs::path base = file_;
  base += std::string(kAsideInfix) + std::to_string(static_cast<long long>(std::time(nullptr)));
  fs::path aside = base;
  // Two bad files within the same second would share a name, so the second gets "-1", the next
  // "-2". symlink_status makes a dangling link count as taken.
  for (int n = 1; n < 1000; ++n) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(aside, ec))) break;
    aside = base;
    aside += "-" + std::to_string(n);
  }
  std::string line = "prefs: " + Quoted(file_.string()) + " " + problem;
  if (::rename(file_.c_str(), aside.c_str()) == 0) {
    line += "; moved it to " + Quoted(aside.string());
  } else {
    line += "; could not move it aside (" + ErrorText(errno) + ")";
  }
  line += "; starting from defaults";
  Warn(line);
}

// After a failed write even an equal value goes on to be saved, which lets a repeated Set retry
// it. With OnFlush, many Sets only raise the same flag and share one save.
void FilePrefStore::Store(std::string_view key, detail::PrefValue value) {
  // An unchanged value is already on disk (or on its way), unless the last write failed.
  if (!Assign(values_, key, std::move(value)) && !writeFailed_) return;
  if (writes_ == Writes::OnFlush) {
    pending_ = true;
  } else {
    Save();
  }
}

// Stops at the first failing step, which it has then reported. Store and Flush ignore the result,
// as writeFailed_ keeps it for them.
bool FilePrefStore::Save() {
  std::string contents;
  try {
    contents = Encode(values_);
  } catch (const std::exception& error) {
    ReportWriteFailure(std::string("could not encode the store (") + error.what() + ")");
    return false;
  }

  const fs::path folder = FolderOf(file_);
  std::error_code ec;
  fs::create_directories(folder, ec);
  // The return value is no help here: it is false for a folder that already exists, which is fine.
  if (ec) {
    ReportWriteFailure("could not create the folder " + Quoted(folder.string()) + " (" +
                       ec.message() + ")");
    return false;
  }

  // The temp file sits beside the target because rename cannot cross filesystems.
  std::string tempName = (folder / (file_.filename().string() + std::string(kTempInfix))).string();
  tempName += "XXXXXX";
  // mkostemp replaces the six X characters in place, so from here tempName is the real name to
  // rename or unlink.
  int fd = ::mkostemp(tempName.data(), O_CLOEXEC);
  if (fd < 0) {
    ReportWriteFailure("could not create a temp file in " + Quoted(folder.string()) + " (" +
                       ErrorText(errno) + ")");
    return false;
  }
  // The temp file's random name stays out of the message so that repeats are recognised.
  const auto fail = [&](std::string_view step, int error) {
    // `error` was passed in before these calls, so it is safe from their changes to errno.
    if (fd >= 0) ::close(fd);
    ::unlink(tempName.c_str());
    ReportWriteFailure("could not " + std::string(step) + " (" + ErrorText(error) + ")");
    return false;
  };
  if (const int error = WriteAll(fd, contents); error != 0) {
    return fail("write the temp file", error);
  }
  // The data must be on disk before the rename; otherwise a power cut could leave the real name on
  // an incomplete file.
  if (const int error = Fsync(fd); error != 0) return fail("flush the temp file", error);
  const int closed = ::close(fd);
  const int closeError = errno;
  // Keeps `fail` from closing the descriptor a second time, when its number may already belong to
  // another file.
  fd = -1;
  if (closed != 0 && closeError != EINTR) return fail("close the temp file", closeError);
  // Replaces the old file in one step, so a reader finds either the old contents or the new.
  if (::rename(tempName.c_str(), file_.c_str()) != 0) {
    return fail("rename the temp file over it", errno);
  }

  // The rename itself is only durable once the folder entry is flushed.
  int folderFd = -1;
  do {
    folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (folderFd < 0 && errno == EINTR);
  // The new file is already in place by now, so there is no temp file left to remove and `fail` is
  // not used.
  if (folderFd < 0) {
    ReportWriteFailure("could not open the folder " + Quoted(folder.string()) + " to flush it (" +
                       ErrorText(errno) + ")");
    return false;
  }
  const int folderError = Fsync(folderFd);
  ::close(folderFd);
  // Some filesystems cannot flush a folder and say so with EINVAL; there is nothing more to do.
  if (folderError != 0 && folderError != EINVAL && folderError != ENOTSUP) {
    ReportWriteFailure("could not flush the folder " + Quoted(folder.string()) + " (" +
                       ErrorText(folderError) + ")");
    return false;
  }

  writeFailed_ = false;
  // Forgetting the message lets the same cause be logged again if it returns after a good save.
  lastFailure_.clear();
  return true;
}

void FilePrefStore::ReportWriteFailure(const std::string& message) {
  // Set before the repeat check, so a failure that is not logged again still counts.
  writeFailed_ = true;
  // A settings slider can fail many times a second on a full disk; say it once per cause.
  if (message == lastFailure_) return;
  lastFailure_ = message;
  Warn("prefs: could not save " + Quoted(file_.string()) + ": " + message +
       "; the change is kept in memory only");
}

}  // namespace engine
