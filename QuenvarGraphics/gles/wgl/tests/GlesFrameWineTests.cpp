// Whole frames on the OpenGL back-end: the main system's compositor chain drawing a scene into texture,
// window and cube-face targets, read back from the driver.

#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarGraphics/scene/CameraManager.h>
#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/composition/CompositorNode.h>
#include <QuenvarGraphics/composition/MonoMaterialPass.h>
#include <QuenvarGraphics/composition/PostProcessPass.h>
#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/resources/MapDescriptors.h>
#include <QuenvarGraphics/resources/ShaderCustomSlots.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/resources/ShaderInstanceMemorySlot.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>
#include <QuenvarGraphics/scene/Entity.h>
#include <QuenvarGraphics/scene/EntityRenderInfo.h>
#include <QuenvarGraphics/resources/Mesh.h>
#include <QuenvarGraphics/resources/MeshInputLayout.h>
#include <QuenvarGraphics/resources/MeshManager.h>
#include <QuenvarGraphics/scene/Node.h>
#include <QuenvarGraphics/scene/NodeManager.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/scene/RenderQueue.h>
#include <QuenvarGraphics/scene/RenderQueueManager.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/composition/TargetOperations.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarGraphics/gles/GlFunctions.h>
#include <QuenvarGraphics/gles/GlesPasses.h>
#include <QuenvarGraphics/gles/GlesTexture.h>
#include <QuenvarGraphics/gles/GlesVaoManager.h>
#include <QuenvarGraphics/gles/wgl/GlesRenderContext.h>
#include <QuenvarMaths/Rectangle.h>
#include <QuenvarWinUi/Controls.h>

#include "GlesRendererFixture.h"

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace qvGraphics;
using namespace qvGraphics::gles;
using qvGlesWineTests::saveArtifact;

namespace
{
    // Channel values on the 0 to 255 scale, held as int so that a difference from a stored byte
    // can go below zero.
    struct Rgba
    {
        int r, g, b, a;
    };

    // One step either way absorbs rounding: 0.5 * 255 is 127.5, which a driver may store as 127 or
    // 128, and both pass against 128.
    constexpr int TOLERANCE = 1;

    // The default clear colour (0.2, 0.4, 0.1) and the built-in position shader's 0.5 grey, as stored in a
    // linear and in an sRGB-encoded target.
    constexpr Rgba LINEAR_CLEAR = {51, 102, 26, 255};
    // 0.5 * 255 = 127.5, rounded up; the clear above is found the same way, with 0.2 giving 51,
    // 0.4 giving 102 and 0.1 giving 25.5, so 26.
    constexpr Rgba LINEAR_GREY = {128, 128, 128, 255};
    // The same clear after the sRGB curve, 1.055 * c^(1/2.4) - 0.055: 0.2 becomes about 0.485,
    // which is 124 of 255.
    constexpr Rgba SRGB_CLEAR = {124, 170, 89, 255};
    // 0.5 becomes about 0.735 on the sRGB curve, which is 188 of 255.
    constexpr Rgba SRGB_GREY = {188, 188, 188, 255};

    // Steps shared by the frame tests. placeTriangle fills a render queue, target makes the
    // textures, renderOnto builds a compositor around the passes under test and hands it to
    // frameWith, and readBack with expectPixel or countOf judges the result. The expected colours
    // are far enough apart that a pixel within tolerance of one cannot pass for another.
    class GlesFrameTest : public qvGlesWineTests::GlesRendererTest
    {
    protected:
        // A triangle in front of the default camera, covering the middle of the picture. Both windings, so
        // that the default culling keeps one of them.
        void placeTriangle(RenderQueue* queue = nullptr)
        {
            Mesh* mesh = MeshManager::getInstanceRef().createOrRetrieve("frameTriangle");
            ASSERT_NE(mesh, nullptr);
            // The mesh is shared by name. Once it is loaded, a further call skips the buffers and
            // only adds another entity that uses it.
            if (mesh->getLoadState() == UNLOADED)
            {
                MeshInputLayout layout;
                MeshInputLayoutAttribute position;
                position._name = "POSITION";
                position._format = R32G32B32_FLOAT;
                layout.addAttribute(position);
                mesh->setInputLayout(layout);
                const float vertices[] = {-1.5f, -1.5f, 0.0f, 1.5f, -1.5f, 0.0f, 0.0f, 1.5f, 0.0f};
                // The vertices are local to this block, so the mesh is given a copy. The cast only
                // drops const for the view's type; 12 is the stride, three floats of 4 bytes.
                mesh->addVertexBufferCopy(qvMemory::BufferView<unsigned char>(
                                              reinterpret_cast<unsigned char*>(const_cast<float*>(vertices)), sizeof(vertices)),
                                          12);
                mesh->setVertexCount(3);
                const uint16_t indices[] = {0, 1, 2, 0, 2, 1};
                mesh->setIndexFormat(qvGraphics::UINT16);
                mesh->setIndexBufferCopy(qvMemory::BufferView<unsigned char>(
                    reinterpret_cast<unsigned char*>(const_cast<uint16_t*>(indices)), sizeof(indices)));
                // Six indices make two triangles over the same three vertices, one for each
                // winding.
                mesh->setIndexCount(6);
                ASSERT_TRUE(mesh->load());
            }
            // Without a queue argument the triangle goes to the default queue, which the tests
            // that set no compositor rely on.
            if (queue == nullptr)
                queue = RenderQueueManager::getInstanceRef().get(RenderQueueManager::DEFAULT_RENDER_QUEUE);
            ASSERT_NE(queue, nullptr);
            Shader* shader = ShaderManager::getInstanceRef().get(ShaderManager::DEFAULT_POSITION_SHADER);
            ASSERT_NE(shader, nullptr);
            Entity* entity = queue->addEntity();
            Node* node = NodeManager::getInstanceRef().create();
            // Moves the mesh, which lies in the z = 0 plane, 5 units along z to bring it in front
            // of the camera.
            node->setPositionRelative(qvMaths::Vector(0.0f, 0.0f, 5.0f));
            entity->setParentNode(node);
            entity->setRenderInfo(EntityRenderInfo(mesh, shader));
        }

