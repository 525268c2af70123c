#include "GlesDrawFixture.h"

#include <QuenvarGraphics/resources/ShaderCustomSlots.h>

using namespace qvGraphics;
using namespace qvGraphics::gles;
using qvTestSupport::RecordingGl;

namespace
{
    class SizedInstanceSlot : public ShaderInstanceCustomSlot
    {
    public:
        SizedInstanceSlot(const char* semantic, unsigned int size) : _size(size) { setSemanticName(semantic); }
        unsigned int getDataByteSize() override { return _size; }
        void fillDataBuffer(Entity*, void* destination) override { std::memset(destination, 0x5A, _size); }

    private:
        unsigned int _size;
    };

    class GlesVertexInputs : public GlesDrawFixture
    {
    protected:
        // The attribute calls of one binding of the mesh and shader, with the instance buffer.
        std::vector<std::string> bind(Mesh* drawn, Shader* with, GlesBuffer* instances = nullptr)
        {
            GlesVaoManager& manager = GlesVaoManager::getInstanceRef();
            manager.setCurrentMesh(drawn);
            manager.setCurrentShader(with);
            manager.setCurrentInstanceBuffer(instances);
            rec.calls.clear();
            manager.bindCurrent();
            return rec.calls;
        }

        static std::string pointer(GLuint location, GLint components, GLsizei stride, uintptr_t offset)
        {
            return RecordingGl::text("glVertexAttribPointer", location, components, GL_FLOAT, GL_FALSE, stride,
                                     reinterpret_cast<const void*>(offset));
        }
    };
}

TEST_F(GlesVertexInputs, EachProgramInputReadsItsAttributeAtItsLocationOffsetAndStride)
{
    // Two attributes share buffer 0 (three rows of a matrix after the position, 60 bytes a vertex, which the
    // layout computes); the normal has a buffer of its own, read per instance.
    GlesMesh* drawn = mesh("drawn",
                           {{"POSITION", R32G32B32_FLOAT},
                            {"TANGENTS", R32G32B32A32_FLOAT, 0, 3},
                            {"NORMAL", R32G32B32_FLOAT, 1, 1, PER_INSTANCE, 2}});
    ASSERT_TRUE(drawn->load());
    GlesShader* with = shader({"NORMAL", "POSITION", "TANGENTS", "UNFED"});
    const GLuint positions = drawn->getVertexBufferObject(0)->getGlName();
    const GLuint normals = drawn->getVertexBufferObject(1)->getGlName();
    const std::vector<std::string> expected = {
        RecordingGl::text("glBindBuffer", GL_ARRAY_BUFFER, normals),
        RecordingGl::text("glEnableVertexAttribArray", 0), pointer(0, 3, 12, 0),
        RecordingGl::text("glVertexAttribDivisor", 0, 2),
        RecordingGl::text("glBindBuffer", GL_ARRAY_BUFFER, positions),
        RecordingGl::text("glEnableVertexAttribArray", 1), pointer(1, 3, 60, 0),
        RecordingGl::text("glVertexAttribDivisor", 1, 0),
        // Buffer 0 is still bound: no second bind for the matrix rows.
        RecordingGl::text("glEnableVertexAttribArray", 2), pointer(2, 4, 60, 12),
        RecordingGl::text("glVertexAttribDivisor", 2, 0),
        RecordingGl::text("glEnableVertexAttribArray", 3), pointer(3, 4, 60, 28),
        RecordingGl::text("glVertexAttribDivisor", 3, 0),
        RecordingGl::text("glEnableVertexAttribArray", 4), pointer(4, 4, 60, 44),
        RecordingGl::text("glVertexAttribDivisor", 4, 0),
        RecordingGl::text("glBindBuffer", GL_ELEMENT_ARRAY_BUFFER, drawn->getIndexBufferObject().getGlName()),
    };
    EXPECT_EQ(bind(drawn, with), expected);
    // The same triple again binds nothing.
    EXPECT_TRUE(bind(drawn, with).empty());
}

