/*
 * Checks the life of shaders in ShaderManager and what happens to them when something they point
 * at is erased. Shaders hold plain pointers to textures, samplers, buffers, programs and cameras,
 * partly through the memory slots of their constant buffers, so an erase in another manager has to
 * reach each shader that uses the object. The tests bind, erase by name, and then export and fill
 * the shader, which would follow any pointer left behind. Others cover shader numbering, the order
 * of unloading and deleting, and which uses a shader allows depending on its program.
 */
#include "DeclarationTestSupport.h"
#include "ShaderSlotFixture.h"

#include <QuenvarGraphics/resources/BufferManager.h>
#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/resources/SamplerManager.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>

#include <functional>
#include <string>

using namespace qvGraphics;
using namespace qvGraphicsTests;

namespace
{
    using ShaderManagerTest = ShaderSlotFixture;

    TEST_F(ShaderManagerTest, ShadersAreNumberedInCreationOrderAndNumbersAreNeverReused)
    {
        ShaderManager& manager = ShaderManager::getInstanceRef();
        const unsigned int first = manager.createOrRetrieve("first")->getId();
        EXPECT_EQ(manager.createOrRetrieve("second")->getId(), first + 1);
        // Retrieving an existing shader uses up no number.
        EXPECT_EQ(manager.createOrRetrieve("first")->getId(), first);
        manager.erase("first");
        // With the first shader at n and the second at n + 1, the recreated one gets n + 2:
        // erasing does not give n back.
        EXPECT_EQ(manager.createOrRetrieve("first")->getId(), first + 2);
        // The default names are compared as literals, so renaming one in the manager fails here.
        EXPECT_EQ(ShaderManager::DEFAULT_EMPTY_SHADER, "QUENVAR_EMPTY_SHADER");
        EXPECT_EQ(ShaderManager::DEFAULT_POSITION_SHADER, "QUENVAR_POSITION_SHADER");
        EXPECT_EQ(ShaderManager::DEFAULT_UV_SHADER, "QUENVAR_UV_SHADER");
        EXPECT_EQ(ShaderManager::DEFAULT_NORMAL_SHADER, "QUENVAR_NORMAL_SHADER");
        EXPECT_EQ(ShaderManager::DEFAULT_UV_NORMAL_SHADER, "QUENVAR_UV_NORMAL_SHADER");
    }

    TEST_F(ShaderManagerTest, TheManagersEndUnloadsEveryShaderBeforeDeletingIt)
    {
        // Loaded first, so that the manager's end has something to unload.
        ShaderManager::getInstanceRef().createOrRetrieve("last")->load();
        qvTestSupport::NullGraphicsJournal& journal = qvTestSupport::NullGraphicsJournal::instance();
        // Clears the calls made by creating and loading, leaving only those of kill() in the
        // journal.
        journal.reset();
        ShaderManager::kill();
        const std::vector<std::string> expected = {"unload SHADER last", "delete SHADER last"};
        // The whole list is compared, so a wrong order, a repeated call or an extra shader would
        // fail too.
        EXPECT_EQ(journal.calls, expected);
    }

    // Every kind a shader or one of its slots points at, erased through its manager while bound.
    struct ErasedKind
    {
        const char* name;
        // Called once per shader, so both shaders end up pointing at the same object.
        std::function<void(Shader&)> bind;
        std::function<void()> erase;
    };

