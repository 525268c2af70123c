// The OpenGL back-end on a real WGL context (under Wine: Mesa llvmpipe).

#include "../../tests/GlesTextureRefusal.h"

#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>
#include <QuenvarGraphics/gles/GlesBuffer.h>
#include <QuenvarGraphics/gles/GlesConstantBuffer.h>
#include <QuenvarGraphics/gles/GlesMesh.h>
#include <QuenvarGraphics/gles/GlesShader.h>
#include <QuenvarGraphics/gles/GlesErrorChecker.h>
#include <QuenvarGraphics/gles/GlesProgram.h>
#include <QuenvarGraphics/gles/GlesSampler.h>
#include <QuenvarGraphics/gles/GlesTexture.h>
#include <QuenvarGraphics/gles/GlesVersion.h>

#include <testSupport/EngineText.h>
#include <testSupport/GraphicsLogCapture.h>
#include <testSupport/TemporaryWorkingFolder.h>
#include <testSupport/glesGraphics/WglTestContext.h>

#include <QuenvarImages/CompositeEncoder.h>
#include <QuenvarResources/ResourceManager.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace qvGraphics;
using namespace qvGraphics::gles;
using qvTestSupport::textOf;

namespace
{
    // Gives each test a WGL context of its own, held as a member, so GL objects and recorded
    // errors do not carry over from one test to the next through the fixture.
    class GlesOnWgl : public ::testing::Test
    {
    protected:
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test calls GL
        // without a context.
        void SetUp() override { ASSERT_TRUE(context.ready()); }

        qvTestSupport::WglTestContext context;
    };

    constexpr GLenum GL_SAMPLER_BINDING = 0x8919;


    // What the driver holds in a buffer object, read through its own target.
    std::vector<unsigned char> gpuBytes(GLenum target, GLuint name, size_t size)
    {
        // The filler makes a failed read visible: glGetBufferSubData writes nothing on error, and
        // the 0xEE bytes then differ from the expected data. The helper replaces whatever was
        // bound to the target and leaves nothing bound there.
        std::vector<unsigned char> bytes(size, 0xEE);
        gl().glBindBuffer(target, name);
        gl().glGetBufferSubData(target, 0, static_cast<GLsizeiptr>(size), bytes.data());
        gl().glBindBuffer(target, 0);
        return bytes;
    }

    // The buffer number says which of the mesh's vertex buffers feeds the attribute. The members
    // not set here keep their defaults.
    MeshInputLayoutAttribute meshAttribute(const char* name, FORMAT format, uint32_t buffer)
    {
        MeshInputLayoutAttribute attribute;
        attribute._name = name;
        attribute._format = format;
        attribute._bufferIndex = buffer;
        return attribute;
    }

    // The qv names are not GLSL and need the cross-compiler defines to compile. The matrix is the
    // identity, so the position passes through unchanged. There is no version line, because the
    // prelude has to come first.
    const char* const DIALECT_VERTEX =
        "layout(location = 0) in qvFloat4 POSITION;\n"
        "void main() { gl_Position = qvMul(POSITION, qvFloat4x4(1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0,"
        " 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0)); }\n";
    // The s handed to qvSampleLevel is declared nowhere in this source, so it too depends on the
    // dialect's defines.
    const char* const DIALECT_PIXEL =
        "qvTexture2dDecl(inputTex, 0);\n"
        "out qvFloat4 OUT_COLOR;\n"
        "void main() { OUT_COLOR = qvSaturate(qvSampleLevel(inputTex, s, qvFloat2(0.5, 0.5), 0.0)); }\n";
}

TEST_F(GlesOnWgl, EveryEntryPointResolvesAndTheVersionIsAtLeastThreeThree)
{
    const GlFunctions& table = gl();
// The entry point list applies this macro to each of its items, so a function added to the list is
// tested without a change here. The return type and parameters are not needed, and the name is
// printed when the pointer is null.
#define QV_GL_CHECK_ENTRY(ret, name, params) EXPECT_NE(reinterpret_cast<void*>(table.name), nullptr) << #name;
    QV_GL_ENTRY_POINTS(QV_GL_CHECK_ENTRY)
#undef QV_GL_CHECK_ENTRY
    qvTestSupport::GraphicsLogCapture log;
    // The comparison relies on the version enumerators rising with the version. The log capture is
    // created just before, so the single entry expected below is the one this call writes.
    EXPECT_GE(detectGlVersion(), GL_VERSION_3_3);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].message.rfind("Found version GL ", 0), 0u);
}