        // A program of the two stage texts and a shader over it; the shader feeds the built-ins' pass buffer
        // (view, projection, one vector) and world matrices when `placed`.
        Shader* customShader(const char* name, const char* vertex, const char* pixel, bool placed)
        {
            // The program and the shader go by the same name in two separate managers. A missing
            // program returns null, but a failed load is only recorded as a test failure and the
            // shader is still returned.
            Program* program = ProgramManager::getInstanceRef().createOrRetrieve(name);
            EXPECT_NE(program, nullptr) << name;
            if (program == nullptr)
                return nullptr;
            ProgramSourcesHolder sources;
            sources.setVertexMemory(vertex);
            sources.setPixelMemory(pixel);
            program->setFromMemory(sources);
            EXPECT_TRUE(program->load()) << name;
            Shader* shader = ShaderManager::getInstanceRef().createOrRetrieve(name);
            shader->setProgram(program);
            if (placed)
            {
                // The order in which the slots are added has to match the order of members in the
                // GLSL PassBuffer block: view matrix, projection matrix, then one vec4. Swapping
                // two calls would feed the wrong values without any compile error.
                ConstantBuffer* constants = shader->addConstantBuffer(0, 0);
                constants->addPassMemorySlot()->setAsViewMatrix(nullptr);
                constants->addPassMemorySlot()->setAsProjectionMatrix(nullptr);
                constants->addPassMemorySlot()->setFromVector(qvMaths::Vector(0.0f, 0.0f, 0.0f, 0.0f));
                // Per-instance data, which the vertex stage reads as WORLD_MATRIX, unlike the pass
                // slots above, which hold one value for the whole pass.
                shader->addInstanceMemorySlot()->setAsWorldMatrix();
            }
            EXPECT_TRUE(shader->load()) << name;
            return shader;
        }

        // A 32 x 32 linear colour texture, and a depth texture of that size when asked.
        static Texture* target(const char* name, bool depth)
        {
            // Sets every property before load. A test that needs another format has to unload the
            // texture, change it and load it again, as the id test does.
            Texture* made = TextureManager::getInstanceRef().createOrRetrieve(name);
            made->setTextureFormat(depth ? D24_UNORM_S8_UINT : R8G8B8A8_UNORM);
            made->setWidth(32);
            made->setHeight(32);
            made->setMips(1);
            made->setGenerateMips(false);
            made->setGammaCorrected(false);
            made->setRenderFlag(depth ? DEPTH_RENDER_TARGET : RENDER_TARGET);
            EXPECT_TRUE(made->load()) << name;
            return made;
        }

        // One frame of a compositor of one operation list onto the colour (and depth) texture: a clear to
        // red and whatever `passes` appends.
        void renderOnto(Texture* colour, Texture* depth, const char* name, const std::function<void(TargetOperations&)>& passes)
        {
            // The compositor is looked up by name and a node is added to it in any case, so each
            // call needs a name of its own; a repeated name would run the earlier node as well.
            Compositor* compositor = CompositorManager::getInstanceRef().createOrRetrieve(name);
            ASSERT_NE(compositor, nullptr);
            TargetOperations* operations = compositor->addNode()->addOperations();
            // The first number picks the image of the texture, which is where the cube test passes
            // its face index.
            operations->addColorTarget(TargetDescriptor(colour, 0, 0));
            if (depth != nullptr)
                operations->setDepthTarget(depth);
            // Appended before the callback runs, so the clear comes ahead of whatever passes the
            // test adds.
            ClearTargetsPass* clear = operations->addClearTargetsPass(TargetOperations::APPEND);
            // Red marks the pixels that no pass has drawn; the tests look for it in the corners.
            clear->setClearColor(qvMaths::Vector(1.0f, 0.0f, 0.0f, 1.0f));
            clear->setShouldClearDepth(depth != nullptr);
            // 1.0 is the far plane. A pass drawn behind the scene depends on this value remaining
            // wherever the scene drew nothing.
            clear->setClearDepthValue(1.0f);
            clear->setShouldClearStencil(false);
            // Runs at once, while the list is being built, so a callback may capture the caller's
            // locals by reference.
            passes(*operations);
            frameWith(compositor);
        }

        // One frame of the compositor into a new 32 x 32 off-screen context, without a GL error.
        void frameWith(Compositor* compositor)
        {
            // A frame needs a context to run in, even though the picture lands in the compositor's
            // own target. The size matches the 32 x 32 textures.
            RenderContext* context = RenderContextManager::getInstanceRef().createRenderContext(RenderContextDescriptor(32, 32, true, false));
            ASSERT_NE(context, nullptr);
            context->setCompositor(compositor);
            // GL keeps an error flag until it is read, so leftovers from the setup would otherwise
            // be blamed on the frame.
            drainErrors();
            ASSERT_TRUE(MainSystem::getInstanceRef().frame(context));
            EXPECT_EQ(gl().glGetError(), GL_NO_ERROR);
        }

