#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

namespace detail {
/// One stored preference: exactly one of the three supported types.
using PrefValue = std::variant<int, float, std::string>;
/// Keys are sorted so the saved file is stable; std::less<> allows string_view lookups.
using PrefMap = std::map<std::string, PrefValue, std::less<>>;
}  // namespace detail

/// Typed key-value preferences (settings, progress flags, last-used slot...).
///
/// Each key holds one value of one type. Setting a key with another type replaces the old value;
/// reading a key with the wrong type, or a key that was never set, gives the type's empty value
/// (0, 0.0f, ""). Keys and strings are UTF-8; invalid byte sequences are replaced by U+FFFD when
/// stored, in every implementation, so a value reads back the same before and after a reload.
class PrefStore {
 public:
  virtual ~PrefStore() = default;

  virtual int GetInt(std::string_view key) const = 0;
  virtual float GetFloat(std::string_view key) const = 0;
  virtual std::string GetString(std::string_view key) const = 0;
  virtual bool HasKey(std::string_view key) const = 0;

  virtual void SetInt(std::string_view key, int value) = 0;
  virtual void SetFloat(std::string_view key, float value) = 0;
  virtual void SetString(std::string_view key, std::string_view value) = 0;

  /// Makes every change so far durable, for a store that holds its writes back until asked
  /// (FilePrefStore with Writes::OnFlush; the engine asks at the end of every frame). Returns
  /// whether it wrote (or tried to); a store that writes at once, or never, has nothing to do.
  virtual bool Flush() { return false; }
  /// Whether changes wait for Flush.
  virtual bool writePending() const { return false; }
};

/// Keeps everything in memory; for tests and tools that must not touch the disk.
class MemoryPrefStore final : public PrefStore {
 public:
  int GetInt(std::string_view key) const override;
  float GetFloat(std::string_view key) const override;
  std::string GetString(std::string_view key) const override;
  bool HasKey(std::string_view key) const override;

  void SetInt(std::string_view key, int value) override;
  void SetFloat(std::string_view key, float value) override;
  void SetString(std::string_view key, std::string_view value) override;

 private:
  detail::PrefMap values_;
};

/// Preferences saved to one file. A write rewrites the whole file atomically (temp file, fsync,
/// rename, fsync of the folder), so a crash or a kill at any moment leaves either the previous or
/// the new complete store on disk. A write happens before every Set returns (Writes::EachSet), or
/// at the next Flush for all the changes made since the last one (Writes::OnFlush: the game's
/// settings that change together, several in a frame, take one write and one fsync).
///
/// A file that cannot be read or fails validation is renamed to `<name>.corrupt-<unix time>` next
/// to it, reported once through the logger, and the store starts from defaults. Write failures are
/// reported through the logger and WriteFailed(); the new value stays readable in memory. Nothing
/// here throws for bad files or failing disks. Main thread only.
class FilePrefStore final : public PrefStore {
 public:
  using Logger = std::function<void(const std::string& line)>;

  /// When changes reach the disk.
  enum class Writes {
    EachSet,  ///< before every Set that changes something returns
    OnFlush,  ///< at the next Flush (or destruction), one write for every change since the last
  };

  /// Loads `file` if it exists; a missing file (or folder) starts an empty store without a
  /// warning. Leftover temp files from an interrupted write are deleted.
  FilePrefStore(std::filesystem::path file, Logger warn, Writes writes = Writes::EachSet);
  /// Writes what is pending.
  ~FilePrefStore() override;

  FilePrefStore(const FilePrefStore&) = delete;
  FilePrefStore& operator=(const FilePrefStore&) = delete;

  int GetInt(std::string_view key) const override;
  float GetFloat(std::string_view key) const override;
  std::string GetString(std::string_view key) const override;
  bool HasKey(std::string_view key) const override;

  void SetInt(std::string_view key, int value) override;
  void SetFloat(std::string_view key, float value) override;
  void SetString(std::string_view key, std::string_view value) override;

  bool Flush() override;
  bool writePending() const override { return pending_; }

  /// True when the most recent write could not be made durable (disk full, read-only folder...).
  /// Cleared by the next successful write.
  bool WriteFailed() const;

  const std::filesystem::path& Path() const { return file_; }

  /// CRC-32 (IEEE 802.3, the zlib one) used in the file header; public for tools and tests.
  static std::uint32_t Checksum(std::string_view bytes);

 private:
  void Load();
  void RemoveStaleTempFiles();
  void MoveAside(const std::string& problem);
  void Store(std::string_view key, detail::PrefValue value);
  bool Save();
  void ReportWriteFailure(const std::string& message);
  void Warn(const std::string& line) const;

  std::filesystem::path file_;
  Logger warn_;
  Writes writes_;
  detail::PrefMap values_;
  bool pending_ = false;  // Writes::OnFlush: a change waits for Flush
  bool writeFailed_ = false;
  std::string lastFailure_;
};

}  // namespace engine
