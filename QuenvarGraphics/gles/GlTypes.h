/*
 * Gives the GL back-end its own spelling of the GL scalar types and enumerants, with no functions
 * and no state. The types must keep the sizes the driver expects, and each constant must keep the
 * number the GL standard assigns to it, because the driver sees the bare number and the compiler
 * cannot notice a wrong one. The names are typed constants in a namespace, not macros. A system GL
 * header included earlier in the same source file would define macros of the same names and turn
 * these declarations into syntax errors.
 */
#pragma once

// The OpenGL types and enumerants this back-end uses, declared here so that no system GL header is needed.

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
// Windows GL drivers export their functions as __stdcall, so function pointer types need this
// marker. With another convention on 32-bit x86, caller and callee would disagree on who pops the
// arguments, and the stack would be corrupted.
#  define QV_GL_APIENTRY __stdcall
#else
#  define QV_GL_APIENTRY
#endif

namespace qvGraphics::gles
{
    using GLenum = unsigned int;
    using GLboolean = unsigned char;
    using GLbitfield = unsigned int;
    using GLint = int;
    using GLuint = unsigned int;
    using GLsizei = int;
    using GLfloat = float;
    using GLdouble = double;
    using GLchar = char;
    using GLubyte = unsigned char;
    using GLsizeiptr = std::ptrdiff_t;
    using GLintptr = std::ptrdiff_t;

    constexpr GLboolean GL_FALSE = 0;
    // GLboolean is a byte, not a bool, so results of GL calls are compared with this constant.
    constexpr GLboolean GL_TRUE = 1;
    // Zero has several names here: GL_NONE, GL_NO_ERROR, GL_ZERO and GL_POINTS. Which one is meant
    // depends on the parameter it is passed to, so a lookup from number to name has to stay within
    // one group.
    constexpr GLenum GL_NONE = 0;

    // Errors
    constexpr GLenum GL_NO_ERROR = 0;
    // glGetError hands back one recorded error and clears it, so draining the errors means calling
    // it until it returns GL_NO_ERROR.
    constexpr GLenum GL_INVALID_ENUM = 0x0500;
    constexpr GLenum GL_INVALID_VALUE = 0x0501;
    constexpr GLenum GL_INVALID_OPERATION = 0x0502;
    constexpr GLenum GL_STACK_OVERFLOW = 0x0503;
    constexpr GLenum GL_STACK_UNDERFLOW = 0x0504;
    constexpr GLenum GL_OUT_OF_MEMORY = 0x0505;
    constexpr GLenum GL_INVALID_FRAMEBUFFER_OPERATION = 0x0506;

    // Strings and state queries
    constexpr GLenum GL_VERSION = 0x1F02;
    // Row alignment in bytes for pixels read back from GL; GL_UNPACK_ALIGNMENT is its counterpart
    // for uploads. Both start at 4, so a row of five 3-byte pixels takes 16 bytes, not 15, and
    // tightly packed rows need an alignment of 1.
    constexpr GLenum GL_PACK_ALIGNMENT = 0x0D05;
    constexpr GLenum GL_UNPACK_ALIGNMENT = 0x0CF5;
    constexpr GLenum GL_MAX_TEXTURE_SIZE = 0x0D33;
    constexpr GLenum GL_MAX_CUBE_MAP_TEXTURE_SIZE = 0x851C;
    constexpr GLenum GL_MAX_ARRAY_TEXTURE_LAYERS = 0x88FF;

