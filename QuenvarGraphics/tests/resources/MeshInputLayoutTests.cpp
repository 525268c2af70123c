/*
 * Checks the vertex layout of a mesh: how its attributes are hashed, compared, placed in their
 * buffers and edited by index or name. A small builder makes the attributes, by default three
 * floats in buffer 0 with an automatic offset, so a test spells out just what it varies. Offsets
 * and strides follow from attribute order, format size and declaration slots, and the hash has to
 * follow each edit of the attributes. The position, normal and texture coordinate names are kept
 * beside the attributes and enter neither hash nor equality.
 */
#include <QuenvarGraphics/resources/MeshInputLayout.h>

#include <gtest/gtest.h>

#include <string>

using namespace qvGraphics;

namespace
{
    // Fields that are not parameters, such as the declaration slots, keep their defaults; tests
    // that need them set them on the result.
    MeshInputLayoutAttribute attribute(const char* name, unsigned int offset = MeshInputLayoutAttribute::AUTOMATIC_OFFSET,
                                       unsigned int buffer = 0, FORMAT format = R32G32B32_FLOAT)
    {
        MeshInputLayoutAttribute result;
        result._name = name;
        result._offset = offset;
        result._bufferIndex = buffer;
        result._format = format;
        return result;
    }

    TEST(MeshInputLayout, AttributeAndLayoutHashesAreThePinnedValues)
    {
        // The hashes are written out as literals, so a change to the hash function, to the fields
        // fed into it or to their order shows up here.
        EXPECT_EQ(attribute("POSITION").computeHash(), 0x5362efac0de88e9cull);
        EXPECT_EQ(attribute("NORMAL", 12).computeHash(), 0x6901ca7f57ba1cf5ull);
        MeshInputLayout layout;
        EXPECT_EQ(layout.getHash(), 0u);
        layout.addAttribute(attribute("POSITION"));
        layout.addAttribute(attribute("NORMAL", 12));
        EXPECT_EQ(layout.getHash(), 0x05f49e3a84dba656ull);
        layout.setPositionAttributeName("P");
        EXPECT_EQ(layout.getHash(), 0x05f49e3a84dba656ull);
    }

    std::string nameText(qvMemory::StringView view) { return std::string(view.getData(), view.getSize()); }

    // A set name, the empty one too, replaces its default and travels with copies; a name set from a view of
    // the layout's own names is read before it is replaced.
    TEST(MeshInputLayout, SemanticNamesKeepTheirDefaultsUntilSetAndTravelWithCopies)
    {
        MeshInputLayout layout;
        EXPECT_EQ(nameText(layout.getPositionAttributeName()), "POSITION");
        EXPECT_EQ(nameText(layout.getNormalAttributeName()), "NORMAL");
        EXPECT_EQ(nameText(layout.getTexCoordAttributeName()), "TEXCOORD");
        layout.setNormalAttributeName("");
        layout.setTexCoordAttributeName("TEXCOORD_0");
        layout.setTexCoordAttributeName(layout.getTexCoordAttributeName());
        layout.setPositionAttributeName(layout.getTexCoordAttributeName());
        const MeshInputLayout& changed = layout;
        const MeshInputLayout copy = layout;
        for (const MeshInputLayout* l : {&changed, &copy})
        {
            EXPECT_EQ(nameText(l->getPositionAttributeName()), "TEXCOORD_0");
            EXPECT_EQ(nameText(l->getNormalAttributeName()), "");
            EXPECT_EQ(nameText(l->getTexCoordAttributeName()), "TEXCOORD_0");
            // TEXCOORD_0 has ten characters, so index 10 is the byte just past the view. It must
            // be the terminator, so that the data can also be read as a C string.
            EXPECT_EQ(l->getTexCoordAttributeName().getData()[10], '\0');
        }
        MeshInputLayout assigned;
        assigned = copy;
        EXPECT_EQ(nameText(assigned.getNormalAttributeName()), "");
        // Assignment takes over the names as well: a fresh layout brings back the default even
        // where an empty name had been set.
        assigned = MeshInputLayout();
        EXPECT_EQ(nameText(assigned.getNormalAttributeName()), "NORMAL");
    }

