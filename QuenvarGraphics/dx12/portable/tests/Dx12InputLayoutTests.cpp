// Ahead of the platform headers, whose macros take some of its names.
#include "../../../tests/meshes/MeshTestSupport.h"
#include <testSupport/nullGraphics/NullShader.h>

#include <QuenvarGraphics/dx12/portable/Dx12InputLayout.h>
#include <QuenvarGraphics/dx12/portable/Dx12InstanceLayout.h>
#include <QuenvarGraphics/dx12/portable/Dx12LayoutManager.h>

#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderCustomSlots.h>
#include <QuenvarGraphics/resources/ShaderInstanceMemorySlot.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace qvGraphics;
using namespace qvGraphics::dx12;

namespace
{
    const unsigned int automatic = MeshInputLayoutAttribute::AUTOMATIC_OFFSET;
    // What an automatic offset has to become in the built elements; an explicit offset is expected
    // to pass through as its own number.
    const UINT append = D3D12_APPEND_ALIGNED_ELEMENT;
    const D3D12_INPUT_CLASSIFICATION vertex = D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA;
    const D3D12_INPUT_CLASSIFICATION instance = D3D12_INPUT_CLASSIFICATION_PER_INSTANCE_DATA;

    // Declaration slots beyond the one the shared helper gives.
    MeshInputLayoutAttribute attribute(const char* name, FORMAT format, unsigned int buffer, unsigned int offset,
                                       unsigned int declarationSlots = 1)
    {
        // The shared helper takes no slot count, so the field is set afterwards. It is written
        // even for the default of 1, whatever the helper left there.
        MeshInputLayoutAttribute made = qvGraphicsTests::attribute(name, format, buffer, offset);
        made._declarationSlots = declarationSlots;
        return made;
    }

    // Of the null back-end: its instance slots are the core's, all the layout reads.
    using InstanceSlotShader = qvTestSupport::NullShader;

    // A custom slot reduced to a semantic and a byte size, the two things the expected entries are
    // derived from. The fill method stays empty because these tests build layouts and never write
    // instance data.
    class SizedInstanceValue : public ShaderInstanceCustomSlot
    {
    public:
        SizedInstanceValue(const char* semantic, unsigned int size) : _size(size) { setSemanticName(semantic); }
        unsigned int getDataByteSize() override { return _size; }
        void fillDataBuffer(Entity*, void*) override {}

    private:
        unsigned int _size;
    };

    // A comparable copy of D3D12_INPUT_ELEMENT_DESC. The semantic is held as a string so that
    // equality goes by text, whereas the description has only a character pointer. Both elementsOf
    // and the expected tables fill it by position, so the field order has to match theirs.
    struct Element
    {
        std::string semantic;
        UINT index;
        DXGI_FORMAT format;
        UINT slot;
        UINT offset;
        D3D12_INPUT_CLASSIFICATION classification;
        UINT stepRate;

        bool operator==(const Element& o) const
        {
            return semantic == o.semantic && index == o.index && format == o.format && slot == o.slot &&
                   offset == o.offset && classification == o.classification && stepRate == o.stepRate;
        }
    };

    // Lets a failed vector comparison print readable elements. It has to stay in the same
    // namespace as Element, because GoogleTest finds it by argument-dependent lookup.
    std::ostream& operator<<(std::ostream& out, const Element& e)
    {
        return out << e.semantic << e.index << " format " << e.format << " slot " << e.slot << " offset " << e.offset
                   << (e.classification == instance ? " instance " : " vertex ") << e.stepRate;
    }

    // Copies each name out of the layout at the time of the call, so calling this on a layout
    // obtained earlier also reads its name pointers again.
    std::vector<Element> elementsOf(const Dx12InputLayout& layout)
    {
        std::vector<Element> result;
        for (const D3D12_INPUT_ELEMENT_DESC& d : layout.getElements())
            result.push_back({d.SemanticName, d.SemanticIndex, d.Format, d.InputSlot, d.AlignedByteOffset,
                              d.InputSlotClass, d.InstanceDataStepRate});
        return result;
    }

    // Slots are appended, so the order of these calls is the order of the entries, and with it the
    // order of the instance bytes.
    void addCustom(Shader& shader, const char* semantic, unsigned int size)
    {
        shader.addInstanceMemorySlot()->setAsCustom(new SizedInstanceValue(semantic, size));
    }