    // Blending
    constexpr GLenum GL_ZERO = 0;
    constexpr GLenum GL_ONE = 1;
    constexpr GLenum GL_SRC_COLOR = 0x0300;
    constexpr GLenum GL_ONE_MINUS_SRC_COLOR = 0x0301;
    constexpr GLenum GL_SRC_ALPHA = 0x0302;
    constexpr GLenum GL_ONE_MINUS_SRC_ALPHA = 0x0303;
    constexpr GLenum GL_DST_ALPHA = 0x0304;
    constexpr GLenum GL_ONE_MINUS_DST_ALPHA = 0x0305;
    constexpr GLenum GL_DST_COLOR = 0x0306;
    constexpr GLenum GL_ONE_MINUS_DST_COLOR = 0x0307;
    // For the colour channels this factor is the smaller of source alpha and one minus destination
    // alpha: 0.75 and 0.5 give 0.5. For the alpha channel it is 1.
    constexpr GLenum GL_SRC_ALPHA_SATURATE = 0x0308;
    constexpr GLenum GL_CONSTANT_COLOR = 0x8001;
    constexpr GLenum GL_ONE_MINUS_CONSTANT_COLOR = 0x8002;
    // The SRC1 factors read the fragment shader's second colour output. Their numbers do not form
    // one run, GL_SRC1_ALPHA being 0x8589, so none can be computed from another.
    constexpr GLenum GL_SRC1_COLOR = 0x88F9;
    constexpr GLenum GL_ONE_MINUS_SRC1_COLOR = 0x88FA;
    constexpr GLenum GL_SRC1_ALPHA = 0x8589;
    constexpr GLenum GL_ONE_MINUS_SRC1_ALPHA = 0x88FB;
    constexpr GLenum GL_FUNC_ADD = 0x8006;
    // The minimum and maximum equations ignore the blend factors and compare the unscaled source
    // and destination.
    constexpr GLenum GL_MIN = 0x8007;
    constexpr GLenum GL_MAX = 0x8008;
    // Source minus destination; the reverse form is destination minus source.
    constexpr GLenum GL_FUNC_SUBTRACT = 0x800A;
    constexpr GLenum GL_FUNC_REVERSE_SUBTRACT = 0x800B;

    // Comparisons
    constexpr GLenum GL_NEVER = 0x0200;
    // The low three bits act as flags for less (1), equal (2) and greater (4), so GL_LEQUAL is
    // 0x0203 and GL_NOTEQUAL, less or greater, is 0x0205.
    constexpr GLenum GL_LESS = 0x0201;
    constexpr GLenum GL_EQUAL = 0x0202;
    constexpr GLenum GL_LEQUAL = 0x0203;
    constexpr GLenum GL_GREATER = 0x0204;
    constexpr GLenum GL_NOTEQUAL = 0x0205;
    constexpr GLenum GL_GEQUAL = 0x0206;
    constexpr GLenum GL_ALWAYS = 0x0207;

    // Textures and samplers
    constexpr GLenum GL_TEXTURE0 = 0x84C0;
    constexpr GLenum GL_TEXTURE_2D = 0x0DE1;
    constexpr GLenum GL_TEXTURE_CUBE_MAP = 0x8513;
    // The six cube faces have consecutive values in the order +X, -X, +Y, -Y, +Z, -Z, so a face is
    // addressed by adding its index: face 3 is 0x8518, the -Y face.
    constexpr GLenum GL_TEXTURE_CUBE_MAP_POSITIVE_X = 0x8515;
    constexpr GLenum GL_TEXTURE_2D_ARRAY = 0x8C1A;
    // Magnification accepts just GL_NEAREST and GL_LINEAR; the mipmap filters are valid for
    // GL_TEXTURE_MIN_FILTER alone.
    constexpr GLenum GL_TEXTURE_MAG_FILTER = 0x2800;
    constexpr GLenum GL_TEXTURE_MIN_FILTER = 0x2801;
    constexpr GLenum GL_TEXTURE_WRAP_S = 0x2802;
    constexpr GLenum GL_TEXTURE_WRAP_T = 0x2803;
    constexpr GLenum GL_TEXTURE_WRAP_R = 0x8072;
    constexpr GLenum GL_TEXTURE_MIN_LOD = 0x813A;
    constexpr GLenum GL_TEXTURE_MAX_LOD = 0x813B;
    // Index of the last mip level, not a count: a texture with three levels needs 2. Left at its
    // default of 1000, a texture with a shorter chain than its size calls for is incomplete under
    // a mipmap filter.
    constexpr GLenum GL_TEXTURE_MAX_LEVEL = 0x813D;
    constexpr GLenum GL_TEXTURE_LOD_BIAS = 0x8501;
    constexpr GLenum GL_TEXTURE_BORDER_COLOR = 0x1004;
    constexpr GLenum GL_TEXTURE_COMPARE_MODE = 0x884C;
    constexpr GLenum GL_TEXTURE_COMPARE_FUNC = 0x884D;
    constexpr GLenum GL_COMPARE_REF_TO_TEXTURE = 0x884E;
    constexpr GLenum GL_NEAREST = 0x2600;
    constexpr GLenum GL_LINEAR = 0x2601;
    // The first word names the filter within a level, the last the filter between levels. In the
    // number, bit 0 stands for linear within and bit 1 for linear between, so 0x2703 is linear in
    // both.
    constexpr GLenum GL_NEAREST_MIPMAP_NEAREST = 0x2700;
    constexpr GLenum GL_LINEAR_MIPMAP_NEAREST = 0x2701;
    constexpr GLenum GL_NEAREST_MIPMAP_LINEAR = 0x2702;
    constexpr GLenum GL_LINEAR_MIPMAP_LINEAR = 0x2703;
    constexpr GLenum GL_REPEAT = 0x2901;
    constexpr GLenum GL_CLAMP_TO_BORDER = 0x812D;
    constexpr GLenum GL_CLAMP_TO_EDGE = 0x812F;
    constexpr GLenum GL_MIRRORED_REPEAT = 0x8370;
    constexpr GLenum GL_MIRROR_CLAMP_TO_EDGE = 0x8743;

