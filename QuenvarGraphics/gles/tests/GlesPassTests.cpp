/*
 * Checks which GL calls the state appliers and the clear, instancing and post-process passes make,
 * and in what order. The appliers remember what was applied last, so a step in a table is judged
 * against the step before it and the rows cannot be reordered freely. The fixture resets that
 * memory around each test and owns the state objects the tests create. Most tests clear rec.calls,
 * run one apply or render, and compare the recorded calls with an exact list, so an extra call
 * fails as surely as a missing one.
 */
#include <QuenvarGraphics/gles/GlesBlendState.h>
#include <QuenvarGraphics/gles/GlesDepthStencilState.h>
#include <QuenvarGraphics/gles/GlesPasses.h>
#include <QuenvarGraphics/gles/GlesRasterState.h>
#include <QuenvarGraphics/gles/GlesStateAppliers.h>

#include "GlesDrawFixture.h"

#include <functional>

using namespace qvGraphics;
using namespace qvGraphics::gles;
using qvTestSupport::RecordingGl;

namespace
{
    // The calls that set blend, depth or raster state, in order.
    std::vector<std::string> stateCalls(const RecordingGl& rec)
    {
        // These are prefixes: glBlendFunc also catches glBlendFuncSeparate, and glBlendEquation
        // its separate form. No entry may begin another, or a call matching both would be listed
        // twice.
        static const char* const prefixes[] = {"glEnable", "glDisable", "glColorMask", "glBlendFunc", "glBlendEquation",
                                               "glDepthMask", "glDepthFunc", "glCullFace", "glFrontFace"};
        std::vector<std::string> found;
        for (const std::string& call : rec.calls)
            for (const char* prefix : prefixes)
                if (call.rfind(prefix, 0) == 0)
                    found.push_back(call);
        return found;
    }

    std::string call(const char* name, GLenum value) { return RecordingGl::text(name, value); }
    // Takes ints so that the tables can be written with 0 and 1, and casts them to the GLboolean
    // that glColorMask is declared with.
    std::string mask(int r, int g, int b, int a)
    {
        return RecordingGl::text("glColorMask", static_cast<GLboolean>(r), static_cast<GLboolean>(g),
                                 static_cast<GLboolean>(b), static_cast<GLboolean>(a));
    }
    std::string depthMask(int on) { return RecordingGl::text("glDepthMask", static_cast<GLboolean>(on)); }

    // Resets the appliers on both sides of a test, since what they remember is not held in the
    // fixture and would otherwise carry over. The helpers return raw pointers to states owned by
    // the vectors below; these stay valid as the vectors grow, because only the unique_ptrs move,
    // and they last until the fixture is destroyed.
    class GlesPassExecution : public GlesDrawFixture
    {
    protected:
        void SetUp() override
        {
            GlesDrawFixture::SetUp();
            resetStateAppliers();
        }
        void TearDown() override
        {
            resetStateAppliers();
            GlesDrawFixture::TearDown();
        }

        // The change runs before load(), so the state is loaded with the test's values already
        // set. depth() and raster() follow the same order.
        GlesBlendState* blend(const std::function<void(GlesBlendState&)>& change)
        {
            m_blends.push_back(std::make_unique<GlesBlendState>());
            change(*m_blends.back());
            m_blends.back()->load();
            return m_blends.back().get();
        }
        GlesDepthStencilState* depth(const std::function<void(GlesDepthStencilState&)>& change)
        {
            m_depths.push_back(std::make_unique<GlesDepthStencilState>());
            change(*m_depths.back());
            m_depths.back()->load();
            return m_depths.back().get();
        }
        GlesRasterState* raster(const std::function<void(GlesRasterState&)>& change)
        {
            m_rasters.push_back(std::make_unique<GlesRasterState>());
            change(*m_rasters.back());
            m_rasters.back()->load();
            return m_rasters.back().get();
        }

