#pragma once

// The renderer started on the null back-end, with this library's log captured and its singletons destroyed
// after each test, before the renderer's.

#include <QuenvarCalverin/AtmosphereEffect.h>
#include <QuenvarCalverin/BlurComplexEffect.h>
#include <QuenvarCalverin/ComplexEffectManager.h>
#include <QuenvarCalverin/DofComplexEffect.h>
#include <QuenvarCalverin/EffectManager.h>
#include <QuenvarCalverin/FilmGrainEffect.h>
#include <QuenvarCalverin/FxaaEffect.h>
#include <QuenvarCalverin/ImageEnvironmentEffect.h>
#include <QuenvarCalverin/LogManager.h>
#include <QuenvarCalverin/MaterialManager.h>
#include <QuenvarCalverin/PbsMaterial.h>
#include <QuenvarCalverin/PbsProgramTracker.h>
#include <QuenvarCalverin/SsaoEffect.h>
#include <QuenvarCalverin/TextureCopyEffect.h>
#include <QuenvarCalverin/ToneMappingEffect.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/resources/ProgramSourcesHolder.h>
#include <QuenvarGraphics/resources/TextureManager.h>

#include <testSupport/CalverinSingletons.h>
#include <testSupport/CapturingLogger.h>
#include <testSupport/nullGraphics/NullGraphicsFixture.h>
#include <testSupport/nullGraphics/NullResources.h>
#include <testSupport/nullGraphics/NullProgram.h>
#include <testSupport/nullGraphics/NullRenderer.h>
#include <testSupport/nullGraphics/NullShader.h>

#include <string>
#include <utility>
#include <vector>

namespace qvCalverinTests
{
    // Point filtering of mip 0 alone, with the given addressing: the sampling the single-pass effects share.
    inline void expectPointSamplingOfMipZero(const qvTestSupport::NullSampler& sampler, qvGraphics::TEXTURE_ADDRESS_MODE u,
                                             qvGraphics::TEXTURE_ADDRESS_MODE v)
    {
        // Both LOD limits at 0 pin the sampler to the top mip, whatever the filter's mip part
        // would choose. The third address mode is left unchecked.
        EXPECT_EQ(sampler.filter, qvGraphics::FILTER_MIN_MAG_MIP_POINT);
        EXPECT_EQ(sampler.address[0], u);
        EXPECT_EQ(sampler.address[1], v);
        EXPECT_EQ(sampler.minLod, 0.0f);
        EXPECT_EQ(sampler.maxLod, 0.0f);
    }

    // Receives the library's log for as long as it lives. As a fixture member it registers before
    // SetUp runs, so messages logged while the renderer starts are captured too.
    class CalverinLogCapture : public qvTestSupport::CapturingLogger
    {
    public:
        CalverinLogCapture() { qvCalverin::LogManager::getInstanceRef().setReceiver(this); }
        ~CalverinLogCapture() override { qvCalverin::LogManager::getInstanceRef().setReceiver(nullptr); }
        // A copy's destructor would clear the receiver while the first object still expects
        // messages.
        CalverinLogCapture(const CalverinLogCapture&) = delete;
        CalverinLogCapture& operator=(const CalverinLogCapture&) = delete;
    };

    class CalverinTest : public qvTestSupport::NullGraphicsFixture
    {
    protected:
        // A failed start is a fatal failure, on which gtest skips the test body but still runs
        // TearDown.
        void SetUp() override
        {
            qvTestSupport::NullGraphicsFixture::SetUp();
            // Must come before start(), so that an allocatorFactory set by a subclass is in place
            // when the renderer comes up.
            prepareBackEnd();
            ASSERT_TRUE(start());
        }

        // Undoes SetUp in reverse: materials refer to textures and shaders of the renderer, so
        // they go while its managers still exist.
        void TearDown() override
        {
            qvTestSupport::killCalverinSingletons();
            qvTestSupport::NullGraphicsFixture::TearDown();
        }

        // A test that needs a back-end of its own sets allocatorFactory here.
        virtual void prepareBackEnd() {}

        // The cast is unchecked, so the name must be new or already belong to a PBS material. The
        // manager keeps the material; tests must not delete it.
        qvCalverin::PbsMaterial* createPbs(const char* name)
        {
            return static_cast<qvCalverin::PbsMaterial*>(
                qvCalverin::MaterialManager::getInstanceRef().createOrRetrieve(name, qvCalverin::PBS));
        }

