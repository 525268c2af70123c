/*
 * Checks the tables that tie enum values to names, and the conversion functions that answer from
 * them. One list pairs each table with the sizes it must have, and a single loop takes every entry
 * from name to value, from value to name and from list position to value. The other tests pin what
 * the conversions give for input that has no entry, where the fallback differs from one enum to
 * the next, and the numbers that positions must map to.
 */
#include <QuenvarGraphics/resources/EnumNames.h>
#include <QuenvarGraphics/resources/MeshEnumUtils.h>
#include <QuenvarGraphics/resources/StructToString.h>

#include <gtest/gtest.h>

#include <string>

using namespace qvGraphics;

namespace
{
    // Copies by pointer and size, so the view needs no terminator, and the comparison is one of
    // characters rather than of addresses.
    std::string text(const qvMemory::StringView& view) { return std::string(view.getData(), view.getSize()); }

    // One table with the sizes expected of it, so that an entry added or lost fails the test until
    // the numbers here are changed too.
    struct NamedTable
    {
        const char* label;
        const EnumNameTable* table;
        // Expected number of name and value pairs in the table.
        size_t entries;
        // Expected number of leading entries that can be fetched by position; 0 for a table
        // without a positional list.
        size_t listed;
    };

    // Format is the one table listed in part: of its 90 entries 89 have a position, so the last
    // one is reached by name or by value but not by index. The other tables list either all of
    // their entries or none.
    const NamedTable allTables[] = {
        {"SHADER_TYPE", &names::ShaderType, 7, 0},
        {"SHADER_SEMANTIC", &names::ShaderSemantic, 3, 0},
        {"PROGRAM_COMPILATION_PROFILE", &names::ProgramCompilationProfile, 3, 0},
        {"BLEND", &names::Blend, 17, 17},
        {"BLEND_OP", &names::BlendOp, 5, 5},
        {"COLOR_WRITE_ENABLE", &names::ColorWriteEnable, 5, 5},
        {"COMPARISON_FUNC", &names::ComparisonFunc, 8, 8},
        {"DEPTH_WRITE_MASK", &names::DepthWriteMask, 2, 2},
        {"STENCIL_OP", &names::StencilOp, 8, 8},
        {"FILL_MODE", &names::FillMode, 2, 2},
        {"CULL_MODE", &names::CullMode, 3, 3},
        {"TEXTURE_ADDRESS_MODE", &names::TextureAddressMode, 5, 5},
        {"FILTER", &names::Filter, 36, 36},
        {"BUFFER_USAGE", &names::BufferUsage, 4, 4},
        {"FORMAT", &names::Format, 90, 89},
        {"BUFFER_BIND_FLAG", &names::BufferBindFlag, 11, 11},
        {"BUFFER_CPU_ACCESS_FLAG", &names::BufferCpuAccessFlag, 4, 4},
        {"RESOURCE_MISC_FLAG", &names::ResourceMiscFlag, 18, 18},
        {"PASS_TYPE", &names::PassType, 7, 0},
        {"RESOURCE_TYPE", &names::ResourceType, 12, 0},
        {"TEX_RENDER_FLAG", &names::TexRenderFlag, 3, 0},
        {"ATTRIBUTE_GRANULARITY", &names::AttributeGranularity, 2, 0},
        {"INDEX_FORMAT", &names::IndexFormat, 3, 0},
        {"PRIMITIVE_TOPOLOGY", &names::PrimitiveTopology, 42, 0},
    };

    TEST(EnumNames, EveryNameRoundTripsThroughItsValueAndEveryListPositionGivesItsEntry)
    {
        for (const NamedTable& named : allTables)
        {
            SCOPED_TRACE(named.label);
            const EnumNameTable& table = *named.table;
            EXPECT_EQ(table.count, named.entries);
            EXPECT_EQ(table.listCount, named.listed);
            for (size_t i = 0; i < table.count; ++i)
            {
                const EnumName& entry = table.entries[i];
                EXPECT_EQ(table.valueOf(entry.name), entry.value) << entry.name;
                EXPECT_EQ(text(table.nameOf(entry.value)), entry.name);
                // Values must be unique within a table. A lookup by value gives one name, so of
                // two entries sharing a value one could not make the round trip. Comparing with
                // the earlier entries alone covers each pair once.
                for (size_t j = 0; j < i; ++j)
                    EXPECT_NE(table.entries[j].value, entry.value) << entry.name << " shares its value";
                // Position i must give entry i, which ties the order of the entries to the indices
                // callers use: reordering a listed table changes what an index means.
                if (i < table.listCount)
                {
                    EXPECT_EQ(table.valueAt(static_cast<unsigned int>(i)), entry.value);
                }
            }
            // The first position past the list gives 0xffffffff. For a table with no list that is
            // already position 0.
            EXPECT_EQ(table.valueAt(static_cast<unsigned int>(table.listCount)), 0xffffffffu);
        }
    }

