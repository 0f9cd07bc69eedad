// greasepaint_cube_reference: a fixed load to set the game's performance figures beside. It knows
// nothing of the game: SDL2 opens a window and an OpenGL 3.3 core context, SDL's GL loader
// gives the few entry points it draws with, and the work is always the same.
//
//   greasepaint_cube_reference [--seconds N] [--cubes N] [--instanced] [--size WxH]
//       draws N (default 2000) lit cubes, one draw call each (--instanced: one instanced draw
//       for all), with a camera that circles them on a fixed path in time, for N seconds after a
//       first second that is left out (default 10). Prints one line: the frame rate of each
//       whole second (min, median, max), the slowest frame after the first second and the peak
//       resident memory.
//   --ppm FILE saves the last frame drawn (binary PPM), to look at the picture.
//   greasepaint_cube_reference --blank
//       opens the window, clears, shows one frame and exits: the bare cost of an SDL2 + GL
//       program's start (from main() to the first frame shown and finished) and its peak
//       resident memory.
//
// Output is one line of key=value words after the program's name, e.g.
//   greasepaint_cube_reference mode=cubes cubes=2000 draws=2000 seconds=10 fps_min=71.0 ...
// Exit code 1 when no window can open (no display, or only SDL's stand-in video drivers), 2 for
// a bad option. The frame rate is not capped: no swap interval, no sleep.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <SDL.h>

namespace {

using Clock = std::chrono::steady_clock;

// The GL entry points this program uses, from SDL_GL_GetProcAddress on the current context.
using GLenum = unsigned int;
using GLuint = unsigned int;
using GLint = int;
using GLsizei = int;
using GLfloat = float;
using GLbitfield = unsigned int;
using GLboolean = unsigned char;
using GLchar = char;
using GLsizeiptr = std::ptrdiff_t;

constexpr GLenum kColorBufferBit = 0x00004000;
constexpr GLenum kDepthBufferBit = 0x00000100;
constexpr GLenum kDepthTest = 0x0B71;
constexpr GLenum kCullFace = 0x0B44;
constexpr GLenum kTriangles = 0x0004;
constexpr GLenum kFloat = 0x1406;
constexpr GLenum kUnsignedShort = 0x1403;
constexpr GLenum kArrayBuffer = 0x8892;
constexpr GLenum kElementArrayBuffer = 0x8893;
constexpr GLenum kStaticDraw = 0x88E4;
constexpr GLenum kFragmentShader = 0x8B30;
constexpr GLenum kVertexShader = 0x8B31;
constexpr GLenum kCompileStatus = 0x8B81;
constexpr GLenum kLinkStatus = 0x8B82;
constexpr GLenum kRenderer = 0x1F01;
constexpr GLenum kVersion = 0x1F02;

struct Gl {
  void (*AttachShader)(GLuint, GLuint) = nullptr;
  void (*BindBuffer)(GLenum, GLuint) = nullptr;
  void (*BindVertexArray)(GLuint) = nullptr;
  void (*BufferData)(GLenum, GLsizeiptr, const void*, GLenum) = nullptr;
  void (*Clear)(GLbitfield) = nullptr;
  void (*ClearColor)(GLfloat, GLfloat, GLfloat, GLfloat) = nullptr;
  void (*CompileShader)(GLuint) = nullptr;
  GLuint (*CreateProgram)() = nullptr;
  GLuint (*CreateShader)(GLenum) = nullptr;
  void (*DeleteBuffers)(GLsizei, const GLuint*) = nullptr;
  void (*DeleteProgram)(GLuint) = nullptr;
  void (*DeleteShader)(GLuint) = nullptr;
  void (*DeleteVertexArrays)(GLsizei, const GLuint*) = nullptr;
  void (*DrawElements)(GLenum, GLsizei, GLenum, const void*) = nullptr;
  void (*DrawElementsInstanced)(GLenum, GLsizei, GLenum, const void*, GLsizei) = nullptr;
  void (*Enable)(GLenum) = nullptr;
  void (*EnableVertexAttribArray)(GLuint) = nullptr;
  void (*Finish)() = nullptr;
  void (*GenBuffers)(GLsizei, GLuint*) = nullptr;
  void (*GenVertexArrays)(GLsizei, GLuint*) = nullptr;
  void (*GetProgramiv)(GLuint, GLenum, GLint*) = nullptr;
  void (*GetShaderiv)(GLuint, GLenum, GLint*) = nullptr;
  void (*GetShaderInfoLog)(GLuint, GLsizei, GLsizei*, GLchar*) = nullptr;
  const unsigned char* (*GetString)(GLenum) = nullptr;
  GLint (*GetUniformLocation)(GLuint, const GLchar*) = nullptr;
  void (*LinkProgram)(GLuint) = nullptr;
  void (*ReadPixels)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*) = nullptr;
  void (*ShaderSource)(GLuint, GLsizei, const GLchar* const*, const GLint*) = nullptr;
  void (*Uniform4f)(GLint, GLfloat, GLfloat, GLfloat, GLfloat) = nullptr;
  void (*UniformMatrix4fv)(GLint, GLsizei, GLboolean, const GLfloat*) = nullptr;
  void (*UseProgram)(GLuint) = nullptr;
  void (*VertexAttribDivisor)(GLuint, GLuint) = nullptr;
  void (*VertexAttribPointer)(GLuint, GLint, GLenum, GLboolean, GLsizei, const void*) = nullptr;
  void (*Viewport)(GLint, GLint, GLsizei, GLsizei) = nullptr;

