/*
 * Checks how a Shader keeps the textures, samplers and UAV buffers bound to it, and how it treats
 * the constant buffers it creates itself. One templated fixture reaches the three bound kinds
 * through member function pointers, so the same test bodies run once per kind. A test binds
 * objects named a, b and c, changes or removes bindings, and compares the whole list, walked by
 * index, with a text such as "a@1/0 b@0/0". Position in that list matters, because several
 * bindings may share one slot and space. Constant buffers have a test of their own, since the
 * shader hands them out instead of taking them.
 */
#include <QuenvarGraphics/resources/BufferManager.h>
#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/resources/SamplerManager.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/TextureManager.h>

#include <testSupport/nullGraphics/NullGraphicsFixture.h>

#include <string>

using namespace qvGraphics;

namespace
{
    // The three kinds a shader binds without owning them, each with its own names for the same operations.
    struct TextureKind
    {
        using Object = ShaderResource;
        // Asking again with the same name gives back the registered object, which a later test
        // uses to show that unbinding did not remove it from its manager.
        static Object* make(const char* name) { return TextureManager::getInstanceRef().createOrRetrieve(name); }
        // Pointers to members of Shader, fixed at compile time. The fixture calls through these
        // names, so a further kind has to offer the same set with matching signatures.
        static constexpr auto add = &Shader::addTexture;
        static constexpr auto get = &Shader::getTexture;
        static constexpr auto set = &Shader::setTexture;
        static constexpr auto changeSlot = &Shader::changeTextureSlot;
        static constexpr auto changeSpace = &Shader::changeTextureSpace;
        static constexpr auto forget = &Shader::forgetTexture;
        static constexpr auto perIndex = &Shader::getTexturePerIndex;
    };

    struct SamplerKind
    {
        using Object = Sampler;
        static Object* make(const char* name) { return SamplerManager::getInstanceRef().createOrRetrieve(name); }
        static constexpr auto add = &Shader::addSampler;
        static constexpr auto get = &Shader::getSampler;
        static constexpr auto set = &Shader::setSampler;
        static constexpr auto changeSlot = &Shader::changeSamplerSlot;
        static constexpr auto changeSpace = &Shader::changeSamplerSpace;
        static constexpr auto forget = &Shader::forgetSampler;
        static constexpr auto perIndex = &Shader::getSamplerPerIndex;
    };

    struct UavBufferKind
    {
        using Object = Buffer;
        static Object* make(const char* name) { return BufferManager::getInstanceRef().createOrRetrieve(name); }
        static constexpr auto add = &Shader::addUavBuffer;
        static constexpr auto get = &Shader::getUavBuffer;
        static constexpr auto set = &Shader::setUavBuffer;
        static constexpr auto changeSlot = &Shader::changeUavBufferSlot;
        static constexpr auto changeSpace = &Shader::changeUavBufferSpace;
        static constexpr auto forget = &Shader::forgetUavBuffer;
        static constexpr auto perIndex = &Shader::getUavBufferPerIndex;
    };

    template <class Kind>
    class ShaderBindings : public qvTestSupport::NullGraphicsTest
    {
    protected:
        using Object = typename Kind::Object;

        void SetUp() override
        {
            // The base fixture comes first, as the lines after it already ask the managers for
            // objects.
            qvTestSupport::NullGraphicsTest::SetUp();
            shader = ShaderManager::getInstanceRef().createOrRetrieve("bound");
            a = Kind::make("a");
            b = Kind::make("b");
            c = Kind::make("c");
        }

        void add(Object* object, unsigned int slot, unsigned int space) { (shader->*Kind::add)(object, slot, space); }
        Object* get(unsigned int slot, unsigned int space) { return (shader->*Kind::get)(slot, space); }
        void set(Object* object, unsigned int slot, unsigned int space) { (shader->*Kind::set)(object, slot, space); }
        void forget(unsigned int slot, unsigned int space) { (shader->*Kind::forget)(slot, space); }
        void changeSlot(unsigned int from, unsigned int to, unsigned int space) { (shader->*Kind::changeSlot)(from, to, space); }
        // Here the last argument is the slot that stays fixed, whereas changeSlot takes the fixed
        // space last.
        void changeSpace(unsigned int from, unsigned int to, unsigned int slot) { (shader->*Kind::changeSpace)(from, to, slot); }
        // Yields null one past the last binding, which is what ends the loop in bindings().
        const ShaderBoundResourceDesc<Object>* at(unsigned int index) { return (shader->*Kind::perIndex)(index); }

