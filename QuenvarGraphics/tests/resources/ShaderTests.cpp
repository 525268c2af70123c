/*
 * Exercises a shader's bindings, per-instance data and JSON declaration against managers that hold
 * objects by name. Each test obtains its shader through the ShaderTest helpers, changes it by
 * direct calls or by importing JSON, then reads it back through getters, filled bytes or exported
 * JSON. The camera "eye" and the texture "albedo" come from the fixture's setup, so a declaration
 * naming them must resolve to those same pointers. Checks on objects an import should have made
 * use a manager's get, not createOrRetrieve, because the latter would create the missing object
 * and hide the failure.
 */
#include "DeclarationTestSupport.h"
#include "ShaderSlotFixture.h"

#include <QuenvarGraphics/resources/BufferManager.h>
#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/scene/Entity.h>
#include <QuenvarGraphics/scene/NodeManager.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/scene/RenderQueueManager.h>
#include <QuenvarGraphics/resources/SamplerManager.h>
#include <QuenvarGraphics/resources/ShaderCustomSlots.h>
#include <QuenvarGraphics/resources/ShaderInstanceMemorySlot.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>

#include <functional>
#include <string>

using namespace qvGraphics;
using namespace qvGraphicsTests;
using qvMaths::Matrix;
using qvMaths::Vector;

namespace
{
    // The helpers go through createOrRetrieve, so naming something the fixture or an import
    // already made yields that object, while a new name creates one.
    class ShaderTest : public ShaderSlotFixture
    {
    protected:
        Shader* shader(const char* name) { return ShaderManager::getInstanceRef().createOrRetrieve(name); }
        Program* program(const char* name) { return ProgramManager::getInstanceRef().createOrRetrieve(name); }
        Sampler* sampler(const char* name) { return SamplerManager::getInstanceRef().createOrRetrieve(name); }
        Buffer* buffer(const char* name) { return BufferManager::getInstanceRef().createOrRetrieve(name); }
    };

    TEST_F(ShaderTest, ANewShaderBindsNothing)
    {
        Shader* made = shader("fresh");
        EXPECT_EQ(made->getResourceTypeName(), SHADER);
        EXPECT_EQ(made->getResourceName(), "fresh");
        // This default differs from the 64 set in the reset test, which is what lets that test
        // tell a kept value from a restored default.
        EXPECT_EQ(made->getMaxInstancePerBuffer(), 256u);
        EXPECT_EQ(made->getProgram(), nullptr);
        // Index lookups on empty lists give null, and the tests below use the same result at the
        // first index past the end to prove how many bindings exist.
        EXPECT_EQ(made->getConstantBufferPerIndex(0), nullptr);
        EXPECT_EQ(made->getTexturePerIndex(0), nullptr);
        EXPECT_EQ(made->getSamplerPerIndex(0), nullptr);
        EXPECT_EQ(made->getUavBufferPerIndex(0), nullptr);
        EXPECT_EQ(made->getInstanceMemorySlotReadOnly(0), nullptr);
        EXPECT_FALSE(made->getIsBuiltInShader());
        EXPECT_FALSE(made->getDirtyInstanceData());
        EXPECT_EQ(made->getLoadState(), UNLOADED);
        // Loading succeeds even with no program bound.
        EXPECT_TRUE(made->load());
        EXPECT_EQ(made->getLoadState(), LOADED);
    }