  /// Fetches every entry point; the name of the first one missing, or empty.
  std::string Load() {
    std::string missing;
    const auto fetch = [&missing](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(SDL_GL_GetProcAddress(name));
      if (!fn && missing.empty()) missing = name;
    };
#define CUBE_FETCH(name) fetch(name, "gl" #name)
    CUBE_FETCH(AttachShader);
    CUBE_FETCH(BindBuffer);
    CUBE_FETCH(BindVertexArray);
    CUBE_FETCH(BufferData);
    CUBE_FETCH(Clear);
    CUBE_FETCH(ClearColor);
    CUBE_FETCH(CompileShader);
    CUBE_FETCH(CreateProgram);
    CUBE_FETCH(CreateShader);
    CUBE_FETCH(DeleteBuffers);
    CUBE_FETCH(DeleteProgram);
    CUBE_FETCH(DeleteShader);
    CUBE_FETCH(DeleteVertexArrays);
    CUBE_FETCH(DrawElements);
    CUBE_FETCH(DrawElementsInstanced);
    CUBE_FETCH(Enable);
    CUBE_FETCH(EnableVertexAttribArray);
    CUBE_FETCH(Finish);
    CUBE_FETCH(GenBuffers);
    CUBE_FETCH(GenVertexArrays);
    CUBE_FETCH(GetProgramiv);
    CUBE_FETCH(GetShaderiv);
    CUBE_FETCH(GetShaderInfoLog);
    CUBE_FETCH(GetString);
    CUBE_FETCH(GetUniformLocation);
    CUBE_FETCH(LinkProgram);
    CUBE_FETCH(ReadPixels);
    CUBE_FETCH(ShaderSource);
    CUBE_FETCH(Uniform4f);
    CUBE_FETCH(UniformMatrix4fv);
    CUBE_FETCH(UseProgram);
    CUBE_FETCH(VertexAttribDivisor);
    CUBE_FETCH(VertexAttribPointer);
    CUBE_FETCH(Viewport);
#undef CUBE_FETCH
    return missing;
  }
};

struct Options {
  bool blank = false;
  bool instanced = false;
  int seconds = 10;
  int cubes = 2000;
  int width = 1280;
  int height = 720;
  std::string ppm;  // where to save the last frame, if anywhere
};

/// The options, or false after a one-line error on stderr.
bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--blank") {
      o.blank = true;
    } else if (arg == "--instanced") {
      o.instanced = true;
    } else if (arg == "--seconds" && hasValue) {
      o.seconds = std::atoi(argv[++i]);
    } else if (arg == "--cubes" && hasValue) {
      o.cubes = std::atoi(argv[++i]);
    } else if (arg == "--ppm" && hasValue) {
      o.ppm = argv[++i];
    } else if (arg == "--size" && hasValue) {
      if (std::sscanf(argv[++i], "%dx%d", &o.width, &o.height) != 2) o.width = 0;
    } else {
      std::fprintf(stderr,
                   "greasepaint_cube_reference: error: unknown option '%s' (see the "
                   "top of bench/CubeReference.cpp)\n",
                   arg.c_str());
      return false;
    }
  }
  if (o.seconds < 1 || o.cubes < 1 || o.width < 1 || o.height < 1) {
    std::fprintf(stderr,
                 "greasepaint_cube_reference: error: --seconds, --cubes and --size take "
                 "positive numbers\n");
    return false;
  }
  return true;
}