        // The bindings in order as "object@slot/space".
        std::string bindings()
        {
            std::string text;
            for (unsigned int i = 0; at(i) != nullptr; ++i)
            {
                const auto* binding = at(i);
                // A separator goes before each entry but the first, so an empty list gives an
                // empty string.
                text += (i == 0 ? "" : " ") + qvTestSupport::textOf(binding->_resource->getResourceName()) + "@" +
                        std::to_string(binding->_slot) + "/" + std::to_string(binding->_space);
            }
            return text;
        }

        // The managers hold these objects. The fixture only borrows them and deletes nothing.
        Shader* shader = nullptr;
        Object* a = nullptr;
        Object* b = nullptr;
        Object* c = nullptr;
    };

    using Kinds = ::testing::Types<TextureKind, SamplerKind, UavBufferKind>;
    // Instantiates each TYPED_TEST below for the three kinds. The base class depends on the
    // template parameter, so the test bodies must reach its members through this->.
    TYPED_TEST_SUITE(ShaderBindings, Kinds);

    TYPED_TEST(ShaderBindings, LookupsAndReplacementsActOnTheFirstBindingAtTheKey)
    {
        this->add(this->a, 0, 0);
        // A second object at the same key is kept behind the first instead of replacing it, and
        // lookups go on returning the first.
        this->add(this->b, 0, 0);
        EXPECT_EQ(this->get(0, 0), this->a);
        EXPECT_EQ(this->get(0, 1), nullptr);
        // Replacing happens in place: c takes the position of a at the front, and b at the same
        // key is not touched.
        this->set(this->c, 0, 0);
        EXPECT_EQ(this->bindings(), "c@0/0 b@0/0");
        // Only the first match goes, so b survives and moves up to index 0.
        this->forget(0, 0);
        EXPECT_EQ(this->bindings(), "b@0/0");
        // Setting where nothing is bound appends.
        this->set(this->a, 3, 1);
        EXPECT_EQ(this->bindings(), "b@0/0 a@3/1");
        EXPECT_EQ(this->get(3, 1), this->a);
    }

    TYPED_TEST(ShaderBindings, NullRemovesTheFirstBindingAtTheKeyAndForgettingLeavesTheOrder)
    {
        // Adding null with nothing bound must not store an empty entry, which bindings() would
        // dereference.
        this->add(nullptr, 2, 0);
        EXPECT_EQ(this->bindings(), "");
        this->add(this->a, 2, 0);
        this->add(this->b, 4, 0);
        this->add(this->c, 2, 0);
        // Two bindings sit at 2/0, a and c. The null removes a, the earlier one, and b and c keep
        // their order.
        this->add(nullptr, 2, 0);
        EXPECT_EQ(this->bindings(), "b@4/0 c@2/0");
        // Setting null removes as adding null does, so c, now the only one at 2/0, goes.
        this->set(nullptr, 2, 0);
        EXPECT_EQ(this->bindings(), "b@4/0");
        // A key that nothing is bound at is ignored, both when forgetting and when setting null.
        this->forget(9, 9);
        EXPECT_EQ(this->bindings(), "b@4/0");
        this->set(nullptr, 9, 9);
        EXPECT_EQ(this->bindings(), "b@4/0");
        // The objects stay with their managers.
        EXPECT_EQ(TypeParam::make("a"), this->a);
        EXPECT_EQ(this->at(1), nullptr);
    }