TEST_F(GlesOnWgl, ErrorCheckerReportsARealError)
{
    // Errors recorded earlier are drained first, otherwise the checker could report one of those
    // instead of the one provoked below.
    while (gl().glGetError() != GL_NO_ERROR)
    {
    }
    qvTestSupport::GraphicsLogCapture log;
    // No capability has this value, so GL ignores the call and records GL_INVALID_ENUM.
    gl().glEnable(0x1234);
    EXPECT_FALSE(GlesErrorChecker::checkErrors("Deleting buffer - 1"));
    EXPECT_EQ(log.lastMessage(), "Error while doing a GL operation (Deleting buffer - 1) : GL_INVALID_ENUM");
    // Reporting an error also consumes it, so a second check with nothing in between succeeds.
    EXPECT_TRUE(GlesErrorChecker::checkErrors("Deleting buffer - 1"));
}

TEST_F(GlesOnWgl, DialectProgramCompilesOnlyWithTheCrossCompilerSwitch)
{
    qvTestSupport::GraphicsLogCapture log;
    GlesProgram program;
    program.setResourceName("dialect");
    ProgramSourcesHolder holder;
    holder.setVertexMemory(DIALECT_VERTEX);
    holder.setPixelMemory(DIALECT_PIXEL);
    program.setFromMemory(holder);

    program.setActivateCrossCompilerDefines(true);
    ASSERT_TRUE(program.load()) << textOf(program.getLastCompilationResult().getErrorMessage());
    EXPECT_NE(program.getGlName(), 0u);
    ASSERT_EQ(program.getInputSemantics().getSize(), 1u);
    EXPECT_EQ(program.getInputSemantics()[0]._semanticName, "POSITION");
    // The location comes from the layout qualifier in the vertex source and stands at the same
    // index as its input semantic.
    EXPECT_EQ(program.getAttributeLocations(), std::vector<GLint>{0});
    // Kept for the comparison at the end, after the failed load of the same program.
    const GLuint linked = program.getGlName();

    // The sources stay the same and nothing but the switch changes, so the failure has to come
    // from the missing defines.
    program.setActivateCrossCompilerDefines(false);
    EXPECT_FALSE(program.load());
    const std::string message = textOf(program.getLastCompilationResult().getErrorMessage());
    EXPECT_EQ(message.rfind("Error while trying to load program 'dialect' in vertex compilation stage :", 0), 0u)
        << message;
    // Mesa's line numbers count the prelude: line 11 is the source's first line, where qvFloat4 is unknown.
    EXPECT_EQ(
        message,
        "Error while trying to load program 'dialect' in vertex compilation stage :0:11(35): error: syntax error, "
        "unexpected NEW_IDENTIFIER, expecting '{'\n");
    // A failure is logged as three entries in a row: a heading, the stage and the full message.
    // Without this check, subtracting 3 from a smaller unsigned size would wrap round to a huge
    // index.
    ASSERT_GE(log.entries.size(), 3u);
    EXPECT_EQ(log.entries[log.entries.size() - 3].message,
              "Shader program failure. Error from the shader compilation try :");
    EXPECT_EQ(log.entries[log.entries.size() - 2].message, "In vertex stage :");
    EXPECT_EQ(log.entries.back().message, message);
    // The failed recompilation left the linked program in place.
    EXPECT_EQ(program.getGlName(), linked);
}

