/*
 * Checks the bytes a ShaderInstanceMemorySlot supplies for a single entity, along with its
 * ownership of custom hooks and its JSON declaration. The fixture prepares one entity under a
 * moved and scaled node and one without a node. A test chooses the slot's kind, fills a buffer of
 * the size the slot reports, and compares the result with the expected matrix or pointer bytes.
 * The import tests show that a declaration can name a custom hook but not supply it, so a
 * placeholder stands in until setAsCustom is called.
 */
#include "DeclarationTestSupport.h"
#include "ShaderSlotFixture.h"

#include <QuenvarGraphics/scene/Entity.h>
#include <QuenvarGraphics/scene/NodeManager.h>
#include <QuenvarGraphics/scene/RenderQueueManager.h>
#include <QuenvarGraphics/resources/ShaderCustomSlots.h>
#include <QuenvarGraphics/resources/ShaderInstanceMemorySlot.h>

#include <string>

using namespace qvGraphics;
using namespace qvGraphicsTests;
using qvMaths::Matrix;
using qvMaths::Vector;

namespace
{
    // Writes the entity's address, so that the test sees which entity it was given.
    class EntityAddressSlot : public ShaderInstanceCustomSlot
    {
    public:
        // The flag is written by the destructor, so it has to outlive the hook. Null means that
        // nobody is watching.
        explicit EntityAddressSlot(bool* deleted = nullptr) : m_deleted(deleted)
        {
            // The type name ends up as "typename" in the exported JSON, and the semantic name is
            // what the slot reports while it holds this hook.
            _typeName = "entityAddress";
            _semanticName = "ENTITY_ID";
        }
        ~EntityAddressSlot() override
        {
            if (m_deleted != nullptr)
                *m_deleted = true;
        }
        // Must equal the number of bytes fillDataBuffer writes, because the slot passes this size
        // on and the destination is allocated from it.
        unsigned int getDataByteSize() override { return sizeof(Entity*); }
        // Copies the pointer value itself, not the entity it points to, so a null entity would be
        // written as a null pointer.
        void fillDataBuffer(Entity* entity, void* destination) override { std::memcpy(destination, &entity, sizeof entity); }

    private:
        bool* m_deleted;
    };

    class InstanceSlotTest : public ShaderSlotFixture
    {
    protected:
        void SetUp() override
        {
            ShaderSlotFixture::SetUp();
            queue = RenderQueueManager::getInstanceRef().createOrRetrieve("queue");
            placed = queue->addEntity();
            Node* node = NodeManager::getInstanceRef().create();
            node->setPositionAbsolute(Vector(1.f, 2.f, 3.f));
            node->setScaleAbsolute(Vector(2.f, 2.f, 2.f));
            // Through this node, placed gets the transform that the world matrix kinds are
            // expected to read.
            placed->setParentNode(node);
            // Deliberately left without a node, to exercise the identity fallback.
            loose = queue->addEntity();
        }

        // The buffer is sized by the slot itself, so a reported size smaller than what is written
        // would overrun it.
        static Bytes fill(ShaderInstanceMemorySlot& slot, Entity* entity)
        {
            return filled(slot.getDataSize(), [&slot, entity](unsigned char* out) { slot.fillDataBuffer(entity, out); });
        }

        RenderQueue* queue = nullptr;
        Entity* placed = nullptr;
        Entity* loose = nullptr;
    };

    TEST_F(InstanceSlotTest, WorldMatrixKindsSupplyTheNodesTransformOrTheIdentity)
    {
        // Translation (1, 2, 3) after a uniform scale of 2, column vectors.
        const Matrix world(2, 0, 0, 1, 0, 2, 0, 2, 0, 0, 2, 3, 0, 0, 0, 1);
        // The world matrix maps p to 2p + t, so its inverse maps p to p/2 - t/2. For t = (1, 2, 3)
        // that gives -0.5, -1 and -1.5, and transposing moves them from the last column to the
        // bottom row.
        const Matrix inverseTranspose(0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, -0.5f, -1.f, -1.5f, 1);
        struct Case
        {
            void (ShaderInstanceMemorySlot::*set)();
            ShaderInstanceMemorySlot::DATA_TYPE type;
            const char* name;
            const char* semantic;
            Matrix expected;
        };
        const Case cases[] = {
            {&ShaderInstanceMemorySlot::setAsWorldMatrix, ShaderInstanceMemorySlot::WORLD_MATRIX, "worldMatrix", "WORLD_MATRIX", world},
            {&ShaderInstanceMemorySlot::setAsWorldMatrixInvTranspose, ShaderInstanceMemorySlot::WORLD_MATRIX_INV_TRANSPOSE,
             "worldMatrixInvTranspose", "WORLD_MATRIX_INVERSE_TRANSPOSE", inverseTranspose},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            ShaderInstanceMemorySlot slot;
            (slot.*c.set)();
            EXPECT_EQ(slot.getType(), c.type);
            EXPECT_EQ(slot.getDataTypeAsString(), c.name);
            EXPECT_EQ(slot.getSemanticName(), c.semantic);
            // Sixteen floats of four bytes.
            EXPECT_EQ(slot.getDataSize(), 64u);
            // The tolerance allows for rounding in the computed inverse.
            expectBytes(fill(slot, placed), matrixBytes(c.expected), 1e-6f);
            // An entity without a node and no entity at all both give the identity, so a shader
            // still receives a usable matrix.
            expectBytes(fill(slot, loose), matrixBytes(Matrix()));
            expectBytes(fill(slot, nullptr), matrixBytes(Matrix()));
        }
    }

