// Writes the game's icon for the desktop into a folder laid out as an icon theme:
//   greasepaint_icon OUT ID SIZE...  ->  OUT/scalable/apps/ID.svg, OUT/<n>x<n>/apps/ID.png
// Run by the build (src/app/CMakeLists.txt); the install copies OUT into share/icons/hicolor.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "app/ClownIcon.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  if (argc < 3) {
    std::fprintf(stderr, "usage: greasepaint_icon OUT ID SIZE...\n");
    return 2;
  }
  const fs::path out = argv[1];
  const std::string id = argv[2];
  const auto& face = app::icon::ClownFace();
  std::error_code ec;
  fs::create_directories(out / "scalable" / "apps", ec);
  const fs::path svg = out / "scalable" / "apps" / (id + ".svg");
  std::ofstream(svg) << app::icon::Svg(face);
  if (!fs::exists(svg)) {
    std::fprintf(stderr, "greasepaint_icon: cannot write %s\n", svg.c_str());
    return 1;
  }
  for (int i = 3; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size < 1 || size > 1024) {
      std::fprintf(stderr, "greasepaint_icon: a size is 1 to 1024 pixels, got '%s'\n", argv[i]);
      return 2;
    }
    const std::string name = std::to_string(size) + "x" + std::to_string(size);
    fs::create_directories(out / name / "apps", ec);
    const fs::path file = out / name / "apps" / (id + ".png");
    const auto pixels = app::icon::Draw(face, size);
    if (!stbi_write_png(file.c_str(), size, size, 4, pixels.data(), size * 4)) {
      std::fprintf(stderr, "greasepaint_icon: cannot write %s\n", file.c_str());
      return 1;
    }
  }
  return 0;
}