TEST_F(GlesOnWgl, ProgramFromStageFilesLinksOnTheDriver)
{
    // The files are written below a temporary working folder, so the relative name given to
    // setFromFiles leads to them. The program is given the folder alone, and the stages are found
    // by their file names.
    qvTestSupport::TemporaryWorkingFolder folder("qvGlesWineProgram");
    folder.write("dialect/vertexShader.glsl", DIALECT_VERTEX);
    folder.write("dialect/pixelShader.glsl", DIALECT_PIXEL);
    GlesProgram program;
    program.setResourceName("filed");
    program.setActivateCrossCompilerDefines(true);
    program.setFromFiles("dialect");
    ASSERT_TRUE(program.load()) << textOf(program.getLastCompilationResult().getErrorMessage());
    EXPECT_EQ(program.getLoadState(), LOADED);
    // The text kept in memory equals the file exactly, so neither the prelude nor the defines are
    // mixed into the stored source.
    EXPECT_EQ(textOf(program.getMemory()->getPixelMemory()), DIALECT_PIXEL);
    // The driver holds a linked program with the file's one input.
    GLint linked = 0;
    // One active attribute is expected because the vertex stage reads POSITION and no built-in
    // input; gl_Position is an output and does not count.
    GLint attributes = 0;
    gl().glGetProgramiv(program.getGlName(), GL_LINK_STATUS, &linked);
    gl().glGetProgramiv(program.getGlName(), GL_ACTIVE_ATTRIBUTES, &attributes);
    EXPECT_EQ(linked, GL_TRUE);
    EXPECT_EQ(attributes, 1);
    ASSERT_EQ(program.getInputSemantics().getSize(), 1u);
    EXPECT_EQ(program.getInputSemantics()[0]._semanticName, "POSITION");
    EXPECT_EQ(program.getAttributeLocations(), std::vector<GLint>{0});
    EXPECT_EQ(gl().glGetAttribLocation(program.getGlName(), "POSITION"), 0);
}

TEST_F(GlesOnWgl, PreludeRulesOnTheRealCompiler)
{
    struct Case
    {
        const char* vertex;
        bool compiles;
    };
    // GLSL wants its version line before all other code, so a source that brings its own fails
    // behind the prelude. Plain mat4 is valid GLSL but is refused here, while mat2 remains usable.
    // The last source needs QV_GLSL from the prelude and LIGHTS from the macro list, which makes
    // its position vec4(4).
    const Case cases[] = {
        {"void main() { gl_Position = vec4(0.0); }\n", true},
        {"#version 330\nvoid main() { gl_Position = vec4(0.0); }\n", false},
        {"void main() { mat4 m = mat4(1.0); gl_Position = m[0]; }\n", false},
        {"void main() { mat2 m = mat2(1.0, 2.0, 3.0, 4.0); gl_Position = vec4(m[0], m[1]); }\n", true},
        {"#ifndef QV_GLSL\n#error no QV_GLSL\n#endif\nvoid main() { gl_Position = vec4(LIGHTS); }\n", true},
    };
    // The macro list is passed with each source, but just the last one uses LIGHTS.
    ProgramSourcesHolder holder;
    holder.addDefineMacroVertex("LIGHTS", "4");
    const ProgramSourcesHolder::MacroList& defines = holder.getDefineMacrosVertex();
    for (const Case& c : cases)
    {
        // GL silently ignores the deletion of shader 0, so the clean-up below also works after a
        // compilation that left no shader object.
        GLuint shader = 0;
        EXPECT_EQ(compileGlslStage(c.vertex, defines, GL_VERTEX_SHADER, shader, false), c.compiles) << c.vertex;
        gl().glDeleteShader(shader);
    }
}

TEST_F(GlesOnWgl, SamplerParametersReachTheSamplerObject)
{
    GlesSampler sampler;
    sampler.setFilter(FILTER_COMPARISON_MIN_MAG_MIP_LINEAR);
    sampler.setComparisonFunc(COMPARISON_LESS_EQUAL);
    ASSERT_TRUE(sampler.load());
    ASSERT_NE(sampler.getGlName(), 0u);
    // Binding a name that glGenSamplers did not produce is an error and leaves the binding
    // unchanged, so reading the name back proves that a sampler object exists. The query applies
    // to the active texture unit, which is unit 0 in a fresh context.
    gl().glBindSampler(0, sampler.getGlName());
    GLint bound = 0;
    gl().glGetIntegerv(GL_SAMPLER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), sampler.getGlName());
    gl().glBindSampler(0, 0);
    EXPECT_TRUE(GlesErrorChecker::checkErrors("sampler"));
}

