/*
 * Checks how blend, depth-stencil, raster, sampler and viewport objects translate engine settings
 * into GL values. The three state objects pack their settings into an integer key, which the tests
 * read after load(), while a sampler issues its GL calls in load() and so needs a recorder in
 * place beforehand. Several settings without an effect in this backend are accepted but read back
 * as fixed values. Unknown enum values have defined fallbacks, which the conversion tests pin
 * down.
 */
#include <QuenvarGraphics/gles/GlesBlendState.h>
#include <QuenvarGraphics/gles/GlesDepthStencilState.h>
#include <QuenvarGraphics/gles/GlesRasterState.h>
#include <QuenvarGraphics/gles/GlesSampler.h>
#include <QuenvarGraphics/gles/GlesViewport.h>

#include <testSupport/GraphicsLogCapture.h>
#include <testSupport/glesGraphics/RecordingGl.h>

#include <gtest/gtest.h>

using namespace qvGraphics;
using namespace qvGraphics::gles;
using qvTestSupport::RecordingGl;

namespace
{
    // Compared as a whole, so the text must match to the character, including the missing space
    // after "targets." and the resource name set by the test.
    const std::string PER_TARGET_WARNING = "BlendState 'blend' is trying to set different blending options for "
                                           "multiple targets.However, GlesRenderer does "
                                           "not support separate target blending options. Forcing it on all targets.";
}

// The keys are pinned as numbers, so moving a field within the packed layout fails here even if
// keys stay distinct.
TEST(GlesStates, DefaultDepthStencilAndRasterKeysAndTheFlipVariants)
{
    GlesDepthStencilState depth;
    GlesRasterState raster;
    ASSERT_TRUE(depth.load());
    ASSERT_TRUE(raster.load());
    EXPECT_EQ(depth.getStateKey(), 43u);
    EXPECT_EQ(raster.getStateKey(), 19u);
    EXPECT_EQ(depth.getLoadState(), LOADED);

    // Turning depth off takes 43 to 42, clearing the lowest bit. The cull mode takes 19 (binary
    // 10011) to 11 (binary 01011), so the three low bits stay as they were.
    depth.setDepthEnabled(false);
    raster.setCullMode(CULL_NONE);
    depth.load();
    raster.load();
    EXPECT_EQ(depth.getStateKey(), 42u);
    EXPECT_EQ(raster.getStateKey(), 11u);

    // Unloading resets the key to 0 along with the load state.
    depth.unload();
    EXPECT_EQ(depth.getStateKey(), 0u);
    EXPECT_EQ(depth.getLoadState(), UNLOADED);
}

// The setters are called with values other than the ones read back, which shows that the getters
// report constants: replace for the fail operation, always for the comparison and 0 for the mask.
TEST(GlesStates, StencilDetailsAreIgnoredAndRaterExtrasReadZero)
{
    GlesDepthStencilState depth;
    depth.setStencilReadMask(7);
    depth.setFrontFaceFailOp(STENCIL_OP_KEEP);
    depth.setBackFaceFunc(COMPARISON_NEVER);
    EXPECT_EQ(depth.getStencilReadMask(), 0);
    EXPECT_EQ(depth.getFrontFaceFailOp(), STENCIL_OP_REPLACE);
    EXPECT_EQ(depth.getBackFaceFunc(), COMPARISON_ALWAYS);
    depth.setDepthEnabled(false);
    depth.setStencilEnabled(false);
    depth.setDepthFunc(COMPARISON_GREATER);
    // Resets the two enable flags but leaves the depth function alone, so GREATER survives.
    depth.setToDefaults();
    EXPECT_TRUE(depth.getDepthEnabled());
    EXPECT_TRUE(depth.getStencilEnabled());
    EXPECT_EQ(depth.getDepthFunc(), COMPARISON_GREATER);

    GlesRasterState raster;
    raster.setDepthBias(4);
    raster.setScissor(true);
    EXPECT_EQ(raster.getDepthBias(), 0);
    EXPECT_FALSE(raster.getScissor());
}