/// The process's peak resident memory (VmHWM) in MB, 0 where /proc does not say.
double PeakRssMb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  }
  return 0.0;
}

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Column-major 4x4 matrices, as GL takes them.
using Mat4 = std::array<float, 16>;

Mat4 Multiply(const Mat4& a, const Mat4& b) {
  Mat4 m{};
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a[k * 4 + r] * b[c * 4 + k];
      m[c * 4 + r] = sum;
    }
  }
  return m;
}

Mat4 Perspective(float fovY, float aspect, float nearZ, float farZ) {
  const float f = 1.0f / std::tan(fovY * 0.5f);
  Mat4 m{};
  m[0] = f / aspect;
  m[5] = f;
  m[10] = (farZ + nearZ) / (nearZ - farZ);
  m[11] = -1.0f;
  m[14] = 2.0f * farZ * nearZ / (nearZ - farZ);
  return m;
}

Mat4 LookAt(const std::array<float, 3>& eye, const std::array<float, 3>& at) {
  std::array<float, 3> f{at[0] - eye[0], at[1] - eye[1], at[2] - eye[2]};
  const auto normalise = [](std::array<float, 3>& v) {
    const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (float& x : v) x /= len;
  };
  normalise(f);
  std::array<float, 3> s{f[1] * 0.0f - f[2] * 1.0f, f[2] * 0.0f - f[0] * 0.0f,
                         f[0] * 1.0f - f[1] * 0.0f};  // f x up, up = +y
  normalise(s);
  const std::array<float, 3> u{s[1] * f[2] - s[2] * f[1], s[2] * f[0] - s[0] * f[2],
                               s[0] * f[1] - s[1] * f[0]};
  const auto dot = [&eye](const std::array<float, 3>& v) {
    return v[0] * eye[0] + v[1] * eye[1] + v[2] * eye[2];
  };
  return {s[0], u[0], -f[0], 0.0f, s[1],    u[1],    -f[1],  0.0f,
          s[2], u[2], -f[2], 0.0f, -dot(s), -dot(u), dot(f), 1.0f};
}

const char* const kVertexSource = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec4 instance;  // xyz: where, w: hue (instanced draws)
uniform mat4 viewProjection;
uniform vec4 cube;                      // the same for one draw a cube
uniform float useInstance;
out vec3 shade;
void main() {
  vec4 c = mix(cube, instance, useInstance);
  vec3 base = 0.55 + 0.45 * cos(6.2831 * (c.w + vec3(0.0, 0.33, 0.67)));
  vec3 light = normalize(vec3(0.4, 0.8, 0.45));
  shade = base * (0.25 + 0.75 * max(dot(normal, light), 0.0));
  gl_Position = viewProjection * vec4(position + c.xyz, 1.0);
}
)";

const char* const kFragmentSource = R"(#version 330 core
in vec3 shade;
out vec4 colour;
void main() { colour = vec4(shade, 1.0); }
)";

/// A program from the two sources above; 0 after a line on stderr.
GLuint BuildProgram(Gl& gl) {
  const auto compile = [&gl](GLenum kind, const char* source) {
    const GLuint shader = gl.CreateShader(kind);
    gl.ShaderSource(shader, 1, &source, nullptr);
    gl.CompileShader(shader);
    GLint ok = 0;
    gl.GetShaderiv(shader, kCompileStatus, &ok);
    if (!ok) {
      std::array<char, 1024> log{};
      gl.GetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
      std::fprintf(stderr, "greasepaint_cube_reference: error: shader: %s\n", log.data());
    }
    return shader;
  };
  const GLuint vs = compile(kVertexShader, kVertexSource);
  const GLuint fs = compile(kFragmentShader, kFragmentSource);
  const GLuint program = gl.CreateProgram();
  gl.AttachShader(program, vs);
  gl.AttachShader(program, fs);
  gl.LinkProgram(program);
  gl.DeleteShader(vs);
  gl.DeleteShader(fs);
  GLint linked = 0;
  gl.GetProgramiv(program, kLinkStatus, &linked);
  if (!linked) {
    std::fprintf(stderr, "greasepaint_cube_reference: error: the program did not link\n");
    gl.DeleteProgram(program);
    return 0;
  }
  return program;
}