    // Covers how the byte size picks the kind: 64 bytes give a matrix, 16 give four floats, and 8
    // fit neither, so PAIR gets no element but keeps its size. The last slot is added and never
    // set, which is expected to yield NO_SEMANTIC with 0 bytes rather than being dropped.
    TEST(Dx12InstanceLayoutTest, SlotsGiveTheirKindsAndEqualListsEqualHashes)
    {
        InstanceSlotShader shader;
        shader.addInstanceMemorySlot()->setAsWorldMatrix();
        addCustom(shader, "TINT", 16);
        addCustom(shader, "BONES", 64);
        addCustom(shader, "PAIR", 8);
        shader.addInstanceMemorySlot()->setAsWorldMatrixInvTranspose();
        shader.addInstanceMemorySlot();

        const Dx12InstanceLayout layout = buildInstanceLayout(shader);
        const struct
        {
            INSTANCE_SLOT_KIND kind;
            const char* semantic;
            uint32_t bytes;
        } expected[] = {{MATRIX_ELEMENT, "WORLD_MATRIX", 64},
                        {FOUR_FLOATS_ELEMENT, "TINT", 16},
                        {MATRIX_ELEMENT, "BONES", 64},
                        {NO_INSTANCE_ELEMENT, "PAIR", 8},
                        {MATRIX_ELEMENT, "WORLD_MATRIX_INVERSE_TRANSPOSE", 64},
                        {NO_INSTANCE_ELEMENT, "NO_SEMANTIC", 0}};
        // Fatal on purpose, since the loop below indexes the expected table by the layout's own
        // entry count.
        ASSERT_EQ(layout.entries.size(), std::size(expected));
        for (size_t i = 0; i < layout.entries.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(layout.entries[i].kind, expected[i].kind);
            // Built from pointer and length, so the comparison covers exactly the bytes the name
            // claims to have and does not depend on a terminator.
            EXPECT_EQ(std::string(layout.entries[i].semanticName.getData(), layout.entries[i].semanticName.getSize()),
                      expected[i].semantic);
            EXPECT_EQ(layout.entries[i].byteSize, expected[i].bytes);
        }

        // A second shader with its own slot objects and the same contents. Equal hashes therefore
        // mean that the hash depends on what the slots say, not on their addresses.
        InstanceSlotShader same;
        same.addInstanceMemorySlot()->setAsWorldMatrix();
        addCustom(same, "TINT", 16);
        addCustom(same, "BONES", 64);
        addCustom(same, "PAIR", 8);
        same.addInstanceMemorySlot()->setAsWorldMatrixInvTranspose();
        same.addInstanceMemorySlot();
        EXPECT_EQ(buildInstanceLayout(same).hash, layout.hash);
    }

    TEST(Dx12InstanceLayoutTest, AnyDifferenceInTheListChangesTheHash)
    {
        // Order, semantic, size and kind each tell two lists apart; the empty list is a list too.
        const auto hashOf = [](const std::vector<std::pair<const char*, unsigned int>>& customs, bool worldFirst) {
            // Each call builds its own shader, with the world matrix as first slot when asked for
            // and the customs after it in the order given.
            InstanceSlotShader shader;
            if (worldFirst)
                shader.addInstanceMemorySlot()->setAsWorldMatrix();
            for (const auto& custom : customs)
                addCustom(shader, custom.first, custom.second);
            return buildInstanceLayout(shader).hash;
        };
        // Several lists differ in one respect only: A and B in the semantic, 8 and 12 bytes in the
        // size, and the two-value lists in their order. The last one reuses the built-in
        // WORLD_MATRIX semantic for a 16-byte custom value, so the name alone must not make it
        // equal to the real 64-byte matrix slot.
        const std::vector<uint64_t> hashes = {
            hashOf({}, false),
            hashOf({}, true),
            hashOf({{"A", 16}}, true),
            hashOf({{"B", 16}}, true),
            hashOf({{"A", 64}}, true),
            hashOf({{"A", 8}}, true),
            hashOf({{"A", 12}}, true),
            hashOf({{"A", 16}, {"B", 16}}, true),
            hashOf({{"B", 16}, {"A", 16}}, true),
            hashOf({{"WORLD_MATRIX", 16}}, false),
        };
        // Compares each unordered pair once: 10 lists give 45 comparisons, and a failure names the
        // two indices.
        for (size_t i = 0; i < hashes.size(); ++i)
            for (size_t j = i + 1; j < hashes.size(); ++j)
                EXPECT_NE(hashes[i], hashes[j]) << i << " and " << j;
    }