TEST_F(GlesVertexInputs, InstanceSlotsSpanSixteenByteLocationsAtTheirOffsetInTheInstance)
{
    GlesMesh* drawn = mesh("drawn", {{"POSITION", R32G32B32_FLOAT}});
    ASSERT_TRUE(drawn->load());
    // The program reports its inputs in another order than the slots; each slot keeps its own offset.
    GlesShader* with = shader({"POSITION", "EXTRA", "WORLD_MATRIX"});
    with->addInstanceMemorySlot()->setAsWorldMatrix();
    with->addInstanceMemorySlot()->setAsCustom(new SizedInstanceSlot("EXTRA", 12));
    with->getDataFeeder().prepareInstanceBuffers();
    GlesBuffer* instances = with->getDataFeeder().getCurrentInstanceBuffer();
    ASSERT_NE(instances, nullptr);
    EXPECT_EQ(instances->getElementByteSize(), 76u);

    const std::vector<std::string> calls = bind(drawn, with, instances);
    const std::vector<std::string> pointers = {
        pointer(0, 3, 12, 0),   pointer(1, 3, 76, 64),  pointer(2, 4, 76, 0),
        pointer(3, 4, 76, 16),  pointer(4, 4, 76, 32),  pointer(5, 4, 76, 48),
    };
    std::vector<std::string> found;
    for (const std::string& call : calls)
        if (call.rfind("glVertexAttribPointer", 0) == 0)
            found.push_back(call);
    EXPECT_EQ(found, pointers);
    for (GLuint location = 1; location <= 5; ++location)
        EXPECT_TRUE(std::find(calls.begin(), calls.end(), RecordingGl::text("glVertexAttribDivisor", location, 1)) !=
                    calls.end())
            << location;
    // The instance buffer is bound once, before its first location.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), RecordingGl::text("glBindBuffer", GL_ARRAY_BUFFER, instances->getGlName())),
              1);
}

// An integer input (an id) reads its instance value's words as integers, a float input beside it as floats.
TEST_F(GlesVertexInputs, IntegerInputsReadTheirInstanceValuesAsIntegers)
{
    GlesMesh* drawn = mesh("drawn", {{"POSITION", R32G32B32_FLOAT}});
    ASSERT_TRUE(drawn->load());
    rec.activeAttributeTypes = {{"PICKINGID", GL_UNSIGNED_INT_VEC4}, {"SIGNED", GL_INT_VEC2}};
    GlesShader* with = shader({"POSITION", "PICKINGID", "SIGNED", "EXTRA"});
    for (const char* semantic : {"PICKINGID", "SIGNED", "EXTRA"})
        with->addInstanceMemorySlot()->setAsCustom(new SizedInstanceSlot(semantic, semantic[0] == 'S' ? 8 : 16));
    with->getDataFeeder().prepareInstanceBuffers();
    GlesBuffer* instances = with->getDataFeeder().getCurrentInstanceBuffer();
    ASSERT_NE(instances, nullptr);

    bind(drawn, with, instances);
    EXPECT_EQ(rec.callsOf("glVertexAttribIPointer"),
              (std::vector<std::string>{
                  RecordingGl::text("glVertexAttribIPointer", 1, 4, GL_UNSIGNED_INT, 40, reinterpret_cast<const void*>(0)),
                  RecordingGl::text("glVertexAttribIPointer", 2, 2, GL_INT, 40, reinterpret_cast<const void*>(16))}));
    EXPECT_EQ(rec.callsOf("glVertexAttribPointer"),
              (std::vector<std::string>{pointer(0, 3, 12, 0), pointer(3, 4, 40, 24)}));
}

TEST_F(GlesVertexInputs, BuiltInShadersReadTheAttributesTheLayoutNames)
{
    GlesMesh* drawn = mesh("drawn", {{"P", R32G32B32_FLOAT}, {"N", R32G32B32_FLOAT}, {"TEXCOORD0", R32G32_FLOAT}});
    MeshInputLayout layout = drawn->getInputLayout();
    layout.setPositionAttributeName("P");
    layout.setNormalAttributeName("N");
    drawn->setInputLayout(layout);
    ASSERT_TRUE(drawn->load());
    GlesShader* builtIn = shader({"NORMAL", "TEXCOORD"});
    builtIn->setIsBuiltInShader(true);
    std::vector<std::string> calls = bind(drawn, builtIn);
    EXPECT_TRUE(std::find(calls.begin(), calls.end(), pointer(0, 3, 32, 12)) != calls.end());
    // "TEXCOORD" has no attribute of exactly that name: the layout's index-0 attribute feeds it.
    EXPECT_TRUE(std::find(calls.begin(), calls.end(), pointer(1, 2, 32, 24)) != calls.end());

    // The same names in a shader of the user's mean the attributes of those names, which the mesh lacks.
    GlesShader* user = shader({"NORMAL"});
    calls = bind(drawn, user);
    EXPECT_TRUE(rec.callsOf("glVertexAttribPointer").empty());
}

