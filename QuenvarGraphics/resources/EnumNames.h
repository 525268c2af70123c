/*
 * Declares one constant table per enumeration, each able to turn a value into its text, a text
 * into its value and a list index into a value. The tables hold plain unsigned integers, so
 * callers convert to and from the enumeration type themselves, and a table does not say which
 * enumeration it belongs to. There is no table of the tables here: code that goes through them has
 * to name each one.
 */
#pragma once

#include <QuenvarGraphics/resources/EnumNameTable.h>

// The name table of every enumeration that has names, for code that walks them all (the editor's lists,
// the declaration checks). StructToString and the small utility classes read the same tables.
namespace qvGraphics
{
    namespace names
    {
        // A namespace-scope const is private to each source file by default; extern makes these
        // names refer to one shared definition.
        QV_GRAPHICS_API extern const EnumNameTable ShaderType;
        QV_GRAPHICS_API extern const EnumNameTable ShaderSemantic;
        QV_GRAPHICS_API extern const EnumNameTable ProgramCompilationProfile;
        QV_GRAPHICS_API extern const EnumNameTable Blend;
        QV_GRAPHICS_API extern const EnumNameTable BlendOp;
        QV_GRAPHICS_API extern const EnumNameTable ColorWriteEnable;
        QV_GRAPHICS_API extern const EnumNameTable ComparisonFunc;
        QV_GRAPHICS_API extern const EnumNameTable DepthWriteMask;
        QV_GRAPHICS_API extern const EnumNameTable StencilOp;
        QV_GRAPHICS_API extern const EnumNameTable FillMode;
        QV_GRAPHICS_API extern const EnumNameTable CullMode;
        QV_GRAPHICS_API extern const EnumNameTable TextureAddressMode;
        QV_GRAPHICS_API extern const EnumNameTable Filter;
        QV_GRAPHICS_API extern const EnumNameTable BufferUsage;
        QV_GRAPHICS_API extern const EnumNameTable Format;
        QV_GRAPHICS_API extern const EnumNameTable BufferBindFlag;
        QV_GRAPHICS_API extern const EnumNameTable BufferCpuAccessFlag;
        QV_GRAPHICS_API extern const EnumNameTable ResourceMiscFlag;
        QV_GRAPHICS_API extern const EnumNameTable PassType;
        QV_GRAPHICS_API extern const EnumNameTable ResourceType;
        QV_GRAPHICS_API extern const EnumNameTable TexRenderFlag;
        QV_GRAPHICS_API extern const EnumNameTable AttributeGranularity;
        QV_GRAPHICS_API extern const EnumNameTable IndexFormat;
        QV_GRAPHICS_API extern const EnumNameTable PrimitiveTopology;
    }
}