    // Mesh buffers are shifted up by one because input slot 0 carries the instance values.
    // TEXCOORD2 in buffer 1 thus lands in slot 2. Its trailing digit becomes the first semantic
    // index, and its three declaration slots give indices 2, 3 and 4 at offsets 16, 32 and 48, one
    // 16-byte format apart.
    TEST(Dx12InputLayoutTest, AttributesTakeOneElementPerDeclarationSlotFromBufferSlotPlusOne)
    {
        MeshInputLayout mesh;
        mesh.addAttribute(attribute("POSITION", R32G32B32_FLOAT, 0, automatic));
        mesh.addAttribute(attribute("TEXCOORD2", R32G32B32A32_FLOAT, 1, 16, 3));
        // A per-instance attribute of the mesh itself stays in its own buffer's slot, here 2 + 1 =
        // 3, and keeps its own step rate of 3.
        MeshInputLayoutAttribute perInstance = attribute("COLOR1", R8G8B8A8_UNORM, 2, 4);
        perInstance._granularity = PER_INSTANCE;
        perInstance._instanceStepRate = 3;
        mesh.addAttribute(perInstance);

        Dx12InputLayout layout;
        layout.build(mesh, Dx12InstanceLayout(), false);
        const std::vector<Element> expected = {
            {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 1, append, vertex, 0},
            {"TEXCOORD", 2, DXGI_FORMAT_R32G32B32A32_FLOAT, 2, 16, vertex, 0},
            {"TEXCOORD", 3, DXGI_FORMAT_R32G32B32A32_FLOAT, 2, 32, vertex, 0},
            {"TEXCOORD", 4, DXGI_FORMAT_R32G32B32A32_FLOAT, 2, 48, vertex, 0},
            {"COLOR", 1, DXGI_FORMAT_R8G8B8A8_UNORM, 3, 4, instance, 3},
        };
        EXPECT_EQ(elementsOf(layout), expected);
        // The description points into the layout's element storage instead of copying it, so it is
        // usable only while the layout is alive and not rebuilt.
        const D3D12_INPUT_LAYOUT_DESC description = layout.getDescription();
        EXPECT_EQ(description.NumElements, 5u);
        EXPECT_EQ(description.pInputElementDescs, layout.getElements().data());
    }

    // Offsets in slot 0 are the running sum of the byte sizes of the slots before. The matrix
    // takes 0 to 63, TINT starts at 64, PAIR fills 80 to 87, and BONES starts at 64 + 16 + 8 = 88.
    // A matrix becomes four rows 16 bytes apart with semantic indices 0 to 3.
    TEST(Dx12InputLayoutTest, InstanceValuesFollowAtSlotZeroAfterEveryInstanceByte)
    {
        MeshInputLayout mesh;
        mesh.addAttribute(attribute("POSITION", R32G32B32_FLOAT, 0, 0));
        InstanceSlotShader shader;
        shader.addInstanceMemorySlot()->setAsWorldMatrix();
        addCustom(shader, "TINT", 16);
        // Written into each instance but read by no element: what follows still reads its own bytes.
        addCustom(shader, "PAIR", 8);
        addCustom(shader, "BONES", 64);

        Dx12InputLayout layout;
        layout.build(mesh, buildInstanceLayout(shader), false);
        const DXGI_FORMAT row = DXGI_FORMAT_R32G32B32A32_FLOAT;
        // The explicit offset 0 of POSITION must stay 0 and not turn into the append value, and
        // the mesh elements come before the instance ones.
        const std::vector<Element> expected = {
            {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 1, 0, vertex, 0},
            {"WORLD_MATRIX", 0, row, 0, 0, instance, 1},
            {"WORLD_MATRIX", 1, row, 0, 16, instance, 1},
            {"WORLD_MATRIX", 2, row, 0, 32, instance, 1},
            {"WORLD_MATRIX", 3, row, 0, 48, instance, 1},
            {"TINT", 0, row, 0, 64, instance, 1},
            {"BONES", 0, row, 0, 88, instance, 1},
            {"BONES", 1, row, 0, 104, instance, 1},
            {"BONES", 2, row, 0, 120, instance, 1},
            {"BONES", 3, row, 0, 136, instance, 1},
        };
        EXPECT_EQ(elementsOf(layout), expected);
    }