    TEST(MeshInputLayout, EqualityFollowsTheAttributesInTheirOrder)
    {
        MeshInputLayout a;
        MeshInputLayout b;
        for (MeshInputLayout* layout : {&a, &b})
        {
            layout->addAttribute(attribute("POSITION"));
            layout->addAttribute(attribute("TEXCOORD0", MeshInputLayoutAttribute::AUTOMATIC_OFFSET, 0, R32G32_FLOAT));
        }
        // The two layouts now differ in this name alone, which must change neither their equality
        // nor their hash.
        b.setTexCoordAttributeName("TEXCOORD0");
        EXPECT_TRUE(a == b);
        EXPECT_EQ(a.getHash(), b.getHash());
        EXPECT_FALSE(a < b);

        MeshInputLayout swapped;
        swapped.addAttribute(attribute("TEXCOORD0", MeshInputLayoutAttribute::AUTOMATIC_OFFSET, 0, R32G32_FLOAT));
        swapped.addAttribute(attribute("POSITION"));
        // The same two attributes in the other order make a different layout, since automatic
        // offsets depend on the order.
        EXPECT_NE(swapped.getHash(), a.getHash());
        EXPECT_FALSE(swapped == a);

        // Declaration slots are not compared, but they enter the hash.
        MeshInputLayout matrix = a;
        MeshInputLayoutAttribute wide = attribute("POSITION");
        wide._declarationSlots = 4;
        matrix.setAttribute(wide, 0);
        EXPECT_NE(matrix.getHash(), a.getHash());
        EXPECT_FALSE(matrix == a);
        // Four slots for the widened POSITION plus one for TEXCOORD0 make 5.
        EXPECT_EQ(matrix.getTotalDeclarationSlots(), 5u);

        MeshInputLayout copy(matrix);
        EXPECT_TRUE(copy == matrix);
        copy = a;
        EXPECT_TRUE(copy == a);
    }

    TEST(MeshInputLayout, OffsetsAndStridesFollowTheSlots)
    {
        MeshInputLayout layout;
        layout.addAttribute(attribute("POSITION"));
        layout.addAttribute(attribute("NORMAL"));
        // NORMAL follows the 12 bytes of POSITION, and two such attributes give a stride of 24.
        EXPECT_EQ(layout.getComputedAttributeOffset("NORMAL"), 12u);
        EXPECT_EQ(layout.getComputedAttributeOffset("POSITION"), 0u);
        // An unknown name gives 0, the same as the first attribute, so 0 does not prove that the
        // attribute exists.
        EXPECT_EQ(layout.getComputedAttributeOffset("TANGENT"), 0u);
        EXPECT_EQ(layout.getComputedBufferStride(0), 24u);
        EXPECT_EQ(layout.getComputedBufferStride(1), 0u);

        MeshInputLayout split;
        split.addAttribute(attribute("POSITION"));
        split.addAttribute(attribute("NORMAL", MeshInputLayoutAttribute::AUTOMATIC_OFFSET, 1));
        // Offsets are counted per buffer: NORMAL is the first attribute of buffer 1 and so starts
        // at 0.
        EXPECT_EQ(split.getComputedAttributeOffset("NORMAL"), 0u);
        EXPECT_EQ(split.getComputedBufferStride(1), 12u);

        MeshInputLayout placed;
        placed.addAttribute(attribute("POSITION", 16));
        placed.addAttribute(attribute("NORMAL"));
        // An automatic offset continues from the end of the attribute before it: 16 + 12 = 28.
        EXPECT_EQ(placed.getComputedAttributeOffset("NORMAL"), 28u);
        EXPECT_EQ(placed.getComputedAttributeOffset("POSITION"), 16u);

        // The last attribute of a name is the one measured.
        MeshInputLayout repeated;
        repeated.addAttribute(attribute("COLOR", MeshInputLayoutAttribute::AUTOMATIC_OFFSET, 0, R8G8B8A8_UNORM));
        repeated.addAttribute(attribute("POSITION"));
        repeated.addAttribute(attribute("COLOR", MeshInputLayoutAttribute::AUTOMATIC_OFFSET, 0, R8G8B8A8_UNORM));
        // The first COLOR takes 4 bytes and POSITION 12, so the second COLOR starts at 4 + 12 =
        // 16.
        EXPECT_EQ(repeated.getComputedAttributeOffset("COLOR"), 16u);
    }