        // Each glGetError call returns and clears one flag, and several may be waiting, hence the
        // loop. It needs a current GL context.
        static void drainErrors()
        {
            while (gl().glGetError() != GL_NO_ERROR)
            {
            }
        }

        // Bottom-up RGBA rows of one image of the texture.
        static std::vector<unsigned char> readBack(const GlesTexture& texture, GLenum image = GL_TEXTURE_2D)
        {
            // Four bytes a pixel, so each row is a multiple of 4 bytes long and GL's default pack
            // alignment adds no padding.
            std::vector<unsigned char> pixels(texture.getWidth() * texture.getHeight() * 4);
            // The bind target and the image differ for a cube map: the whole cube is bound, then a
            // single face is named in the read below. For a 2D texture the two are the same.
            gl().glBindTexture(texture.getGlTarget(), texture.getGlName());
            // An sRGB texture comes back as its stored, encoded bytes, which is why the tests
            // compare it with SRGB_CLEAR and SRGB_GREY.
            gl().glGetTexImage(image, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            return pixels;
        }

        static void expectPixel(const std::vector<unsigned char>& pixels, unsigned int width, unsigned int x,
                                unsigned int y, const Rgba& expected, const std::string& what)
        {
            // y counts rows from the start of the buffer, the bottom row for GL data. In a 32-wide
            // picture (24, 24) starts at byte (24 * 32 + 24) * 4 = 3168.
            const unsigned char* p = &pixels[(y * width + x) * 4];
            const int channels[4] = {expected.r, expected.g, expected.b, expected.a};
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(p[c], channels[c], TOLERANCE) << what << " at " << x << "," << y << " channel " << c;
        }

        // How many pixels hold the colour.
        static size_t countOf(const std::vector<unsigned char>& pixels, const Rgba& colour)
        {
            // Alpha is left out of the comparison. Each comparison yields 0 or 1, which is added
            // to the count.
            size_t count = 0;
            for (size_t i = 0; i + 3 < pixels.size(); i += 4)
                count += std::abs(pixels[i] - colour.r) <= TOLERANCE && std::abs(pixels[i + 1] - colour.g) <= TOLERANCE &&
                         std::abs(pixels[i + 2] - colour.b) <= TOLERANCE;
            return count;
        }

        // What the window shows, as GDI copies it: bottom-up RGBA rows like GL's.
        static std::vector<unsigned char> windowPixels(HWND window, int width, int height)
        {
            // Reads through the window's device context, so the window has to be visible and
            // uncovered for the copy to hold its own pixels.
            HDC source = GetDC(window);
            HDC memory = CreateCompatibleDC(source);
            BITMAPINFO info = {};
            info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            info.bmiHeader.biWidth = width;
            // A positive height asks GDI for a bottom-up bitmap, whose first row in memory is the
            // lowest one on screen.
            info.bmiHeader.biHeight = height;
            info.bmiHeader.biPlanes = 1;
            // At 32 bits a pixel the rows need no padding, so the loop below can walk the bitmap
            // as one run of bytes.
            info.bmiHeader.biBitCount = 32;
            info.bmiHeader.biCompression = BI_RGB;
            void* bits = nullptr;
            HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
            HGDIOBJ previous = SelectObject(memory, bitmap);
            BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
            // GDI may batch its calls. The flush makes sure the blit has been carried out before
            // the bitmap's memory is read directly.
            GdiFlush();
            std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
            const auto* bgra = static_cast<const unsigned char*>(bits);
            for (size_t i = 0; i < rgba.size(); i += 4)
            {
                // GDI stores blue, green, red and an unused byte, so red and blue change places
                // and alpha is set to opaque.
                rgba[i] = bgra[i + 2];
                rgba[i + 1] = bgra[i + 1];
                rgba[i + 2] = bgra[i];
                rgba[i + 3] = 255;
            }
            // A bitmap cannot be deleted while it is selected into a device context, so the old
            // one goes back first. The pixels have been copied out by now, as their memory goes
            // with the bitmap.
            SelectObject(memory, previous);
            DeleteObject(bitmap);
            DeleteDC(memory);
            ReleaseDC(window, source);
            return rgba;
        }
    };
}

TEST_F(GlesFrameTest, TheDefaultChainClearsAndDrawsTheSceneIntoATextureContext)
{
    ASSERT_TRUE(started);
    placeTriangle();
    struct Case
    {
        bool gammaCorrected;
        Rgba clear;
        Rgba covered;
        const char* artifact;
    };
    // The same scene for both encodings: only the stored bytes should change, with the clear's red
    // going from 51 to 124 and the grey from 128 to 188.
    const Case cases[] = {{false, LINEAR_CLEAR, LINEAR_GREY, "gles_first_frame_linear_64"},
                          {true, SRGB_CLEAR, SRGB_GREY, "gles_first_frame_srgb_64"}};
    RenderContext* context = RenderContextManager::getInstanceRef().createRenderContext(RenderContextDescriptor(64, 64, true, false));
    ASSERT_NE(context, nullptr);
    for (const Case& c : cases)
    {
        // One context serves both cases, so the second also checks that the encoding can be
        // switched between two frames.
        context->setBackBufferGammaCorrected(c.gammaCorrected);
        drainErrors();
        ASSERT_TRUE(MainSystem::getInstanceRef().frame(context));
        EXPECT_EQ(gl().glGetError(), GL_NO_ERROR);

        // Fetched again after each frame and not kept across the loop, so a back buffer replaced
        // by the switch is not read through an old reference.
        const auto& target = static_cast<const GlesTexture&>(*context->getBackBuffer());
        const std::vector<unsigned char> pixels = readBack(target);
        saveArtifact(c.artifact, pixels, 64, 64);
        expectPixel(pixels, 64, 32, 32, c.covered, "middle");
        expectPixel(pixels, 64, 0, 0, c.clear, "corner");
        expectPixel(pixels, 64, 63, 63, c.clear, "far corner");
        const size_t covered = countOf(pixels, c.covered);
        // A lower bound well under the triangle's size, enough to reject a picture with only a few
        // stray pixels in it.
        EXPECT_GT(covered, 200u);
        // 64 * 64 is 4096. Grey and clear differ by more than the tolerance, so no pixel is
        // counted twice, and the sum falls short as soon as one pixel has a third colour, such as
        // a blended edge.
        EXPECT_EQ(covered + countOf(pixels, c.clear), 64u * 64u) << "every pixel is the clear colour or the triangle";
    }
}

TEST_F(GlesFrameTest, AWindowContextPresentsTheFrameIntoItsWindow)
{
    ASSERT_TRUE(started);
    placeTriangle();
    auto* window = static_cast<qvWinUi::Window*>(components()->createOrRetrieve("glesFrameView", qvWinUi::WINDOW));
    // The read-back copies the screen: a corner other tests leave alone, above every other window, as
    // test programs run side by side on one display.
    window->setAreaInScreen(qvMaths::Rectangle(1780, 960, 96, 80));
    window->load();
    HWND hwnd = static_cast<HWND>(window->getHwnd());
    ASSERT_NE(hwnd, nullptr);
    // The position and size arguments are ignored because of the two NO flags, so only the
    // stacking order and visibility change.
    SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    RenderContext* context = RenderContextManager::getInstanceRef().createRenderContext(RenderContextDescriptor(window));
    ASSERT_NE(context, nullptr);
    // Keeps the back buffer linear, so that the LINEAR constants hold for both the buffer and the
    // window.
    context->setBackBufferGammaCorrected(false);

    drainErrors();
    ASSERT_TRUE(MainSystem::getInstanceRef().frame(context));
    EXPECT_EQ(gl().glGetError(), GL_NO_ERROR);
    // Taken from the context and not from the 96 x 80 asked for above, so that both read-backs use
    // the size that was really drawn.
    const int width = context->getWidth();
    const int height = context->getHeight();
    const std::vector<unsigned char> drawn = readBack(static_cast<const GlesTexture&>(*context->getBackBuffer()));
    const std::vector<unsigned char> shown = windowPixels(hwnd, width, height);
    saveArtifact("gles_window_back_buffer", drawn, width, height);
    saveArtifact("gles_window_presented", shown, width, height);

    // Checking the buffer before the window separates a drawing failure from a presenting one.
    expectPixel(drawn, width, width / 2, height / 2, LINEAR_GREY, "back buffer middle");
    expectPixel(shown, width, width / 2, height / 2, LINEAR_GREY, "window middle");
    expectPixel(shown, width, 1, 1, LINEAR_CLEAR, "window corner");
    // Present turns the back buffer over: its first row is the window's top one.
    size_t differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Row y of the window is compared with the row as far from the other end of the back
            // buffer: with a height of 80, row 0 is paired with row 79.
            const size_t from = (static_cast<size_t>(height - 1 - y) * width + x) * 4;
            const size_t to = (static_cast<size_t>(y) * width + x) * 4;
            // Green alone is enough to tell the two colours apart: 102 in the clear and 128 in the
            // triangle.
            differing += std::abs(drawn[from + 1] - shown[to + 1]) > TOLERANCE;
        }
    // Allows 2 percent of the pixels to differ; 96 x 80 would give a limit of 153. A triangle is
    // not the same upside down, so a picture that was not turned over would differ in far more.
    EXPECT_LT(differing, static_cast<size_t>(width) * height / 50) << "the window differs from the turned back buffer";
}

