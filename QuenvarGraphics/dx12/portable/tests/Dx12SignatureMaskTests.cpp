/*
 * Checks how reflected shader bindings become a signature mask, and how masks are ordered as keys.
 * Each stage has a byte vector indexed by register code: constant buffers start at code 0, shader
 * resources at 19, unordered accesses at 38 and samplers at 57. The byte holds the register space,
 * with 0xFF for an unused code, and the vector ends at the highest code in use. addStageBindings()
 * and addLibraryBindings() fill the mask and report refused or unsupported bindings, while
 * setSlot() edits a single code. Texture dimensions travel along but do not take part in the
 * ordering.
 */
#include <QuenvarGraphics/dx12/portable/Dx12SignatureBindings.h>
#include <QuenvarGraphics/dx12/portable/Dx12SignatureMask.h>

#include <gtest/gtest.h>

using namespace qvGraphics;
using namespace qvGraphics::dx12;

namespace
{
    // Takes the space before the count, while the struct stores the count first; the initializer
    // swaps them back.
    Dx12ReflectedBinding binding(const char* name, D3D_SHADER_INPUT_TYPE type, uint32_t bindPoint, uint32_t space = 0,
                                 uint32_t count = 1, D3D_SRV_DIMENSION dimension = D3D_SRV_DIMENSION_UNKNOWN)
    {
        return {name, type, bindPoint, count, space, dimension};
    }

    // Puts the bytes in place directly, so ordering tests can use contents that setSlot() would
    // not leave behind, such as a chosen length.
    Dx12SignatureMask vertexMask(std::vector<uint8_t> bytes)
    {
        Dx12SignatureMask mask;
        mask.stageMasks[VERTEX_SHADER] = std::move(bytes);
        return mask;
    }

    TEST(Dx12SignatureMaskTest, ATextureAndASamplerOfAPixelStageTakeTheirCodes)
    {
        Dx12SignatureMask mask;
        const Dx12BindingsOutcome outcome = addStageBindings(
            mask, PIXEL_SHADER,
            {binding("tex", D3D_SIT_TEXTURE, 0, 0, 1, D3D_SRV_DIMENSION_TEXTURE2D), binding("smp", D3D_SIT_SAMPLER, 0)});
        EXPECT_FALSE(outcome.refused);
        EXPECT_EQ(outcome.unsupported, 0u);
        const std::vector<uint8_t>& pixel = mask.stageMasks[PIXEL_SHADER];
        // Sampler register 0 has code 57, the highest in use, so the vector holds 58 bytes.
        ASSERT_EQ(pixel.size(), 58u);
        // Code 19 is texture register 0 and code 57 sampler register 0, both in space 0;
        // everything between stays unused.
        for (size_t code = 0; code < pixel.size(); ++code)
            EXPECT_EQ(pixel[code], code == 19 || code == 57 ? 0 : 0xFF) << code;
        EXPECT_EQ(mask.srvDimensions.at(0), static_cast<uint32_t>(D3D_SRV_DIMENSION_TEXTURE2D));
        for (SHADER_TYPE other : {VERTEX_SHADER, HULL_SHADER, DOMAIN_SHADER, GEOMETRY_SHADER, COMPUTE_SHADER, RAYTRACING_SHADER})
            EXPECT_TRUE(mask.stageMasks[other].empty()) << other;
    }

    TEST(Dx12SignatureMaskTest, SpacesArraysAndUnsupportedTypesFillTheMaskAsTheShaderReadsThem)
    {
        Dx12SignatureMask mask;
        addStageBindings(mask, VERTEX_SHADER, {binding("cb", D3D_SIT_CBUFFER, 1, 2)});
        // Register 1 in space 2 writes the value 2 at code 1, and the gap at code 0 is filled with
        // 0xFF.
        EXPECT_EQ(mask.stageMasks[VERTEX_SHADER], (std::vector<uint8_t>{0xFF, 2}));

        // Every element of an array may be read: each gets a code.
        addStageBindings(mask, PIXEL_SHADER, {binding("textures", D3D_SIT_TEXTURE, 3, 0, 4, D3D_SRV_DIMENSION_TEXTURE2D)});
        const std::vector<uint8_t>& pixel = mask.stageMasks[PIXEL_SHADER];
        // Registers 3 to 6 take codes 19 + 3 = 22 to 25, hence 26 bytes.
        ASSERT_EQ(pixel.size(), 26u);
        for (size_t code = 0; code < pixel.size(); ++code)
            EXPECT_EQ(pixel[code], code >= 22 ? 0 : 0xFF) << code;

        // A typed unordered access has no range outside raytracing libraries; a structured one does.
        const Dx12BindingsOutcome compute = addStageBindings(
            mask, COMPUTE_SHADER, {binding("image", D3D_SIT_UAV_RWTYPED, 0), binding("list", D3D_SIT_UAV_RWSTRUCTURED, 1)});
        // The unsupported binding is counted, not refused, and the one after it is still added: 38
        // + 1 = 39.
        EXPECT_EQ(compute.unsupported, 1u);
        std::vector<uint8_t> expected(40, 0xFF);
        expected[39] = 0;
        EXPECT_EQ(mask.stageMasks[COMPUTE_SHADER], expected);
    }