    // Buffers
    constexpr GLenum GL_ARRAY_BUFFER = 0x8892;
    constexpr GLenum GL_ELEMENT_ARRAY_BUFFER = 0x8893;
    constexpr GLenum GL_UNIFORM_BUFFER = 0x8A11;
    constexpr GLenum GL_STREAM_DRAW = 0x88E0;
    constexpr GLenum GL_STREAM_READ = 0x88E1;
    constexpr GLenum GL_STATIC_DRAW = 0x88E4;
    // An access flag for glMapBufferRange, not a usage hint like its neighbours, hence the
    // GLbitfield type.
    constexpr GLbitfield GL_MAP_WRITE_BIT = 0x0002;
    constexpr GLenum GL_STATIC_READ = 0x88E5;
    constexpr GLenum GL_DYNAMIC_DRAW = 0x88E8;
    constexpr GLenum GL_DYNAMIC_READ = 0x88E9;
    // The two _BINDING names are queries for the buffer currently bound, not targets to bind to.
    constexpr GLenum GL_ARRAY_BUFFER_BINDING = 0x8894;
    constexpr GLenum GL_UNIFORM_BUFFER_BINDING = 0x8A28;

    // Primitive modes
    constexpr GLenum GL_POINTS = 0x0000;
    constexpr GLenum GL_LINES = 0x0001;
    constexpr GLenum GL_LINE_STRIP = 0x0003;
    constexpr GLenum GL_TRIANGLES = 0x0004;
    constexpr GLenum GL_TRIANGLE_STRIP = 0x0005;
    // Adjacency modes add neighbouring vertices for a geometry shader: four vertices for each
    // separate line and six for each separate triangle, so 12 vertices make three lines or two
    // triangles.
    constexpr GLenum GL_LINES_ADJACENCY = 0x000A;
    constexpr GLenum GL_LINE_STRIP_ADJACENCY = 0x000B;
    constexpr GLenum GL_TRIANGLES_ADJACENCY = 0x000C;
    constexpr GLenum GL_TRIANGLE_STRIP_ADJACENCY = 0x000D;

    // Shaders and programs
    constexpr GLenum GL_FRAGMENT_SHADER = 0x8B30;
    constexpr GLenum GL_VERTEX_SHADER = 0x8B31;
    constexpr GLenum GL_COMPILE_STATUS = 0x8B81;
    constexpr GLenum GL_LINK_STATUS = 0x8B82;
    constexpr GLenum GL_ACTIVE_ATTRIBUTES = 0x8B89;
    // Integer attribute types, as glGetActiveAttrib reports them
    constexpr GLenum GL_INT_VEC2 = 0x8B53;
    // Attributes of integer types must be fed through glVertexAttribIPointer; the plain
    // glVertexAttribPointer converts the data to floating point.
    constexpr GLenum GL_INT_VEC3 = 0x8B54;
    constexpr GLenum GL_INT_VEC4 = 0x8B55;
    constexpr GLenum GL_UNSIGNED_INT_VEC2 = 0x8DC6;
    constexpr GLenum GL_UNSIGNED_INT_VEC3 = 0x8DC7;
    constexpr GLenum GL_UNSIGNED_INT_VEC4 = 0x8DC8;

