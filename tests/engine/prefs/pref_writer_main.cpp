// Child process for the crash-safety test of FilePrefStore.
//
// Usage: pref_writer <store file> [each-set|on-flush]
//
// Opens the store, makes sure it holds some padding (so every save spans several pages), then
// stores an ever-increasing "counter" as fast as it can. After each Set returns (each-set, the
// default), or after each Flush of a store that writes on Flush (on-flush: the counter and a
// second key set together, then one Flush, as a game frame does), the counter value is written
// to stdout as one native-endian std::int64_t, so the parent knows which writes completed. Runs
// until killed.
//
// Exit codes: 2 a write failed, 3 the store warned while opening, 64 bad usage.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "engine/prefs/PrefStore.h"

namespace {

constexpr int kPaddingKeys = 4;
constexpr std::size_t kPaddingLength = 5000;

bool Report(std::int64_t value) {
  // 8 bytes is below PIPE_BUF, so the parent never sees half a record.
  for (;;) {
    const ssize_t n = ::write(STDOUT_FILENO, &value, sizeof value);
    if (n == static_cast<ssize_t>(sizeof value)) return true;
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc == 3 ? argv[2] : "each-set";
  if (argc < 2 || argc > 3 || (mode != "each-set" && mode != "on-flush")) {
    std::fprintf(stderr, "usage: %s <store file> [each-set|on-flush]\n", argv[0]);
    return 64;
  }
  const bool onFlush = mode == "on-flush";
  bool warned = false;
  engine::FilePrefStore store(
      argv[1],
      [&warned](const std::string& line) {
        std::fprintf(stderr, "pref_writer: %s\n", line.c_str());
        warned = true;
      },
      onFlush ? engine::FilePrefStore::Writes::OnFlush : engine::FilePrefStore::Writes::EachSet);
  if (warned) return 3;

  for (int i = 0; i < kPaddingKeys; ++i) {
    const std::string key = "padding." + std::to_string(i);
    if (!store.HasKey(key)) {
      store.SetString(key, std::string(kPaddingLength, static_cast<char>('a' + i % 26)));
      store.Flush();
      if (store.WriteFailed()) return 2;
    }
  }

  for (int counter = store.GetInt("counter") + 1;; ++counter) {
    store.SetInt("counter", counter);
    if (onFlush) {
      store.SetInt("counter.twice", 2 * counter);  // written with it, never apart
      store.Flush();
    }
    if (store.WriteFailed()) return 2;
    if (!Report(counter)) return 0;  // the parent went away
  }
}