TEST_F(GlesFrameTest, CubeFacesAreRenderedFaceByFace)
{
    ASSERT_TRUE(started);
    Texture* made = TextureManager::getInstanceRef().createOrRetrieve("glesCubeTarget");
    ASSERT_NE(made, nullptr);
    made->setTextureFormat(R8G8B8A8_UNORM);
    made->setWidth(32);
    made->setHeight(32);
    // One array layer for each of the six faces.
    made->setDepthOrArraySize(6);
    made->prepareAsCubemap();
    made->setMips(1);
    made->setGenerateMips(false);
    made->setGammaCorrected(false);
    made->setRenderFlag(RENDER_TARGET);
    ASSERT_TRUE(made->load());
    auto& cube = static_cast<GlesTexture&>(*made);
    // The GL target decides how readBack binds the texture, so the face reads further down depend
    // on this being a cube map.
    ASSERT_EQ(cube.getGlTarget(), GL_TEXTURE_CUBE_MAP);

    // A queue of its own, drawn only where a scene pass names it, which here is a single face.
    RenderQueue* queue = RenderQueueManager::getInstanceRef().createOrRetrieve("cubeFaceQueue");
    placeTriangle(queue);
    Compositor* compositor = CompositorManager::getInstanceRef().createOrRetrieve("glesCubeFaces");
    ASSERT_NE(compositor, nullptr);
    CompositorNode* node = compositor->addNode();
    struct Face
    {
        unsigned int index;
        Rgba clear;
        bool drawScene;
    };
    // Faces 2 and 3 get different clears and face 4 gets black plus the scene, so a pass that
    // landed on the wrong face shows up as a wrong colour.
    const Face faces[] = {{2, {255, 0, 0, 255}, false}, {3, {0, 0, 255, 255}, false}, {4, {0, 0, 0, 255}, true}};
    for (const Face& face : faces)
    {
        // One operation list for each face, all in the same node, so a single frame has to switch
        // between three faces of one texture.
        TargetOperations* operations = node->addOperations();
        operations->addColorTarget(TargetDescriptor(&cube, face.index, 0));
        ClearTargetsPass* clear = operations->addClearTargetsPass(TargetOperations::APPEND);
        ASSERT_NE(clear, nullptr);
        // Brings the byte values back to the 0 to 1 range: 255 becomes 1.0 and is stored as 255
        // again in the linear target.
        clear->setClearColor(qvMaths::Vector(face.clear.r / 255.0f, face.clear.g / 255.0f, face.clear.b / 255.0f, 1.0f));
        // These lists have no depth target, so there is neither depth nor stencil to clear.
        clear->setShouldClearDepth(false);
        clear->setShouldClearStencil(false);
        if (face.drawScene)
            operations->addRenderScenePass(TargetOperations::APPEND)->setRenderQueue(queue);
    }
    frameWith(compositor);
    for (const Face& face : faces)
    {
        // GL numbers the six face constants consecutively from positive X, so adding the index
        // gives the face: 2 is positive Y, 3 negative Y and 4 positive Z.
        const std::vector<unsigned char> pixels = readBack(cube, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face.index);
        saveArtifact("gles_cube_face_" + std::to_string(face.index), pixels, 32, 32);
        expectPixel(pixels, 32, 0, 0, face.clear, "face " + std::to_string(face.index));
        // The middle is where the triangle lies, so it turns grey only on the face that draws the
        // scene; the corner checked before it keeps the clear on all three.
        expectPixel(pixels, 32, 16, 16, face.drawScene ? LINEAR_GREY : face.clear, "face " + std::to_string(face.index));
    }
}

