/*
 * Declares the GL functions once, as a macro list, and derives both the table and its loading from
 * that list. Each use passes its own macro as X, which is applied to every entry: here to declare
 * a function pointer, and in fillGlFunctions to look up the pointer by its name. An entry added to
 * the list is therefore declared and loaded without further edits. The table starts out all null,
 * so it has to be filled, by the loader or by a test, before a GL call is made through gl().
 */
#pragma once

// The process-wide table of OpenGL entry points. Every GL call of the back-end goes through it, so that a
// test can fill it with recording functions and check the calls a class makes without a GL context.

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/gles/GlTypes.h>

namespace qvGraphics::gles
{
    // X(return type, name, parameter list), in loading order. The last entry is the one optional entry.
#define QV_GL_ENTRY_POINTS(X)                                                                                          \
  X(void, glBindBuffer, (GLenum target, GLuint buffer))                                                                \
  X(void, glBindBufferBase, (GLenum target, GLuint index, GLuint buffer))                                              \
  X(void, glBufferData, (GLenum target, GLsizeiptr size, const void* data, GLenum usage))                              \
  X(void, glBufferSubData, (GLenum target, GLintptr offset, GLsizeiptr size, const void* data))                        \
  X(void, glDeleteBuffers, (GLsizei n, const GLuint* buffers))                                                         \
  X(void, glGenBuffers, (GLsizei n, GLuint * buffers))                                                                 \
  X(void, glGetBufferSubData, (GLenum target, GLintptr offset, GLsizeiptr size, void* data))                           \
  X(void*, glMapBufferRange, (GLenum target, GLintptr offset, GLsizeiptr length, GLbitfield access))                   \
  X(GLboolean, glUnmapBuffer, (GLenum target))                                                                         \
  X(void, glClearBufferfv, (GLenum buffer, GLint drawbuffer, const GLfloat* value))                                    \
  X(void, glClearDepth, (GLdouble depth))                                                                              \
  X(void, glClearStencil, (GLint s))                                                                                   \
  X(void, glClear, (GLbitfield mask))                                                                                  \
  X(void, glDrawArraysInstanced, (GLenum mode, GLint first, GLsizei count, GLsizei instancecount))                     \
  X(void, glDrawElementsInstanced,                                                                                     \
    (GLenum mode, GLsizei count, GLenum type, const void* indices, GLsizei instancecount))                             \
  X(void, glBindFramebuffer, (GLenum target, GLuint framebuffer))                                                      \
  X(void, glDeleteFramebuffers, (GLsizei n, const GLuint* framebuffers))                                               \
  X(void, glDrawBuffers, (GLsizei n, const GLenum* bufs))                                                              \
  X(void, glFramebufferTexture2D, (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level))   \
  X(void, glCopyTexSubImage2D,                                                                                         \
    (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y, GLsizei width, GLsizei height))      \
  X(void, glFramebufferTextureLayer, (GLenum target, GLenum attachment, GLuint texture, GLint level, GLint layer))     \
  X(void, glGenFramebuffers, (GLsizei n, GLuint * framebuffers))                                                       \
  X(void, glDisable, (GLenum cap))                                                                                     \
  X(void, glEnable, (GLenum cap))                                                                                      \
  X(void, glFinish, ())                                                                                                \
  X(GLenum, glGetError, ())                                                                                            \
  X(void, glGetBooleanv, (GLenum pname, GLboolean * data))                                                             \
  X(void, glGetIntegerv, (GLenum pname, GLint * data))                                                                 \
  X(const GLubyte*, glGetString, (GLenum name))                                                                        \
  X(void, glPixelStorei, (GLenum pname, GLint param))                                                                  \
  X(void, glDisableVertexAttribArray, (GLuint index))                                                                  \
  X(void, glEnableVertexAttribArray, (GLuint index))                                                                   \
  X(void, glVertexAttribDivisor, (GLuint index, GLuint divisor))                                                       \
  X(void, glVertexAttribPointer,                                                                                       \
    (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void* pointer))                \
  X(void, glVertexAttribIPointer, (GLuint index, GLint size, GLenum type, GLsizei stride, const void* pointer))        \
  X(void, glAttachShader, (GLuint program, GLuint shader))                                                             \
  X(void, glCompileShader, (GLuint shader))                                                                            \
  X(GLuint, glCreateProgram, ())                                                                                       \
  X(GLuint, glCreateShader, (GLenum type))                                                                             \
  X(void, glDeleteProgram, (GLuint program))                                                                           \
  X(void, glDeleteShader, (GLuint shader))                                                                             \
  X(void, glGetActiveAttrib,                                                                                           \
    (GLuint program, GLuint index, GLsizei bufSize, GLsizei * length, GLint * size, GLenum * type, GLchar * name))     \
  X(GLint, glGetAttribLocation, (GLuint program, const GLchar* name))                                                  \
  X(void, glGetProgramInfoLog, (GLuint program, GLsizei bufSize, GLsizei * length, GLchar * infoLog))                  \
  X(void, glGetProgramiv, (GLuint program, GLenum pname, GLint * params))                                              \
  X(void, glGetShaderInfoLog, (GLuint shader, GLsizei bufSize, GLsizei * length, GLchar * infoLog))                    \
  X(void, glGetShaderiv, (GLuint shader, GLenum pname, GLint * params))                                                \
  X(void, glLinkProgram, (GLuint program))                                                                             \
  X(void, glShaderSource, (GLuint shader, GLsizei count, const GLchar* const* string, const GLint* length))            \
  X(void, glUseProgram, (GLuint program))                                                                              \
  X(void, glBlendEquationSeparate, (GLenum modeRGB, GLenum modeAlpha))                                                 \
  X(void, glBlendFuncSeparate, (GLenum srcRGB, GLenum dstRGB, GLenum srcAlpha, GLenum dstAlpha))                       \
  X(void, glColorMask, (GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha))                              \
  X(void, glDepthFunc, (GLenum func))                                                                                  \
  X(void, glDepthMask, (GLboolean flag))                                                                               \
  X(void, glCullFace, (GLenum mode))                                                                                   \
  X(void, glFrontFace, (GLenum mode))                                                                                  \
  X(void, glBindSampler, (GLuint unit, GLuint sampler))                                                                \
  X(void, glDeleteSamplers, (GLsizei count, const GLuint* samplers))                                                   \
  X(void, glGenSamplers, (GLsizei count, GLuint * samplers))                                                           \
  X(void, glSamplerParameterf, (GLuint sampler, GLenum pname, GLfloat param))                                          \
  X(void, glSamplerParameteri, (GLuint sampler, GLenum pname, GLint param))                                            \
  X(void, glSamplerParameterfv, (GLuint sampler, GLenum pname, const GLfloat* param))                                  \
  X(void, glActiveTexture, (GLenum texture))                                                                           \
  X(void, glBindTexture, (GLenum target, GLuint texture))                                                              \
  X(void, glCompressedTexImage2D,                                                                                      \
    (GLenum target, GLint level, GLenum internalformat, GLsizei width, GLsizei height, GLint border,                   \
     GLsizei imageSize, const void* data))                                                                             \
  X(void, glCompressedTexImage3D,                                                                                      \
    (GLenum target, GLint level, GLenum internalformat, GLsizei width, GLsizei height, GLsizei depth, GLint border,    \
     GLsizei imageSize, const void* data))                                                                             \
  X(void, glCompressedTexSubImage3D,                                                                                   \
    (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint zoffset, GLsizei width, GLsizei height,           \
     GLsizei depth, GLenum format, GLsizei imageSize, const void* data))                                               \
  X(void, glDeleteTextures, (GLsizei n, const GLuint* textures))                                                       \
  X(void, glGenerateMipmap, (GLenum target))                                                                           \
  X(void, glGenTextures, (GLsizei n, GLuint * textures))                                                               \
  X(void, glGetTexImage, (GLenum target, GLint level, GLenum format, GLenum type, void* pixels))                       \
  X(void, glTexImage2D,                                                                                                \
    (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border, GLenum format,     \
     GLenum type, const void* pixels))                                                                                 \
  X(void, glTexImage3D,                                                                                                \
    (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLsizei depth, GLint border,     \
     GLenum format, GLenum type, const void* pixels))                                                                  \
  X(void, glTexParameteri, (GLenum target, GLenum pname, GLint param))                                                 \
  X(void, glTexSubImage3D,                                                                                             \
    (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint zoffset, GLsizei width, GLsizei height,           \
     GLsizei depth, GLenum format, GLenum type, const void* pixels))                                                   \
  X(void, glViewport, (GLint x, GLint y, GLsizei width, GLsizei height))                                               \
  X(int, wglSwapIntervalEXT, (int interval))

