/*
 * Checks the built-in shaders of the OpenGL back-end against one table of expected slots, vectors
 * and textures. The fixture starts the null back-end with an allocator that makes real GlesProgram
 * objects, whose GL calls end in the recorder. One test compares the made shaders with the table,
 * another compares the GLSL text with the same table, so both sides of the pass buffer have to
 * agree. The rest cover a name that is already taken and a program that does not compile.
 */
#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderInstanceMemorySlot.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/gles/GlesBuiltInPrograms.h>
#include <QuenvarGraphics/gles/GlesProgram.h>
#include <QuenvarMaths/Vector.h>

#include <testSupport/BuiltInShaderChecks.h>
#include <testSupport/glesGraphics/RecordingGl.h>
#include <testSupport/nullGraphics/NullGraphicsFixture.h>

#include <cmath>
#include <string>
#include <vector>

using namespace qvGraphics;
using namespace qvGraphics::gles;
using qvTestSupport::RecordingGl;

namespace
{
    // The null back-end with OpenGL programs, compiled against the recording GL table.
    class GlslProgramAllocator : public qvTestSupport::NullDataAllocator
    {
    public:
        Program* createProgram() override { return new GlesProgram(); }
    };

    class GlesBuiltInProgramsTest : public qvTestSupport::NullGraphicsFixture
    {
    protected:
        void SetUp() override
        {
            // The base fixture is set up first, and start() comes last, once the allocator factory
            // and the compile and link results are in place. Without the two GL_TRUE results the
            // programs would be reported as failed and stay unloaded.
            NullGraphicsFixture::SetUp();
            allocatorFactory = [] { return new GlslProgramAllocator(); };
            rec.integers[GL_COMPILE_STATUS] = GL_TRUE;
            rec.integers[GL_LINK_STATUS] = GL_TRUE;
            ASSERT_TRUE(start());
        }

        // Each of these looks up its names in the shared managers, so what a test registers before
        // this call decides what is made.
        static void initAll()
        {
            initBuiltInEmptyShader();
            initBuiltInNormalShader();
            initBuiltInPositionShader();
            initBuiltInUvShader();
            initBuiltInUvNormalShader();
        }

        RecordingGl rec;
    };

    using SlotType = ShaderPassMemorySlot::DATA_TYPE;

    // What one built-in shader must look like once it is made. Empty passSlots means that no
    // constant buffer and no instance slot are expected at all.
    struct Expected
    {
        const char* shader;
        const char* program;
        std::vector<SlotType> passSlots;
        // The constant vectors after view and projection: ambient, light direction, diffuse light.
        std::vector<qvMaths::Vector> vectors;
        bool textured;
    };

    const qvMaths::Vector AMBIENT(0.5f, 0.5f, 0.5f, 1.0f);
    // One component of (0.3, -0.3, 0.3) after normalising: the squares add up to 0.27, so each is
    // 0.3 / 0.5196 = 0.577 in size. The w of 1 is added afterwards and takes no part in the
    // length.
    const float LIGHT = 0.3f / std::sqrt(0.27f);
    const qvMaths::Vector LIGHT_DIR(LIGHT, -LIGHT, LIGHT, 1.0f);
    const std::vector<SlotType> LIT = {ShaderPassMemorySlot::VIEW_MATRIX, ShaderPassMemorySlot::PROJECTION_MATRIX,
                                       ShaderPassMemorySlot::VECTOR, ShaderPassMemorySlot::VECTOR,
                                       ShaderPassMemorySlot::VECTOR};

    // The rows must stay in the order of getBuiltInPrograms, because the test of the GLSL text
    // pairs the two lists by index.
    const Expected EXPECTED[] = {
        {"QUENVAR_EMPTY_SHADER", "QUENVAR_EMPTY_PROGRAM", {}, {}, false},
        {"QUENVAR_NORMAL_SHADER", "QUENVAR_NORMAL_PROGRAM", LIT,
         {AMBIENT, LIGHT_DIR, qvMaths::Vector(0.4f, 0.4f, 0.4f, 1.0f)}, false},
        {"QUENVAR_POSITION_SHADER", "QUENVAR_POSITION_PROGRAM",
         {ShaderPassMemorySlot::VIEW_MATRIX, ShaderPassMemorySlot::PROJECTION_MATRIX}, {}, false},
        {"QUENVAR_UV_SHADER", "QUENVAR_UV_PROGRAM",
         {ShaderPassMemorySlot::VIEW_MATRIX, ShaderPassMemorySlot::PROJECTION_MATRIX, ShaderPassMemorySlot::VECTOR},
         {AMBIENT}, true},
        {"QUENVAR_UV_NORMAL_SHADER", "QUENVAR_UV_NORMAL_PROGRAM", LIT,
         {AMBIENT, LIGHT_DIR, qvMaths::Vector(0.4f, 0.4f, 0.4f, 0.4f)}, true},
    };