TEST_F(GlesFrameTest, APostProcessPassDrawsItsProgramOverTheSquareBehindTheSceneOrOverIt)
{
    ASSERT_TRUE(started);
    // The square's positions are already in clip space, at the far plane.
    Shader* green = customShader("glesPostGreen", "in vec4 POSITION;\nvoid main()\n{\n    gl_Position = POSITION;\n}\n",
                                 "out vec4 OUT_COLOR;\nvoid main()\n{\n    OUT_COLOR = vec4(0.0, 1.0, 0.0, 1.0);\n}\n", false);
    // Built without pass or instance slots, because its vertex stage passes the positions through
    // and reads no matrix.
    ASSERT_NE(green, nullptr);
    RenderQueue* queue = RenderQueueManager::getInstanceRef().createOrRetrieve("glesPostQueue");
    placeTriangle(queue);
    const struct
    {
        bool behind;
        Rgba middle;
        // Over the scene the middle turns green; behind it the triangle's grey has to survive.
        const char* name;
    } cases[] = {{false, {0, 255, 0, 255}, "gles_post_process_over"}, {true, LINEAR_GREY, "gles_post_process_behind"}};
    for (const auto& c : cases)
    {
        // The names come from the case, so the second round does not reuse the textures or the
        // compositor of the first.
        Texture* colour = target((std::string(c.name) + "_colour").c_str(), false);
        Texture* depth = target((std::string(c.name) + "_depth").c_str(), true);
        renderOnto(colour, depth, c.name, [&](TargetOperations& operations) {
            operations.addRenderScenePass(TargetOperations::APPEND)->setRenderQueue(queue);
            // Appended after the scene in both cases. What keeps the square behind is therefore
            // depth and not order: it passes only where the cleared 1.0 is still there.
            PostProcessPass* post = operations.addPostProcessPass(TargetOperations::APPEND);
            post->setShader(green);
            post->setBackProcess(c.behind);
        });
        const std::vector<unsigned char> pixels = readBack(static_cast<const GlesTexture&>(*colour));
        saveArtifact(c.name, pixels, 32, 32);
        expectPixel(pixels, 32, 16, 16, c.middle, c.name);
        // The square covers every pixel the scene left at the far plane.
        expectPixel(pixels, 32, 0, 0, {0, 255, 0, 255}, c.name);
        // The far corner, together with the near one, shows that the square reaches across the
        // whole target.
        expectPixel(pixels, 32, 31, 31, {0, 255, 0, 255}, c.name);
    }
}

