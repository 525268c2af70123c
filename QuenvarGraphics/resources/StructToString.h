/*
 * Converts enumeration values to names, names to values and, for the enumerations shown in lists,
 * positions to values. The methods are static and stateless, and they report a failed lookup
 * through their result rather than through an error. A caller that must tell a bad name from a
 * good one converts the result back and compares the texts, as Texture does when it imports its
 * render flag.
 */
#pragma once

#include <QuenvarGraphics/resources/Enums.h>
#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarMemory/StringView.h>

namespace qvGraphics
{
    struct EnumNameTable;

    // Names of the renderer's enumerations as declaration files and the editor's lists write them. A value
    // without a name gives the enumeration's fixed text, a name that matches nothing its fixed value, and a
    // list position past the end all bits set.
    class QV_GRAPHICS_API StructToString
    {
    public:
        // There is nothing to instantiate: every member is static.
        StructToString() = delete;

        // The naming is the same throughout: get...String goes from value to name, and
        // getString... goes from name to value.
        static qvMemory::StringView getShaderTypeString(SHADER_TYPE value);
        // A name that matches nothing still returns a value, so the result alone does not show
        // that the lookup failed.
        static SHADER_TYPE getStringShaderType(const qvMemory::StringView& name);

        static qvMemory::StringView getShaderSemanticString(SHADER_SEMANTIC value);
        static SHADER_SEMANTIC getStringShaderSemantic(const qvMemory::StringView& name);

        static qvMemory::StringView getProgramProfileString(PROGRAM_COMPILATION_PROFILE value);
        static PROGRAM_COMPILATION_PROFILE getStringProgramProfile(const qvMemory::StringView& name);

        static qvMemory::StringView getBlendString(BLEND value);
        static BLEND getStringBlend(const qvMemory::StringView& name);
        // The index is a position in the enumeration's name table, not an enumerator's value, so a
        // BLEND cast to an integer is not a valid argument. Check for the all-bits-set result when
        // the index may run past the end.
        static BLEND getBlendFromIndex(unsigned int index);

        static qvMemory::StringView getBlendOpString(BLEND_OP value);
        static BLEND_OP getStringBlendOp(const qvMemory::StringView& name);
        static BLEND_OP getBlendOpFromIndex(unsigned int index);

        // One value gives one name; this layer does not split a combination of flags into its
        // parts.
        static qvMemory::StringView getWriteMaskString(COLOR_WRITE_ENABLE value);
        static COLOR_WRITE_ENABLE getStringWriteMask(const qvMemory::StringView& name);
        static COLOR_WRITE_ENABLE getWriteMaskFromIndex(unsigned int index);

        static qvMemory::StringView getComparisonFuncString(COMPARISON_FUNC value);
        static COMPARISON_FUNC getStringComparisonFunc(const qvMemory::StringView& name);
        static COMPARISON_FUNC getComparisonFuncFromIndex(unsigned int index);

        static qvMemory::StringView getDepthWriteMaskString(DEPTH_WRITE_MASK value);
        static DEPTH_WRITE_MASK getStringDepthWriteMask(const qvMemory::StringView& name);
        static DEPTH_WRITE_MASK getDepthWriteMaskFromIndex(unsigned int index);

        static qvMemory::StringView getStencilOpString(STENCIL_OP value);
        static STENCIL_OP getStringStencilOp(const qvMemory::StringView& name);
        static STENCIL_OP getStencilOpFromIndex(unsigned int index);

        static qvMemory::StringView getFillModeString(FILL_MODE value);
        static FILL_MODE getStringFillMode(const qvMemory::StringView& name);
        static FILL_MODE getFillModeFromIndex(unsigned int index);

        static qvMemory::StringView getCullModeString(CULL_MODE value);
        static CULL_MODE getStringCullMode(const qvMemory::StringView& name);
        static CULL_MODE getCullModeFromIndex(unsigned int index);

        static qvMemory::StringView getAddressModeString(TEXTURE_ADDRESS_MODE value);
        static TEXTURE_ADDRESS_MODE getStringAddressMode(const qvMemory::StringView& name);
        static TEXTURE_ADDRESS_MODE getAddressModeFromIndex(unsigned int index);

        static qvMemory::StringView getFilteringString(FILTER value);
        static FILTER getStringFiltering(const qvMemory::StringView& name);
        static FILTER getFilteringFromIndex(unsigned int index);

        static qvMemory::StringView getUsageString(BUFFER_USAGE value);
        static BUFFER_USAGE getStringUsage(const qvMemory::StringView& name);
        static BUFFER_USAGE getUsageFromIndex(unsigned int index);

        static qvMemory::StringView getFormatString(FORMAT value);
        // Texture::setTextureFormatFromString hands this result straight to setTextureFormat, so a
        // misspelt format in a declaration reaches the back-end's setter.
        static FORMAT getStringFormat(const qvMemory::StringView& name);
        static FORMAT getFormatFromIndex(unsigned int index);

        static qvMemory::StringView getBindFlagString(BUFFER_BIND_FLAG value);
        static BUFFER_BIND_FLAG getStringBindFlag(const qvMemory::StringView& name);
        static BUFFER_BIND_FLAG getBindFlagFromIndex(unsigned int index);

        static qvMemory::StringView getCpuAccessFlagString(BUFFER_CPU_ACCESS_FLAG value);
        static BUFFER_CPU_ACCESS_FLAG getStringCpuAccessFlag(const qvMemory::StringView& name);
        static BUFFER_CPU_ACCESS_FLAG getCpuAccessFlagFromIndex(unsigned int index);

        static qvMemory::StringView getMiscFlagString(RESOURCE_MISC_FLAG value);
        static RESOURCE_MISC_FLAG getStringMiscFlag(const qvMemory::StringView& name);
        static RESOURCE_MISC_FLAG getMiscFlagFromIndex(unsigned int index);

        // This enumeration has no lookup by position; its row in the source file uses the macro
        // without FromIndex.
        static qvMemory::StringView getPassTypeString(PASS_TYPE value);
        static PASS_TYPE getStringPassType(const qvMemory::StringView& name);

        static qvMemory::StringView getResourceTypeString(RESOURCE_TYPE value);
        static RESOURCE_TYPE getStringResourceType(const qvMemory::StringView& name);

        static qvMemory::StringView getTexRenderFlagString(TEX_RENDER_FLAG value);
        // Texture's import feeds the result to getTexRenderFlagString and accepts the flag only
        // when the original text comes back. That test relies on the fixed value for unknown names
        // having a text different from the name that was asked for.
        static TEX_RENDER_FLAG getStringTexRenderFlag(const qvMemory::StringView& name);
    };
}