    TEST(MeshInputLayout, AMatrixFillsOneElementPerDeclarationSlot)
    {
        // POSITION takes 12 bytes and the matrix 16 per slot, where 0 slots count as 1. With 3
        // slots NORMAL starts at 12 + 3 * 16 = 60 and the stride is 60 + 12 = 72.
        const struct
        {
            unsigned int slots;
            unsigned int normalOffset;
            unsigned int stride;
        } cases[] = {{0, 28, 40}, {1, 28, 40}, {2, 44, 56}, {3, 60, 72}, {4, 76, 88}};
        for (const auto& c : cases)
        {
            MeshInputLayout layout;
            layout.addAttribute(attribute("POSITION"));
            MeshInputLayoutAttribute matrix = attribute("WORLD", MeshInputLayoutAttribute::AUTOMATIC_OFFSET, 0, R32G32B32A32_FLOAT);
            matrix._declarationSlots = c.slots;
            layout.addAttribute(matrix);
            layout.addAttribute(attribute("NORMAL"));
            // Another slot's matrix does not widen this one.
            layout.addAttribute(attribute("OTHER", MeshInputLayoutAttribute::AUTOMATIC_OFFSET, 1, R32G32B32A32_FLOAT));
            EXPECT_EQ(matrix.getByteSize(), 16u * (c.slots > 1 ? c.slots : 1)) << c.slots;
            EXPECT_EQ(layout.getComputedAttributeOffset("NORMAL"), c.normalOffset) << c.slots;
            EXPECT_EQ(layout.getComputedBufferStride(0), c.stride) << c.slots;
            EXPECT_EQ(layout.getComputedBufferStride(1), 16u) << c.slots;
        }
    }

    TEST(MeshInputLayout, AttributesAreFoundReplacedAndRemovedByIndexAndName)
    {
        MeshInputLayout layout;
        MeshInputLayoutAttribute replacement = attribute("TANGENT");
        // With no attribute to replace, setAttribute adds nothing and the hash stays 0.
        layout.setAttribute(replacement, 0);
        EXPECT_EQ(layout.getAttributeCount(), 0u);
        EXPECT_EQ(layout.getHash(), 0u);

        layout.addAttribute(attribute("POSITION"));
        layout.addAttribute(attribute("TEXCOORD0"));
        layout.addAttribute(attribute("NORMAL"));
        // The index is matched as a suffix, so TEXCOORD with 0 finds TEXCOORD0. A name stored
        // without a number matches too, as NORMAL does with 3. Case counts.
        EXPECT_TRUE(layout.hasAttribute("TEXCOORD", 0));
        EXPECT_FALSE(layout.hasAttribute("TEXCOORD", 1));
        EXPECT_TRUE(layout.hasAttribute("NORMAL", 3));
        EXPECT_FALSE(layout.hasAttribute("normal", 0));

        const uint64_t before = layout.getHash();
        layout.removeAttribute("BINORMAL");
        EXPECT_EQ(layout.getAttributeCount(), 3u);
        EXPECT_EQ(layout.getHash(), before);

        // An index past the end replaces the last attribute, so 10 lands on index 2 and NORMAL is
        // gone.
        layout.setAttribute(replacement, 10);
        ASSERT_NE(layout.getAttribute(2), nullptr);
        EXPECT_EQ(layout.getAttribute(2)->_name, "TANGENT");
        EXPECT_EQ(layout.getAttribute(3), nullptr);
        EXPECT_EQ(layout.getAttribute("NORMAL"), nullptr);

        MeshInputLayout expected;
        expected.addAttribute(attribute("POSITION"));
        expected.addAttribute(attribute("TEXCOORD0"));
        expected.addAttribute(replacement);
        // Equality looks at the attributes as they are now, not at the edits that led to them.
        EXPECT_TRUE(layout == expected);

        layout.removeAttribute("TEXCOORD0");
        layout.removeAttribute(5u);
        EXPECT_EQ(layout.getAttributeCount(), 2u);
        // The suffix keeps 0 an index: a plain 0 is also a null pointer constant and could match
        // the overload that takes a name.
        layout.removeAttribute(0u);
        ASSERT_EQ(layout.getAttributeCount(), 1u);
        EXPECT_EQ(layout.getAttribute(0u)->_name, "TANGENT");
        // The hash is rebuilt from the remaining attribute alone, starting from a seed of 0, so
        // removed attributes leave no trace in it.
        EXPECT_EQ(layout.getHash(), 0 ^ (replacement.computeHash() + 0x9e3779b9ull));
        EXPECT_EQ(layout.getPositionAttributeName(), "POSITION");
        EXPECT_EQ(layout.getNormalAttributeName(), "NORMAL");
        EXPECT_EQ(layout.getTexCoordAttributeName(), "TEXCOORD");
    }
}
