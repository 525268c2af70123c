/*
 * Checks how mesh attributes and per-instance values become Direct3D 11 input element
 * descriptions, and how the input layouts made from them are cached. The tests build up in steps:
 * a semantic name is split into base and index, elements are collected in Dx11InputElements, and
 * those elements go with compiled vertex bytecode to Dx11LayoutManager. Vertex buffer N is
 * expected in input slot N + 1, because slot 0 carries the instance data. The manager is reached
 * through its singleton, and its layouts are looked up by mesh layout and program number together.
 */
#include "Dx11TestSupport.h"

#include <QuenvarGraphics/dx11/Dx11HlslCompilation.h>
#include <QuenvarGraphics/dx11/Dx11InputElements.h>
#include <QuenvarGraphics/dx11/Dx11LayoutManager.h>
#include <QuenvarGraphics/dx11/portable/Dx11SemanticName.h>

#include <testSupport/nullGraphics/NullGraphicsJournal.h>

#include <string>
#include <vector>

using namespace qvGraphics;
using namespace qvGraphics::dx11;
using qvTestSupport::textOf;
using qvTestSupport::meshAttribute;

namespace
{
    const unsigned int automatic = MeshInputLayoutAttribute::AUTOMATIC_OFFSET;

    // Position and normal interleaved in vertex buffer 0, texture coordinates alone in buffer 1.
    MeshInputLayout positionNormalUvLayout()
    {
        // The order of these calls matters: elements come out in the same order, and a later test
        // removes the texture coordinates by their position, index 2.
        MeshInputLayout layout;
        layout.addAttribute(meshAttribute("POSITION", R32G32B32_FLOAT, 0, automatic));
        layout.addAttribute(meshAttribute("NORMAL", R32G32B32_FLOAT, 0, automatic));
        layout.addAttribute(meshAttribute("TEXCOORD", R32G32_FLOAT, 1, 0));
        return layout;
    }

    // Mirrors D3D11_INPUT_ELEMENT_DESC but holds the semantic as a string, so that comparing two
    // elements compares the text of the names and not the addresses of two char pointers.
    struct Element
    {
        std::string semantic;
        UINT index;
        DXGI_FORMAT format;
        UINT slot;
        UINT offset;
        D3D11_INPUT_CLASSIFICATION classification;
        UINT stepRate;

        bool operator==(const Element& o) const
        {
            return semantic == o.semantic && index == o.index && format == o.format && slot == o.slot && offset == o.offset &&
                   classification == o.classification && stepRate == o.stepRate;
        }
    };

    // Lets a failed comparison print readable elements, such as "BONE1 format 2 slot 1 offset 32
    // vertex 0", in place of raw bytes.
    std::ostream& operator<<(std::ostream& out, const Element& e)
    {
        return out << e.semantic << e.index << " format " << e.format << " slot " << e.slot << " offset " << e.offset
                   << (e.classification == D3D11_INPUT_PER_INSTANCE_DATA ? " instance " : " vertex ") << e.stepRate;
    }

    // Copies the descriptions in their order, so an expected list checks the sequence as well as
    // the values. The sequence counts because an appended offset depends on the elements before it
    // in the same slot.
    std::vector<Element> elementsOf(const Dx11InputElements& elements)
    {
        std::vector<Element> result;
        for (const D3D11_INPUT_ELEMENT_DESC& d : elements.getDescriptions())
            result.push_back({d.SemanticName, d.SemanticIndex, d.Format, d.InputSlot, d.AlignedByteOffset, d.InputSlotClass,
                              d.InstanceDataStepRate});
        return result;
    }

    // Direct3D works out this offset itself, placing the element after the previous one in the
    // same slot. An automatic mesh offset is expected to be passed on as this value, not as a
    // computed number.
    const UINT append = D3D11_APPEND_ALIGNED_ELEMENT;
    const D3D11_INPUT_CLASSIFICATION vertex = D3D11_INPUT_PER_VERTEX_DATA;
    const D3D11_INPUT_CLASSIFICATION instance = D3D11_INPUT_PER_INSTANCE_DATA;