TEST_F(GlesOnWgl, OddSizedR8TextureUploadsAndReadsBackExactly)
{
    // Rows of 3 bytes are not a multiple of 4, GL's default row alignment for uploads and
    // read-backs. With that default the second row would be taken from byte 4, the value 50,
    // instead of byte 3, the value 40. The nine different values make such a shift visible.
    unsigned char texels[9] = {1, 2, 3, 40, 50, 60, 200, 201, 255};
    GlesTexture texture;
    texture.setWidth(3);
    texture.setHeight(3);
    texture.setMips(1);
    texture.setTextureFormat(R8_UNORM);
    texture.setGammaCorrected(false);
    // The row pitch is 3 bytes and the whole slice 9, so the data is tightly packed.
    texture.addCpuDataSliceCopy(qvMemory::BufferView<unsigned char>(texels, 9), 0, 3, 9);
    ASSERT_TRUE(texture.load());
    ASSERT_NE(texture.getGlName(), 0u);

    const MapResult mapped = texture.map(MapRequestDescriptor(MAP_READ, 0, 0));
    ASSERT_NE(mapped._data, nullptr);
    EXPECT_EQ(mapped._rowPitch, 3u);
    EXPECT_EQ(mapped._depthPitch, 9u);
    // The bytes are copied into a vector and compared before unmap ends the mapping.
    EXPECT_EQ(std::vector<unsigned char>(mapped._data, mapped._data + 9),
              std::vector<unsigned char>(texels, texels + 9));
    texture.unmap(UnmapRequestDescriptor());
    EXPECT_TRUE(GlesErrorChecker::checkErrors("R8 read-back"));
}

TEST_F(GlesOnWgl, SizesBeyondTheDriversLimitOrZeroAreRefusedWithALineAndMakeNoTexture)
{
    // The limit differs from driver to driver, so it is asked for and the cases are built around
    // it.
    GLint largest = 0;
    gl().glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    ASSERT_GT(largest, 0);
    const unsigned int limit = static_cast<unsigned int>(largest);
    struct Case
    {
        unsigned int width, height;
    };
    // The first case is one texel too wide. The cases with 100000 hold as long as the driver's
    // limit lies below that. The last height is -32 when read as a signed 32-bit size, so it must
    // be refused as unsigned, before it is converted for GL.
    const Case cases[] = {{limit + 1, 32}, {32, 100000}, {100000, 100000}, {0, 32}, {32, 0xFFFFFFE0u}};
    qvTestSupport::GraphicsLogCapture log;
    for (const Case& c : cases)
        expectTargetRefused(c.width, c.height, false, limit, log);
    // The refusals leave no GL error behind, so they are not merely the driver's complaint passed
    // on.
    EXPECT_TRUE(GlesErrorChecker::checkErrors("refused sizes"));

    // The limit itself is allowed. A height of 1 keeps the texture small: with a limit of 16384 it
    // takes 65536 bytes.
    GlesTexture largestTexture;
    largestTexture.setResourceName("largest");
    largestTexture.setWidth(limit);
    largestTexture.setHeight(1);
    largestTexture.setMips(1);
    EXPECT_TRUE(largestTexture.load()) << log.lastMessage();
    ASSERT_NE(largestTexture.getGlName(), 0u);
    // The driver holds a row as long as its limit.
    const MapResult mapped = largestTexture.map(MapRequestDescriptor(MAP_READ, 0, 0));
    ASSERT_NE(mapped._data, nullptr);
    // No format was set, and the default one takes four bytes per texel.
    EXPECT_EQ(mapped._rowPitch, limit * 4u);
    largestTexture.unmap(UnmapRequestDescriptor());
    EXPECT_TRUE(GlesErrorChecker::checkErrors("largest size"));
}