    // One function pointer for each entry of the list, named exactly like the GL function, so a
    // call reads gl().glClear(mask). Calling an entry that is still null is undefined behaviour,
    // and wglSwapIntervalEXT may be null even after a successful fill, so it has to be checked
    // before use. The members are plain pointers: copying the struct copies the whole table, which
    // lets a caller save it, replace entries and put it back.
    struct GlFunctions
    {
// For glClear this expands to void(QV_GL_APIENTRY* glClear)(GLbitfield mask) = nullptr. The
// parameter list is written with its own parentheses in the list, so its commas do not split the
// macro argument, and it can follow the pointer name directly. The calling convention is part of
// the pointer type, so a function stored here must be declared with QV_GL_APIENTRY as well.
#define QV_GL_DECLARE_ENTRY(ret, name, params) ret(QV_GL_APIENTRY* name) params = nullptr;
        // The members are laid out in the order of the list. The helper macro is undefined
        // straight after, so files that include this header do not see it.
        QV_GL_ENTRY_POINTS(QV_GL_DECLARE_ENTRY)
#undef QV_GL_DECLARE_ENTRY
    };

    // The table every call site reads.
    QV_GRAPHICS_API GlFunctions& gl();

    // Fills the table by name through a lookup (on Windows: wglGetProcAddress with the opengl32.dll fallback).
    // Returns the names of required entry points that stayed null; the swap-interval entry is optional.
    using GlProcLookup = void* (*)(const char* name);
    // The return value is a count, 0 when every required entry was found. The name of the first
    // one missing goes to firstMissing, which may be null when the caller does not want it; it is
    // left untouched when nothing is missing, so set it beforehand. All entries are tried even
    // after a miss. The lookup is a plain function pointer, so a lambda passed here cannot capture
    // anything. With wglGetProcAddress a GL context must be current during the call, and the
    // fallback is needed because it returns null for the old functions exported by opengl32.dll,
    // such as glClear.
    QV_GRAPHICS_API int fillGlFunctions(GlFunctions& table, GlProcLookup lookup, const char** firstMissing);
}