    TEST(SplitSemanticName, TrailingDigitsAreTheIndex)
    {
        // Only the last run of digits is the index: "M4X4" keeps its first 4 and gives "M4X" with
        // 4. Leading zeros drop out, so "TEXCOORD007" gives 7. A name made of digits alone stays
        // whole with index 0, as its base would otherwise be empty. An index too large for 32 bits
        // stops at 0xffffffff and does not wrap round.
        const struct
        {
            const char* text;
            const char* base;
            unsigned int index;
        } cases[] = {
            {"TEXCOORD1", "TEXCOORD", 1}, {"COLOR", "COLOR", 0},  {"UV12", "UV", 12},      {"123", "123", 0},
            {"", "", 0},                  {"A0", "A", 0},         {"M4X4", "M4X", 4},      {"TEXCOORD007", "TEXCOORD", 7},
            {"X99999999999", "X", 0xffffffffu},
        };
        for (const auto& c : cases)
        {
            const SemanticName split = splitSemanticName(c.text);
            EXPECT_EQ(textOf(split.base), c.base) << c.text;
            EXPECT_EQ(split.index, c.index) << c.text;
        }
    }

    TEST(Dx11InputElements, MeshAttributesReadFromTheSlotAfterTheirBufferThenInstanceValuesFromSlotZero)
    {
        // Both kinds of element go into one object: the mesh's first, then the instance value. The
        // four-part matrix becomes four elements with indices 0 to 3, each 16 bytes after the
        // last, at offsets 0, 16, 32 and 48 of slot 0.
        Dx11InputElements elements;
        elements.addMeshAttributes(positionNormalUvLayout(), false);
        elements.addInstanceValue("WORLD_MATRIX", R32G32B32A32_FLOAT, 4);
        const std::vector<Element> expected = {
            {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 1, append, vertex, 0},
            {"NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT, 1, append, vertex, 0},
            {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 2, 0, vertex, 0},
            {"WORLD_MATRIX", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 0, instance, 1},
            {"WORLD_MATRIX", 1, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 16, instance, 1},
            {"WORLD_MATRIX", 2, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 32, instance, 1},
            {"WORLD_MATRIX", 3, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 48, instance, 1},
        };
        EXPECT_EQ(elementsOf(elements), expected);
    }

    TEST(Dx11InputElements, DeclarationSlotsIndicesOffsetsAndGranularity)
    {
        // Buffer 2 maps to slot 3 even though the data advances per instance: the granularity
        // changes the classification and step rate, while slot 0 stays with the values from
        // addInstanceValue.
        MeshInputLayoutAttribute perInstance = meshAttribute("TINT", R32G32B32A32_FLOAT, 2, 0);
        perInstance._granularity = PER_INSTANCE;
        perInstance._instanceStepRate = 3;
        // An attribute over several slots becomes one element for each, the index rising by one
        // and a fixed offset by the size of the format. "TEXCOORD2" over two slots at offset 8
        // gives index 2 at 8 and index 3 at 8 + 8 = 16. Automatic offsets are repeated unchanged,
        // and a slot count of zero is treated as one.
        const struct
        {
            const char* what;
            MeshInputLayoutAttribute attribute;
            std::vector<Element> expected;
        } cases[] = {
            {"indexed name over two slots", meshAttribute("TEXCOORD2", R32G32_FLOAT, 0, 8, 2),
             {{"TEXCOORD", 2, DXGI_FORMAT_R32G32_FLOAT, 1, 8, vertex, 0}, {"TEXCOORD", 3, DXGI_FORMAT_R32G32_FLOAT, 1, 16, vertex, 0}}},
            {"matrix at offset 16", meshAttribute("BONE", R32G32B32A32_FLOAT, 0, 16, 4),
             {{"BONE", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 1, 16, vertex, 0},
              {"BONE", 1, DXGI_FORMAT_R32G32B32A32_FLOAT, 1, 32, vertex, 0},
              {"BONE", 2, DXGI_FORMAT_R32G32B32A32_FLOAT, 1, 48, vertex, 0},
              {"BONE", 3, DXGI_FORMAT_R32G32B32A32_FLOAT, 1, 64, vertex, 0}}},
            {"matrix at automatic offsets", meshAttribute("BONE", R32G32B32A32_FLOAT, 0, automatic, 4),
             {{"BONE", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 1, append, vertex, 0},
              {"BONE", 1, DXGI_FORMAT_R32G32B32A32_FLOAT, 1, append, vertex, 0},
              {"BONE", 2, DXGI_FORMAT_R32G32B32A32_FLOAT, 1, append, vertex, 0},
              {"BONE", 3, DXGI_FORMAT_R32G32B32A32_FLOAT, 1, append, vertex, 0}}},
            {"zero slots count one", meshAttribute("COLOR1", R8G8B8A8_UNORM, 1, 4, 0), {{"COLOR", 1, DXGI_FORMAT_R8G8B8A8_UNORM, 2, 4, vertex, 0}}},
            {"per-instance mesh data keeps its step rate", perInstance, {{"TINT", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 3, 0, instance, 3}}},
        };
        for (const auto& c : cases)
        {
            // Each case gets a fresh layout and element list, because elements add up within one
            // object and an earlier case would show in the next result.
            MeshInputLayout layout;
            layout.addAttribute(c.attribute);
            Dx11InputElements elements;
            elements.addMeshAttributes(layout, false);
            EXPECT_EQ(elementsOf(elements), c.expected) << c.what;
        }
    }

    TEST(Dx11InputElements, BuiltInNamesReplaceTheLayoutsRoleNamesOnly)
    {
        // The three role names differ from the built-in semantics, and "nrm2" ends in a digit on
        // purpose. With built-in names it becomes NORMAL with index 0, so the 2 is lost; with its
        // own name it is split into "nrm" and 2. COLOR3 has no role and comes out as COLOR with
        // index 3 both ways.
        MeshInputLayout layout;
        layout.addAttribute(meshAttribute("pos", R32G32B32_FLOAT, 0, automatic));
        layout.addAttribute(meshAttribute("nrm2", R32G32B32_FLOAT, 0, automatic));
        layout.addAttribute(meshAttribute("uv", R32G32_FLOAT, 0, automatic));
        layout.addAttribute(meshAttribute("COLOR3", R8G8B8A8_UNORM, 0, automatic));
        layout.setPositionAttributeName("pos");
        layout.setNormalAttributeName("nrm2");
        layout.setTexCoordAttributeName("uv");

        Dx11InputElements builtIn;
        builtIn.addMeshAttributes(layout, true);
        Dx11InputElements own;
        own.addMeshAttributes(layout, false);
        std::vector<std::string> builtInNames, ownNames;
        std::vector<UINT> builtInIndices, ownIndices;
        for (const Element& e : elementsOf(builtIn))
            builtInNames.push_back(e.semantic), builtInIndices.push_back(e.index);
        for (const Element& e : elementsOf(own))
            ownNames.push_back(e.semantic), ownIndices.push_back(e.index);
        EXPECT_EQ(builtInNames, (std::vector<std::string>{"POSITION", "NORMAL", "TEXCOORD", "COLOR"}));
        EXPECT_EQ(builtInIndices, (std::vector<UINT>{0, 0, 0, 3}));
        EXPECT_EQ(ownNames, (std::vector<std::string>{"pos", "nrm", "uv", "COLOR"}));
        EXPECT_EQ(ownIndices, (std::vector<UINT>{0, 2, 0, 3}));
    }

    class Dx11LayoutManagerTest : public qvTestSupport::Dx11Test
    {
    protected:
        // The bytecode of a vertex stage reading the given input structure.
        ComPtr<ID3DBlob> vertexBytecode(const std::string& inputs)
        {
            // The inputs must declare a float4 called position, since main returns it. The other
            // fields are never read by main, yet they still belong to the input signature that a
            // layout has to match.
            const std::string text = "struct VertexInput { " + inputs +
                                     " };\n"
                                     "float4 main(VertexInput input) : SV_POSITION { return input.position; }\n";
            return qvTestSupport::compileStage(text, "vs_5_0");
        }

        // Builds the elements that litTexturedInputs expects: whatever the mesh has, followed by
        // the four rows of the instance matrix.
        static Dx11InputElements worldMatrixElements(const MeshInputLayout& mesh)
        {
            Dx11InputElements elements;
            elements.addMeshAttributes(mesh, false);
            elements.addInstanceValue("WORLD_MATRIX", R32G32B32A32_FLOAT, 4);
            return elements;
        }

        // Taken when the fixture is constructed, so it must not be used after the main system has
        // been killed, which removes the singleton.
        Dx11LayoutManager& layouts = Dx11LayoutManager::getInstanceRef();
    };

    // The float4x4 takes up WORLD_MATRIX indices 0 to 3, one for each instance element. The mesh
    // gives three floats for the float4 position, which Direct3D accepts, filling w with 1.
    const char* const litTexturedInputs =
        "float4 position : POSITION; float3 normal : NORMAL; float2 uv : TEXCOORD; float4x4 world : WORLD_MATRIX;";

    TEST_F(Dx11LayoutManagerTest, LayoutsAreCreatedOncePerMeshLayoutAndProgramAndErasedByProgram)
    {
        ComPtr<ID3DBlob> code = vertexBytecode(litTexturedInputs);
        ASSERT_NE(code, nullptr);
        const MeshInputLayout mesh = positionNormalUvLayout();
        // A lookup creates nothing: it stays null until create has succeeded for the same mesh
        // layout and program.
        EXPECT_EQ(layouts.find(mesh, 7), nullptr);
        ID3D11InputLayout* created = layouts.create(mesh, 7, code.Get(), worldMatrixElements(mesh), "lit");
        ASSERT_NE(created, nullptr);
        EXPECT_TRUE(log.entries.empty());

        // An equal layout built apart finds the same object; another program has none yet.
        EXPECT_EQ(layouts.find(positionNormalUvLayout(), 7), created);
        EXPECT_EQ(layouts.find(mesh, 8), nullptr);
        // The same mesh layout, bytecode and shader name under program 8 still give a separate
        // object, so the program number alone is enough to tell two entries apart.
        ID3D11InputLayout* other = layouts.create(mesh, 8, code.Get(), worldMatrixElements(mesh), "lit");
        ASSERT_NE(other, nullptr);
        EXPECT_NE(other, created);

        // Takes out the texture coordinates and puts them back, then adds a colour at byte 8,
        // right behind their two floats. The added attribute alone makes it another key. The
        // shader does not read COLOR, and Direct3D allows elements that no shader input uses.
        MeshInputLayout different = mesh;
        different.removeAttribute(2);
        different.addAttribute(meshAttribute("TEXCOORD", R32G32_FLOAT, 1, 0));
        different.addAttribute(meshAttribute("COLOR", R8G8B8A8_UNORM, 1, 8));
        EXPECT_EQ(layouts.find(different, 7), nullptr);
        ASSERT_NE(layouts.create(different, 7, code.Get(), worldMatrixElements(different), "lit"), nullptr);

        // Created layouts are held by the cache alone: erasing the program releases them.
        created->AddRef();
        // Release returns the count that is left: AddRef raises it to 2 and Release brings it back
        // to 1, the cache's own reference. The created pointer must not be followed once its
        // program has been erased.
        EXPECT_EQ(created->Release(), 1u);
        layouts.eraseProgramLayouts(7);
        EXPECT_EQ(layouts.find(mesh, 7), nullptr);
        EXPECT_EQ(layouts.find(different, 7), nullptr);
        // Both layouts of program 7 are gone, while the one for program 8 is still the same
        // object.
        EXPECT_EQ(layouts.find(mesh, 8), other);
    }

    TEST_F(Dx11LayoutManagerTest, AMismatchIsLoggedAtEveryRequestAndNothingIsCached)
    {
        ComPtr<ID3DBlob> code = vertexBytecode(litTexturedInputs);
        ASSERT_NE(code, nullptr);
        // The shader declares NORMAL and this mesh has none, so Direct3D refuses the layout.
        MeshInputLayout withoutNormals;
        withoutNormals.addAttribute(meshAttribute("POSITION", R32G32B32_FLOAT, 0, automatic));
        withoutNormals.addAttribute(meshAttribute("TEXCOORD", R32G32_FLOAT, 0, automatic));
        const std::string message = "IA Input layout creation failed between shader 'lit' and mesh.";
        // Asking twice shows that the failure itself is not remembered: the second request tries
        // again and logs again.
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            EXPECT_EQ(layouts.create(withoutNormals, 3, code.Get(), worldMatrixElements(withoutNormals), "lit"), nullptr);
            EXPECT_EQ(layouts.find(withoutNormals, 3), nullptr);
        }
        // Counts exact matches of text and source, so unrelated log entries cannot change the
        // result.
        int count = 0;
        for (const auto& entry : log.entries)
            count += entry.message == message && entry.source == "Dx11LayoutManager";
        EXPECT_EQ(count, 2);

        // No vertex bytecode (a program that did not compile): nothing is tried.
        log.entries.clear();
        EXPECT_EQ(layouts.create(positionNormalUvLayout(), 4, nullptr, worldMatrixElements(positionNormalUvLayout()), "lit"), nullptr);
        EXPECT_TRUE(log.entries.empty());
    }

    TEST_F(Dx11LayoutManagerTest, ShutDownReleasesTheCachedLayouts)
    {
        ComPtr<ID3DBlob> code = vertexBytecode(litTexturedInputs);
        ASSERT_NE(code, nullptr);
        const MeshInputLayout mesh = positionNormalUvLayout();
        // The smart pointer adds a reference of its own to the one the cache holds, which keeps
        // the object alive through the shutdown so that its count can be read afterwards.
        ComPtr<ID3D11InputLayout> held = layouts.create(mesh, 1, code.Get(), worldMatrixElements(mesh), "lit");
        ASSERT_NE(held, nullptr);
        qvGraphics::MainSystem::kill();
        EXPECT_EQ(Dx11LayoutManager::getInstanceIfExisting(), nullptr);
        // Only this test's reference is left.
        EXPECT_EQ(held.Reset(), 0u);
    }
}