TEST_F(GlesOnWgl, WrittenArrayLayerGoesBackAndTheOthersKeepTheirTexels)
{
    GlesTexture texture;
    texture.setWidth(4);
    texture.setHeight(4);
    texture.setDepthOrArraySize(3);
    texture.setMips(1);
    texture.setGammaCorrected(false);
    // A layer is 4 * 4 texels of 4 bytes, so 64 bytes, and the three layers take 192. Dividing the
    // byte index by 64 fills layer 0 with 1, layer 1 with 2 and layer 2 with 3.
    std::vector<unsigned char> layers(4 * 4 * 4 * 3);
    for (size_t i = 0; i < layers.size(); ++i)
        layers[i] = static_cast<unsigned char>(i / 64 + 1);
    // The three calls pass the same numbers after the data, so the order of the calls decides
    // which layer a slice becomes.
    for (unsigned int layer = 0; layer < 3; ++layer)
        texture.addCpuDataSliceCopy(qvMemory::BufferView<unsigned char>(layers.data() + layer * 64, 64), 0, 16, 64);
    ASSERT_TRUE(texture.load());

    // The mapping starts at layer 1 and its depth pitch is the size of one layer, so memset
    // changes these 64 bytes. The unmap is what sends them to the driver.
    MapResult mapped = texture.map(MapRequestDescriptor(MAP_WRITE, 1, 0));
    ASSERT_NE(mapped._data, nullptr);
    std::memset(mapped._data, 9, mapped._depthPitch);
    texture.unmap(UnmapRequestDescriptor());

    // Mapped from layer 0, the layers follow each other in memory: byte 64 starts layer 1 and byte
    // 191 ends layer 2. Layer 1 now holds 9 in place of 2, while its neighbours keep 1 and 3.
    mapped = texture.map(MapRequestDescriptor(MAP_READ, 0, 0));
    ASSERT_NE(mapped._data, nullptr);
    EXPECT_EQ(mapped._data[0], 1);
    EXPECT_EQ(mapped._data[64], 9);
    EXPECT_EQ(mapped._data[128 + 63], 3);
    texture.unmap(UnmapRequestDescriptor());

    // The cube faces are separate targets: a face read back is the face that was given.
    GlesTexture cube;
    cube.setWidth(4);
    cube.setHeight(4);
    cube.prepareAsCubemap();
    cube.setMips(1);
    cube.setGammaCorrected(false);
    // Six faces of 64 bytes are filled with 10 to 15, one value for each face.
    std::vector<unsigned char> faces(64 * 6);
    for (size_t i = 0; i < faces.size(); ++i)
        faces[i] = static_cast<unsigned char>(10 + i / 64);
    for (unsigned int face = 0; face < 6; ++face)
        cube.addCpuDataSliceCopy(qvMemory::BufferView<unsigned char>(faces.data() + face * 64, 64), 0, 16, 64);
    ASSERT_TRUE(cube.load());
    // Slice 2 is mapped directly, so the data begins with that face. Its first and last bytes must
    // both be 10 + 2 = 12; a neighbouring face would give 11 or 13.
    mapped = cube.map(MapRequestDescriptor(MAP_READ, 2, 0));
    ASSERT_NE(mapped._data, nullptr);
    EXPECT_EQ(mapped._data[0], 12);
    EXPECT_EQ(mapped._data[63], 12);
    cube.unmap(UnmapRequestDescriptor());
    EXPECT_TRUE(GlesErrorChecker::checkErrors("array and cube read-back"));
}

TEST_F(GlesOnWgl, BufferDataReadsBackByteForByteAndWritesGoBack)
{
    std::vector<unsigned char> vertices(36);
    // The values run from 1 to 35 * 7 + 1 = 246 without wrapping, so all 36 differ and a swapped
    // or shifted byte is noticed.
    for (size_t i = 0; i < vertices.size(); ++i)
        vertices[i] = static_cast<unsigned char>(i * 7 + 1);
    GlesBuffer buffer;
    buffer.setBindFlags(BIND_VERTEX_BUFFER);
    buffer.setElementByteSize(12);
    buffer.setElementCount(3);
    buffer.setCpuData(qvMemory::BufferView<unsigned char>(vertices.data(), vertices.size()));
    ASSERT_TRUE(buffer.load());

    // Mapping for both reading and writing has to deliver the present contents first, and the
    // unmap has to write the changed byte back.
    MapResult mapped = buffer.map(MapRequestDescriptor(MAP_READ_WRITE, 0));
    ASSERT_NE(mapped._data, nullptr);
    EXPECT_EQ(std::vector<unsigned char>(mapped._data, mapped._data + 36), vertices);
    mapped._data[0] = 200;
    buffer.unmap(UnmapRequestDescriptor());

    // A second mapping shows what was really stored. Byte 0 has gone from 1 to 200, and the last
    // byte must still be 246, since writing back must not disturb the rest.
    mapped = buffer.map(MapRequestDescriptor(MAP_READ, 0));
    ASSERT_NE(mapped._data, nullptr);
    EXPECT_EQ(mapped._data[0], 200);
    EXPECT_EQ(mapped._data[35], vertices[35]);
    buffer.unmap(UnmapRequestDescriptor());
    EXPECT_TRUE(GlesErrorChecker::checkErrors("buffer read-back"));
}