TEST_F(GlesFrameTest, AMonoMaterialPassDrawsTheQueueWithItsOwnShader)
{
    ASSERT_TRUE(started);
    Shader* blue = customShader("glesMonoBlue",
                                "layout(std140) uniform PassBuffer\n{\n    mat4 view;\n    mat4 proj;\n    vec4 ambient;\n};\n"
                                "in vec3 POSITION;\nin mat4 WORLD_MATRIX;\n"
                                "void main()\n{\n    gl_Position = proj * view * WORLD_MATRIX * vec4(POSITION, 1.0);\n}\n",
                                "out vec4 OUT_COLOR;\nvoid main()\n{\n    OUT_COLOR = vec4(0.0, 0.0, 1.0, 1.0);\n}\n", true);
    // Built with `placed` set, since its vertex stage reads the PassBuffer block and WORLD_MATRIX;
    // the block's members follow the order of the slots in customShader.
    ASSERT_NE(blue, nullptr);
    RenderQueue* queue = RenderQueueManager::getInstanceRef().createOrRetrieve("glesMonoQueue");
    // The entity's own shader is the grey built-in; the pass draws it blue.
    placeTriangle(queue);
    Texture* colour = target("glesMonoColour", false);
    // No depth texture is passed, so renderOnto leaves the depth clear off.
    renderOnto(colour, nullptr, "glesMonoMaterial", [&](TargetOperations& operations) {
        MonoMaterialPass* mono = operations.addMonoMaterialPass(TargetOperations::APPEND);
        mono->setRenderQueue(queue);
        mono->setShader(blue);
    });
    const std::vector<unsigned char> pixels = readBack(static_cast<const GlesTexture&>(*colour));
    saveArtifact("gles_mono_material", pixels, 32, 32);
    expectPixel(pixels, 32, 16, 16, {0, 0, 255, 255}, "middle");
    // Still the red of the clear: the pass draws the queue's geometry and does not fill the
    // target.
    expectPixel(pixels, 32, 0, 0, {255, 0, 0, 255}, "corner");
    // Blue in the middle could also come from drawing the entity twice; no grey anywhere rules out
    // that its own shader left visible pixels.
    EXPECT_EQ(countOf(pixels, LINEAR_GREY), 0u) << "the entity's own shader draws nothing";
}

TEST_F(GlesFrameTest, AMatrixVertexAttributeIsReadRowByRowFromEveryVertex)
{
    ASSERT_TRUE(started);
    // The last row of each vertex's matrix moves the triangle to the upper right quarter; 76 bytes a
    // vertex, which the layout computes from the matrix's four slots.
    Shader* moved = customShader("glesMatrixRows",
                                 "in vec3 POSITION;\nin mat4 TRANSFORM;\n"
                                 "void main()\n{\n    gl_Position = vec4(POSITION + TRANSFORM[3].xyz, 1.0);\n}\n",
                                 "out vec4 OUT_COLOR;\nvoid main()\n{\n    OUT_COLOR = vec4(1.0, 1.0, 1.0, 1.0);\n}\n", false);
    // Not placed either: the position is the vertex plus TRANSFORM[3], already in clip space, so
    // any movement can only come from the vertex data.
    ASSERT_NE(moved, nullptr);
    Mesh* mesh = MeshManager::getInstanceRef().createOrRetrieve("glesMatrixMesh");
    MeshInputLayout layout;
    MeshInputLayoutAttribute position;
    position._name = "POSITION";
    position._format = R32G32B32_FLOAT;
    layout.addAttribute(position);
    MeshInputLayoutAttribute transform;
    transform._name = "TRANSFORM";
    transform._format = R32G32B32A32_FLOAT;
    // A mat4 input takes four consecutive attribute locations of one vec4 each, so one attribute
    // is declared with four slots of the four-float format.
    transform._declarationSlots = 4;
    layout.addAttribute(transform);
    mesh->setInputLayout(layout);
    std::vector<float> vertices;
    const float corners[] = {-0.3f, -0.3f, 0.0f, 0.3f, -0.3f, 0.0f, 0.0f, 0.3f, 0.0f};
    for (int v = 0; v < 3; ++v)
    {
        // Copies the three floats of corner v, so v = 1 takes elements 3 to 5.
        vertices.insert(vertices.end(), corners + 3 * v, corners + 3 * v + 3);
        // Sixteen floats in four groups, one for each slot. The first three are rows of the
        // identity and the fourth, which the shader reads as TRANSFORM[3], holds the offset (0.5,
        // 0.5, 0).
        vertices.insert(vertices.end(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1});
    }
    mesh->addVertexBufferCopy(qvMemory::BufferView<unsigned char>(reinterpret_cast<unsigned char*>(vertices.data()),
                                                                  vertices.size() * sizeof(float)),
                              0);
    // All three vertices carry the same matrix, so the triangle moves as a whole; a wrong stride
    // would make the later vertices read from shifted bytes.
    mesh->setVertexCount(3);
    const uint16_t indices[] = {0, 1, 2, 0, 2, 1};
    mesh->setIndexFormat(qvGraphics::UINT16);
    mesh->setIndexBufferCopy(
        qvMemory::BufferView<unsigned char>(reinterpret_cast<unsigned char*>(const_cast<uint16_t*>(indices)), sizeof(indices)));
    mesh->setIndexCount(6);
    ASSERT_TRUE(mesh->load());
    // 12 bytes of position and 4 * 16 bytes of matrix. The buffer was added with stride 0, so the
    // mesh had to work this out from the layout.
    ASSERT_EQ(mesh->getVertexBufferStride(0), 76u);

    RenderQueue* queue = RenderQueueManager::getInstanceRef().createOrRetrieve("glesMatrixQueue");
    // In front of the camera, so that culling keeps it; the program itself ignores where it is placed.
    Entity* entity = queue->addEntity();
    Node* node = NodeManager::getInstanceRef().create();
    // Only the culling uses this position, as the vertex stage reads no world matrix.
    node->setPositionRelative(qvMaths::Vector(0.0f, 0.0f, 5.0f));
    entity->setParentNode(node);
    entity->setRenderInfo(EntityRenderInfo(mesh, moved));
    Texture* colour = target("glesMatrixColour", false);
    renderOnto(colour, nullptr, "glesMatrixAttribute", [&](TargetOperations& operations) {
        operations.addRenderScenePass(TargetOperations::APPEND)->setRenderQueue(queue);
    });
    const std::vector<unsigned char> pixels = readBack(static_cast<const GlesTexture&>(*colour));
    saveArtifact("gles_matrix_attribute", pixels, 32, 32);
    // Bottom-up rows: (24, 24) is clip (0.5, 0.5); (8, 8) is where the triangle would lie unmoved.
    expectPixel(pixels, 32, 24, 24, {255, 255, 255, 255}, "moved triangle");
    // The centre of this pixel is about clip 0.03. The triangle would cover it if the offset were
    // read as zero; moved, it begins at 0.2.
    expectPixel(pixels, 32, 16, 16, {255, 0, 0, 255}, "middle");
    // About clip -0.47, which would be white if the offset were applied with the opposite sign.
    expectPixel(pixels, 32, 8, 8, {255, 0, 0, 255}, "lower left");
}