    // The assertion leaves this helper alone, not the test that calls it, so a missing vector is
    // reported and the caller goes on with the next one. The tolerance absorbs rounding in the
    // normalised light direction.
    void expectVector(const qvMaths::Vector* actual, const qvMaths::Vector& expected, const std::string& where)
    {
        ASSERT_NE(actual, nullptr) << where;
        EXPECT_NEAR(actual->x, expected.x, 1e-5f) << where;
        EXPECT_NEAR(actual->y, expected.y, 1e-5f) << where;
        EXPECT_NEAR(actual->z, expected.z, 1e-5f) << where;
        EXPECT_NEAR(actual->w, expected.w, 1e-5f) << where;
    }
}

TEST_F(GlesBuiltInProgramsTest, EachShaderIsHiddenBuiltInAndFedAsItsProgramExpects)
{
    initAll();
    for (const Expected& expected : EXPECTED)
    {
        Shader* shader = qvTestSupport::expectHiddenBuiltInShader(expected.shader, expected.program);
        ASSERT_NE(shader, nullptr) << expected.shader;

        ConstantBuffer* buffer = shader->getConstantBuffer(0, 0);
        // The empty shader has nothing to feed, so the checks that follow, which need a buffer,
        // are skipped for it.
        if (expected.passSlots.empty())
        {
            EXPECT_EQ(buffer, nullptr) << expected.shader;
            EXPECT_EQ(shader->getInstanceMemorySlotCount(), 0u) << expected.shader;
            continue;
        }
        ASSERT_NE(buffer, nullptr) << expected.shader;
        // Has to stop the test on a mismatch, since the loops below index the slots by the
        // expected count.
        ASSERT_EQ(buffer->getPassMemorySlotCount(), expected.passSlots.size()) << expected.shader;
        for (unsigned int i = 0; i < expected.passSlots.size(); ++i)
            EXPECT_EQ(buffer->getPassMemorySlotReadOnly(i)->getType(), expected.passSlots[i]) << expected.shader << i;
        // Slots 0 and 1 hold the view and projection matrices, so vector i sits in slot 2 + i: for
        // a lit shader, ambient is slot 2 and diffuse light slot 4.
        for (unsigned int i = 0; i < expected.vectors.size(); ++i)
            expectVector(buffer->getPassMemorySlotReadOnly(2 + i)->getDataAsVector(), expected.vectors[i],
                         std::string(expected.shader) + " vector " + std::to_string(i));

        ASSERT_EQ(shader->getInstanceMemorySlotCount(), 1u) << expected.shader;
        EXPECT_EQ(shader->getInstanceMemorySlotReadOnly(0)->getSemanticName(), "WORLD_MATRIX") << expected.shader;
        // A world matrix for each instance: 16 floats of 4 bytes.
        EXPECT_EQ(shader->getInstanceMemorySlotReadOnly(0)->getDataSize(), 64u) << expected.shader;

        // Untextured shaders must leave slot 0 empty for both texture and sampler; textured ones
        // get the shared defaults, so they can be drawn before a texture of their own is set.
        ShaderResource* texture = shader->getTexture(0, 0);
        Sampler* sampler = shader->getSampler(0, 0);
        if (expected.textured)
        {
            ASSERT_NE(texture, nullptr) << expected.shader;
            EXPECT_EQ(static_cast<Texture*>(texture)->getResourceName(), "QUENVAR_DEFAULT_TEXTURE");
            ASSERT_NE(sampler, nullptr) << expected.shader;
            EXPECT_EQ(sampler->getResourceName(), "QUENVAR_DEFAULT_SAMPLER");
        }
        else
        {
            EXPECT_EQ(texture, nullptr) << expected.shader;
            EXPECT_EQ(sampler, nullptr) << expected.shader;
        }
    }
}