TEST_F(GlesOnWgl, GlOneOneEntriesComeFromTheSystemLibraryAndLaterOnesFromWgl)
{
    // On Windows this library exports the GL 1.1 functions, and wglGetProcAddress does not supply
    // those, so the function table needs both sources. GetModuleHandleA adds no reference, so
    // there is nothing to release.
    HMODULE system = GetModuleHandleA("opengl32.dll");
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(gl().glClear), reinterpret_cast<void*>(GetProcAddress(system, "glClear")));
    EXPECT_EQ(reinterpret_cast<void*>(gl().glPixelStorei),
              reinterpret_cast<void*>(GetProcAddress(system, "glPixelStorei")));
    // Framebuffer functions are newer than GL 1.1 and come through WGL. The address belongs to the
    // current context, so both lookups have to be made with the same one.
    EXPECT_EQ(reinterpret_cast<void*>(gl().glGenFramebuffers),
              reinterpret_cast<void*>(wglGetProcAddress("glGenFramebuffers")));
}

TEST_F(GlesOnWgl, MeshVertexAndIndexDataReadBackFromTheirBufferObjectsByteForByte)
{
    // Four vertices with 12 bytes of position and 8 bytes of texture coordinate each. The patterns
    // run from 3 up to 238 and from 200 down to 169, so bytes that change places show up.
    std::vector<unsigned char> positions(4 * 12);
    std::vector<unsigned char> uvs(4 * 8);
    for (size_t i = 0; i < positions.size(); ++i)
        positions[i] = static_cast<unsigned char>(i * 5 + 3);
    for (size_t i = 0; i < uvs.size(); ++i)
        uvs[i] = static_cast<unsigned char>(200 - i);
    // Two triangles that share the edge between vertices 1 and 2, stored in 12 bytes.
    uint16_t indices[6] = {0, 1, 2, 2, 1, 3};

    GlesMesh mesh;
    mesh.setResourceName("quad");
    MeshInputLayout layout;
    layout.addAttribute(meshAttribute("POSITION", R32G32B32_FLOAT, 0));
    layout.addAttribute(meshAttribute("TEXCOORD", R32G32_FLOAT, 1));
    mesh.setInputLayout(layout);
    // The positions are a byte pattern and not real coordinates, so bounds computed from them
    // would mean nothing.
    mesh.setAutoComputeBounds(false);
    // The order in which the buffers are added gives them their numbers, which must match those in
    // the layout: 0 for positions, 1 for texture coordinates.
    mesh.addVertexBuffer(qvMemory::BufferView<unsigned char>(positions.data(), positions.size()), 0);
    mesh.addVertexBuffer(qvMemory::BufferView<unsigned char>(uvs.data(), uvs.size()), 0);
    mesh.setVertexCount(4);
    mesh.setIndexFormat(qvGraphics::UINT16);
    mesh.setIndexBuffer(qvMemory::BufferView<unsigned char>(reinterpret_cast<unsigned char*>(indices), sizeof indices));
    mesh.setIndexCount(6);
    ASSERT_TRUE(mesh.load());
    ASSERT_EQ(mesh.getVertexBufferObjectCount(), 2u);

    EXPECT_EQ(gpuBytes(GL_ARRAY_BUFFER, mesh.getVertexBufferObject(0)->getGlName(), positions.size()), positions);
    EXPECT_EQ(gpuBytes(GL_ARRAY_BUFFER, mesh.getVertexBufferObject(1)->getGlName(), uvs.size()), uvs);
    EXPECT_EQ(gpuBytes(GL_ELEMENT_ARRAY_BUFFER, mesh.getIndexBufferObject().getGlName(), sizeof indices),
              std::vector<unsigned char>(reinterpret_cast<const unsigned char*>(indices),
                                         reinterpret_cast<const unsigned char*>(indices) + sizeof indices));
    EXPECT_TRUE(GlesErrorChecker::checkErrors("mesh read-back"));
    // The check after the unload covers the deletion of the buffer objects, which needs the GL
    // context to be still current.
    mesh.unload();
    EXPECT_EQ(mesh.getLoadState(), UNLOADED);
    EXPECT_TRUE(GlesErrorChecker::checkErrors("mesh unload"));
}