    TEST_F(ShaderTest, InstanceSlotEditsMarkTheInstanceLayoutAndReadsDoNot)
    {
        Shader* made = shader("instanced");
        ShaderInstanceMemorySlot* world = made->addInstanceMemorySlot();
        world->setAsWorldMatrix();
        EXPECT_TRUE(made->getDirtyInstanceData());
        // One action on the shared shader: the label printed on failure, the call to run, and
        // whether it must leave the instance data marked dirty.
        struct Step
        {
            const char* what;
            std::function<void()> run;
            bool marks;
        };
        // The order matters, as the steps share one shader. The first four run while it has a
        // single slot, so index 1 is out of range and the reorder of 0 and 1 does nothing. After
        // "add" there are two slots and the identical reorder call takes effect. Plain editing
        // access marks the layout too, since the caller receives a slot it can change.
        const Step steps[] = {
            {"read-only access", [&] { EXPECT_EQ(made->getInstanceMemorySlotReadOnly(0), world); }, false},
            {"editing access out of range", [&] { EXPECT_EQ(made->getInstanceMemorySlot(1), nullptr); }, false},
            {"reorder out of range", [&] { made->changeInstanceMemorySlotOrder(0, 1); }, false},
            {"delete out of range", [&] { made->deleteInstanceMemorySlot(3); }, false},
            {"editing access", [&] { EXPECT_EQ(made->getInstanceMemorySlot(0), world); }, true},
            {"add", [&] { made->addInstanceMemorySlot()->setAsWorldMatrixInvTranspose(); }, true},
            {"reorder", [&] { made->changeInstanceMemorySlotOrder(0, 1); }, true},
        };
        for (const Step& step : steps)
        {
            // Cleared before each step so the flag reflects that step alone, not one left over
            // from an earlier edit.
            made->setDirtyInstanceData(false);
            step.run();
            EXPECT_EQ(made->getDirtyInstanceData(), step.marks) << step.what;
        }
        // The last step swapped the two slots, so the world matrix moved from index 0 to 1 and the
        // inverse transpose now comes first.
        EXPECT_EQ(made->getInstanceMemorySlotReadOnly(1), world);
        EXPECT_TRUE(made->hasInstanceSlotSemanticName("WORLD_MATRIX"));
        EXPECT_TRUE(made->hasInstanceSlotSemanticName("WORLD_MATRIX_INVERSE_TRANSPOSE"));
        // A prefix of an existing semantic must not match; names are compared whole.
        EXPECT_FALSE(made->hasInstanceSlotSemanticName("WORLD"));
        EXPECT_FALSE(made->hasInstanceSlotSemanticName("NO_SEMANTIC"));

        made->setDirtyInstanceData(false);
        // Removes the inverse transpose, after which the world matrix slides down from index 1 to
        // 0.
        made->deleteInstanceMemorySlot(0);
        EXPECT_TRUE(made->getDirtyInstanceData());
        EXPECT_EQ(made->getInstanceMemorySlotReadOnly(0), world);
        EXPECT_EQ(made->getInstanceMemorySlotCount(), 1u);
        EXPECT_FALSE(made->hasInstanceSlotSemanticName("WORLD_MATRIX_INVERSE_TRANSPOSE"));
    }