TEST(GlesStates, BlendKeysAreEqualExactlyWhenTheSettingsAre)
{
    using Setter = void (*)(GlesBlendState&);
    // Each entry changes one setting of a fresh state. A new entry must choose something other
    // than the default, or its key will equal the reference key and the test fails.
    const Setter changes[] = {
        [](GlesBlendState& s) { s.setSrcBlend(BLEND_SRC_ALPHA, 0); },
        [](GlesBlendState& s) { s.setDestBlend(BLEND_INV_SRC1_ALPHA, 0); },
        [](GlesBlendState& s) { s.setSrcBlendAlpha(BLEND_ZERO, 0); },
        [](GlesBlendState& s) { s.setDestBlendAlpha(BLEND_ONE, 0); },
        [](GlesBlendState& s) { s.setBlendOp(BLEND_OP_MAX, 0); },
        [](GlesBlendState& s) { s.setBlendOpAlpha(BLEND_OP_SUBTRACT, 0); },
        [](GlesBlendState& s) { s.setWriteMask(COLOR_WRITE_ENABLE_RED, 0); },
        [](GlesBlendState& s) { s.setAlphaToCoverage(true); },
        [](GlesBlendState& s) { s.setBlendEnabled(true, 0); },
    };
    GlesBlendState reference;
    reference.load();
    std::vector<unsigned int> keys{reference.getStateKey()};
    for (const Setter change : changes)
    {
        GlesBlendState state;
        change(state);
        state.load();
        // Comparing with all keys gathered so far covers every pair: ten keys in the end, the
        // reference and nine changes.
        for (unsigned int key : keys)
            EXPECT_NE(state.getStateKey(), key);
        keys.push_back(state.getStateKey());

        // The other direction: a second object given the same change must arrive at the same key,
        // so nothing specific to the object may enter it.
        GlesBlendState same;
        change(same);
        same.load();
        EXPECT_EQ(same.getStateKey(), state.getStateKey());
    }
}

TEST(GlesStates, BlendFactorsAndEquationsConvertBothWays)
{
    struct Case
    {
        BLEND blend;
        GLenum gl;
    };
    const Case cases[] = {{BLEND_ZERO, GL_ZERO},
                          {BLEND_ONE, GL_ONE},
                          {BLEND_INV_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
                          {BLEND_SRC_ALPHA_SAT, GL_SRC_ALPHA_SATURATE},
                          {BLEND_BLEND_FACTOR, GL_CONSTANT_COLOR},
                          {BLEND_SRC1_ALPHA, GL_SRC1_ALPHA},
                          {BLEND_INV_SRC1_ALPHA, GL_ONE_MINUS_SRC1_ALPHA}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(GlesBlendState::_toGlBlendFactor(c.blend), c.gl);
        EXPECT_EQ(GlesBlendState::_fromGlBlendFactor(c.gl), c.blend);
    }
    // The fallbacks differ by direction. An unknown engine factor passes through as its own
    // number, 12 here, while an unknown GL factor becomes BLEND_ONE and an unknown GL equation
    // BLEND_OP_ADD.
    EXPECT_EQ(GlesBlendState::_toGlBlendFactor(static_cast<BLEND>(12)), 12u);
    EXPECT_EQ(GlesBlendState::_fromGlBlendFactor(0x1234), BLEND_ONE);
    EXPECT_EQ(GlesBlendState::_toGlBlendEquation(BLEND_OP_REV_SUBTRACT), GL_FUNC_REVERSE_SUBTRACT);
    EXPECT_EQ(GlesBlendState::_fromGlBlendEquation(GL_MIN), BLEND_OP_MIN);
    EXPECT_EQ(GlesBlendState::_fromGlBlendEquation(0x1234), BLEND_OP_ADD);
}

// There is one set of blend options for all targets. Index 0 is accepted silently; another index
// logs a warning and still changes the shared setting.
TEST(GlesStates, PerTargetSettingsWarnAndApplyToAllTargets)
{
    qvTestSupport::GraphicsLogCapture log;
    GlesBlendState state;
    state.setResourceName("blend");

    state.setIndependentBlend(false);
    state.setSrcBlend(BLEND_SRC_ALPHA, 0);
    EXPECT_TRUE(log.entries.empty());

    // Given for target 2, yet target 0 reads the factor too.
    state.setSrcBlend(BLEND_SRC_ALPHA, 2);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].message, PER_TARGET_WARNING);
    EXPECT_EQ(log.entries[0].source, "GlesBlendState");
    EXPECT_EQ(state.getGlSrcColor(), GL_SRC_ALPHA);
    EXPECT_EQ(state.getSrcBlend(0), BLEND_SRC_ALPHA);

    // Asking for independent blending logs a second entry and the flag stays false; passing false
    // earlier logged nothing.
    state.setIndependentBlend(true);
    EXPECT_EQ(log.entries.size(), 2u);
    EXPECT_FALSE(state.getIndependentBlend());

    state.setBlendEnabled(true, 0);
    state.setWriteMask(COLOR_WRITE_ENABLE_RED, 0);
    state.setToDefaults();
    EXPECT_FALSE(state.getBlendEnabled(0));
    EXPECT_EQ(state.getWriteMask(0), COLOR_WRITE_ENABLE_ALL);
    EXPECT_EQ(state.getGlSrcColor(), GL_ONE);
}