    // The mesh names which attribute plays which role. With the built-in flag set, those
    // attributes take the fixed semantic with index 0, so surfaceFacing1 becomes NORMAL 0 and
    // loses its 1. EXTRA3 has no role and is split into EXTRA and 3 either way.
    TEST(Dx12InputLayoutTest, BuiltInShadersReadTheLayoutsRolesUnderTheirOwnSemantics)
    {
        MeshInputLayout mesh;
        mesh.setPositionAttributeName("vertexPlace");
        mesh.setNormalAttributeName("surfaceFacing1");
        mesh.setTexCoordAttributeName("mapping");
        mesh.addAttribute(attribute("vertexPlace", R32G32B32_FLOAT, 0, automatic));
        mesh.addAttribute(attribute("surfaceFacing1", R32G32B32_FLOAT, 0, automatic));
        mesh.addAttribute(attribute("mapping", R32G32_FLOAT, 0, automatic));
        mesh.addAttribute(attribute("EXTRA3", R32_FLOAT, 0, automatic));

        const struct
        {
            bool builtIn;
            std::vector<std::pair<std::string, UINT>> semantics;
        } cases[] = {
            {true, {{"POSITION", 0}, {"NORMAL", 0}, {"TEXCOORD", 0}, {"EXTRA", 3}}},
            {false, {{"vertexPlace", 0}, {"surfaceFacing", 1}, {"mapping", 0}, {"EXTRA", 3}}},
        };
        for (const auto& test : cases)
        {
            // A fresh layout for each case, so that no elements of the previous one can show up in
            // the comparison.
            Dx12InputLayout layout;
            layout.build(mesh, Dx12InstanceLayout(), test.builtIn);
            std::vector<std::pair<std::string, UINT>> semantics;
            for (const Element& e : elementsOf(layout))
                semantics.emplace_back(e.semantic, e.index);
            EXPECT_EQ(semantics, test.semantics) << "built-in " << test.builtIn;
        }
    }

    class Dx12LayoutManagerTest : public ::testing::Test
    {
    protected:
        // The manager is one shared instance, so its entries would otherwise outlive the test and
        // upset the exact entry counts. GoogleTest calls this even after a failed assertion.
        void TearDown() override { Dx12LayoutManager::kill(); }
    };

    TEST_F(Dx12LayoutManagerTest, EqualKeysShareOneEntryAndOtherInstanceSlotsGetAnother)
    {
        MeshInputLayout mesh;
        mesh.addAttribute(attribute("POSITION", R32G32B32_FLOAT, 0, automatic));
        InstanceSlotShader world;
        world.addInstanceMemorySlot()->setAsWorldMatrix();
        InstanceSlotShader tinted;
        tinted.addInstanceMemorySlot()->setAsWorldMatrix();
        addCustom(tinted, "TINT", 16);

        Dx12LayoutManager& manager = Dx12LayoutManager::getInstanceRef();
        // The reference is held while further entries are added, so the manager must keep existing
        // entries at a fixed address. The identity checks and the later read of the first layout
        // rely on that.
        const Dx12InputLayout& first = manager.getLayout(mesh, buildInstanceLayout(world), false);
        // A separate object with equal contents: finding the same entry shows that the lookup goes
        // by the layout's contents and not by its address.
        MeshInputLayout copy = mesh;
        EXPECT_EQ(&manager.getLayout(copy, buildInstanceLayout(world), false), &first);
        EXPECT_EQ(manager.getEntryCount(mesh), 1u);

        const Dx12InputLayout& second = manager.getLayout(mesh, buildInstanceLayout(tinted), false);
        EXPECT_NE(&second, &first);
        // One POSITION element, four matrix rows and one TINT.
        EXPECT_EQ(second.getElementCount(), 6u);
        EXPECT_EQ(manager.getEntryCount(mesh), 2u);
        // The first entry's names survived the second's insertion.
        EXPECT_EQ(elementsOf(first)[1].semantic, "WORLD_MATRIX");

        // Other semantics for the same slots are another pipeline input.
        const Dx12InputLayout& builtIn = manager.getLayout(mesh, buildInstanceLayout(world), true);
        // The built-in flag has to be part of the key: mesh and instance slots are the same as for
        // the first entry, and only the flag differs.
        EXPECT_NE(&builtIn, &first);
        EXPECT_EQ(manager.getEntryCount(mesh), 3u);

        // Differs from the first mesh only in the format of its one attribute. It must get its own
        // entry, and the count is kept per mesh layout: one here, while the first mesh stays at
        // three.
        MeshInputLayout other;
        other.addAttribute(attribute("POSITION", R32G32_FLOAT, 0, automatic));
        EXPECT_EQ(elementsOf(manager.getLayout(other, buildInstanceLayout(world), false))[0].format,
                  DXGI_FORMAT_R32G32_FLOAT);
        EXPECT_EQ(manager.getEntryCount(mesh), 3u);
        EXPECT_EQ(manager.getEntryCount(other), 1u);
    }
}