    TEST_F(ShaderTest, OneInstancesDataIsTheSlotsValuesPackedInOrder)
    {
        Shader* made = shader("instanced");
        made->addInstanceMemorySlot()->setAsWorldMatrix();
        made->addInstanceMemorySlot()->setAsCustom(new ShaderInstanceCustomDummySlot());
        made->addInstanceMemorySlot()->setAsWorldMatrixInvTranspose();
        // Two matrices of 16 floats take 64 bytes each, so the dummy custom slot between them adds
        // nothing. The check is fatal because the fill below gets a buffer of exactly this size
        // plus its guard band.
        ASSERT_EQ(made->getInstanceDataSize(), 128u);

        RenderQueue* queue = RenderQueueManager::getInstanceRef().createOrRetrieve("queue");
        Entity* entity = queue->addEntity();
        qvGraphics::Node* node = NodeManager::getInstanceRef().create();
        // With a translation and no rotation or scale, the expected matrices can be written by
        // hand.
        node->setPositionAbsolute(Vector(4.f, 5.f, 6.f));
        entity->setParentNode(node);
        const Bytes bytes = filled(128, [&](unsigned char* out) { made->fillInstanceDataBuffer(entity, out); });
        // Matrices are laid out row by row with the translation in the last column, hence 4, 5 and
        // 6 at the ends of the first three rows.
        Bytes expected = matrixBytes(Matrix(1, 0, 0, 4, 0, 1, 0, 5, 0, 0, 1, 6, 0, 0, 0, 1));
        // Inverting negates the translation, and transposing moves it from the last column to the
        // last row: -4, -5, -6, 1.
        const Bytes inverseTranspose = matrixBytes(Matrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -4, -5, -6, 1));
        expected.insert(expected.end(), inverseTranspose.begin(), inverseTranspose.end());
        // The tolerance makes this a float comparison, so a computed -0 still equals 0, which a
        // byte comparison would reject.
        expectBytes(bytes, expected, 1e-6f);
    }

    TEST_F(ShaderTest, AShaderWithNothingBoundExportsItsNameAndANullInstanceList)
    {
        // Empty binding lists and a missing program are left out of the export, whereas an empty
        // instance list is written as null.
        EXPECT_EQ(compactJsonOf(*shader("bare")), R"({"name":"bare","instanceSlots":null})");
    }

    // Every kind of binding, as a declaration file holds it.
    const char* const fullDeclaration = R"({
        "name": "lit",
        "shaderProgram": {"name": "litProgram"},
        "constantBuffers": [
            {"constantSlot": 0, "space": 0, "slots": [{"slotType": "ShaderPassMemorySlot", "dataType": "viewMatrix", "viewCam": "eye"},
                                                       {"slotType": "ShaderPassMemorySlot", "dataType": "vector", "values": "1,0.5,0,2"}]},
            {"constantSlot": 3, "space": 1, "slots": [{"slotType": "ShaderPassMemorySlot", "dataType": "textureSize", "texName": "albedo"}]}
        ],
        "resources": [
            {"textureSlot": 0, "space": 0, "name": "albedo", "type": "TEXTURE"},
            {"textureSlot": 1, "space": 0, "name": "lights", "type": "BUFFER"}
        ],
        "samplers": [{"samplerSlot": 2, "space": 1, "name": "linear"}],
        "uavBuffers": [{"uavSlot": 4, "space": 0, "name": "counters"}],
        "instanceSlots": [{"dataType": "worldMatrix"}, {"dataType": "custom", "typename": "boneWeights"}]
    })";

    TEST_F(ShaderTest, DeclarationsRoundTripWithEveryKindOfBinding)
    {
        Shader* made = shader("lit");
        importJson(*made, fullDeclaration);
        ASSERT_NE(made->getProgram(), nullptr);
        // Finding the program through get shows that the import registered it under its declared
        // name.
        EXPECT_EQ(made->getProgram(), ProgramManager::getInstanceRef().get("litProgram"));
        ConstantBuffer* first = made->getConstantBuffer(0, 0);
        ASSERT_NE(first, nullptr);
        // The slot's "viewCam" name was resolved to the fixture's camera object.
        EXPECT_EQ(first->getPassMemorySlotReadOnly(0)->getData(), eye);
        EXPECT_EQ(made->getConstantBuffer(3, 1)->getPassMemorySlotReadOnly(0)->getData(), texture);
        EXPECT_EQ(made->getTexture(0, 0), texture);
        // Resources of type BUFFER share the texture bindings, so a buffer is read back through
        // getTexture by slot, then space.
        EXPECT_EQ(made->getTexture(1, 0), BufferManager::getInstanceRef().get("lights"));
        EXPECT_EQ(made->getSampler(2, 1), SamplerManager::getInstanceRef().get("linear"));
        EXPECT_EQ(made->getUavBuffer(4, 0), BufferManager::getInstanceRef().get("counters"));
        ASSERT_EQ(made->getInstanceMemorySlotCount(), 2u);
        EXPECT_TRUE(made->hasInstanceSlotSemanticName("WORLD_MATRIX"));
        EXPECT_EQ(made->getInstanceMemorySlotReadOnly(1)->getType(), ShaderInstanceMemorySlot::CUSTOM);

        EXPECT_EQ(compactJsonOf(*made), compactJson(fullDeclaration));
        Shader* copy = shader("lit2");
        importJson(*copy, jsonOf(*made));
        // The compact text starts with {"name":" which is 9 characters, so replacing 3 characters
        // at position 9 turns "lit" into "lit2". The copy keeps its own name although the imported
        // JSON says "lit".
        EXPECT_EQ(compactJsonOf(*copy), compactJson(fullDeclaration).replace(9, 3, "lit2"));
    }

    TEST_F(ShaderTest, ImportAddsToWhatTheShaderHoldsAndSkipsIncompleteEntries)
    {
        Shader* made = shader("adding");
        // These bindings are made before the import so the checks can show that they survive it.
        made->addTexture(texture, 5, 0);
        made->addSampler(sampler("kept"), 0, 0);
        made->addConstantBuffer(0, 0);
        // The program is given here as a plain string instead of an object with a name; both forms
        // are accepted.
        importJson(*made, R"({
            "shaderProgram": "byName",
            "constantBuffers": [{"constantSlot": "one"}, 4],
            "resources": [{"textureSlot": 1, "name": "untyped"}, {"textureSlot": 2, "type": "TEXTURE"},
                          {"textureSlot": 3, "name": "asTexture", "type": "TEXTURE"}, "albedo"],
            "samplers": [{"samplerSlot": 1}, {"name": "second", "samplerSlot": 1}],
            "uavBuffers": [{"uavSlot": 1, "space": 2, "name": "out"}]
        })");
        EXPECT_EQ(made->getProgram(), ProgramManager::getInstanceRef().get("byName"));
        // The buffer with a mistyped slot is read at (0, 0); the element that is no object is skipped.
        EXPECT_EQ(made->getConstantBufferPerIndex(1)->_slot, 0u);
        // One buffer was added by hand and one by the import, both at slot 0, so index 2 is the
        // first empty one.
        EXPECT_EQ(made->getConstantBufferPerIndex(2), nullptr);
        EXPECT_EQ(made->getTexture(5, 0), texture);
        EXPECT_EQ(made->getTexture(3, 0), TextureManager::getInstanceRef().get("asTexture"));
        // Only the kept texture and "asTexture" are bound; the entry without a type, the one
        // without a name and the bare string add nothing.
        EXPECT_EQ(made->getTexturePerIndex(2), nullptr);
        // The untyped entry is dropped before a texture of that name gets created.
        EXPECT_EQ(TextureManager::getInstanceRef().get("untyped"), nullptr);
        EXPECT_EQ(made->getSampler(0, 0), SamplerManager::getInstanceRef().get("kept"));
        EXPECT_EQ(made->getSampler(1, 0), SamplerManager::getInstanceRef().get("second"));
        EXPECT_EQ(made->getSamplerPerIndex(2), nullptr);
        EXPECT_EQ(made->getUavBuffer(1, 2), BufferManager::getInstanceRef().get("out"));
    }

    TEST_F(ShaderTest, AResourceOfAKindNoShaderReadsRemovesTheBindingAtItsKey)
    {
        Shader* made = shader("typed");
        made->addTexture(texture, 0, 0);
        // A second binding at the same key is added beside the first rather than replacing it,
        // which gives slot 0 two entries.
        made->addTexture(TextureManager::getInstanceRef().createOrRetrieve("other"), 0, 0);
        made->addTexture(texture, 1, 0);
        importJson(*made, R"({"resources": [{"textureSlot": 0, "name": "linear", "type": "SAMPLER"},
                                            {"textureSlot": 1, "name": "scene", "type": "ACCELERATION_STRUCTURE"}]})");
        // One imported entry removes one binding: of the two at slot 0 the earlier goes and
        // "other" remains.
        EXPECT_EQ(made->getTexture(0, 0), TextureManager::getInstanceRef().get("other"));
        // Slot 1 lost its sole binding, so of the three added a single one is left.
        EXPECT_EQ(made->getTexturePerIndex(1), nullptr);
        EXPECT_EQ(SamplerManager::getInstanceRef().get("linear"), nullptr);
        // The null back-end's queues have no acceleration structure to bind.
        EXPECT_NE(RenderQueueManager::getInstanceRef().get("scene"), nullptr);
    }

    TEST_F(ShaderTest, ResetEmptiesTheBindingsAndKeepsTheProgramAndFlags)
    {
        Shader* made = shader("reset");
        importJson(*made, fullDeclaration);
        made->setIsBuiltInShader(true);
        made->setMaxInstancePerBuffer(64);
        // Loaded first, so that the unloaded state checked after the reset is a real change.
        made->load();
        Program* kept = made->getProgram();
        const unsigned int id = made->getId();
        made->reset();
        EXPECT_EQ(made->getLoadState(), UNLOADED);
        // The bindings and instance slots are gone, but the name and program are still exported.
        EXPECT_EQ(compactJsonOf(*made), R"({"name":"reset","shaderProgram":{"name":"litProgram"},"instanceSlots":null})");
        EXPECT_EQ(made->getProgram(), kept);
        EXPECT_EQ(made->getId(), id);
        EXPECT_EQ(made->getMaxInstancePerBuffer(), 64u);
        EXPECT_TRUE(made->getIsBuiltInShader());
        // The objects bound stay with their managers.
        EXPECT_EQ(TextureManager::getInstanceRef().get("albedo"), texture);
    }
}