TEST_F(GlesFrameTest, ShutdownDestroysTheManagersInOrderThenTheBaseWindowAndTheSharedContext)
{
    ASSERT_TRUE(started);
    RenderContext* context = RenderContextManager::getInstanceRef().createRenderContext(RenderContextDescriptor(16, 16, true, false));
    // Draws one frame first, so that shutdown has live GL objects to release and the vertex array
    // manager checked next exists.
    ASSERT_TRUE(MainSystem::getInstanceRef().frame(context));
    ASSERT_NE(GlesVaoManager::getInstanceIfExisting(), nullptr);
    auto* base = static_cast<qvWinUi::Window*>(components()->get("QV_GLES_BASE_WINDOW"));
    ASSERT_NE(base, nullptr);
    // The handle is taken now because the window object does not outlive shutdown; the handle
    // alone is enough for IsWindow afterwards.
    HWND hwnd = static_cast<HWND>(base->getHwnd());
    // Drops the start-up and frame messages, so the checks below see only what shutdown logs.
    log.entries.clear();

    MainSystem::getInstanceRef().shutdown();
    // The order counts: the two lists are compared element by element, so a manager that is
    // destroyed earlier, later, twice or not at all fails the test.
    const std::vector<std::string> managers = {
        "Node", "Compositor", "Shader", "Program", "RenderContext", "Buffer", "Texture", "Sampler",
        "Blend State", "Depth Stencil State", "Raster State", "Viewport", "RenderQueue", "Mesh", "Camera",
        "Global Timer"};
    std::vector<std::string> destroying;
    for (const auto& entry : log.entries)
        if (entry.message.rfind("Destroying ", 0) == 0 && entry.source == "GraphicSystem")
            destroying.push_back(entry.message);
    std::vector<std::string> expected;
    for (const std::string& manager : managers)
        expected.push_back("Destroying " + manager + " Manager...");
    EXPECT_EQ(destroying, expected);
    EXPECT_FALSE(IsWindow(hwnd));
    // The renderer unbinds the context from this thread before it deletes it, so none may be
    // current here.
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    // The copy of the pointer held by GlesRenderContext has to be cleared too, or a later start
    // could meet a deleted context.
    EXPECT_EQ(GlesRenderContext::getBaseContext(), nullptr);
    EXPECT_EQ(GlesVaoManager::getInstanceIfExisting(), nullptr);
    // Managers may log trouble while they release things without stopping the shutdown, so the
    // text of each entry is searched as well.
    for (const auto& entry : log.entries)
        EXPECT_EQ(entry.message.find("Error while"), std::string::npos) << entry.message;
}

TEST_F(GlesFrameTest, APassCameraTakesTheContextsAspectWhileItDrawsAndTheContextCameraComesBack)
{
    ASSERT_TRUE(started);
    RenderContextManager& contexts = RenderContextManager::getInstanceRef();
    // 128 x 64 gives the aspect of 2.0 expected below.
    RenderContext* context = contexts.createRenderContext(RenderContextDescriptor(128, 64, true, false));
    ASSERT_NE(context, nullptr);
    contexts.activateContext(context);
    CameraManager& cameras = CameraManager::getInstanceRef();
    // The camera the context itself uses. It is remembered here because the pass has to put it
    // back.
    Camera* contextCamera = cameras.getActiveContextCam();
    ASSERT_NE(contextCamera, nullptr);

    Camera* passCamera = cameras.createOrRetrieve("glesPassCamera");
    passCamera->setAutoUpdateOnContextSwitch(true);
    // Starts away from the context's 2.0, so the change made by the pass can be seen.
    passCamera->setAspectRatio(0.5f);
    Camera* cullingCamera = cameras.createOrRetrieve("glesCullingCamera");
    // This camera starts with the same 0.5 but with the update switched off, so the two cameras
    // differ only in that flag.
    cullingCamera->setAutoUpdateOnContextSwitch(false);
    cullingCamera->setAspectRatio(0.5f);

    GlesRenderScenePass pass;
    // The queue is new and empty: the test is about the cameras, and nothing needs to be drawn for
    // them to be switched.
    pass.setRenderQueue(RenderQueueManager::getInstanceRef().createOrRetrieve("glesCameraQueue"));
    pass.setRenderCam(passCamera);
    pass.setCullingCam(cullingCamera);
    // The pass is run directly and not through a frame, so the active context has to be made
    // current by hand first.
    renderer->preRenderRoutine();
    pass.render();
    // 128 / 64, taken over from the context while the pass was drawing.
    EXPECT_FLOAT_EQ(passCamera->getAspectRatio(), 2.0f);
    EXPECT_FLOAT_EQ(cullingCamera->getAspectRatio(), 0.5f) << "a camera that does not follow contexts keeps its own";
    // A pass that left its own cameras active would affect whatever is drawn after it, so both the
    // render and the culling camera are checked.
    EXPECT_EQ(cameras.getActiveRenderCam(), contextCamera);
    EXPECT_EQ(cameras.getActiveCullingCam(), contextCamera);
    EXPECT_EQ(gl().glGetError(), GL_NO_ERROR);
}