    TEST(Dx12SignatureMaskTest, BindingsOutsideTheCodesAreRefusedWithTheirName)
    {
        // One binding and whether it must be refused; each is tried on a fresh mask.
        struct Case
        {
            Dx12ReflectedBinding binding;
            bool refused;
        };
        // Pairs around the limits. Constant buffer 18 is the last code before the shader
        // resources; 19 would land on texture register 0. The array covers registers 16 to 19, so
        // only its last element leaves the range, yet all of it is refused. Space 127 is the
        // largest that does not look like a clearing byte. Samplers come last in the code order,
        // so register 40 hits no other kind.
        const Case cases[] = {
            {binding("highBuffer", D3D_SIT_CBUFFER, 19), true},
            {binding("lastBuffer", D3D_SIT_CBUFFER, 18), false},
            {binding("highTexture", D3D_SIT_TEXTURE, 19), true},
            {binding("overflowingArray", D3D_SIT_TEXTURE, 16, 0, 4), true},
            {binding("highAccess", D3D_SIT_UAV_RWSTRUCTURED, 25), true},
            {binding("farSpace", D3D_SIT_CBUFFER, 0, 128), true},
            {binding("lastSpace", D3D_SIT_CBUFFER, 0, 127), false},
            {binding("highSampler", D3D_SIT_SAMPLER, 40), false},
        };
        for (const Case& test : cases)
        {
            Dx12SignatureMask mask;
            const Dx12BindingsOutcome outcome = addStageBindings(mask, PIXEL_SHADER, {test.binding});
            EXPECT_EQ(outcome.refused, test.refused) << test.binding.name;
            if (test.refused)
            {
                // The message must quote the binding's name, so that the shader author can find
                // it.
                EXPECT_NE(outcome.refusal.find("'" + test.binding.name + "'"), std::string::npos) << outcome.refusal;
                // Nothing of a refused binding lands on another register's code.
                EXPECT_TRUE(mask.stageMasks[PIXEL_SHADER].empty()) << test.binding.name;
            }
            else
                EXPECT_FALSE(mask.stageMasks[PIXEL_SHADER].empty()) << test.binding.name;
        }
    }

    TEST(Dx12SignatureMaskTest, SetSlotGrowsSetsAndClearsByTheSpacesLowByte)
    {
        Dx12SignatureMask mask;
        mask.setSlot(VERTEX_SHADER, 3, 0x80); // a clearing space beyond the end changes nothing
        EXPECT_TRUE(mask.stageMasks[VERTEX_SHADER].empty());
        // Only the low byte counts: 0x105 is stored as 5, and its clear high bit makes this a set
        // and not a clear.
        mask.setSlot(VERTEX_SHADER, 1, 0x105); // low byte 5
        mask.setSlot(VERTEX_SHADER, 3, 1);
        EXPECT_EQ(mask.stageMasks[VERTEX_SHADER], (std::vector<uint8_t>{0xFF, 5, 0xFF, 1}));
        // With code 3 cleared, code 2 is an unused end as well, so both go and the length returns
        // to 2.
        mask.setSlot(VERTEX_SHADER, 3, 0x90); // clearing the last code drops the empty tail
        EXPECT_EQ(mask.stageMasks[VERTEX_SHADER], (std::vector<uint8_t>{0xFF, 5}));
    }