// The store begun before the bytes exist, mapped while another thread could generate them, holds them once
// the buffer is added, and the mesh's earlier buffers are untouched.
TEST_F(GlesOnWgl, AStoreBegunBeforeItsBytesReadsBackTheAddedBufferByteForByte)
{
    std::vector<unsigned char> positions(1000 * 12);
    for (size_t i = 0; i < positions.size(); ++i)
        positions[i] = static_cast<unsigned char>(i * 3 + 1);
    GlesMesh mesh;
    mesh.setResourceName("grid");
    MeshInputLayout layout;
    layout.addAttribute(meshAttribute("POSITION", R32G32B32_FLOAT, 0));
    mesh.setInputLayout(layout);
    mesh.setAutoComputeBounds(false);
    mesh.addVertexBuffer(qvMemory::BufferView<unsigned char>(positions.data(), positions.size()), 0);
    mesh.setVertexCount(1000);
    ASSERT_TRUE(mesh.load());

    // The mesh is already loaded at this point. The store is requested by total size and stride,
    // 24000 bytes at 24 per vertex, without any data.
    std::unique_ptr<AddedVertexBufferUpload> upload = mesh.beginLoadedVertexBuffer(1000 * 24, 24);
    ASSERT_NE(upload, nullptr);
    EXPECT_TRUE(GlesErrorChecker::checkErrors("store begun"));
    std::vector<unsigned char> generated(1000 * 24);
    // The subtraction wraps in unsigned arithmetic and the cast keeps the low 8 bits, so the
    // pattern runs on past zero: i = 37 gives 255 - 259 = -4, stored as 252.
    for (size_t i = 0; i < generated.size(); ++i)
        generated[i] = static_cast<unsigned char>(255 - i * 7);
    // The layout passed on is the complete one, with POSITION still on buffer 0 and NORMAL added
    // on buffer 1. NORMAL uses 12 of the 24 bytes in the stride; the others have no attribute but
    // must arrive as well.
    layout.addAttribute(meshAttribute("NORMAL", R32G32B32_FLOAT, 1));
    // The move hands the begun store over to the mesh, so upload must not be used after this call.
    ASSERT_TRUE(mesh.addLoadedVertexBuffer(qvMemory::Buffer(generated.data(), generated.size()), 24, layout,
                                           std::move(upload)));
    EXPECT_TRUE(GlesErrorChecker::checkErrors("store adopted"));
    ASSERT_EQ(mesh.getVertexBufferObjectCount(), 2u);
    EXPECT_EQ(mesh.getVertexBufferObject(1)->getUsage(), USAGE_DEFAULT);
    EXPECT_EQ(gpuBytes(GL_ARRAY_BUFFER, mesh.getVertexBufferObject(1)->getGlName(), generated.size()), generated);
    EXPECT_EQ(gpuBytes(GL_ARRAY_BUFFER, mesh.getVertexBufferObject(0)->getGlName(), positions.size()), positions);
}

TEST_F(GlesOnWgl, ConstantBufferBytesReachTheUniformBufferWithTheMatrixInColumns)
{
    GlesShader shader;
    ConstantBuffer* buffer = shader.addConstantBuffer(0, 0);
    // Three vectors of 16 bytes fill the first 48 bytes, so the matrix begins at byte 48 and the
    // block ends at 48 + 64 = 112.
    for (int i = 0; i < 3; ++i)
        buffer->addPassMemorySlot()->setFromVector(qvMaths::Vector(float(i), 0.5f, -1.f, 8.f));
    qvMaths::Matrix matrix;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            matrix.m[row][column] = static_cast<float>(row * 4 + column);
    buffer->addPassMemorySlot()->setFromMatrix(matrix);
    GlesCommandList commands;
    // This call uploads the bytes at once and adds one command to the list. The contents are
    // therefore checked before anything is executed.
    shader.feedPassData(commands);
    const GlesConstantBuffer& uniforms = *static_cast<GlesConstantBuffer*>(buffer);
    ASSERT_NE(uniforms.getGpuBuffer().getGlName(), 0u);
    const std::vector<unsigned char> held = gpuBytes(GL_UNIFORM_BUFFER, uniforms.getGpuBuffer().getGlName(), 112);
    EXPECT_EQ(held, uniforms.getCpuBlock());
    float column[4];
    // The first four floats of the matrix must be its first column: 0, 4, 8, 12. Stored by rows
    // they would be 0, 1, 2, 3, so the checks for 4 and 12 tell the two orders apart.
    std::memcpy(column, held.data() + 48, sizeof column);
    EXPECT_EQ(column[1], 4.f);
    EXPECT_EQ(column[3], 12.f);

    ASSERT_EQ(commands.size(), 1u);
    // The read-back helper left no uniform buffer bound, so the binding found below is the work of
    // this command.
    commands[0]->execute();
    GLint bound = 0;
    gl().glGetIntegerv(GL_UNIFORM_BUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), uniforms.getGpuBuffer().getGlName());
    EXPECT_TRUE(GlesErrorChecker::checkErrors("uniform buffer"));
}