    TEST(EnumNames, StructToStringOperationsReadTheTablesWithTheirFixedTextsAndValues)
    {
        struct Case
        {
            std::string got;
            std::string expected;
        };
        // The text for a value without an entry depends on the enum: "Unknown" for address modes,
        // "unknown" for cull modes and formats, "UNKNOWN" for render flags and an empty text for
        // the mesh enums. Patch lists run from 33 for 1 control point to 64 for 32, so 65 is the
        // first value past them, and 6 falls in a gap before them.
        const Case texts[] = {
            {text(StructToString::getAddressModeString(static_cast<TEXTURE_ADDRESS_MODE>(9))), "Unknown"},
            {text(StructToString::getCullModeString(static_cast<CULL_MODE>(9))), "unknown"},
            {text(StructToString::getWriteMaskString(static_cast<COLOR_WRITE_ENABLE>(3))), "unknown"},
            {text(StructToString::getProgramProfileString(PROFILE_UNKNOWN)), ""},
            {text(StructToString::getFormatString(FORCE_UINT)), "FORCE_UINT"},
            {text(StructToString::getFormatString(UNKNOWN_FORMAT)), "UNKNOWN_FORMAT"},
            {text(StructToString::getFormatString(static_cast<FORMAT>(89))), "unknown"},
            {text(StructToString::getPassTypeString(PASS_UNKNOWN)), "UNKNOWN"},
            {text(StructToString::getResourceTypeString(UNKNOWN_RESOURCE)), "UNKNOWN"},
            {text(StructToString::getTexRenderFlagString(static_cast<TEX_RENDER_FLAG>(3))), "UNKNOWN"},
            {text(StructToString::getShaderTypeString(static_cast<SHADER_TYPE>(7))), "unknown"},
            {text(StructToString::getFilteringString(FILTER_ANISOTROPIC)), "FILTER_ANISOTROPIC"},
            {text(StructToString::getPassTypeString(PASS_MONO_MATERIAL)), "MonoMaterial"},
            {text(StructToString::getProgramProfileString(PROFILE_SM_5_1)), "SM_5.1"},
            {text(StructToString::getShaderSemanticString(SEMANTIC_TEXCOORD)), "texCoord"},
            {text(AttributeGranularityUtils::toString(PER_INSTANCE)), "PER_INSTANCE"},
            {text(AttributeGranularityUtils::toString(static_cast<ATTRIBUTE_GRANULARITY>(2))), ""},
            {text(IndexFormatUtils::toString(UINT16)), "UINT16"},
            {text(IndexFormatUtils::toString(static_cast<INDEX_FORMAT>(3))), ""},
            {text(PrimitiveTopologyUtils::toString(PRIMITIVE_TOPOLOGY_UNDEFINED)), "PRIMITIVE_TOPOLOGY_UNDEFINED"},
            {text(PrimitiveTopologyUtils::toString(PRIMITIVE_TOPOLOGY_TRIANGLELIST_ADJ)), "TRIANGLELIST_ADJ"},
            {text(PrimitiveTopologyUtils::toString(static_cast<PRIMITIVE_TOPOLOGY>(33))), "PATCHLIST_1_CONTROL_POINT"},
            {text(PrimitiveTopologyUtils::toString(static_cast<PRIMITIVE_TOPOLOGY>(64))), "PATCHLIST_32_CONTROL_POINT"},
            {text(PrimitiveTopologyUtils::toString(static_cast<PRIMITIVE_TOPOLOGY>(65))), ""},
            {text(PrimitiveTopologyUtils::toString(static_cast<PRIMITIVE_TOPOLOGY>(6))), ""},
        };
        for (const Case& c : texts)
            EXPECT_EQ(c.got, c.expected);

        // Holds results as plain numbers, so that values of many enum types and byte sizes fit in
        // one array.
        struct ValueCase
        {
            unsigned int got;
            unsigned int expected;
        };
        // Name lookups are exact: "R8G8B8A8_UNORM" gives 28, while lower case or a trailing space
        // misses. A miss gives 0xffffffff for formats and for bind, CPU access and misc flags, but
        // an ordinary value elsewhere, such as COMPARISON_NEVER, so there the result alone does
        // not tell a miss from a match. Index lookups go by list position, not by value: address
        // mode position 1 is BORDER and 3 is MIRROR. An index format outside the enum counts as 4
        // bytes wide.
        const ValueCase values[] = {
            {StructToString::getStringFormat("r8g8b8a8_unorm"), 0xffffffffu},
            {StructToString::getStringFormat("R8G8B8A8_UNORM"), 28},
            {StructToString::getStringFormat("FORCE_UINT"), 0xffffffffu},
            {StructToString::getStringFormat("R8G8B8A8_UNORM "), 0xffffffffu},
            {StructToString::getStringFiltering(""), 0},
            {StructToString::getStringFiltering("FILTER_MAXIMUM_ANISOTROPIC"), 469},
            {StructToString::getStringShaderType("fragment"), DOMAIN_SHADER},
            {StructToString::getStringShaderSemantic("tangent"), 16},
            {StructToString::getStringProgramProfile("SM_4.0"), 0},
            {StructToString::getStringWriteMask("COLOR_WRITE_ENABLE_RG"), 15},
            {StructToString::getStringBindFlag("BIND_EVERYTHING"), 0xffffffffu},
            {StructToString::getStringCpuAccessFlag("CPU_ACCESS_READ_WRITE"), 0x30000},
            {StructToString::getStringCpuAccessFlag("read"), 0xffffffffu},
            {StructToString::getStringMiscFlag("RESOURCE_MISC_HW_PROTECTED"), 0x80000},
            {StructToString::getStringMiscFlag("RESOURCE_MISC_NOTHING"), 0xffffffffu},
            {StructToString::getStringAddressMode("Unknown"), TEXTURE_ADDRESS_WRAP},
            {StructToString::getStringComparisonFunc("COMPARISON_SOMETIMES"), COMPARISON_NEVER},
            {StructToString::getStringPassType("RenderScene"), PASS_RENDER_SCENE},
            {StructToString::getStringPassType("renderScene"), PASS_UNKNOWN},
            {StructToString::getStringResourceType("SAMPLER"), SAMPLER},
            {StructToString::getStringTexRenderFlag("DEPTH_RENDER_TARGET"), DEPTH_RENDER_TARGET},
            {StructToString::getStringFillMode("FILL_POINT"), FILL_WIREFRAME},
            {StructToString::getBlendFromIndex(11), BLEND_BLEND_FACTOR},
            {StructToString::getBlendFromIndex(16), BLEND_INV_SRC1_ALPHA},
            {StructToString::getBlendFromIndex(17), 0xffffffffu},
            {StructToString::getAddressModeFromIndex(1), TEXTURE_ADDRESS_BORDER},
            {StructToString::getAddressModeFromIndex(3), TEXTURE_ADDRESS_MIRROR},
            {StructToString::getFormatFromIndex(88), 88},
            {StructToString::getFormatFromIndex(89), 0xffffffffu},
            {StructToString::getFilteringFromIndex(9), FILTER_COMPARISON_MIN_MAG_MIP_POINT},
            {StructToString::getMiscFlagFromIndex(17), RESOURCE_MISC_HW_PROTECTED},
            {StructToString::getCpuAccessFlagFromIndex(4), 0xffffffffu},
            {StructToString::getWriteMaskFromIndex(4), COLOR_WRITE_ENABLE_ALL},
            {StructToString::getDepthWriteMaskFromIndex(1), DEPTH_WRITE_MASK_ALL},
            {StructToString::getFillModeFromIndex(0), FILL_WIREFRAME},
            {StructToString::getCullModeFromIndex(2), CULL_BACK},
            {StructToString::getUsageFromIndex(3), USAGE_STAGING},
            {StructToString::getBindFlagFromIndex(10), BIND_VIDEO_ENCODER},
            {StructToString::getBlendOpFromIndex(4), BLEND_OP_MAX},
            {IndexFormatUtils::getFormatByteSize(UINT8), 1},
            {IndexFormatUtils::getFormatByteSize(UINT16), 2},
            {IndexFormatUtils::getFormatByteSize(UINT32), 4},
            {IndexFormatUtils::getFormatByteSize(static_cast<INDEX_FORMAT>(7)), 4},
        };
        // Rows carry no label, so the row number in the message is what identifies a failing case.
        for (size_t i = 0; i < sizeof(values) / sizeof(values[0]); ++i)
            EXPECT_EQ(values[i].got, values[i].expected) << "case " << i;
    }

