/*
 * Fills a service set for tests; reachability and seed keep their declared defaults.
 */
#include "engine/runtime/Services.h"

namespace engine {

Services Services::ForTests() {
  Services s;
  s.prefs = std::make_unique<MemoryPrefStore>();
  s.urls = std::make_unique<NullUrlOpener>();
  s.clock = std::make_unique<SystemClock>();
  return s;
}

}  // namespace engine