TEST(GlesSamplers, LoadSetsEveryParameterInOrder)
{
    // Declared before the sampler, so it is there for load() and is destroyed after the sampler.
    RecordingGl rec;
    GlesSampler sampler;
    sampler.setFilter(FILTER_COMPARISON_MIN_MAG_MIP_LINEAR);
    sampler.setComparisonFunc(COMPARISON_LESS_EQUAL);
    sampler.setAddressModeV(TEXTURE_ADDRESS_BORDER);
    sampler.setAddressModeW(TEXTURE_ADDRESS_MIRROR_ONCE);
    sampler.setLod(0.0f, 8.0f);
    sampler.setMipLodBias(0.5f);
    ASSERT_TRUE(sampler.load());

    const GLuint name = sampler.getGlName();
    ASSERT_NE(name, 0u);
    // The whole log is compared, so an extra call or a changed order fails as well. Address mode U
    // is not set above and shows its default, GL_REPEAT; the comparison filter is what turns on
    // the compare mode.
    const std::vector<std::string> expected = {
        RecordingGl::text("glGenSamplers", 1, RecordingGl::ptr()),
        RecordingGl::text("glSamplerParameterf", name, GL_TEXTURE_MIN_LOD, 0.0f),
        RecordingGl::text("glSamplerParameterf", name, GL_TEXTURE_MAX_LOD, 8.0f),
        RecordingGl::text("glSamplerParameteri", name, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR),
        RecordingGl::text("glSamplerParameteri", name, GL_TEXTURE_MAG_FILTER, GL_LINEAR),
        RecordingGl::text("glSamplerParameteri", name, GL_TEXTURE_WRAP_S, GL_REPEAT),
        RecordingGl::text("glSamplerParameteri", name, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER),
        RecordingGl::text("glSamplerParameteri", name, GL_TEXTURE_WRAP_R, GL_MIRROR_CLAMP_TO_EDGE),
        RecordingGl::text("glSamplerParameteri", name, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE),
        RecordingGl::text("glSamplerParameteri", name, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL),
        RecordingGl::text("glSamplerParameterf", name, GL_TEXTURE_LOD_BIAS, 0.5f),
        RecordingGl::text("glSamplerParameterfv", name, GL_TEXTURE_BORDER_COLOR, RecordingGl::ptr()),
    };
    EXPECT_EQ(rec.calls, expected);
    EXPECT_EQ(sampler.getLoadState(), LOADED);
}