    TEST(EnumNames, ComparisonAndStencilListsBothMapAPositionToTheNextValue)
    {
        // Both enums start at 1 with no gap, so position 0 gives 1 and position 7 gives 8.
        // Position 8 is past both lists.
        for (unsigned int index = 0; index < 8; ++index)
        {
            EXPECT_EQ(StructToString::getComparisonFuncFromIndex(index), index + 1);
            EXPECT_EQ(StructToString::getStencilOpFromIndex(index), index + 1);
        }
        EXPECT_EQ(StructToString::getComparisonFuncFromIndex(8), 0xffffffffu);
        EXPECT_EQ(StructToString::getStencilOpFromIndex(8), 0xffffffffu);
    }

    TEST(EnumNames, FilterValuesAreTheDirect3DFilterNumbers)
    {
        // Nine base values under four group offsets give the 4 * 9 = 36 filters of the table.
        // Position 9 opens the second group with 0 + 0x80 = 128, and position 35 is 0x55 + 0x180 =
        // 469, the maximum anisotropic filter.
        const unsigned int firstValues[] = {0, 1, 4, 5, 0x10, 0x11, 0x14, 0x15, 0x55};
        const unsigned int groupOffsets[] = {0, 0x80, 0x100, 0x180};
        unsigned int index = 0;
        // The offset must be the outer loop: index advances once per comparison, and the list runs
        // through all nine base values before it moves to the next group.
        for (unsigned int offset : groupOffsets)
            for (unsigned int value : firstValues)
                EXPECT_EQ(StructToString::getFilteringFromIndex(index++), value + offset);
    }
}
