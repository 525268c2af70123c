// The physically based material on the Direct3D 11 back-end under Wine, for the variants whose text Wine's
// HLSL compiler compiles and runs correctly.
//
// Decided by hand, outside any test run: the environment variants (their importance sampling loops never end
// under Wine) and the shadow variants (the shadow map's kernel is a loop, and Wine refuses comparison
// samplers) are never compiled here; their programs are checked on OpenGL.

#include <QuenvarCalverin/MaterialManager.h>
#include <QuenvarCalverin/PbsMaterial.h>
#include <QuenvarGraphics/core/MainSystem.h>
#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarWinUi/winApi/WinApiWindowingSystem.h>

#include <testSupport/GraphicsLogCapture.h>
#include <testSupport/GraphicsStart.h>

#include "PbsQuadScene.h"

#include <functional>

using namespace qvCalverinWineTests;

namespace
{
    class Dx11PbsTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            started =
                qvTestSupport::startGraphics(qvGraphics::D3D11, qvWinUi::winApi::createWinApiWindowingSystem, log);
        }
        void TearDown() override
        {
            qvCalverin::MaterialManager::kill();
            qvGraphics::MainSystem::kill();
        }

        qvTestSupport::GraphicsLogCapture log;
        bool started = false;
        qvGraphics::RenderContext* context = nullptr;
    };

    struct Variant
    {
        const char* name;
        std::function<void(qvCalverin::PbsMaterial&)> configure;
        bool glossiness;
    };

    // The variants Wine's compiler handles: straight-line texts without loops or comparison samplers.
    const Variant WINE_VARIANTS[] = {
        {"noTexture", [](qvCalverin::PbsMaterial&) {}, false},
        {"specularGlossiness", [](qvCalverin::PbsMaterial& m) { m.setPbsModel(qvCalverin::SPECULAR_GLOSSINESS); },
         true},
    };
}

TEST_F(Dx11PbsTest, AQuadLitByTheLightAloneMatchesTheFormula)
{
    ASSERT_TRUE(started);
    for (const Variant& variant : WINE_VARIANTS)
    {
        qvCalverin::PbsMaterial* pbs = pbsMaterial(variant.name);
        variant.configure(*pbs);
        ASSERT_TRUE(pbs->load()) << variant.name << ": "
                                 << pbs->getProgram()->getLastCompilationResult().getErrorMessage().getData();
        qvGraphics::Entity* quad = placeQuad(pbs);
        ASSERT_NE(quad, nullptr);
        expectLitCases(pbs, context, std::string("dx11_pbs_") + variant.name + "_", variant.glossiness);
        quad->setRenderInfo(qvGraphics::EntityRenderInfo(nullptr, nullptr));
    }
}

TEST_F(Dx11PbsTest, TheDefaultPostProcessVertexCompilesWithoutItsUv)
{
    ASSERT_TRUE(started);
    expectNoUvProgramCompiles();
}