    private:
        std::vector<std::unique_ptr<GlesBlendState>> m_blends;
        std::vector<std::unique_ptr<GlesDepthStencilState>> m_depths;
        std::vector<std::unique_ptr<GlesRasterState>> m_rasters;
    };
}

TEST_F(GlesPassExecution, EachBlendStepSetsOnlyWhatDiffersFromTheLastApplied)
{
    // Sets just the colour factors; the alpha factors stay at their defaults, which appear as
    // GL_ONE and GL_ZERO in the expected calls.
    const auto blending = [](GlesBlendState& s) {
        s.setBlendEnabled(true, 0);
        s.setSrcBlend(BLEND_SRC_ALPHA, 0);
        s.setDestBlend(BLEND_INV_SRC_ALPHA, 0);
    };
    struct Step
    {
        const char* what;
        GlesBlendState* state;
        std::vector<std::string> expected;
    };
    // The states are all created and loaded while this list is built, before the first is applied.
    // The first row expects no call, as a default state matches what GL starts with.
    const std::vector<Step> steps = {
        {"GL's own defaults", blend([](GlesBlendState&) {}), {}},
        {"blending on",
         blend(blending),
         {call("glEnable", GL_BLEND),
          RecordingGl::text("glBlendFuncSeparate", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ZERO)}},
        {"same key again", blend(blending), {}},
        {"destination colour only",
         blend([&](GlesBlendState& s) {
             // Starting from the same blending setup leaves the destination factor as the one
             // difference, so a single function call is due and no second glEnable.
             blending(s);
             s.setDestBlend(BLEND_ONE, 0);
         }),
         {RecordingGl::text("glBlendFuncSeparate", GL_SRC_ALPHA, GL_ONE, GL_ONE, GL_ZERO)}},
        {"equation and alpha to coverage",
         blend([&](GlesBlendState& s) {
             // Repeats the previous row's factors, so glBlendFuncSeparate is not expected again.
             // The colour equation stays GL_FUNC_ADD while alpha becomes GL_MAX.
             blending(s);
             s.setDestBlend(BLEND_ONE, 0);
             s.setBlendOpAlpha(BLEND_OP_MAX, 0);
             s.setAlphaToCoverage(true);
         }),
         {RecordingGl::text("glBlendEquationSeparate", GL_FUNC_ADD, GL_MAX), call("glEnable", GL_SAMPLE_ALPHA_TO_COVERAGE)}},
        {"blending off with a red-only mask",
         blend([](GlesBlendState& s) { s.setWriteMask(COLOR_WRITE_ENABLE_RED, 0); }),
         {call("glDisable", GL_BLEND), mask(1, 0, 0, 0)}},
    };
    for (const Step& step : steps)
    {
        rec.calls.clear();
        applyBlendState(step.state);
        EXPECT_EQ(stateCalls(rec), step.expected) << step.what;
    }
}

