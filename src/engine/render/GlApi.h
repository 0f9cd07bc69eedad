/*
 * Declares the GL types, constants and function pointers needed to call OpenGL or OpenGL ES
 * without a system GL header. One Api object holds the calls together with what was learned about
 * the context. Its Load must succeed, with a context current, before a pointer is called. The
 * constants carry the GL standard's values and are passed to the calls unchanged. A new call needs
 * both a pointer here and a matching GP_FETCH line in Load.
 */
#pragma once

// The renderer's own GL loader: the entry points it uses, fetched through SDL from the current
// context. Internal to src/engine/render and src/engine/platform; game code never includes it.

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine::gl {

using GLenum = unsigned int;
using GLuint = unsigned int;
using GLint = int;
using GLsizei = int;
using GLboolean = unsigned char;
using GLbitfield = unsigned int;
using GLfloat = float;
using GLchar = char;
using GLsizeiptr = std::ptrdiff_t;
using GLintptr = std::ptrdiff_t;

// The two buffer bits are flags, joined with | for Clear and BlitFramebuffer; the constants after
// them are plain values and must not be combined that way.
constexpr GLenum kDepthBufferBit = 0x00000100;
constexpr GLenum kColorBufferBit = 0x00004000;
constexpr GLenum kTriangles = 0x0004;
constexpr GLenum kFalse = 0;
constexpr GLenum kTrue = 1;
constexpr GLenum kBack = 0x0405;
// GL takes counter-clockwise triangles as front faces until FrontFace is given this. A view matrix
// that mirrors one axis, as Camera's does, reverses the winding seen on screen.
constexpr GLenum kCw = 0x0900;
constexpr GLenum kCullFace = 0x0B44;
constexpr GLenum kDepthTest = 0x0B71;
constexpr GLenum kBlend = 0x0BE2;
constexpr GLenum kScissorTest = 0x0C11;
// GL assumes rows of pixels start at multiples of 4 bytes unless told otherwise. A
// one-byte-per-pixel image 5 wide would be read as 8 bytes a row, so tightly packed rows need an
// alignment of 1. The pack value rules ReadPixels in the same way.
constexpr GLenum kUnpackAlignment = 0x0CF5;
constexpr GLenum kPackAlignment = 0x0D05;
constexpr GLenum kTexture2D = 0x0DE1;
constexpr GLenum kUnsignedByte = 0x1401;
constexpr GLenum kUnsignedInt = 0x1405;
constexpr GLenum kFloat = 0x1406;
constexpr GLenum kRgba = 0x1908;
constexpr GLenum kVendor = 0x1F00;
constexpr GLenum kRenderer = 0x1F01;
constexpr GLenum kVersion = 0x1F02;
constexpr GLenum kNearest = 0x2600;
constexpr GLenum kLinear = 0x2601;
// The two mipmap filters are valid for minification only, and a texture using them needs its full
// mipmap chain to be sampled properly.
constexpr GLenum kLinearMipmapLinear = 0x2703;
constexpr GLenum kLinearMipmapNearest = 0x2701;
constexpr GLenum kTextureMagFilter = 0x2800;
constexpr GLenum kTextureMinFilter = 0x2801;
constexpr GLenum kTextureWrapS = 0x2802;
constexpr GLenum kTextureWrapT = 0x2803;
constexpr GLenum kRepeat = 0x2901;
constexpr GLenum kClampToEdge = 0x812F;
constexpr GLenum kSrcAlpha = 0x0302;
constexpr GLenum kOneMinusSrcAlpha = 0x0303;
constexpr GLenum kOne = 1;
constexpr GLenum kLess = 0x0201;
constexpr GLenum kLequal = 0x0203;
constexpr GLenum kAlways = 0x0207;
constexpr GLenum kRgba8 = 0x8058;
constexpr GLenum kRed = 0x1903;
// A kR8 texture is read in shaders as (r, 0, 0, 1). The swizzle parameters below can send red to
// other channels, where Api::swizzle says they exist.
constexpr GLenum kR8 = 0x8229;
constexpr GLenum kTextureSwizzleR = 0x8E42;
constexpr GLenum kTextureSwizzleG = 0x8E43;
constexpr GLenum kTextureSwizzleB = 0x8E44;
constexpr GLenum kTextureSwizzleA = 0x8E45;
// Further texture units follow on: unit 3 is kTexture0 + 3. Sampler uniforms take the bare number,
// 3.
constexpr GLenum kTexture0 = 0x84C0;
constexpr GLenum kArrayBuffer = 0x8892;
constexpr GLenum kElementArrayBuffer = 0x8893;
// The three usage values are hints about how often the data changes; they do not limit what may be
// done with the buffer.
constexpr GLenum kStreamDraw = 0x88E0;
constexpr GLenum kStaticDraw = 0x88E4;
constexpr GLenum kDynamicDraw = 0x88E8;
constexpr GLenum kFragmentShader = 0x8B30;
constexpr GLenum kVertexShader = 0x8B31;
constexpr GLenum kCompileStatus = 0x8B81;
constexpr GLenum kLinkStatus = 0x8B82;
constexpr GLenum kInfoLogLength = 0x8B84;
// Binding to kFramebuffer sets both the read and the draw target; the two names below set one
// each, as a blit between framebuffers needs.
constexpr GLenum kFramebuffer = 0x8D40;
constexpr GLenum kReadFramebuffer = 0x8CA8;
constexpr GLenum kDrawFramebuffer = 0x8CA9;
constexpr GLenum kRenderbuffer = 0x8D41;
constexpr GLenum kColorAttachment0 = 0x8CE0;
constexpr GLenum kDepthAttachment = 0x8D00;
constexpr GLenum kDepthComponent24 = 0x81A6;

/// The entry points, filled by Load() from the context current on this thread.
struct Api {
  // These pointers have no initialisers, unlike the fields at the end, so their values mean
  // nothing before Load. Each is named after its GL function without the "gl", which the macro in
  // Load relies on.
  void (*ActiveTexture)(GLenum);
  void (*AttachShader)(GLuint, GLuint);
  // Takes effect at the next LinkProgram, so attributes must be bound before linking.
  void (*BindAttribLocation)(GLuint, GLuint, const GLchar*);
  void (*BindBuffer)(GLenum, GLuint);
  void (*BindFramebuffer)(GLenum, GLuint);
  void (*BindRenderbuffer)(GLenum, GLuint);
  void (*BindTexture)(GLenum, GLuint);
  // The vertex array also remembers the element buffer bound while it is current, so binding an
  // index buffer changes whichever vertex array is bound.
  void (*BindVertexArray)(GLuint);
  void (*BlendFuncSeparate)(GLenum, GLenum, GLenum, GLenum);
  void (*BlitFramebuffer)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield,
                          GLenum);
  void (*BufferData)(GLenum, GLsizeiptr, const void*, GLenum);
  // Writes inside storage that BufferData has already allocated; a range past its end is an error
  // and changes nothing.
  void (*BufferSubData)(GLenum, GLintptr, GLsizeiptr, const void*);
  // Obeys the scissor rectangle, ColorMask and DepthMask. With depth writes off, the depth buffer
  // is not cleared.
  void (*Clear)(GLbitfield);
  void (*ClearColor)(GLfloat, GLfloat, GLfloat, GLfloat);
  // The float form is the one OpenGL ES has, so a single pointer serves both kinds of context.
  void (*ClearDepthf)(GLfloat);
  void (*ColorMask)(GLboolean, GLboolean, GLboolean, GLboolean);
  void (*CompileShader)(GLuint);
  GLuint (*CreateProgram)();
  GLuint (*CreateShader)(GLenum);
  void (*CullFace)(GLenum);
  void (*DeleteBuffers)(GLsizei, const GLuint*);
  void (*DeleteFramebuffers)(GLsizei, const GLuint*);
  void (*DeleteProgram)(GLuint);
  void (*DeleteRenderbuffers)(GLsizei, const GLuint*);
  void (*DeleteShader)(GLuint);
  void (*DeleteTextures)(GLsizei, const GLuint*);
  void (*DeleteVertexArrays)(GLsizei, const GLuint*);
  void (*DepthFunc)(GLenum);
  void (*DepthMask)(GLboolean);
  void (*Disable)(GLenum);
  void (*DrawArrays)(GLenum, GLint, GLsizei);
  // With an element buffer bound, the last argument is a byte offset into it, not an address:
  // starting at the sixth 32-bit index means 20.
  void (*DrawElements)(GLenum, GLsizei, GLenum, const void*);
  void (*Enable)(GLenum);
  void (*EnableVertexAttribArray)(GLuint);
  void (*Finish)();
  void (*Flush)();
  void (*FramebufferRenderbuffer)(GLenum, GLenum, GLenum, GLuint);
  void (*FramebufferTexture2D)(GLenum, GLenum, GLenum, GLuint, GLint);
  void (*FrontFace)(GLenum);
  void (*GenBuffers)(GLsizei, GLuint*);
  void (*GenFramebuffers)(GLsizei, GLuint*);
  void (*GenRenderbuffers)(GLsizei, GLuint*);
  void (*GenTextures)(GLsizei, GLuint*);
  void (*GenVertexArrays)(GLsizei, GLuint*);
  void (*GenerateMipmap)(GLenum);
  // Returns and clears one recorded error at a time; zero means none is left.
  GLenum (*GetError)();
  void (*GetProgramInfoLog)(GLuint, GLsizei, GLsizei*, GLchar*);
  void (*GetProgramiv)(GLuint, GLenum, GLint*);
  void (*GetShaderInfoLog)(GLuint, GLsizei, GLsizei*, GLchar*);
  void (*GetShaderiv)(GLuint, GLenum, GLint*);
  const unsigned char* (*GetString)(GLenum);
  // Gives −1 for a name the linked program does not use, and the Uniform calls silently ignore
  // that location.
  GLint (*GetUniformLocation)(GLuint, const GLchar*);
  void (*LinkProgram)(GLuint);
  void (*PixelStorei)(GLenum, GLint);
  void (*ReadPixels)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*);
  void (*RenderbufferStorage)(GLenum, GLenum, GLsizei, GLsizei);
  void (*Scissor)(GLint, GLint, GLsizei, GLsizei);
  // A null length array means that each string ends at its null character.
  void (*ShaderSource)(GLuint, GLsizei, const GLchar* const*, const GLint*);
  void (*TexImage2D)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*);
  void (*TexParameteri)(GLenum, GLenum, GLint);
  void (*Uniform1f)(GLint, GLfloat);
  void (*Uniform1i)(GLint, GLint);
  void (*Uniform3fv)(GLint, GLsizei, const GLfloat*);
  void (*Uniform4fv)(GLint, GLsizei, const GLfloat*);
  void (*UniformMatrix3fv)(GLint, GLsizei, GLboolean, const GLfloat*);
  // The GLboolean asks for a transpose; glm matrices are already column by column, as GL expects,
  // and need kFalse.
  void (*UniformMatrix4fv)(GLint, GLsizei, GLboolean, const GLfloat*);
  void (*UseProgram)(GLuint);
  // The stride and the last argument are in bytes, the latter an offset into the buffer bound to
  // kArrayBuffer at the time of the call.
  void (*VertexAttribPointer)(GLuint, GLint, GLenum, GLboolean, GLsizei, const void*);
  void (*Viewport)(GLint, GLint, GLsizei, GLsizei);

  /// True for an OpenGL ES context (shader header "#version 300 es").
  bool es = false;
  /// True on a software rasteriser (llvmpipe, softpipe, SwiftShader), which starts drawing
  /// what it was given at each flush.
  bool software = false;
  /// True where textures take channel swizzles (OpenGL 3.3, OpenGL ES 3.0; not WebGL 2).
  bool swizzle = true;
  /// "version (renderer, vendor)".
  std::string description;

  /// Fetches every entry point from the current context; false with the missing name in `error`.
  bool Load(std::string* error);
  /// The header shader sources get for this context.
  const char* shaderHeader() const;
};

}  // namespace engine::gl