    // Pixel transfer types and formats
    constexpr GLenum GL_BYTE = 0x1400;
    constexpr GLenum GL_UNSIGNED_BYTE = 0x1401;
    constexpr GLenum GL_SHORT = 0x1402;
    constexpr GLenum GL_UNSIGNED_SHORT = 0x1403;
    constexpr GLenum GL_INT = 0x1404;
    constexpr GLenum GL_UNSIGNED_INT = 0x1405;
    constexpr GLenum GL_FLOAT = 0x1406;
    constexpr GLenum GL_HALF_FLOAT = 0x140B;
    // Packed types hold a whole pixel in one word, with the first component in the highest bits.
    // The _REV types start from the lowest bits instead: with GL_RGBA, 2_10_10_10_REV keeps red in
    // bits 0 to 9 and alpha in bits 30 and 31.
    constexpr GLenum GL_UNSIGNED_SHORT_5_6_5 = 0x8363;
    constexpr GLenum GL_UNSIGNED_SHORT_1_5_5_5_REV = 0x8366;
    constexpr GLenum GL_UNSIGNED_INT_2_10_10_10_REV = 0x8368;
    constexpr GLenum GL_UNSIGNED_INT_24_8 = 0x84FA;
    constexpr GLenum GL_UNSIGNED_INT_10F_11F_11F_REV = 0x8C3B;
    constexpr GLenum GL_UNSIGNED_INT_5_9_9_9_REV = 0x8C3E;
    // Takes 64 bits a pixel: a float depth, then a word whose low 8 bits are the stencil.
    constexpr GLenum GL_FLOAT_32_UNSIGNED_INT_24_8_REV = 0x8DAD;
    constexpr GLenum GL_RED = 0x1903;
    constexpr GLenum GL_RGB = 0x1907;
    constexpr GLenum GL_RGBA = 0x1908;
    constexpr GLenum GL_BGRA = 0x80E1;
    constexpr GLenum GL_RG = 0x8227;
    constexpr GLenum GL_DEPTH_COMPONENT = 0x1902;
    constexpr GLenum GL_DEPTH_STENCIL = 0x84F9;
    constexpr GLenum GL_RED_INTEGER = 0x8D94;
    constexpr GLenum GL_RGB_INTEGER = 0x8D98;
    constexpr GLenum GL_RGBA_INTEGER = 0x8D99;
    constexpr GLenum GL_RG_INTEGER = 0x8228;

    // Internal formats
    constexpr GLenum GL_RGB8 = 0x8051;
    constexpr GLenum GL_RGBA8 = 0x8058;
    constexpr GLenum GL_RGB10_A2 = 0x8059;
    constexpr GLenum GL_RGBA16 = 0x805B;
    constexpr GLenum GL_R8 = 0x8229;
    constexpr GLenum GL_R16 = 0x822A;
    constexpr GLenum GL_RG8 = 0x822B;
    constexpr GLenum GL_RG16 = 0x822C;
    constexpr GLenum GL_R16F = 0x822D;
    constexpr GLenum GL_R32F = 0x822E;
    constexpr GLenum GL_RG16F = 0x822F;
    constexpr GLenum GL_RG32F = 0x8230;
    constexpr GLenum GL_R8I = 0x8231;
    constexpr GLenum GL_R8UI = 0x8232;
    constexpr GLenum GL_R16I = 0x8233;
    constexpr GLenum GL_R16UI = 0x8234;
    constexpr GLenum GL_R32I = 0x8235;
    constexpr GLenum GL_R32UI = 0x8236;
    constexpr GLenum GL_RG8I = 0x8237;
    constexpr GLenum GL_RG8UI = 0x8238;
    constexpr GLenum GL_RG16I = 0x8239;
    constexpr GLenum GL_RG16UI = 0x823A;
    constexpr GLenum GL_RG32I = 0x823B;
    constexpr GLenum GL_RG32UI = 0x823C;
    constexpr GLenum GL_RGBA32F = 0x8814;
    constexpr GLenum GL_RGB32F = 0x8815;
    constexpr GLenum GL_RGBA16F = 0x881A;
    constexpr GLenum GL_RGB16F = 0x881B;
    constexpr GLenum GL_R11F_G11F_B10F = 0x8C3A;
    constexpr GLenum GL_RGB9_E5 = 0x8C3D;
    constexpr GLenum GL_SRGB8_ALPHA8 = 0x8C43;
    constexpr GLenum GL_RGBA32UI = 0x8D70;
    constexpr GLenum GL_RGB32UI = 0x8D71;
    constexpr GLenum GL_RGBA16UI = 0x8D76;
    constexpr GLenum GL_RGBA8UI = 0x8D7C;
    constexpr GLenum GL_RGBA32I = 0x8D82;
    constexpr GLenum GL_RGB32I = 0x8D83;
    constexpr GLenum GL_RGBA16I = 0x8D88;
    constexpr GLenum GL_RGBA8I = 0x8D8E;
    constexpr GLenum GL_RGB10_A2UI = 0x906F;
    constexpr GLenum GL_R8_SNORM = 0x8F94;
    constexpr GLenum GL_RG8_SNORM = 0x8F95;
    constexpr GLenum GL_RGBA8_SNORM = 0x8F97;
    constexpr GLenum GL_R16_SNORM = 0x8F98;
    constexpr GLenum GL_RG16_SNORM = 0x8F99;
    constexpr GLenum GL_RGBA16_SNORM = 0x8F9B;
    constexpr GLenum GL_RGB565 = 0x8D62;
    constexpr GLenum GL_RGB5_A1 = 0x8057;
    constexpr GLenum GL_DEPTH_COMPONENT16 = 0x81A5;
    constexpr GLenum GL_DEPTH_COMPONENT32F = 0x8CAC;
    constexpr GLenum GL_DEPTH24_STENCIL8 = 0x88F0;
    constexpr GLenum GL_DEPTH32F_STENCIL8 = 0x8CAD;
    // Block formats store 4x4 texels together: 8 bytes a block for DXT1, 16 for DXT3 and DXT5.
    // Sizes round up to whole blocks, so a 10x6 DXT1 image has 3x2 blocks and 48 bytes.
    constexpr GLenum GL_COMPRESSED_RGBA_S3TC_DXT1_EXT = 0x83F1;
    constexpr GLenum GL_COMPRESSED_RGBA_S3TC_DXT3_EXT = 0x83F2;
    constexpr GLenum GL_COMPRESSED_RGBA_S3TC_DXT5_EXT = 0x83F3;
    constexpr GLenum GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT = 0x8C4D;
    constexpr GLenum GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT = 0x8C4E;
    constexpr GLenum GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT = 0x8C4F;
    constexpr GLenum GL_COMPRESSED_RED_RGTC1 = 0x8DBB;
    constexpr GLenum GL_COMPRESSED_SIGNED_RED_RGTC1 = 0x8DBC;
    constexpr GLenum GL_COMPRESSED_RG_RGTC2 = 0x8DBD;
    constexpr GLenum GL_COMPRESSED_SIGNED_RG_RGTC2 = 0x8DBE;

