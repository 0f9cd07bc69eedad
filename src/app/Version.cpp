#include "app/Version.h"

// Both come from the build (cmake/Version.cmake); only this file sees them, so a new commit
// rebuilds nothing else.
#ifndef GREASEPAINT_VERSION
#error "the build defines GREASEPAINT_VERSION"
#endif
#ifndef GREASEPAINT_REVISION
#define GREASEPAINT_REVISION ""
#endif

namespace app {

namespace {
constexpr bool kHasRevision = sizeof(GREASEPAINT_REVISION) > 1;
}  // namespace

const char* VersionText() {
  if constexpr (kHasRevision) {
    return "greasepaint " GREASEPAINT_VERSION " (git " GREASEPAINT_REVISION ")";
  } else {
    return "greasepaint " GREASEPAINT_VERSION;
  }
}

const char* BuildName() {
  if constexpr (kHasRevision) {
    return GREASEPAINT_VERSION "-" GREASEPAINT_REVISION;
  } else {
    return GREASEPAINT_VERSION;
  }
}

}  // namespace app
