/*
 * Generates the bodies of StructToString's conversions, so that an enumeration needs one row here
 * plus its declarations in the header. A row pairs the method name, the enumeration type and a
 * table from EnumNames.h; the calls forward to that table and keep no state of their own.
 */
#include <QuenvarGraphics/resources/StructToString.h>

#include <QuenvarGraphics/resources/EnumNames.h>

// Every operation is the enumeration's table read one of three ways.
#define QV_ENUM_NAMES(NAME, TYPE, TABLE)                                                                 \
    qvMemory::StringView StructToString::get##NAME##String(TYPE value) { return TABLE.nameOf(value); }   \
    TYPE StructToString::getString##NAME(const qvMemory::StringView& name)                               \
    {                                                                                                    \
        return static_cast<TYPE>(TABLE.valueOf(name));                                                   \
    }

// Adds the lookup by list position for the enumerations whose header declares a FromIndex method.
// The row for Blend, for example, expands to getBlendString, getStringBlend and getBlendFromIndex.
#define QV_ENUM_NAMES_LISTED(NAME, TYPE, TABLE)                                                          \
    QV_ENUM_NAMES(NAME, TYPE, TABLE)                                                                     \
    TYPE StructToString::get##NAME##FromIndex(unsigned int index) { return static_cast<TYPE>(TABLE.valueAt(index)); }

namespace qvGraphics
{
    // The first argument must spell the header's method name, which can differ from the type, as
    // in WriteMask for COLOR_WRITE_ENABLE. The static_cast in the macros would not by itself
    // reveal a row that pairs a type with another enumeration's table, so check both when adding
    // one.
    QV_ENUM_NAMES(ShaderType, SHADER_TYPE, names::ShaderType)
    QV_ENUM_NAMES(ShaderSemantic, SHADER_SEMANTIC, names::ShaderSemantic)
    QV_ENUM_NAMES(ProgramProfile, PROGRAM_COMPILATION_PROFILE, names::ProgramCompilationProfile)
    QV_ENUM_NAMES_LISTED(Blend, BLEND, names::Blend)
    QV_ENUM_NAMES_LISTED(BlendOp, BLEND_OP, names::BlendOp)
    QV_ENUM_NAMES_LISTED(WriteMask, COLOR_WRITE_ENABLE, names::ColorWriteEnable)
    QV_ENUM_NAMES_LISTED(ComparisonFunc, COMPARISON_FUNC, names::ComparisonFunc)
    QV_ENUM_NAMES_LISTED(DepthWriteMask, DEPTH_WRITE_MASK, names::DepthWriteMask)
    QV_ENUM_NAMES_LISTED(StencilOp, STENCIL_OP, names::StencilOp)
    QV_ENUM_NAMES_LISTED(FillMode, FILL_MODE, names::FillMode)
    QV_ENUM_NAMES_LISTED(CullMode, CULL_MODE, names::CullMode)
    QV_ENUM_NAMES_LISTED(AddressMode, TEXTURE_ADDRESS_MODE, names::TextureAddressMode)
    QV_ENUM_NAMES_LISTED(Filtering, FILTER, names::Filter)
    QV_ENUM_NAMES_LISTED(Usage, BUFFER_USAGE, names::BufferUsage)
    QV_ENUM_NAMES_LISTED(Format, FORMAT, names::Format)
    QV_ENUM_NAMES_LISTED(BindFlag, BUFFER_BIND_FLAG, names::BufferBindFlag)
    QV_ENUM_NAMES_LISTED(CpuAccessFlag, BUFFER_CPU_ACCESS_FLAG, names::BufferCpuAccessFlag)
    QV_ENUM_NAMES_LISTED(MiscFlag, RESOURCE_MISC_FLAG, names::ResourceMiscFlag)
    QV_ENUM_NAMES(PassType, PASS_TYPE, names::PassType)
    QV_ENUM_NAMES(ResourceType, RESOURCE_TYPE, names::ResourceType)
    QV_ENUM_NAMES(TexRenderFlag, TEX_RENDER_FLAG, names::TexRenderFlag)
}