TEST_F(GlesBuiltInProgramsTest, EveryVertexStageDeclaresThePassBufferItsShaderFeeds)
{
    // The std140 block must hold exactly the members the constant buffer's slots fill, in their order.
    unsigned int count = 0;
    const BuiltInProgram* builtIns = getBuiltInPrograms(count);
    // Stops the test when a program is added without a row in EXPECTED, which is indexed with the
    // same i below.
    ASSERT_EQ(count, 5u);
    const char* const members[] = {"mat4 view;", "mat4 proj;", "vec4 ambient;", "vec4 lightDir;", "vec4 diffuseLight;"};
    for (unsigned int i = 0; i < count; ++i)
    {
        const std::string vertex = builtIns[i].vertex;
        ASSERT_NE(vertex.find("layout(std140) uniform PassBuffer"), std::string::npos) << builtIns[i].programName;
        // The first closing brace with a semicolon is taken as the end of the block, so a member
        // text found after it, for instance in another declaration, does not count.
        const size_t blockEnd = vertex.find("};");
        size_t previous = 0;
        unsigned int declared = 0;
        // Counts the unbroken run of members from the start of the list and stops at the first one
        // absent from the block. Rising positions prove the order, which decides the std140
        // offsets: view at 0, proj at 64, ambient at 128.
        for (const char* member : members)
        {
            const size_t at = vertex.find(member);
            if (at == std::string::npos || at > blockEnd)
                break;
            EXPECT_GT(at, previous) << builtIns[i].programName << " " << member;
            previous = at;
            ++declared;
        }
        // The empty shader feeds nothing but still declares view, proj and ambient.
        const unsigned int fed = EXPECTED[i].passSlots.size();
        // The position shader fills two slots and its block also declares three members; the UV
        // shader has three and the lit ones five. Declaring more than is fed is accepted here, but
        // just up to ambient.
        EXPECT_EQ(declared, fed < 3 ? 3u : fed) << builtIns[i].programName;
        EXPECT_EQ(std::string(builtIns[i].shaderName), EXPECTED[i].shader);
    }
}

// Registers a plain shader under a built-in name before the built-ins are made. The existing
// object must keep its identity and stay without program or buffer, and the program that would
// have gone with it is not created either.
TEST_F(GlesBuiltInProgramsTest, AShaderTheHostRegisteredFirstIsLeftAlone)
{
    Shader* own = ShaderManager::getInstanceRef().createOrRetrieve("QUENVAR_UV_SHADER");
    ASSERT_NE(own, nullptr);
    initAll();
    EXPECT_EQ(ShaderManager::getInstanceRef().get("QUENVAR_UV_SHADER"), own);
    EXPECT_FALSE(own->getIsBuiltInShader());
    EXPECT_EQ(own->getProgram(), nullptr);
    EXPECT_EQ(own->getConstantBuffer(0, 0), nullptr);
    EXPECT_EQ(ProgramManager::getInstanceRef().get("QUENVAR_UV_PROGRAM"), nullptr);
    // The others are made as usual.
    EXPECT_NE(ProgramManager::getInstanceRef().get("QUENVAR_UV_NORMAL_PROGRAM"), nullptr);
}

TEST_F(GlesBuiltInProgramsTest, AProgramThatFailsToCompileStaysUnloadedButTheShaderIsMade)
{
    // Set after the fixture has started, so it applies to the program compiled from here on.
    rec.integers[GL_COMPILE_STATUS] = GL_FALSE;
    rec.infoLog = "0:1(1): error: broken";
    initBuiltInPositionShader();
    Program* program = ProgramManager::getInstanceRef().get("QUENVAR_POSITION_PROGRAM");
    ASSERT_NE(program, nullptr);
    // The program stays registered though it did not load, and the shader points at it all the
    // same, so having a shader does not mean that its program can be used.
    EXPECT_NE(program->getLoadState(), LOADED);
    Shader* shader = ShaderManager::getInstanceRef().get("QUENVAR_POSITION_SHADER");
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->getProgram(), program);
}
