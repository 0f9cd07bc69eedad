// Child process for the crash-safety test of FilePrefStore.
//
// Usage: pref_writer <store file>
//
// Opens the store, makes sure it holds some padding (so every save spans several pages), then
// stores an ever-increasing "counter" as fast as it can. After each Set returns, the counter
// value is written to stdout as one native-endian std::int64_t, so the parent knows which writes
// completed. Runs until killed.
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
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <store file>\n", argv[0]);
    return 64;
  }
  bool warned = false;
  engine::FilePrefStore store(argv[1], [&warned](const std::string& line) {
    std::fprintf(stderr, "pref_writer: %s\n", line.c_str());
    warned = true;
  });
  if (warned) return 3;

  for (int i = 0; i < kPaddingKeys; ++i) {
    const std::string key = "padding." + std::to_string(i);
    if (!store.HasKey(key)) {
      store.SetString(key, std::string(kPaddingLength, static_cast<char>('a' + i % 26)));
      if (store.WriteFailed()) return 2;
    }
  }

  for (int counter = store.GetInt("counter") + 1;; ++counter) {
    store.SetInt("counter", counter);
    if (store.WriteFailed()) return 2;
    if (!Report(counter)) return 0;  // the parent went away
  }
}