    // Frame set-up and presentation
    constexpr GLenum GL_BLEND = 0x0BE2;
    constexpr GLenum GL_CULL_FACE = 0x0B44;
    constexpr GLenum GL_DEPTH_TEST = 0x0B71;
    constexpr GLenum GL_FRAMEBUFFER = 0x8D40;
    constexpr GLenum GL_FRAMEBUFFER_SRGB = 0x8DB9;
    constexpr GLenum GL_TEXTURE_CUBE_MAP_SEAMLESS = 0x884F;
    constexpr GLenum GL_SAMPLE_ALPHA_TO_COVERAGE = 0x809E;
    constexpr GLenum GL_FRONT = 0x0404;
    constexpr GLenum GL_BACK = 0x0405;
    constexpr GLenum GL_CW = 0x0900;
    constexpr GLenum GL_CCW = 0x0901;

    // Clears and framebuffer attachments
    constexpr GLenum GL_COLOR = 0x1800;
    constexpr GLenum GL_FRAMEBUFFER_BINDING = 0x8CA6;
    // The scissor test also limits clears, so it has to be off for a clear to reach the whole
    // target.
    constexpr GLenum GL_SCISSOR_TEST = 0x0C11;
    // Clear bits are combined with a bitwise or: depth and stencil together are 0x0500.
    constexpr GLbitfield GL_DEPTH_BUFFER_BIT = 0x0100;
    constexpr GLbitfield GL_STENCIL_BUFFER_BIT = 0x0400;
    constexpr GLenum GL_COLOR_ATTACHMENT0 = 0x8CE0;
    // Binding GL_FRAMEBUFFER sets both the draw and the read framebuffer, while this target sets
    // the read one alone, so saving and restoring them takes both binding queries.
    constexpr GLenum GL_READ_FRAMEBUFFER = 0x8CA8;
    constexpr GLenum GL_READ_FRAMEBUFFER_BINDING = 0x8CAA;
    constexpr GLenum GL_DEPTH_ATTACHMENT = 0x8D00;
    constexpr GLenum GL_STENCIL_ATTACHMENT = 0x8D20;
    // A count belonging to this back-end, not a GL enumerant. Attachments 0 to 31 run from 0x8CE0
    // to 0x8CFF, right below GL_DEPTH_ATTACHMENT; a driver may allow fewer.
    constexpr unsigned int MAX_DRAW_BUFFERS = 32;
}
