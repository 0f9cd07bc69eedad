#include "engine/services/Web.h"

#include "engine/core/Engine.h"

// What the desktop's transfers (WebCurl.cpp) and the page's (WebFetch.cpp) share.

namespace engine {

Web& Web::Of(Engine& engine) {
  Web& web = engine.Singleton<Web>();
  // engine_ is null only on the first call, so Poll is registered once per engine.
  if (!web.engine_) {
    web.engine_ = &engine;
    engine.AddSystem(FramePhase::InputFeed, [&web] { web.Poll(); });
  }
  return web;
}

void Web::Complete(WebRequest& r) {
  r.done = true;
  if (engine_ && engine_->trace().enabled()) {
    engine_->trace().Write("http", {{"method", "GET"}, {"url", r.url}, {"status", r.responseCode}});
  }
}

}  // namespace engine