TEST_F(GlesOnWgl, TexturesLoadedFromBmpDdsAndJpegFilesHoldTheDecodedTexels)
{
    // Each file's texels as the image decoder gives them (rows packed), against what the driver stores.
    const struct
    {
        const char* folder;
        const char* file;
        int tolerance;
    } files[] = {
        {QV_TEST_SOURCE_DIR "/../dx11/tests/fixtures/", "gradient_8x8.bmp", 0},
        {QV_TEST_SOURCE_DIR "/../dx11/tests/fixtures/", "gradient_8x8.dds", 0},
        // The decoder's own output may differ from the stored bytes by its rounding only.
        {QV_TEST_SOURCE_DIR "/fixtures/", "albedo.jpg", 1},
    };
    qvResources::ResourceManager& resources = qvResources::ResourceManager::getInstanceRef();
    const qvMemory::String previous(resources.getWorkingPathAbsolute());
    for (const auto& f : files)
    {
        const qvMemory::Buffer bytes = resources.loadFileIntoMemory((std::string(f.folder) + f.file).c_str(), false);
        ASSERT_FALSE(bytes.empty()) << f.file;
        const qvImages::Image decoded = qvImages::CompositeEncoder::decode(
            qvMemory::BufferView<unsigned char>(bytes.getData(), bytes.getSize()), qvImages::AlignmentDescriptor{1, 1, 2, true, true});
        ASSERT_NE(decoded.getFormat(), 0u) << f.file;

        // The texture is given a bare file name, so the working path has to point to that file's
        // folder while it loads.
        resources.setWorkingPathAbsolute(f.folder);
        GlesTexture texture;
        texture.setResourcePath(f.file);
        // One level, no generated mips and no gamma correction, so the stored bytes can be
        // compared directly with the decoded ones.
        texture.setMips(1);
        texture.setGenerateMips(false);
        texture.setGammaCorrected(false);
        ASSERT_TRUE(texture.load()) << f.file;
        resources.setWorkingPathAbsolute(previous);
        ASSERT_NE(texture.getGlName(), 0u) << f.file;
        EXPECT_EQ(texture.getWidth(), decoded.getWidth(0)) << f.file;
        EXPECT_EQ(texture.getHeight(), decoded.getHeight(0)) << f.file;

        const MapResult mapped = texture.map(MapRequestDescriptor(MAP_READ, 0, 0));
        ASSERT_NE(mapped._data, nullptr) << f.file;
        // The decoded rows are packed, while the mapped rows have a pitch of their own, so each
        // side is indexed with its own row length.
        const unsigned int rowBytes = decoded.getRowByteSize(0);
        // The largest difference is collected and judged once for the file, which avoids a
        // separate failure for each byte.
        unsigned int worst = 0;
        for (unsigned int row = 0; row < decoded.getHeight(0); ++row)
            for (unsigned int i = 0; i < rowBytes; ++i)
            {
                // Held as int so that the difference may go below zero before std::abs: 3 stored
                // against 5 expected counts as 2.
                const int stored = mapped._data[row * mapped._rowPitch + i];
                const int expected = decoded.getDataPtr()[row * rowBytes + i];
                worst = std::max(worst, static_cast<unsigned int>(std::abs(stored - expected)));
            }
        texture.unmap(UnmapRequestDescriptor());
        EXPECT_LE(worst, static_cast<unsigned int>(f.tolerance)) << f.file;
        EXPECT_TRUE(GlesErrorChecker::checkErrors("texture from file")) << f.file;
    }
}