TEST_F(GlesPassExecution, DepthAndRasterStatesApplyByKeyAndNullTakesTheFallback)
{
    GlesDepthStencilState* defaults = depth([](GlesDepthStencilState&) {});
    GlesRasterState* cullBack = raster([](GlesRasterState&) {});
    // The blend fallback is left null, as this test applies no blend state.
    setFallbackStates(nullptr, defaults, cullBack);

    struct Step
    {
        const char* what;
        std::function<void()> apply;
        std::vector<std::string> expected;
    };
    // Unlike the blend table, these rows hold functions, so a state is made when its row runs. The
    // expected calls differ too: a new key sends its whole group, so front culling enables
    // GL_CULL_FACE again although the row before left it on. Null and the fallback itself count as
    // the same state, which is why the second row is silent.
    const std::vector<Step> steps = {
        {"null depth state: the fallback",
         [] { applyDepthStencilState(nullptr); },
         {call("glEnable", GL_DEPTH_TEST), depthMask(1), call("glDepthFunc", GL_LESS)}},
        {"the fallback again", [&] { applyDepthStencilState(defaults); }, {}},
        {"no depth test, no writes, comparison 0: no function call",
         [&] {
             // The cast gives a comparison with no GL function to go with it; glDepthFunc is then
             // left out instead of being called with a made-up value.
             applyDepthStencilState(depth([](GlesDepthStencilState& s) {
                 s.setDepthEnabled(false);
                 s.setDepthWriteMask(DEPTH_WRITE_MASK_ZERO);
                 s.setDepthFunc(static_cast<COMPARISON_FUNC>(0));
             }));
         },
         {call("glDisable", GL_DEPTH_TEST), depthMask(0)}},
        {"greater-or-equal",
         [&] { applyDepthStencilState(depth([](GlesDepthStencilState& s) { s.setDepthFunc(COMPARISON_GREATER_EQUAL); })); },
         {call("glEnable", GL_DEPTH_TEST), depthMask(1), call("glDepthFunc", GL_GEQUAL)}},
        {"null raster state: the fallback culls back faces",
         [] { applyRasterState(nullptr); },
         {call("glEnable", GL_CULL_FACE), call("glCullFace", GL_BACK), call("glFrontFace", GL_CW)}},
        {"front culling, clockwise front",
         [&] {
             // False goes with GL_CCW here, whereas the rows that leave the winding at its default
             // give GL_CW.
             applyRasterState(raster([](GlesRasterState& s) {
                 s.setCullMode(CULL_FRONT);
                 s.setFrontCounterClockwise(false);
             }));
         },
         {call("glEnable", GL_CULL_FACE), call("glCullFace", GL_FRONT), call("glFrontFace", GL_CCW)}},
        {"no culling", [&] { applyRasterState(raster([](GlesRasterState& s) { s.setCullMode(CULL_NONE); })); },
         {call("glDisable", GL_CULL_FACE), call("glFrontFace", GL_CW)}},
    };
    for (const Step& step : steps)
    {
        rec.calls.clear();
        step.apply();
        EXPECT_EQ(stateCalls(rec), step.expected) << step.what;
    }
}

TEST_F(GlesPassExecution, ClearWritesThroughMasksAnEarlierPassTurnedOffAndPutsThemBack)
{
    // Turns off all four colour channels, so that a clear which ignored the mask would leave the
    // target untouched.
    applyBlendState(blend([](GlesBlendState& s) { s.setWriteMask(static_cast<COLOR_WRITE_ENABLE>(0), 0); }));
    GlesDepthStencilState* noWrites = depth([](GlesDepthStencilState& s) { s.setDepthWriteMask(DEPTH_WRITE_MASK_ZERO); });
    applyDepthStencilState(noWrites);

    GlesClearTargetsPass clear;
    clear.setClearColor(qvMaths::Vector(0.5f, 0.25f, 0.0f, 1.0f));
    // The index goes straight into glClearBufferfv as the draw buffer to clear.
    clear.setColorTargetIndex(2);
    clear.setClearDepthValue(0.75f);
    clear.setClearStencilValue(9);
    rec.calls.clear();
    clear.render();
    // GL clears obey the colour and depth masks, so both must be opened before the first clear and
    // closed after the last. Colour is cleared by itself, for one target; depth and stencil share
    // one glClear with their bits combined.
    const std::vector<std::string> expected = {
        mask(1, 1, 1, 1),
        depthMask(1),
        RecordingGl::text("glClearBufferfv", GL_COLOR, 2, RecordingGl::ptr()),
        RecordingGl::text("glClearDepth", 0.75),
        RecordingGl::text("glClearStencil", 9),
        RecordingGl::text("glClear", GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT),
        mask(0, 0, 0, 0),
        depthMask(0),
    };
    EXPECT_EQ(rec.calls, expected);

    // GL holds the applied masks again: the same states make no call, the default colour mask one.
    rec.calls.clear();
    // If the pass left the masks open, the applier would still take this state as applied, make no
    // call, and let later draws write depth.
    applyDepthStencilState(noWrites);
    applyBlendState(blend([](GlesBlendState&) {}));
    EXPECT_EQ(stateCalls(rec), std::vector<std::string>{mask(1, 1, 1, 1)});
}