/// The cubes' mesh and their places: a unit cube of 24 corners (a normal per face) and, per cube,
/// its centre and hue in a block of 20 columns, 10 rows and as many layers as it takes.
struct Scene {
  GLuint vao = 0;
  std::array<GLuint, 3> buffers{};
  std::vector<std::array<float, 4>> cubes;
  float centre[3] = {0.0f, 0.0f, 0.0f};

  void Build(Gl& gl, int count) {
    std::vector<float> vertices;  // position, normal
    std::vector<unsigned short> indices;
    for (int axis = 0; axis < 3; ++axis) {
      for (const float side : {-1.0f, 1.0f}) {
        const auto base = static_cast<unsigned short>(vertices.size() / 6);
        const int u = (axis + 1) % 3;
        const int v = (axis + 2) % 3;
        for (const auto& [a, b] :
             {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}}) {
          float p[3];
          float n[3] = {0.0f, 0.0f, 0.0f};
          p[axis] = 0.5f * side;
          p[u] = 0.5f * a;
          p[v] = 0.5f * b * side;  // turns the winding with the side: every face counter-clockwise
          n[axis] = side;
          vertices.insert(vertices.end(), {p[0], p[1], p[2], n[0], n[1], n[2]});
        }
        for (const int i : {0, 1, 2, 0, 2, 3}) indices.push_back(base + i);
      }
    }
    const float spacing = 2.5f;
    for (int i = 0; i < count; ++i) {
      const float x = static_cast<float>(i % 20) * spacing;
      const int row = (i / 20) % 10;
      const int layer = i / 200;
      const float y = static_cast<float>(row) * spacing;
      const float z = static_cast<float>(layer) * spacing;
      cubes.push_back({x, y, z, static_cast<float>(i % 37) / 37.0f});
    }
    centre[0] = 19.0f * spacing * 0.5f;
    centre[1] = 9.0f * spacing * 0.5f;
    const int layers = (count + 199) / 200;
    centre[2] = static_cast<float>(layers - 1) * spacing * 0.5f;

    gl.GenVertexArrays(1, &vao);
    gl.BindVertexArray(vao);
    gl.GenBuffers(3, buffers.data());
    gl.BindBuffer(kArrayBuffer, buffers[0]);
    gl.BufferData(kArrayBuffer, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)),
                  vertices.data(), kStaticDraw);
    gl.VertexAttribPointer(0, 3, kFloat, 0, 6 * sizeof(float), nullptr);
    gl.VertexAttribPointer(
        1, 3, kFloat, 0, 6 * sizeof(float),
        // NOLINTNEXTLINE(performance-no-int-to-ptr): GL takes offsets as pointers
        reinterpret_cast<const void*>(3 * sizeof(float)));
    gl.EnableVertexAttribArray(0);
    gl.EnableVertexAttribArray(1);
    gl.BindBuffer(kArrayBuffer, buffers[1]);
    gl.BufferData(kArrayBuffer, static_cast<GLsizeiptr>(cubes.size() * sizeof(cubes[0])),
                  cubes.data(), kStaticDraw);
    gl.VertexAttribPointer(2, 4, kFloat, 0, 4 * sizeof(float), nullptr);
    gl.VertexAttribDivisor(2, 1);
    gl.EnableVertexAttribArray(2);
    gl.BindBuffer(kElementArrayBuffer, buffers[2]);
    gl.BufferData(kElementArrayBuffer,
                  static_cast<GLsizeiptr>(indices.size() * sizeof(unsigned short)), indices.data(),
                  kStaticDraw);
  }

  void Release(Gl& gl) {
    gl.DeleteBuffers(3, buffers.data());
    gl.DeleteVertexArrays(1, &vao);
  }
};

