#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "engine/prefs/PrefStore.h"
#include "engine/services/Random.h"

namespace engine {

/// What the device reports about the internet.
enum class NetworkReachability {
  NotReachable,
  ReachableViaCarrierDataNetwork,
  ReachableViaLocalAreaNetwork
};

/// Opens web addresses and store links. The engine's default goes through SDL, never a shell.
class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  /// Returns false when nothing could open it; callers treat that as silent.
  virtual bool Open(std::string_view url) = 0;
};

/// Wall-clock time in UTC.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::chrono::system_clock::time_point NowUtc() const = 0;
};

class SystemClock final : public Clock {
 public:
  std::chrono::system_clock::time_point NowUtc() const override {
    return std::chrono::system_clock::now();
  }
};

/// Opens nothing and says so; used headless and in tests.
class NullUrlOpener final : public UrlOpener {
 public:
  bool Open(std::string_view) override { return false; }
};

/// The device services an engine reaches. Each is replaceable: tests hand in their own.
struct Services {
  std::unique_ptr<PrefStore> prefs;
  std::unique_ptr<UrlOpener> urls;
  std::unique_ptr<Clock> clock;
  NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
  uint64_t seed = 0x5EED;

  /// In-memory preferences, no URL opening, the system clock, LAN reachability.
  static Services ForTests();
};

}  // namespace engine