    TYPED_TEST(ShaderBindings, SlotAndSpaceChangesSwapTheLastBindingsAtTheOldAndNewValues)
    {
        this->add(this->a, 0, 0);
        this->add(this->b, 1, 0);
        this->add(this->c, 0, 1);
        // In space 0, a moves from slot 0 to 1 and b takes slot 0 in exchange. List positions stay
        // as they were, and c at slot 0 is left alone because it is in space 1.
        this->changeSlot(0, 1, 0);
        EXPECT_EQ(this->bindings(), "a@1/0 b@0/0 c@0/1");
        // Nothing is bound at slot 5, so a keeps slot 1 even though that is the requested target.
        this->changeSlot(5, 1, 0);
        EXPECT_EQ(this->bindings(), "a@1/0 b@0/0 c@0/1");
        // Onto a free slot: nothing to swap with.
        this->changeSlot(0, 7, 1);
        EXPECT_EQ(this->bindings(), "a@1/0 b@0/0 c@7/1");

        // At slot 1, a moves from space 0 to the free space 1. The others are at slots 0 and 7 and
        // do not take part.
        this->changeSpace(0, 1, 1);
        EXPECT_EQ(this->bindings(), "a@1/1 b@0/0 c@7/1");
        this->changeSpace(3, 0, 1);
        EXPECT_EQ(this->bindings(), "a@1/1 b@0/0 c@7/1");
        // Now b and c share 0/0. Moving slot 0 from space 0 to 1 picks c, the later one, while a
        // plain lookup or removal would have picked b.
        this->add(this->c, 0, 0);
        this->changeSpace(0, 1, 0);
        EXPECT_EQ(this->bindings(), "a@1/1 b@0/0 c@7/1 c@0/1");

        // Of several bindings at the old slot, the last one moves.
        this->add(this->a, 0, 1);
        // Slot 0 of space 1 holds c and then a, so a goes to slot 2 and c stays.
        this->changeSlot(0, 2, 1);
        EXPECT_EQ(this->bindings(), "a@1/1 b@0/0 c@7/1 c@0/1 a@2/1");
    }

    using ShaderConstantBuffers = qvTestSupport::NullGraphicsTest;

    TEST_F(ShaderConstantBuffers, TheShaderOwnsItsConstantBuffersAndNeverChecksTheKey)
    {
        Shader* shader = ShaderManager::getInstanceRef().createOrRetrieve("owner");
        ConstantBuffer* first = shader->addConstantBuffer(0, 0);
        // The same key twice gives two separate buffers. The lookup finds the earlier one, so the
        // second is reachable only by index.
        ConstantBuffer* second = shader->addConstantBuffer(0, 0);
        ConstantBuffer* third = shader->addConstantBuffer(1, 2);
        ASSERT_NE(first, nullptr);
        EXPECT_NE(first, second);
        EXPECT_EQ(shader->getConstantBuffer(0, 0), first);
        EXPECT_EQ(shader->getConstantBuffer(1, 2), third);
        // Slot and space exchanged compared with the third buffer's 1/2, which would find it if
        // the two were mixed up.
        EXPECT_EQ(shader->getConstantBuffer(2, 1), nullptr);
        EXPECT_EQ(shader->getConstantBufferPerIndex(2)->_resource, third);
        EXPECT_EQ(shader->getConstantBufferPerIndex(3), nullptr);

        // Moves the third buffer from 1/2 to 0/2, which is free, so that the space change below
        // has a partner at slot 0 in both spaces.
        shader->changeConstantBufferSlot(1, 0, 2);
        EXPECT_EQ(shader->getConstantBuffer(0, 2), third);
        shader->changeConstantBufferSpace(2, 0, 0);
        // The last buffer at slot 0 of space 2 and the last of space 0 swap spaces.
        EXPECT_EQ(shader->getConstantBufferPerIndex(0)->_space, 0u);
        EXPECT_EQ(shader->getConstantBufferPerIndex(1)->_space, 2u);
        EXPECT_EQ(shader->getConstantBufferPerIndex(2)->_space, 0u);
        EXPECT_EQ(shader->getConstantBuffer(0, 2), second);

        // Deleting frees the buffer (the memory checkers see a leak or a double free otherwise).
        shader->deleteConstantBuffer(0, 0);
        // Both first and third sat at 0/0. The first is deleted, so second moves up to index 0 and
        // third to index 1.
        EXPECT_EQ(shader->getConstantBufferPerIndex(0)->_resource, second);
        // Deleting at an unused key changes nothing: two buffers remain and index 2 is past the
        // end.
        shader->deleteConstantBuffer(5, 5);
        EXPECT_EQ(shader->getConstantBufferPerIndex(2), nullptr);
    }
}