/// The camera at `seconds` into the run: it circles the block once every 40 s, rising and
/// falling, always looking at its middle.
Mat4 ViewProjection(const Scene& scene, double seconds, float aspect) {
  const double angle = seconds * 6.283185307 / 40.0;
  const float radius = 42.0f;
  const std::array<float, 3> eye{scene.centre[0] + radius * static_cast<float>(std::cos(angle)),
                                 scene.centre[1] + 8.0f * static_cast<float>(std::sin(angle * 3.0)),
                                 scene.centre[2] + radius * static_cast<float>(std::sin(angle))};
  const std::array<float, 3> at{scene.centre[0], scene.centre[1], scene.centre[2]};
  return Multiply(Perspective(1.0f, aspect, 0.5f, 200.0f), LookAt(eye, at));
}

std::string Quoted(const unsigned char* text) {
  std::string s = text ? reinterpret_cast<const char*>(text) : "?";
  std::replace(s.begin(), s.end(), '"', '\'');
  return "\"" + s + "\"";
}

struct Window {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;

  /// 0, or the exit code after a line on stderr.
  int Open(const Options& o) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      std::fprintf(stderr, "greasepaint_cube_reference: error: no video: %s\n", SDL_GetError());
      return 1;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
      std::fprintf(stderr, "greasepaint_cube_reference: error: no display (SDL's '%s' video)\n",
                   driver);
      return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window = SDL_CreateWindow("greasepaint cube reference", SDL_WINDOWPOS_CENTERED,
                              SDL_WINDOWPOS_CENTERED, o.width, o.height, SDL_WINDOW_OPENGL);
    if (window) context = SDL_GL_CreateContext(window);
    if (!context) {
      std::fprintf(stderr, "greasepaint_cube_reference: error: no OpenGL 3.3 core window: %s\n",
                   SDL_GetError());
      return 1;
    }
    SDL_GL_SetSwapInterval(0);
    return 0;
  }

  ~Window() {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }
};

/// False once the window was asked to close.
bool PumpEvents() {
  SDL_Event ev;
  bool running = true;
  while (SDL_PollEvent(&ev)) {
    if (ev.type == SDL_QUIT) running = false;
  }
  return running;
}

/// The back buffer's picture (before the swap) as a binary PPM, top row first.
void SavePpm(Gl& gl, const Options& o) {
  constexpr GLenum kRgba = 0x1908;
  constexpr GLenum kUnsignedByte = 0x1401;
  std::vector<unsigned char> pixels(static_cast<size_t>(o.width) * o.height * 4);
  gl.ReadPixels(0, 0, o.width, o.height, kRgba, kUnsignedByte, pixels.data());
  std::ofstream out(o.ppm, std::ios::binary);
  out << "P6\n" << o.width << " " << o.height << "\n255\n";
  for (int y = o.height - 1; y >= 0; --y) {
    for (int x = 0; x < o.width; ++x) {
      out.write(
          reinterpret_cast<const char*>(pixels.data() + (static_cast<size_t>(y) * o.width + x) * 4),
          3);
    }
  }
}

int RunBlank(Clock::time_point start, Gl& gl, SDL_Window* window) {
  gl.ClearColor(0.1f, 0.1f, 0.12f, 1.0f);
  gl.Clear(kColorBufferBit | kDepthBufferBit);
  SDL_GL_SwapWindow(window);
  gl.Finish();
  const double firstFrame = Ms(Clock::now() - start);
  PumpEvents();
  std::printf(
      "greasepaint_cube_reference mode=blank first_frame_ms=%.1f peak_rss_mb=%.1f "
      "renderer=%s\n",
      firstFrame, PeakRssMb(), Quoted(gl.GetString(kRenderer)).c_str());
  return 0;
}

