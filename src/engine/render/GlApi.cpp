/*
 * Looks up the GL functions by name through SDL, then asks the context what kind it is. Load needs
 * a current context and fills the pointers first, since the later questions go through GetString,
 * one of them. The context facts it stores decide which header shaderHeader returns.
 */
#include "engine/render/GlApi.h"

#include <SDL.h>

namespace engine::gl {

namespace {
template <class Fn>
bool Fetch(Fn& fn, const char* name, std::string* error) {
  // The pointer is written even when the lookup fails, so a missing function leaves it null. Only
  // the first missing name is kept, as later ones find `error` filled.
  fn = reinterpret_cast<Fn>(SDL_GL_GetProcAddress(name));
  if (!fn && error && error->empty()) *error = std::string("the GL driver lacks ") + name;
  return fn != nullptr;
}
}  // namespace

bool Api::Load(std::string* error) {
  if (!SDL_GL_GetCurrentContext()) {
    if (error) *error = "no GL context is current";
    return false;
  }
  // Collected locally, so names are gathered even when the caller passes no `error`, and text
  // already in the caller's string does not hide them.
  std::string missing;
  bool ok = true;
// Turns ActiveTexture into the member and the string "glActiveTexture". Fetch stands before `&&
// ok` so that the lookups go on after a failure; the other way round, the remaining pointers would
// stay unset.
#define GP_FETCH(name) ok = Fetch(name, "gl" #name, &missing) && ok
  GP_FETCH(ActiveTexture);
  GP_FETCH(AttachShader);
  GP_FETCH(BindAttribLocation);
  GP_FETCH(BindBuffer);
  GP_FETCH(BindFramebuffer);
  GP_FETCH(BindRenderbuffer);
  GP_FETCH(BindTexture);
  GP_FETCH(BindVertexArray);
  GP_FETCH(BlendFuncSeparate);
  GP_FETCH(BlitFramebuffer);
  GP_FETCH(BufferData);
  GP_FETCH(BufferSubData);
  GP_FETCH(Clear);
  GP_FETCH(ClearColor);
  GP_FETCH(ClearDepthf);
  GP_FETCH(ColorMask);
  GP_FETCH(CompileShader);
  GP_FETCH(CreateProgram);
  GP_FETCH(CreateShader);
  GP_FETCH(CullFace);
  GP_FETCH(DeleteBuffers);
  GP_FETCH(DeleteFramebuffers);
  GP_FETCH(DeleteProgram);
  GP_FETCH(DeleteRenderbuffers);
  GP_FETCH(DeleteShader);
  GP_FETCH(DeleteTextures);
  GP_FETCH(DeleteVertexArrays);
  GP_FETCH(DepthFunc);
  GP_FETCH(DepthMask);
  GP_FETCH(Disable);
  GP_FETCH(DrawArrays);
  GP_FETCH(DrawElements);
  GP_FETCH(Enable);
  GP_FETCH(EnableVertexAttribArray);
  GP_FETCH(Finish);
  GP_FETCH(Flush);
  GP_FETCH(FramebufferRenderbuffer);
  GP_FETCH(FramebufferTexture2D);
  GP_FETCH(FrontFace);
  GP_FETCH(GenBuffers);
  GP_FETCH(GenFramebuffers);
  GP_FETCH(GenRenderbuffers);
  GP_FETCH(GenTextures);
  GP_FETCH(GenVertexArrays);
  GP_FETCH(GenerateMipmap);
  GP_FETCH(GetError);
  GP_FETCH(GetProgramInfoLog);
  GP_FETCH(GetProgramiv);
  GP_FETCH(GetShaderInfoLog);
  GP_FETCH(GetShaderiv);
  GP_FETCH(GetString);
  GP_FETCH(GetUniformLocation);
  GP_FETCH(LinkProgram);
  GP_FETCH(PixelStorei);
  GP_FETCH(ReadPixels);
  GP_FETCH(RenderbufferStorage);
  GP_FETCH(Scissor);
  GP_FETCH(ShaderSource);
  GP_FETCH(TexImage2D);
  GP_FETCH(TexParameteri);
  GP_FETCH(Uniform1f);
  GP_FETCH(Uniform1i);
  GP_FETCH(Uniform3fv);
  GP_FETCH(Uniform4fv);
  GP_FETCH(UniformMatrix3fv);
  GP_FETCH(UniformMatrix4fv);
  GP_FETCH(UseProgram);
  GP_FETCH(VertexAttribPointer);
  GP_FETCH(Viewport);
#undef GP_FETCH
  // On failure the functions that were found stay set, but the context facts below are not
  // updated.
  if (!ok) {
    if (error) *error = missing;
    return false;
  }
  int profile = 0;
  SDL_GL_GetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, &profile);
  const auto str = [this](GLenum what) {
    const unsigned char* s = GetString(what);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
  };
  const std::string version = str(kVersion);
  // Either sign is enough: the profile SDL reports, or a version string that begins with "OpenGL
  // ES".
  es = profile == SDL_GL_CONTEXT_PROFILE_ES || version.rfind("OpenGL ES", 0) == 0;
  const std::string renderer = str(kRenderer);
  software = renderer.find("llvmpipe") != std::string::npos ||
             renderer.find("softpipe") != std::string::npos ||
             renderer.find("SwiftShader") != std::string::npos;
  description = version + " (" + renderer + ", " + str(kVendor) + ")";
#ifdef __EMSCRIPTEN__
  swizzle = false;  // WebGL 2 leaves texture swizzles out
#else
  swizzle = true;
#endif
  return true;
}

// Reads `es`, so call it after Load. The text must come first in the source, because GLSL wants
// #version ahead of any code. The precision lines are there because ES fragment shaders have no
// default precision for float.
const char* Api::shaderHeader() const {
  return es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
            : "#version 330 core\n";
}

}  // namespace engine::gl
