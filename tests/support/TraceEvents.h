#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/services/Trace.h"

namespace test {

/// The lines the trace captured (Trace::SetCapture), parsed back: those of event `ev`, or all.
inline std::vector<nlohmann::json> CapturedEvents(const engine::Trace& trace,
                                                  std::string_view ev = {}) {
  std::vector<nlohmann::json> out;
  for (const std::string& line : trace.captured()) {
    nlohmann::json j = nlohmann::json::parse(line);
    if (ev.empty() || j["ev"] == ev) out.push_back(std::move(j));
  }
  return out;
}

}  // namespace test