// The GL minifying filter combines the min and mip parts of the engine filter, while the
// magnifying filter takes the mag part alone. For example, min point, mag linear, mip point gives
// GL_NEAREST_MIPMAP_NEAREST and GL_LINEAR.
TEST(GlesSamplers, FilterTable)
{
    struct Case
    {
        FILTER filter;
        GLenum min;
        GLenum mag;
        bool compare;
    };
    // Minimum and maximum filters map like their plain counterparts and do not count as comparison
    // filters. Anisotropic filters, and the unknown value 3, come out as fully linear.
    const Case cases[] = {
        {FILTER_MIN_MAG_MIP_POINT, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST, false},
        {FILTER_MIN_MAG_POINT_MIP_LINEAR, GL_NEAREST_MIPMAP_LINEAR, GL_NEAREST, false},
        {FILTER_MIN_POINT_MAG_LINEAR_MIP_POINT, GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR, false},
        {FILTER_MIN_POINT_MAG_MIP_LINEAR, GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR, false},
        {FILTER_MIN_LINEAR_MAG_MIP_POINT, GL_LINEAR_MIPMAP_NEAREST, GL_NEAREST, false},
        {FILTER_MIN_LINEAR_MAG_POINT_MIP_LINEAR, GL_LINEAR_MIPMAP_LINEAR, GL_NEAREST, false},
        {FILTER_MIN_MAG_LINEAR_MIP_POINT, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, false},
        {FILTER_MIN_MAG_MIP_LINEAR, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, false},
        {FILTER_ANISOTROPIC, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, false},
        {FILTER_COMPARISON_MIN_MAG_MIP_POINT, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST, true},
        {FILTER_COMPARISON_ANISOTROPIC, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, true},
        {FILTER_MINIMUM_MIN_LINEAR_MAG_MIP_POINT, GL_LINEAR_MIPMAP_NEAREST, GL_NEAREST, false},
        {FILTER_MAXIMUM_MIN_MAG_POINT_MIP_LINEAR, GL_NEAREST_MIPMAP_LINEAR, GL_NEAREST, false},
        {FILTER_MAXIMUM_ANISOTROPIC, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, false},
        {static_cast<FILTER>(3), GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(GlesSampler::toGlMinFilter(c.filter), c.min);
        EXPECT_EQ(GlesSampler::toGlMagFilter(c.filter), c.mag);
        EXPECT_EQ(GlesSampler::isComparisonFilter(c.filter), c.compare);
    }
    // Out-of-range values fall back to a comparison that passes always and to a repeating address
    // mode.
    EXPECT_EQ(GlesSampler::toGlComparison(static_cast<COMPARISON_FUNC>(0)), GL_ALWAYS);
    EXPECT_EQ(GlesSampler::toGlComparison(COMPARISON_NOT_EQUAL), GL_NOTEQUAL);
    EXPECT_EQ(GlesSampler::toGlAddressMode(static_cast<TEXTURE_ADDRESS_MODE>(9)), GL_REPEAT);
}

TEST(GlesSamplers, ReloadDeletesTheFirstObjectAndAnisotropyReadsFour)
{
    RecordingGl rec;
    GlesSampler sampler;
    // The requested 16 is not kept; the getter reports 4.
    sampler.setMaxAnisotropy(16);
    EXPECT_EQ(sampler.getMaxAnisotropy(), 4u);
    sampler.load();
    const GLuint first = sampler.getGlName();
    sampler.load();
    // The old object must be deleted directly before the new one is generated, otherwise each
    // reload would leave a sampler behind in GL.
    const size_t deletion = rec.indexOf(RecordingGl::text("glDeleteSamplers", 1, RecordingGl::ptr()));
    ASSERT_LT(deletion + 1, rec.calls.size());
    EXPECT_EQ(rec.calls[deletion + 1], RecordingGl::text("glGenSamplers", 1, RecordingGl::ptr()));
    EXPECT_EQ(rec.callsOf("glGenSamplers").size(), 2u);
    EXPECT_NE(sampler.getGlName(), first);
    sampler.unload();
    EXPECT_EQ(sampler.getGlName(), 0u);
    EXPECT_EQ(sampler.getLoadState(), UNLOADED);
    // One deletion from the reload and one from unload() match the two generated names.
    EXPECT_EQ(rec.callsOf("glDeleteSamplers").size(), 2u);
}

// Fractions are cut off towards zero: 800.9 becomes 800, and -0.5 becomes 0, where rounding down
// would give -1.
TEST(GlesViewports, SettersTruncateAndMarkTheViewportChanged)
{
    GlesViewport viewport;
    viewport.setWidth(800.9f);
    EXPECT_TRUE(viewport.getDirtyViewport());
    EXPECT_EQ(viewport.getWidth(), 800.0f);
    EXPECT_EQ(viewport.getPixelWidth(), 800);
    viewport.setX(-0.5f);
    EXPECT_EQ(viewport.getPixelX(), 0);
    // The flag is lowered by hand to show that setMaxDepth() raises it again, even though the
    // depth still reads 0.
    viewport.setDirtyViewport(false);
    viewport.setMaxDepth(1.0f);
    EXPECT_TRUE(viewport.getDirtyViewport());
    EXPECT_EQ(viewport.getMaxDepth(), 0.0f);
}