namespace
{
    // Each instance's id as four unsigned words, 7 then zeros.
    class IdWordsSlot : public ShaderInstanceCustomSlot
    {
    public:
        // The semantic has to match the name of the vertex input in the shader text, IDWORDS.
        IdWordsSlot() { setSemanticName("IDWORDS"); }
        // Four 32-bit words, the size of one uvec4. It has to agree with what fillDataBuffer
        // writes, as the destination is a bare pointer without a length.
        unsigned int getDataByteSize() override { return 16; }
        void fillDataBuffer(Entity*, void* destination) override
        {
            // The entity is not looked at, so every instance gets the same id and only the first
            // word carries it.
            const uint32_t words[4] = {7, 0, 0, 0};
            std::memcpy(destination, words, sizeof(words));
        }
    };
}

// What an id pass needs of the back-end: an unsigned integer input read as integers, an unsigned target
// behind a depth target made in the float format, and the one texel under a point copied into a staging
// texture and read through its map.
TEST_F(GlesFrameTest, AnIdPassWritesItsIntegerInstanceValueWhereItDrawsAndOneTexelOfItIsCopiedOutAndRead)
{
    ASSERT_TRUE(started);
    Shader* ids = customShader("glesIdWords",
                               "layout(std140) uniform PassBuffer\n{\n    mat4 view;\n    mat4 proj;\n    vec4 ambient;\n};\n"
                               "in vec3 POSITION;\nin mat4 WORLD_MATRIX;\nin uvec4 IDWORDS;\nflat out uvec4 PIX_ID;\n"
                               "void main()\n{\n    gl_Position = proj * view * WORLD_MATRIX * vec4(POSITION, 1.0);\n"
                               "    PIX_ID = IDWORDS;\n}\n",
                               "flat in uvec4 PIX_ID;\nout uint OUT_ID;\nvoid main()\n{\n    OUT_ID = PIX_ID.x;\n}\n", true);
    // The shader passes the id on as a flat varying, since GLSL does not interpolate integers, and
    // its pixel stage writes only the first word.
    ASSERT_NE(ids, nullptr);
    // customShader has already loaded the shader by now, so it is loaded again below once the
    // extra instance slot is in place.
    ids->addInstanceMemorySlot()->setAsCustom(new IdWordsSlot());
    ASSERT_TRUE(ids->load());
    RenderQueue* queue = RenderQueueManager::getInstanceRef().createOrRetrieve("glesIdQueue");
    placeTriangle(queue);

    Texture* colour = target("glesIdColour", false);
    // The target comes back already loaded as an 8-bit colour texture. It is unloaded so that the
    // new format takes effect: a uint output needs an unsigned integer target.
    colour->unload();
    colour->setTextureFormat(R32_UINT);
    ASSERT_TRUE(colour->load());
    Texture* depth = target("glesIdDepth", true);
    depth->unload();
    // Replaces the packed 24-bit depth and 8-bit stencil format that target sets for depth
    // textures.
    depth->setTextureFormat(R32_FLOAT);
    ASSERT_TRUE(depth->load());
    // The queue's entity has the grey shader, which writes four floats; the pass replaces it with
    // the id shader, whose output fits the integer target.
    renderOnto(colour, depth, "glesIdPass", [&](TargetOperations& operations) {
        MonoMaterialPass* mono = operations.addMonoMaterialPass(TargetOperations::APPEND);
        mono->setRenderQueue(queue);
        mono->setShader(ids);
    });

    Texture* staging = TextureManager::getInstanceRef().createOrRetrieve("glesIdStaging");
    // A single texel is enough for one id. The format has to match the source's R32_UINT, since
    // the copy moves texels and does not convert them.
    staging->setWidth(1);
    staging->setHeight(1);
    staging->setTextureFormat(R32_UINT);
    staging->setCpuAccessFlags(CPU_ACCESS_READ);
    staging->setTextureUsage(USAGE_STAGING);
    staging->setBindFlags(BIND_NONE);
    staging->setGammaCorrected(false);
    ASSERT_TRUE(staging->load());
    ResourceGpuCopyDescriptor copy;
    copy._partialCopy = true;
    // The right and bottom edges are exclusive, so 16 to 17 on both axes selects only texel (16,
    // 16), which the triangle covers.
    copy._srcLeft = 16;
    copy._srcTop = 16;
    copy._srcRight = 17;
    copy._srcBottom = 17;
    // One layer deep, with the front edge left as the descriptor sets it.
    copy._srcBack = 1;
    staging->copyFrom(colour, copy);
    // Checked once more here, because frameWith looked for errors only up to the end of the frame,
    // before the staging texture and the copy.
    EXPECT_EQ(gl().glGetError(), GL_NO_ERROR);
    const MapResult mapped = staging->map(MapRequestDescriptor(MAP_READ, 0));
    ASSERT_NE(mapped._data, nullptr);
    // Starts at 0, which differs from the expected 7, so a value that was never read cannot pass.
    uint32_t id = 0;
    // The row pitch plays no part here, as the only texel starts at the first byte of the mapping.
    // The bytes are copied out before unmap, after which the pointer must not be used.
    std::memcpy(&id, mapped._data, sizeof(id));
    staging->unmap(UnmapRequestDescriptor());
    EXPECT_EQ(id, 7u) << "the middle of the triangle";
}