TEST_F(GlesVertexInputs, AnUnloadedMeshDisablesEveryLocationAndBindsNoBuffer)
{
    GlesMesh* drawn = mesh("drawn", {{"POSITION", R32G32B32_FLOAT}});
    // Nothing is known of the locations after a draw of someone else's.
    GlesVaoManager::getInstanceRef().forgetBound();
    std::vector<std::string> expected = {RecordingGl::text("glBindBuffer", GL_ARRAY_BUFFER, 0),
                                         RecordingGl::text("glBindBuffer", GL_ELEMENT_ARRAY_BUFFER, 0)};
    for (GLuint location = 0; location < 13; ++location)
        expected.push_back(RecordingGl::text("glDisableVertexAttribArray", location));
    EXPECT_EQ(bind(drawn, shader({"POSITION"})), expected);
}

TEST_F(GlesVertexInputs, LocationsTheNextBindingDoesNotFeedAreDisabled)
{
    GlesMesh* wide = mesh("wide", {{"POSITION", R32G32B32_FLOAT}, {"NORMAL", R32G32B32_FLOAT}, {"TEXCOORD", R32G32_FLOAT}});
    GlesMesh* narrow = mesh("narrow", {{"POSITION", R32G32B32_FLOAT}});
    ASSERT_TRUE(wide->load());
    ASSERT_TRUE(narrow->load());
    GlesShader* three = shader({"POSITION", "NORMAL", "TEXCOORD"});
    GlesShader* one = shader({"POSITION"});
    const std::string disable0 = RecordingGl::text("glDisableVertexAttribArray", 0);
    const std::string disable1 = RecordingGl::text("glDisableVertexAttribArray", 1);
    const std::string disable2 = RecordingGl::text("glDisableVertexAttribArray", 2);
    auto disables = [](const std::vector<std::string>& calls) {
        std::vector<std::string> found;
        for (const std::string& call : calls)
            if (call.rfind("glDisableVertexAttribArray", 0) == 0)
                found.push_back(call);
        return found;
    };

    // A fresh context has every location disabled: the first binding disables nothing.
    EXPECT_TRUE(disables(bind(wide, three)).empty());
    // The narrow binding feeds location 0 only; 1 and 2 would still read the wide mesh's buffer.
    EXPECT_EQ(disables(bind(narrow, one)), (std::vector<std::string>{disable1, disable2}));
    // Already off: not disabled again.
    EXPECT_TRUE(disables(bind(wide, one)).empty());
    // A program whose input the mesh lacks leaves that location unfed, so it is disabled too.
    EXPECT_TRUE(disables(bind(wide, three)).empty());
    EXPECT_EQ(disables(bind(narrow, three)), (std::vector<std::string>{disable1, disable2}));
    // An unloaded mesh feeds nothing.
    EXPECT_EQ(disables(bind(mesh("unloaded", {{"POSITION", R32G32B32_FLOAT}}), one)), (std::vector<std::string>{disable0}));
}

TEST_F(GlesVertexInputs, EveryMeshAndShaderPairHasItsEntryAndBindsAgainWhenItComesBack)
{
    GlesMesh* first = mesh("first", {{"POSITION", R32G32B32_FLOAT}});
    GlesMesh* second = mesh("second", {{"POSITION", R32G32B32_FLOAT}});
    ASSERT_TRUE(first->load());
    ASSERT_TRUE(second->load());
    GlesShader* with = shader({"POSITION"});
    EXPECT_FALSE(bind(first, with).empty());
    EXPECT_FALSE(bind(second, with).empty());
    EXPECT_FALSE(bind(first, with).empty());
    EXPECT_EQ(GlesVaoManager::getInstanceRef().getBindingCount(), 2u);

    // A new frame takes nothing as bound.
    GlesVaoManager::getInstanceRef().forgetBound();
    rec.calls.clear();
    GlesVaoManager::getInstanceRef().bindCurrent();
    EXPECT_FALSE(rec.calls.empty());
}

TEST(GlesVaoKeys, TheHashMixesTheMeshPointerWithTheFnvHashOfTheShaderPointer)
{
    struct Case
    {
        uintptr_t mesh;
        uintptr_t shader;
    };
    const Case cases[] = {{0, 0}, {0x1000, 0x2000}, {0x7ffd12345678, 0x55aa00ff0011}};
    for (const Case& c : cases)
    {
        uint64_t h = 14695981039346656037ull;
        for (int i = 0; i < 8; ++i)
        {
            h ^= (uint64_t(c.shader) >> (8 * i)) & 0xff;
            h *= 1099511628211ull;
        }
        const uint64_t m = c.mesh;
        const uint64_t expected = m ^ (h + (m << 6) + (m >> 2) + 2654435769ull);
        const GlesVaoManager::VaoKey key{reinterpret_cast<const Mesh*>(c.mesh), reinterpret_cast<const Shader*>(c.shader)};
        EXPECT_EQ(GlesVaoManager::VaoKeyHash()(key), static_cast<size_t>(expected)) << c.mesh;
    }
}