TEST_F(GlesPassExecution, ClearSwitchesChooseTheCallsAndMasksAlreadyOnAreLeftAlone)
{
    struct Case
    {
        bool color, depth, stencil;
        std::vector<std::string> expected;
    };
    // The masks are on from the start here, so no mask call shows up around the clears. The values
    // are the pass's defaults: stencil 0, depth 1.0 and colour target 0.
    const Case cases[] = {
        {false, false, true,
         {RecordingGl::text("glClearStencil", 0), RecordingGl::text("glClear", GL_STENCIL_BUFFER_BIT)}},
        {false, true, false, {RecordingGl::text("glClearDepth", 1.0), RecordingGl::text("glClear", GL_DEPTH_BUFFER_BIT)}},
        {true, false, false, {RecordingGl::text("glClearBufferfv", GL_COLOR, 0, RecordingGl::ptr())}},
        {false, false, false, {}},
    };
    for (const Case& c : cases)
    {
        GlesClearTargetsPass clear;
        clear.setShouldClearColor(c.color);
        clear.setShouldClearDepth(c.depth);
        clear.setShouldClearStencil(c.stencil);
        rec.calls.clear();
        clear.render();
        // Prints the three switches as digits, for example 001 for the stencil-only case.
        EXPECT_EQ(rec.calls, c.expected) << c.color << c.depth << c.stencil;
    }
}

TEST_F(GlesPassExecution, InstancingDrawsTheMeshTheSetNumberOfTimesAndNothingWithoutIt)
{
    GlesShader* drawing = shader({"POSITION"});
    GlesMesh* square = mesh("square", {{"POSITION", R32G32B32_FLOAT}});
    ASSERT_TRUE(square->load());

    GlesInstancingPass pass;
    pass.setShader(drawing);
    pass.setToRender(square);
    // Drops the calls made by loading the shader and the mesh, so that what remains comes from the
    // pass.
    rec.calls.clear();
    pass.render();
    EXPECT_TRUE(rec.calls.empty()) << "no instance number";

    pass.setInstanceNumber(5);
    pass.setToRender(nullptr);
    pass.render();
    EXPECT_TRUE(rec.calls.empty()) << "no mesh";

    pass.setToRender(square);
    pass.render();
    const auto* program = static_cast<const GlesProgram*>(drawing->getProgram());
    const size_t use = rec.indexOf(RecordingGl::text("glUseProgram", program->getGlName()));
    // The default mesh has 3 indices of 16 bits. The null is an offset into the bound index
    // buffer, and 5 is the instance number set above.
    const size_t draw = rec.indexOf(
        RecordingGl::text("glDrawElementsInstanced", GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, nullptr, 5));
    // Makes sure that the draw was found before its position is compared with that of
    // glUseProgram.
    ASSERT_LT(draw, rec.calls.size());
    EXPECT_LT(use, draw);
    // The prefix glDraw takes in other forms of draw call as well, so a second draw of another
    // kind would also be counted.
    EXPECT_EQ(rec.callsOf("glDraw").size(), 1u);
    EXPECT_EQ(GlesVaoManager::getInstanceRef().getCurrentMesh(), square);
}

TEST_F(GlesPassExecution, PostProcessWithoutAReadyPipelineProgramDrawsNothingAndSetsNoState)
{
    GlesProgram unloadedProgram;
    GlesShader unprogrammed;
    GlesShader unloaded;
    unloaded.setProgram(&unloadedProgram);
    GlesPostProcessPass pass;
    rec.calls.clear();
    // Goes through the ways a pipeline can be unready: no shader, a shader without a program, and
    // a program that was never loaded. The casts give the list one element type.
    for (Shader* shader : {static_cast<Shader*>(nullptr), static_cast<Shader*>(&unprogrammed), static_cast<Shader*>(&unloaded)})
    {
        pass.setShader(shader);
        pass.render();
    }
    EXPECT_TRUE(rec.calls.empty());
}