        // Each of the seven kinds mixes its value with its texture.
        static void mixEveryKind(qvCalverin::PbsMaterial& material)
        {
            material.setMixAlbedoColorAndTexture(true);
            material.setMixSpecularColorAndTexture(true);
            material.setMixEmissiveColorAndTexture(true);
            material.setMixMetalnessFactorAndTexture(true);
            material.setMixRoughnessGlossinessFactorAndTexture(true);
            material.setMixEnvironmentColorAndTexture(true);
            material.setMixAlphaFactorAndTexture(true);
        }

        // Albedo, metalness (g) and roughness (b) read one texture.
        static void shareOneTexture(qvCalverin::PbsMaterial& material, qvGraphics::Texture* shared)
        {
            material.setAlbedoTexture(shared, qvCalverin::THREE_CHANNEL_PACK_RGB);
            material.setMetalnessTexture(shared, qvCalverin::ONE_CHANNEL_PACK_G);
            material.setRoughnessGlossinessTexture(shared, qvCalverin::ONE_CHANNEL_PACK_B);
        }

        // Valid because the null allocators here make each program a NullProgram or a class
        // derived from it. With another back-end the unchecked cast would be wrong.
        static qvTestSupport::NullProgram* nullProgram(qvGraphics::Program* program)
        {
            return static_cast<qvTestSupport::NullProgram*>(program);
        }

        // Counts add up during a test: a second load of the same shader turns 1 into 2, so a
        // reload shows as a difference between two calls.
        size_t journalCount(const std::string& call) const
        {
            return qvTestSupport::NullGraphicsJournal::instance().count(call);
        }

        CalverinLogCapture calverinLog;
    };

    // Refuses whatever sources it is given and otherwise behaves as the null program, so a test
    // reaches the path after a failed compile.
    class FailingProgram : public qvTestSupport::NullProgram
    {
    public:
        bool compileSources(const qvGraphics::ProgramSourcesHolder&) override { return false; }
    };

    // Needs no override: the base class already has a failLoad switch, which is set here before
    // anyone can call load.
    class FailingShader : public qvTestSupport::NullShader
    {
    public:
        FailingShader() { failLoad = true; }
    };

    // A null back-end whose programs never compile, or whose shaders never load.
    struct FailingAllocator : qvTestSupport::NullDataAllocator
    {
        // Chooses which kind fails: true gives failing programs with working shaders, false the
        // reverse. Exactly one kind fails at a time, so a test can tell the two failures apart.
        bool programs = false;
        qvGraphics::Program* createProgram() override
        {
            return programs ? new FailingProgram() : new qvTestSupport::NullProgram();
        }
        qvGraphics::Shader* createShader() override
        {
            return programs ? new qvTestSupport::NullShader() : new FailingShader();
        }
    };

    // The choice is a template parameter because gtest default-constructs fixtures and so cannot
    // pass them an argument.
    template <bool FailPrograms>
    class FailingBackEndTest : public CalverinTest
    {
    protected:
        void prepareBackEnd() override
        {
            // Builds a new allocator at each call. FailPrograms is a compile-time constant, so the
            // lambda captures nothing and does not depend on the fixture's lifetime.
            allocatorFactory = [] {
                auto* allocator = new FailingAllocator();
                allocator->programs = FailPrograms;
                return allocator;
            };
        }
    };

    // The texture of that name, made (not loaded) when new.
    inline qvGraphics::Texture* texture(const char* name)
    {
        return qvGraphics::TextureManager::getInstanceRef().createOrRetrieve(name);
    }

    // (name, value) in list order.
    using DefineList = std::vector<std::pair<std::string, std::string>>;

    // Copies the macros into standard strings, so that a whole list can be compared at once. Order
    // and duplicates are kept, and a reordered or repeated define therefore fails the comparison.
    inline DefineList definesOf(const qvGraphics::ProgramSourcesHolder::MacroList& list)
    {
        DefineList result;
        for (size_t index = 0; index < list.getSize(); ++index)
            result.emplace_back(qvTestSupport::textOf(list[index]._name), qvTestSupport::textOf(list[index]._value));
        return result;
    }
}
