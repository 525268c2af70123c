/*
 * Translates the renderer's FORMAT values into the three enums GL wants when a texture is
 * allocated, filled or read back. The work is one constant table compiled into this unit and one
 * lookup that copies a row out, so there is no state, no GL call and no required call order, and
 * it can run before a context exists. The three values of a row belong together: GL raises an
 * error when, for example, an integer internal format is paired with a pixel format that is not an
 * integer one. Values outside the table end up on its first row.
 */
#include <QuenvarGraphics/gles/GlesTextureFormats.h>

namespace qvGraphics::gles
{
    namespace
    {
        // Indexed by FORMAT (0 to 88). Integer formats take the *_INTEGER pixel formats; R10G10B10A2 uses the
        // reversed packing, whose bit order is that of the data.
        constexpr GlTextureFormat FORMATS[] = {
            {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE},                                          // UNKNOWN_FORMAT
            {GL_RGBA32F, GL_RGBA, GL_UNSIGNED_INT},                                      // R32G32B32A32_TYPELESS
            {GL_RGBA32F, GL_RGBA, GL_FLOAT},                                             // R32G32B32A32_FLOAT
            {GL_RGBA32UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT},                             // R32G32B32A32_UINT
            {GL_RGBA32I, GL_RGBA_INTEGER, GL_INT},                                       // R32G32B32A32_SINT
            {GL_RGB32F, GL_RGB, GL_UNSIGNED_INT},                                        // R32G32B32_TYPELESS
            {GL_RGB32F, GL_RGB, GL_FLOAT},                                               // R32G32B32_FLOAT
            {GL_RGB32UI, GL_RGB_INTEGER, GL_UNSIGNED_INT},                               // R32G32B32_UINT
            {GL_RGB32I, GL_RGB_INTEGER, GL_INT},                                         // R32G32B32_SINT
            {GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT},                                     // R16G16B16A16_TYPELESS
            {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT},                                        // R16G16B16A16_FLOAT
            {GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT},                                     // R16G16B16A16_UNORM
            {GL_RGBA16UI, GL_RGBA_INTEGER, GL_UNSIGNED_SHORT},                           // R16G16B16A16_UINT
            {GL_RGBA16_SNORM, GL_RGBA, GL_SHORT},                                        // R16G16B16A16_SNORM
            {GL_RGBA16I, GL_RGBA_INTEGER, GL_SHORT},                                     // R16G16B16A16_SINT
            {GL_RG32F, GL_RG, GL_UNSIGNED_INT},                                          // R32G32_TYPELESS
            {GL_RG32F, GL_RG, GL_FLOAT},                                                 // R32G32_FLOAT
            {GL_RG32UI, GL_RG_INTEGER, GL_UNSIGNED_INT},                                 // R32G32_UINT
            {GL_RG32I, GL_RG_INTEGER, GL_INT},                                           // R32G32_SINT
            {GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV}, // R32G8X24_TYPELESS
            {GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV}, // D32_FLOAT_S8X24_UINT
            {GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV}, // R32_FLOAT_X8X24_TYPELESS
            {GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV}, // X32_TYPELESS_G8X24_UINT
            {GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV},                      // R10G10B10A2_TYPELESS
            {GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV},                      // R10G10B10A2_UNORM
            {GL_RGB10_A2UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT_2_10_10_10_REV},            // R10G10B10A2_UINT
            {GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV},                // R11G11B10_FLOAT
            {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE},                                       // R8G8B8A8_TYPELESS
            {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE},                                       // R8G8B8A8_UNORM
            {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE},                                // R8G8B8A8_UNORM_SRGB
            {GL_RGBA8UI, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE},                             // R8G8B8A8_UINT
            {GL_RGBA8_SNORM, GL_RGBA, GL_BYTE},                                          // R8G8B8A8_SNORM
            {GL_RGBA8I, GL_RGBA_INTEGER, GL_BYTE},                                       // R8G8B8A8_SINT
            {GL_RG16, GL_RG, GL_UNSIGNED_SHORT},                                         // R16G16_TYPELESS
            {GL_RG16F, GL_RG, GL_HALF_FLOAT},                                            // R16G16_FLOAT
            {GL_RG16, GL_RG, GL_UNSIGNED_SHORT},                                         // R16G16_UNORM
            {GL_RG16UI, GL_RG_INTEGER, GL_UNSIGNED_SHORT},                               // R16G16_UINT
            {GL_RG16_SNORM, GL_RG, GL_SHORT},                                            // R16G16_SNORM
            {GL_RG16I, GL_RG_INTEGER, GL_SHORT},                                         // R16G16_SINT
            {GL_R32F, GL_RED, GL_UNSIGNED_INT},                                          // R32_TYPELESS
            {GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT},                       // D32_FLOAT
            {GL_R32F, GL_RED, GL_FLOAT},                                                 // R32_FLOAT
            {GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT},                                 // R32_UINT
            {GL_R32I, GL_RED_INTEGER, GL_INT},                                           // R32_SINT
            {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8},               // R24G8_TYPELESS
            {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8},               // D24_UNORM_S8_UINT
            {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8},               // R24_UNORM_X8_TYPELESS
            {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8},               // X24_TYPELESS_G8_UINT
            {GL_RG8UI, GL_RG_INTEGER, GL_UNSIGNED_BYTE},                                 // R8G8_TYPELESS
            {GL_RG8, GL_RG, GL_UNSIGNED_BYTE},                                           // R8G8_UNORM
            {GL_RG8UI, GL_RG_INTEGER, GL_UNSIGNED_BYTE},                                 // R8G8_UINT
            {GL_RG8_SNORM, GL_RG, GL_BYTE},                                              // R8G8_SNORM
            {GL_RG8I, GL_RG_INTEGER, GL_BYTE},                                           // R8G8_SINT
            {GL_R16, GL_RED, GL_UNSIGNED_SHORT},                                         // R16_TYPELESS
            {GL_R16F, GL_RED, GL_HALF_FLOAT},                                            // R16_FLOAT
            {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT},               // D16_UNORM
            {GL_R16, GL_RED, GL_UNSIGNED_SHORT},                                         // R16_UNORM
            {GL_R16UI, GL_RED_INTEGER, GL_UNSIGNED_SHORT},                               // R16_UINT
            {GL_R16_SNORM, GL_RED, GL_SHORT},                                            // R16_SNORM
            {GL_R16I, GL_RED_INTEGER, GL_SHORT},                                         // R16_SINT
            {GL_R8, GL_RED, GL_UNSIGNED_BYTE},                                           // R8_TYPELESS
            {GL_R8, GL_RED, GL_UNSIGNED_BYTE},                                           // R8_UNORM
            {GL_R8UI, GL_RED_INTEGER, GL_UNSIGNED_BYTE},                                 // R8_UINT
            {GL_R8_SNORM, GL_RED, GL_BYTE},                                              // R8_SNORM
            {GL_R8I, GL_RED_INTEGER, GL_BYTE},                                           // R8_SINT
            {GL_R8, GL_RED, GL_UNSIGNED_BYTE},                                           // A8_UNORM
            {GL_R8, GL_RED, GL_UNSIGNED_BYTE},                                           // R1_UNORM
            {GL_RGB9_E5, GL_RGB, GL_UNSIGNED_INT_5_9_9_9_REV},                           // R9G9B9E5_SHAREDEXP
            {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE},                                        // R8G8_B8G8_UNORM
            {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE},                                        // G8R8_G8B8_UNORM
            {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, GL_RGBA, GL_UNSIGNED_BYTE},               // BC1_TYPELESS
            {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, GL_RGBA, GL_UNSIGNED_BYTE},               // BC1_UNORM
            {GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT, GL_RGBA, GL_UNSIGNED_BYTE},         // BC1_UNORM_SRGB
            {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_RGBA, GL_UNSIGNED_BYTE},               // BC2_TYPELESS
            {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_RGBA, GL_UNSIGNED_BYTE},               // BC2_UNORM
            {GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, GL_RGBA, GL_UNSIGNED_BYTE},         // BC2_UNORM_SRGB
            {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_RGBA, GL_UNSIGNED_BYTE},               // BC3_TYPELESS
            {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_RGBA, GL_UNSIGNED_BYTE},               // BC3_UNORM
            {GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, GL_RGBA, GL_UNSIGNED_BYTE},         // BC3_UNORM_SRGB
            {GL_COMPRESSED_RED_RGTC1, GL_RGBA, GL_UNSIGNED_BYTE},                        // BC4_TYPELESS
            {GL_COMPRESSED_RED_RGTC1, GL_RGBA, GL_UNSIGNED_BYTE},                        // BC4_UNORM
            {GL_COMPRESSED_SIGNED_RED_RGTC1, GL_RGBA, GL_UNSIGNED_BYTE},                 // BC4_SNORM
            {GL_COMPRESSED_RG_RGTC2, GL_RGBA, GL_UNSIGNED_BYTE},                         // BC5_TYPELESS
            {GL_COMPRESSED_RG_RGTC2, GL_RGBA, GL_UNSIGNED_BYTE},                         // BC5_UNORM
            {GL_COMPRESSED_SIGNED_RG_RGTC2, GL_RGBA, GL_UNSIGNED_BYTE},                  // BC5_SNORM
            {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},                                // B5G6R5_UNORM
            {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV},                        // B5G5R5A1_UNORM
            {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE},                                       // B8G8R8A8_UNORM
            {GL_RGB8, GL_BGRA, GL_UNSIGNED_BYTE},                                        // B8G8R8X8_UNORM
        };
        // The lookup uses the numeric value of a FORMAT directly as the row number, so a row
        // missing anywhere in the middle would shift every later format onto its neighbour's
        // enums. Dividing the size of the array by the size of one row gives the row count, and a
        // count other than 89 stops the build. Only the count is checked, not the order: two
        // swapped rows still compile, so a new row has to go at the position equal to its enum
        // value. Row 28, for instance, must stay R8G8B8A8_UNORM, with row 29 its sRGB twin.
        static_assert(sizeof(FORMATS) / sizeof(FORMATS[0]) == 89, "one entry per FORMAT up to B8G8R8X8_UNORM");
    }

    // The result is a copy of three enums, so callers may keep it without regard to lifetime. The
    // internal format names the storage on the GPU, the other two the layout of texels in CPU
    // memory. R16G16B16A16_FLOAT gives four components of two bytes, 8 bytes per texel, while
    // packed types such as the one for B5G6R5_UNORM hold the whole texel in a single 16-bit value,
    // so there the component count must not be multiplied in. For block-compressed formats the
    // pair describes decoded texels: a 4x4 BC1 block takes 8 bytes, but 64 as RGBA bytes.
    GlTextureFormat getGlTextureFormat(FORMAT format)
    {
        // The bound keeps the index inside the array: 88 reads the last row, while 89 or more
        // takes the UNKNOWN_FORMAT row, which is plain RGB with unsigned bytes. Nothing signals
        // that fallback, so a caller that has to tell an unsupported format from a real one must
        // test the value before calling. The literal here and the one in the assertion have to
        // change together with the table. If a row were added and only the assertion raised, the
        // new format would silently get the fallback; if only this bound were raised, the lookup
        // would read past the end.
        return format < 89 ? FORMATS[format] : FORMATS[UNKNOWN_FORMAT];
    }
}
