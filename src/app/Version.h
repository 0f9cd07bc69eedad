#pragma once

namespace app {

/// What --version prints: "greasepaint 0.3.0", with " (git <revision>)" when the build was
/// configured from a git checkout.
const char* VersionText();

/// The build's name in file names: "0.3.0", or "0.3.0-<revision>" from a checkout.
const char* BuildName();

}  // namespace app