int RunCubes(const Options& o, Clock::time_point start, Gl& gl, SDL_Window* window) {
  const GLuint program = BuildProgram(gl);
  if (!program) return 1;
  Scene scene;
  scene.Build(gl, o.cubes);
  gl.UseProgram(program);
  const GLint viewProjection = gl.GetUniformLocation(program, "viewProjection");
  const GLint cube = gl.GetUniformLocation(program, "cube");
  const GLint useInstance = gl.GetUniformLocation(program, "useInstance");
  gl.Enable(kDepthTest);
  gl.Enable(kCullFace);
  gl.Viewport(0, 0, o.width, o.height);
  gl.ClearColor(0.08f, 0.09f, 0.14f, 1.0f);
  const float aspect = static_cast<float>(o.width) / static_cast<float>(o.height);

  const Clock::time_point loopStart = Clock::now();
  Clock::time_point previous = loopStart;
  Clock::time_point windowStart{};  // the current whole second, from the end of the first one
  int framesInWindow = 0;
  double firstFrame = 0.0;
  double slowest = 0.0;
  bool saved = false;
  std::vector<double> fps;
  while (static_cast<int>(fps.size()) < o.seconds && PumpEvents()) {
    const double t = std::chrono::duration<double>(previous - loopStart).count();
    const Mat4 m = ViewProjection(scene, t, aspect);
    gl.Clear(kColorBufferBit | kDepthBufferBit);
    gl.UniformMatrix4fv(viewProjection, 1, 0, m.data());
    if (o.instanced) {
      gl.Uniform4f(useInstance, 1.0f, 0.0f, 0.0f, 0.0f);
      gl.DrawElementsInstanced(kTriangles, 36, kUnsignedShort, nullptr, o.cubes);
    } else {
      gl.Uniform4f(useInstance, 0.0f, 0.0f, 0.0f, 0.0f);
      for (const auto& c : scene.cubes) {
        gl.Uniform4f(cube, c[0], c[1], c[2], c[3]);
        gl.DrawElements(kTriangles, 36, kUnsignedShort, nullptr);
      }
    }
    if (!o.ppm.empty() && !saved && static_cast<int>(fps.size()) + 1 == o.seconds) {
      SavePpm(gl, o);  // the first frame of the last second
      saved = true;
    }
    SDL_GL_SwapWindow(window);
    const Clock::time_point now = Clock::now();
    const double ms = Ms(now - previous);
    previous = now;
    if (firstFrame == 0.0) firstFrame = ms;
    if (windowStart == Clock::time_point{}) {
      if (now - loopStart >= std::chrono::seconds(1)) windowStart = now;  // the first second ends
      continue;
    }
    ++framesInWindow;
    slowest = std::max(slowest, ms);
    const double inWindow = std::chrono::duration<double>(now - windowStart).count();
    if (inWindow >= 1.0) {
      fps.push_back(framesInWindow / inWindow);
      framesInWindow = 0;
      windowStart = now;
    }
  }
  scene.Release(gl);
  gl.DeleteProgram(program);
  if (fps.empty()) {
    std::fprintf(stderr,
                 "greasepaint_cube_reference: error: the window closed before a whole "
                 "second was measured\n");
    return 1;
  }
  std::vector<double> sorted = fps;
  std::sort(sorted.begin(), sorted.end());
  const size_t n = sorted.size();
  const double median = n % 2 ? sorted[n / 2] : 0.5 * (sorted[n / 2 - 1] + sorted[n / 2]);
  std::printf(
      "greasepaint_cube_reference mode=cubes cubes=%d draws=%d seconds=%zu fps_min=%.1f "
      "fps_median=%.1f fps_max=%.1f frame_ms_max=%.1f first_frame_ms=%.1f "
      "start_ms=%.1f peak_rss_mb=%.1f renderer=%s\n",
      o.cubes, o.instanced ? 1 : o.cubes, n, sorted.front(), median, sorted.back(), slowest,
      firstFrame, Ms(loopStart - start), PeakRssMb(), Quoted(gl.GetString(kRenderer)).c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const Clock::time_point start = Clock::now();
  Options o;
  if (!ParseOptions(argc, argv, o)) return 2;
  Window w;
  if (const int code = w.Open(o); code != 0) return code;
  Gl gl;
  if (const std::string missing = gl.Load(); !missing.empty()) {
    std::fprintf(stderr, "greasepaint_cube_reference: error: the GL driver lacks %s\n",
                 missing.c_str());
    return 1;
  }
  const int code = o.blank ? RunBlank(start, gl, w.window) : RunCubes(o, start, gl, w.window);
  std::fflush(stdout);
  return code;
}