    // The length comes first, then codes are compared from the top down, so a low code matters
    // only when all higher ones are equal.
    TEST(Dx12SignatureMaskTest, KeyOrderComparesLengthThenTheHighestDifferingCodeAsASignedByte)
    {
        std::vector<uint8_t> spaceZero(20, 0xFF), spaceOne(20, 0xFF);
        spaceZero[0] = 0xFF;
        spaceZero[19] = 0;
        spaceOne[0] = 0;
        spaceOne[19] = 1;
        // Code 19 decides with 0 against 1, and the difference at code 0 is not reached.
        EXPECT_TRUE(vertexMask(spaceZero) < vertexMask(spaceOne));
        EXPECT_FALSE(vertexMask(spaceOne) < vertexMask(spaceZero));

        std::vector<uint8_t> empty19 = spaceZero;
        empty19[19] = 0xFF;
        empty19.push_back(0); // keeps the length at 21 against a 21-byte peer
        std::vector<uint8_t> used19 = empty19;
        used19[19] = 3;
        // As a signed byte the unused 0xFF is -1 and sorts before space 3; unsigned it would be
        // 255 and sort after it.
        EXPECT_TRUE(vertexMask(empty19) < vertexMask(used19));

        EXPECT_TRUE(vertexMask({0}) < vertexMask({0xFF, 0})); // shorter first

        // The vertex stage decides before the pixel stage, which decides before the data registers and flags.
        Dx12SignatureMask first = vertexMask({0}), second = vertexMask({1});
        // Gives the first mask a longer pixel stage, which would put it last if that stage were
        // compared before the vertex stage.
        first.stageMasks[PIXEL_SHADER] = {5, 5, 5};
        EXPECT_TRUE(first < second);
        Dx12SignatureMask lowRegister, highRegister;
        lowRegister.vertexDataRegister = 2;
        highRegister.vertexDataRegister = 3;
        // The flag is set on the mask with the lower register, so the test fails if flags are
        // compared before registers.
        lowRegister.hasMiss = true;
        EXPECT_TRUE(lowRegister < highRegister);
        Dx12SignatureMask raytracing, raygen;
        raytracing.isRaytracing = true;
        raygen.hasRaygen = true;
        // The raygen flag is compared before the raytracing flag: false against true there settles
        // the order.
        EXPECT_TRUE(raytracing < raygen);
        EXPECT_FALSE(raygen < raytracing);
    }

    TEST(Dx12SignatureMaskTest, MasksDifferingOnlyInDimensionsAreOneKey)
    {
        Dx12SignatureMask flat, cube;
        addStageBindings(flat, PIXEL_SHADER, {binding("t", D3D_SIT_TEXTURE, 0, 0, 1, D3D_SRV_DIMENSION_TEXTURE2D)});
        addStageBindings(cube, PIXEL_SHADER, {binding("t", D3D_SIT_TEXTURE, 0, 0, 1, D3D_SRV_DIMENSION_TEXTURECUBE)});
        // Neither is less than the other, so an ordered map would treat them as the same key and
        // hold a single entry for both.
        EXPECT_FALSE(flat < cube);
        EXPECT_FALSE(cube < flat);
        Dx12SignatureMask taken;
        // The swap hands over the dimensions together with the stage bytes and leaves the source
        // with the empty mask.
        taken.swap(cube);
        EXPECT_EQ(taken.srvDimensions.at(0), static_cast<uint32_t>(D3D_SRV_DIMENSION_TEXTURECUBE));
        EXPECT_TRUE(cube.stageMasks[PIXEL_SHADER].empty());
    }

    TEST(Dx12SignatureMaskTest, LibraryFunctionsSetTheirKindsAndDataRegisters)
    {
        Dx12SignatureMask mask;
        // Both functions read the scene at register 0, which ends up as the single code 19.
        const Dx12BindingsOutcome outcome = addLibraryBindings(
            mask, {{"raygen_and_miss", {binding("scene", D3D_SIT_RTACCELERATIONSTRUCTURE, 0)}},
                   {"main_closestHit",
                    {binding("mesh_vertexData", D3D_SIT_STRUCTURED, 5), binding("mesh_indexData", D3D_SIT_STRUCTURED, 6),
                     binding("output", D3D_SIT_UAV_RWTYPED, 0), binding("scene", D3D_SIT_RTACCELERATIONSTRUCTURE, 0)}}});
        EXPECT_FALSE(outcome.refused);
        EXPECT_TRUE(mask.hasRaygen);
        EXPECT_FALSE(mask.hasMiss); // only the first kind a name shows counts
        EXPECT_TRUE(mask.hasHitGroup);
        // The two mesh buffers are recorded as registers and take no code: 19 + 5 = 24 and 19 + 6
        // = 25 stay unused in the check below.
        EXPECT_EQ(mask.vertexDataRegister, 5);
        EXPECT_EQ(mask.indexDataRegister, 6);
        const std::vector<uint8_t>& library = mask.stageMasks[RAYTRACING_SHADER];
        ASSERT_EQ(library.size(), 39u); // the typed unordered access at 38 is the highest code
        for (size_t code = 0; code < library.size(); ++code)
            EXPECT_EQ(library[code], code == 19 || code == 38 ? 0 : 0xFF) << code;

        Dx12SignatureMask missOnly;
        // The kinds come from the function names alone, so empty binding lists are enough; an
        // intersection function counts as part of a hit group.
        addLibraryBindings(missOnly, {{"shadow_miss", {}}, {"sphere_intersection", {}}});
        EXPECT_FALSE(missOnly.hasRaygen);
        EXPECT_TRUE(missOnly.hasMiss);
        EXPECT_TRUE(missOnly.hasHitGroup);
    }
}