    TEST_F(InstanceSlotTest, AnUntypedSlotHasNoSemanticAndNoBytes)
    {
        ShaderInstanceMemorySlot slot;
        EXPECT_EQ(slot.getType(), ShaderInstanceMemorySlot::UNKNOWN);
        EXPECT_EQ(slot.getDataTypeAsString(), "");
        EXPECT_EQ(slot.getSemanticName(), "NO_SEMANTIC");
        EXPECT_EQ(slot.getDataSize(), 0u);
        EXPECT_EQ(slot.getSlotType(), "ShaderInstanceMemorySlot");
        // Nothing is compared here: with a size of 0 the call merely has to get through without
        // supplying data.
        fill(slot, placed);
    }

    TEST_F(InstanceSlotTest, ACustomSlotTakesSizeAndSemanticFromItsHookAndOwnsIt)
    {
        // Declared outside the block, because the slot's destructor deletes the second hook and
        // writes the flag at the closing brace.
        bool deleted = false;
        auto* hook = new EntityAddressSlot(&deleted);
        {
            ShaderInstanceMemorySlot slot;
            slot.setAsCustom(hook);
            // Handing over the hook already held must not delete it, or the slot would be left
            // with a dangling pointer.
            slot.setAsCustom(hook);
            EXPECT_FALSE(deleted);
            EXPECT_EQ(slot.getDataSize(), sizeof(Entity*));
            EXPECT_EQ(slot.getSemanticName(), "ENTITY_ID");
            // The hook wrote the address of placed, which proves that the slot passes the entity
            // on unchanged.
            EXPECT_EQ(fill(slot, placed), bytesOf(&placed, 1));
            EXPECT_EQ(compactJsonOf(slot), R"({"slotType":"ShaderInstanceMemorySlot","dataType":"custom","typename":"entityAddress"})");

            // A matrix kind drops the hook.
            slot.setAsWorldMatrix();
            EXPECT_TRUE(deleted);
            EXPECT_EQ(slot.getCustomSlot(), nullptr);
            deleted = false;
            // This hook is never replaced, so only the end of the slot can set the flag again.
            slot.setAsCustom(new EntityAddressSlot(&deleted));
        }
        EXPECT_TRUE(deleted);
    }

    TEST_F(InstanceSlotTest, DeclarationsRoundTripAndUnknownKindsLeaveTheSlotAlone)
    {
        for (const char* kind : {"worldMatrix", "worldMatrixInvTranspose"})
        {
            ShaderInstanceMemorySlot original;
            importJson(original, std::string(R"({"dataType": ")") + kind + "\"}");
            EXPECT_EQ(original.getDataTypeAsString(), kind);
            ShaderInstanceMemorySlot copy;
            // The exported text of the first slot feeds the second, so export and import have to
            // agree on the kind names.
            importJson(copy, jsonOf(original));
            EXPECT_EQ(copy.getType(), original.getType());
            EXPECT_EQ(compactJsonOf(copy), std::string(R"({"slotType":"ShaderInstanceMemorySlot","dataType":")") + kind + "\"}");
        }
        ShaderInstanceMemorySlot slot;
        slot.setAsWorldMatrixInvTranspose();
        // An unknown name, a number in place of a name, and no kind at all. In these cases an
        // instance slot keeps its previous kind, whereas ShaderPassMemorySlot falls back to
        // UNKNOWN.
        for (const char* json : {R"({"dataType": "vector"})", R"({"dataType": 2})", R"({})"})
        {
            importJson(slot, json);
            EXPECT_EQ(slot.getType(), ShaderInstanceMemorySlot::WORLD_MATRIX_INV_TRANSPOSE) << json;
        }
    }

    TEST_F(InstanceSlotTest, AnImportedCustomSlotHoldsAPlaceholderThatWarnsOnce)
    {
        ShaderInstanceMemorySlot slot;
        importJson(slot, R"({"dataType": "custom", "typename": "boneWeights"})");
        EXPECT_EQ(slot.getType(), ShaderInstanceMemorySlot::CUSTOM);
        // The placeholder knows its type name but not the layout, so it reports no bytes.
        EXPECT_EQ(slot.getDataSize(), 0u);
        EXPECT_EQ(slot.getCustomSlot()->getTypeName(), "boneWeights");
        // Drops whatever was logged before, so that the count below covers the two fills alone.
        log.entries.clear();
        fill(slot, placed);
        fill(slot, loose);
        ASSERT_EQ(log.entries.size(), 1u);
        EXPECT_EQ(log.entries[0].message, "Custom slot is being used but not properly initialized. TypeName found : 'boneWeights'. "
                                          "Check that the instance slot is set after importing the shader.");
        EXPECT_EQ(log.entries[0].source, "ShaderInstanceCustomDummySlot");

        // Importing again replaces the placeholder, and a missing type name is stored as
        // "Unspecified".
        importJson(slot, R"({"dataType": "custom"})");
        EXPECT_EQ(slot.getCustomSlot()->getTypeName(), "Unspecified");
    }
}