    TEST_F(ShaderManagerTest, ErasingABoundObjectUnbindsItEverywhere)
    {
        // The lambdas that need texture or eye capture this, not the pointer. They read the member
        // when called and so see the objects recreated at the end of each round; a captured
        // pointer would refer to an erased one.
        const ErasedKind kinds[] = {
            {"texture",
             [this](Shader& s) {
                 s.addTexture(texture, 0, 0);
                 s.addTexture(texture, 1, 0);
                 // Besides two direct bindings, the texture is referenced from inside a constant
                 // buffer, so erasing it has to clear three places in each shader.
                 s.addConstantBuffer(0, 0)->addPassMemorySlot()->setAsTextureSize(texture);
             },
             [] { TextureManager::getInstanceRef().erase("albedo"); }},
            {"sampler", [](Shader& s) { s.addSampler(SamplerManager::getInstanceRef().createOrRetrieve("linear"), 0, 0); },
             [] { SamplerManager::getInstanceRef().erase("linear"); }},
            {"buffer",
             [](Shader& s) {
                 Buffer* buffer = BufferManager::getInstanceRef().createOrRetrieve("data");
                 // One buffer is bound both as a texture and as a UAV buffer, and erasing it must
                 // empty both lists.
                 s.addTexture(buffer, 2, 0);
                 s.addUavBuffer(buffer, 0, 0);
             },
             [] { BufferManager::getInstanceRef().erase("data"); }},
            {"program", [](Shader& s) { s.setProgram(ProgramManager::getInstanceRef().createOrRetrieve("program")); },
             [] { ProgramManager::getInstanceRef().erase("program"); }},
            {"camera",
             [this](Shader& s) {
                 ConstantBuffer* buffer = s.addConstantBuffer(0, 0);
                 buffer->addPassMemorySlot()->setAsViewMatrix(eye);
                 buffer->addPassMemorySlot()->setAsCameraPosition(eye);
             },
             [] { CameraManager::getInstanceRef().erase("eye"); }},
        };
        for (const ErasedKind& kind : kinds)
        {
            SCOPED_TRACE(kind.name);
            Shader* bound = ShaderManager::getInstanceRef().createOrRetrieve("bound");
            // A second user of the same object, which shows that the unbinding does not stop at
            // the first shader found.
            Shader* bystander = ShaderManager::getInstanceRef().createOrRetrieve("bystander");
            kind.bind(*bound);
            kind.bind(*bystander);
            const std::string before = compactJsonOf(*bound);
            kind.erase();
            for (Shader* shader : {bound, bystander})
            {
                // Nothing names the erased object any more; the export would read freed memory otherwise.
                const std::string after = compactJsonOf(*shader);
                // Guards against a bind step that did nothing, in which case the name checks below
                // would pass without testing anything.
                EXPECT_NE(after, before);
                // The quotes are part of the search text, so "data" does not match the key
                // "dataType".
                for (const char* name : {"\"albedo\"", "\"linear\"", "\"data\"", "\"program\"", "\"eye\""})
                    EXPECT_EQ(after.find(name), std::string::npos) << after;
                // A null at index 0 means that the list is empty, so both texture bindings must be
                // gone and not just the first.
                EXPECT_EQ(shader->getTexturePerIndex(0), nullptr);
                EXPECT_EQ(shader->getSamplerPerIndex(0), nullptr);
                EXPECT_EQ(shader->getUavBufferPerIndex(0), nullptr);
                EXPECT_EQ(shader->getProgram(), nullptr);
                // Slots keep their kind and read the fallback: zeros for a size, the active camera for a camera.
                for (unsigned int b = 0; shader->getConstantBufferPerIndex(b) != nullptr; ++b)
                {
                    ConstantBuffer* buffer = shader->getConstantBufferPerIndex(b)->_resource;
                    // Visits the slots until the index runs past the end; the camera kind has two
                    // of them in one buffer.
                    for (unsigned int i = 0; buffer->getPassMemorySlotReadOnly(i) != nullptr; ++i)
                        EXPECT_EQ(buffer->getPassMemorySlotReadOnly(i)->getData(), nullptr);
                    // The bytes are not compared here. The fill only has to work without the
                    // erased object, and the next test checks the values.
                    filled(buffer->getDataSize(), [buffer](unsigned char* out) { buffer->fillDataBuffer(out); });
                }
            }
            // Both shaders go, so the next kind starts with fresh ones of the same names and no
            // leftover slots.
            ShaderManager::getInstanceRef().erase("bound");
            ShaderManager::getInstanceRef().erase("bystander");
            // What the next kind binds again.
            texture = sizedTexture("albedo", 16, 8, 6, 5);
            eye = CameraManager::getInstanceRef().createOrRetrieve("eye");
        }
    }

