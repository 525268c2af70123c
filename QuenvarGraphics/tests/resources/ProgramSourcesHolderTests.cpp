/*
 * Checks the holder of shader stage texts and macro definitions through its public calls alone.
 * Each test builds its own holder, so no state passes between them. Texts and definitions are
 * followed separately: the stage checks depend on which texts are set, the counts on the macro
 * lists, and one copy operation moves the definitions without the texts.
 */
#include <QuenvarGraphics/resources/ProgramSourcesHolder.h>

#include <gtest/gtest.h>

using namespace qvGraphics;

namespace
{
    TEST(ProgramSourcesHolder, ANewHolderIsEmptyAndDefinesNothing)
    {
        const ProgramSourcesHolder holder;
        EXPECT_TRUE(holder.getVertexMemory().empty());
        EXPECT_TRUE(holder.getRaytracingMemory().empty());
        EXPECT_TRUE(holder.getDefineMacrosCompute().empty());
        EXPECT_EQ(holder.getDefineMacroMaxNumber(), 0u);
        EXPECT_EQ(holder.getDefineMacroMaxNumberPipeline(), 0u);
        EXPECT_EQ(holder.getDefineMacroNumberCompute(), 0u);
        EXPECT_EQ(holder.getDefineMacroNumberRaytracing(), 0u);
        EXPECT_FALSE(holder.hasMinimalDefinitionsPipeline());
        EXPECT_FALSE(holder.hasMinimalDefinitionsGeometry());
        EXPECT_FALSE(holder.hasMinimalDefinitionsCompute());
        EXPECT_FALSE(holder.hasMinimalDefinitionsRaytracing());
    }

    TEST(ProgramSourcesHolder, MinimalDefinitionsNeedTheirStages)
    {
        ProgramSourcesHolder holder;
        // A vertex text alone already satisfies the geometry check, while the pipeline check stays
        // false until a pixel text joins it.
        holder.setVertexMemory("void main() {}");
        EXPECT_TRUE(holder.hasMinimalDefinitionsGeometry());
        EXPECT_FALSE(holder.hasMinimalDefinitionsPipeline());
        holder.setPixelMemory("float4 main() : SV_Target { return 1; }");
        EXPECT_TRUE(holder.hasMinimalDefinitionsPipeline());
        holder.setComputeMemory("[numthreads(1,1,1)] void main() {}");
        EXPECT_TRUE(holder.hasMinimalDefinitionsCompute());
        EXPECT_FALSE(holder.hasMinimalDefinitionsRaytracing());
        EXPECT_EQ(holder.getVertexMemory(), "void main() {}");
    }

    TEST(ProgramSourcesHolder, CountsTakeTheLargestListAndDefinesKeepTheirOrder)
    {
        ProgramSourcesHolder holder;
        holder.addDefineMacroPixel("A", "1");
        // A repeated name is neither merged nor overwritten, so A, A and B make three pixel
        // entries.
        holder.addDefineMacroPixel("A", "2");
        holder.addDefineMacroPixel("B", "");
        holder.addDefineMacroRaytracing("R", "x");
        EXPECT_EQ(holder.getDefineMacroMaxNumberPipeline(), 3u);
        EXPECT_EQ(holder.getDefineMacroMaxNumber(), 3u);
        EXPECT_EQ(holder.getDefineMacroNumberRaytracing(), 1u);
        // Four compute entries raise the overall maximum from 3 to 4, while the pipeline maximum
        // stays at 3 because it leaves compute out.
        for (int i = 0; i < 4; ++i)
            holder.addDefineMacroCompute("C", "");
        EXPECT_EQ(holder.getDefineMacroMaxNumber(), 4u);
        EXPECT_EQ(holder.getDefineMacroMaxNumberPipeline(), 3u);
        EXPECT_EQ(holder.getDefineMacroNumberCompute(), 4u);

        const ProgramSourcesHolder::MacroList& pixel = holder.getDefineMacrosPixel();
        ASSERT_EQ(pixel.getSize(), 3u);
        EXPECT_EQ(pixel[0]._name, "A");
        EXPECT_EQ(pixel[0]._value, "1");
        EXPECT_EQ(pixel[1]._value, "2");
        EXPECT_EQ(pixel[2]._name, "B");
        EXPECT_TRUE(pixel[2]._value.empty());
    }

    TEST(ProgramSourcesHolder, CopiesAreDeepAndCopyingDefinesLeavesTheTexts)
    {
        ProgramSourcesHolder holder;
        holder.setVertexMemory("vs");
        holder.addDefineMacroVertex("V", "1");
        holder.addDefineMacroHull("H", "2");

        ProgramSourcesHolder copy(holder);
        // The source changes after the copy is made, so shared storage would show up as a changed
        // text or a second vertex define.
        holder.setVertexMemory("changed");
        holder.addDefineMacroVertex("W", "3");
        EXPECT_EQ(copy.getVertexMemory(), "vs");
        EXPECT_EQ(copy.getDefineMacrosVertex().getSize(), 1u);

        // Going through a reference makes this a self-assignment, which must not clear the texts
        // or lists it is reading from.
        const ProgramSourcesHolder& self = copy;
        copy = self;
        EXPECT_EQ(copy.getVertexMemory(), "vs");
        ASSERT_EQ(copy.getDefineMacrosHull().getSize(), 1u);
        EXPECT_EQ(copy.getDefineMacrosHull()[0]._name, "H");

        // Copying from an empty holder clears the lists, which shows that definitions are replaced
        // and not appended.
        copy.copyDefinesFrom(ProgramSourcesHolder());
        EXPECT_EQ(copy.getDefineMacroMaxNumber(), 0u);
        EXPECT_EQ(copy.getVertexMemory(), "vs");

        // The source now holds V and W and the text "changed"; both defines arrive, but the copy
        // keeps "vs".
        copy.copyDefinesFrom(holder);
        EXPECT_EQ(copy.getDefineMacrosVertex().getSize(), 2u);
        EXPECT_EQ(copy.getDefineMacrosVertex()[1]._name, "W");
        EXPECT_EQ(copy.getVertexMemory(), "vs");
    }
}