    TEST_F(ShaderManagerTest, SlotsThatLostTheirObjectsSupplyTheirFallbacks)
    {
        Shader* bound = ShaderManager::getInstanceRef().createOrRetrieve("bound");
        ConstantBuffer* buffer = bound->addConstantBuffer(0, 0);
        buffer->addPassMemorySlot()->setAsTextureSize(texture);
        buffer->addPassMemorySlot()->setAsCameraPosition(eye);
        TextureManager::getInstanceRef().erase("albedo");
        CameraManager::getInstanceRef().erase("eye");
        // The erased texture's size reads as four zero integers, 16 bytes. The camera slot follows
        // with another 16, the position (-7, 0, 0) of the active camera with w = 1, which makes
        // the 32 bytes filled below.
        Bytes expected = intBytes({0, 0, 0, 0});
        const Bytes activePosition = floatBytes({-7.f, 0.f, 0.f, 1.f});
        expected.insert(expected.end(), activePosition.begin(), activePosition.end());
        EXPECT_EQ(filled(32, [buffer](unsigned char* out) { buffer->fillDataBuffer(out); }), expected);
    }

    TEST_F(ShaderManagerTest, ErasingAnObjectNoShaderHoldsChangesNoBinding)
    {
        Shader* bound = ShaderManager::getInstanceRef().createOrRetrieve("bound");
        bound->addTexture(texture, 0, 0);
        bound->addConstantBuffer(0, 0)->addPassMemorySlot()->setAsViewMatrix(eye);
        // Taken after the last binding, so any later difference comes from the erasures.
        const std::string before = compactJsonOf(*bound);
        TextureManager::getInstanceRef().createOrRetrieve("unbound");
        TextureManager::getInstanceRef().erase("unbound");
        // The view matrix slot holds eye, so erasing the camera named "active" must not change
        // what the slot exports.
        CameraManager::getInstanceRef().erase("active");
        ShaderManager::getInstanceRef().createOrRetrieve("other");
        ShaderManager::getInstanceRef().erase("other");
        EXPECT_EQ(compactJsonOf(*bound), before);
    }
}

namespace
{
    TEST_F(ShaderManagerTest, AShaderIsUsableOnlyForTheKindOfItsCompiledProgram)
    {
        struct Case
        {
            // Adds the source that decides the program's kind; a vertex source is present in each
            // case.
            void (ProgramSourcesHolder::*stage)(const qvMemory::StringView&);
            bool scene, compute, geometry, raytracing;
        };
        const Case cases[] = {
            {&ProgramSourcesHolder::setPixelMemory, true, false, false, false},
            {&ProgramSourcesHolder::setComputeMemory, false, true, false, false},
            {&ProgramSourcesHolder::setGeometryMemory, false, false, true, false},
            {&ProgramSourcesHolder::setRaytracingMemory, false, false, false, true},
        };
        Shader* shader = ShaderManager::getInstanceRef().createOrRetrieve("usable");
        // A shader without a program is not usable for a scene.
        EXPECT_FALSE(shader->isUsableScene());
        for (const Case& c : cases)
        {
            Program* program = ProgramManager::getInstanceRef().createOrRetrieve("usable program");
            ProgramSourcesHolder sources;
            sources.setVertexMemory("void main() {}");
            (sources.*c.stage)("void main() {}");
            program->setFromMemory(sources);
            // Assigned before the program is loaded. The shader is not told about the load
            // afterwards, so its answers must come from the program's state at the time of the
            // question.
            shader->setProgram(program);
            // Not compiled yet: usable for nothing.
            EXPECT_FALSE(shader->isUsableScene() || shader->isUsableCompute() || shader->isUsableGeometry() ||
                         shader->isUsableRaytracing());
            // The checks below mean nothing for a program that failed to load, so the test stops
            // here in that case.
            ASSERT_TRUE(program->load());
            EXPECT_EQ(shader->isUsableScene(), c.scene);
            // Post-processing has no program kind of its own and follows the scene answer.
            EXPECT_EQ(shader->isUsablePostProcess(), c.scene);
            EXPECT_EQ(shader->isUsableCompute(), c.compute);
            EXPECT_EQ(shader->isUsableGeometry(), c.geometry);
            EXPECT_EQ(shader->isUsableRaytracing(), c.raytracing);
            // Erasing also takes the program out of the shader, and the next round gets a new
            // program under this name instead of the one already loaded.
            ProgramManager::getInstanceRef().erase("usable program");
            EXPECT_EQ(shader->getProgram(), nullptr);
            EXPECT_FALSE(shader->isUsableScene() || shader->isUsableCompute());
        }
        ShaderManager::getInstanceRef().erase("usable");
    }
}
