// One set of scenes drawn on Direct3D 11, Direct3D 12 and OpenGL in one process: every scene must come out as
// the same picture on the three, and as the picture its content asks for. Each case is one compositor of the set
// (its own render queue, mesh and states); the back-ends are started in turn on the same files.

#include <qvRender/FrameRendering.h>

#include "PicturePixels.h"

#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/core/MainSystem.h>
#include <QuenvarGraphics/core/RenderContext.h>
#include <QuenvarGraphics/core/RenderContextDescriptor.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/core/Renderer.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarImages/Image.h>
#include <QuenvarImages/dds/DdsEncoder.h>
#include <QuenvarWinUi/MainSystem.h>
#include <QuenvarWinUi/winApi/WinApiWindowingSystem.h>

#include <testSupport/GraphicsLogCapture.h>

#include <gtest/gtest.h>

#include <testSupport/ProcessTemporaryFolder.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace qvGraphics;

// Named: the test program is built as one unit, beside other files' helpers of the same names.
namespace samePicture
{
    constexpr unsigned int FRAME_SIZE = 48;

    using qvRenderTests::packed;
    using qvRenderTests::Picture;
    using qvRenderTests::Rgba;
    using qvRenderTests::encoded;

    float decodedSrgb(int byte)
    {
        const float value = byte / 255.0f;
        return value <= 0.04045f ? value / 12.92f : std::pow((value + 0.055f) / 1.055f, 2.4f);
    }

    const float CLEAR[3] = {0.2f, 0.4f, 0.1f};
    // The position shader's grey.
    const float GREY = 0.5f;
    // The normal shader: ambient 0.5 plus 0.4 times the cosine between the normal and the light, which comes
    // from (-0.3, 0.3, -0.3): 0.5 + 0.4 / sqrt(3) on a surface facing the camera on -z, 0.5 facing away.
    const float LIT_FROM_THE_FRONT = 0.5f + 0.4f / std::sqrt(3.0f);
    // The uv shader halves what it samples.
    const float UV_SHADER_SCALE = 0.5f;
    // A low texel, where the sRGB curve and the stored value lie far apart.
    constexpr int LOW_TEXEL = 60;

    // What a case's picture must show at its centre, in linear values.
    struct Expectation
    {
        float centre[3];
    };

    struct Case
    {
        std::string name;
        // The OBJ text of the case's mesh.
        std::string obj;
        // Extra members of its mesh declaration, with a leading comma; may be empty.
        std::string meshExtras;
        const char* shader;
        // Its raster state's members (empty: the pass names no raster state, the back-end's default applies).
        std::string raster;
        Expectation expected;
        // Run on the started back-end before the frame: binds what declarations cannot say.
        std::function<bool(std::string& why)> prepare;
        // The texture the case's compositor draws into instead of the back buffer.
        const char* target = nullptr;
        // The picture is read from this texture (its mip and slice) instead of the back buffer.
        const char* readTexture = nullptr;
        unsigned int readMip = 0;
        unsigned int readSlice = 0;
        // Why the case cannot be judged on Direct3D 12 under Wine; null when it can.
        const char* d3d12Skip = nullptr;
    };

    // Triangles around the centre of the view, seen by the camera on -z looking along +z: counter-clockwise and
    // clockwise as the target shows them.
    const std::string CCW_TRIANGLE =
        "v -0.8 -0.8 0\nv 0.8 -0.8 0\nv 0 0.8 0\nvt 0 1\nvt 1 1\nvt 0.5 0\nf 1/1 2/2 3/3\n";
    const std::string CW_TRIANGLE = "v -0.8 -0.8 0\nv 0 0.8 0\nv 0.8 -0.8 0\nvt 0 1\nvt 0.5 0\nvt 1 1\nf 1/1 2/2 3/3\n";
    const char* const SAMPLES_THROUGH_TABLES =
        "Direct3D 12 under Wine reads zeros through descriptor tables, which its shaders sample through";
    const char* const GENERATES_THROUGH_TABLES = "Direct3D 12 under Wine reads zeros through descriptor tables, which "
                                                 "its mip generator samples the level above through";
    // A square of two counter-clockwise triangles, texture coordinates over the whole of it.
    const std::string CCW_SQUARE =
        "v -0.8 -0.8 0\nv 0.8 -0.8 0\nv 0.8 0.8 0\nv -0.8 0.8 0\nvt 0 1\nvt 1 1\nvt 1 0\nvt 0 0\n"
        "f 1/1 2/2 3/3\nf 1/1 3/3 4/4\n";

    std::string rasterOf(const char* cull, bool frontCcw)
    {
        return std::string(R"("cullMode": ")") + cull + R"(", "frontCounterClockwise": )" +
               (frontCcw ? "true" : "false");
    }

    Expectation clearColour() { return {{CLEAR[0], CLEAR[1], CLEAR[2]}}; }
    Expectation grey() { return {{GREY, GREY, GREY}}; }
    Expectation uniform(float value) { return {{value, value, value}}; }

    // Loads the texture and waits for a back-end that uploads through queues to have it on the device.
    bool loaded(Texture* texture)
    {
        texture->load();
        if (Renderer* renderer = MainSystem::getInstanceRef().getRenderer())
            renderer->flushRendering();
        return texture->getLoadState() == LOADED;
    }

    // A one-colour texture made from CPU data, of every mip level its size has unless `mips` says otherwise.
    Texture* dataTexture(const char* name, unsigned int size, int value, bool gammaCorrected, unsigned int mips,
                         FORMAT format = R8G8B8A8_UNORM)
    {
        Texture* texture = TextureManager::getInstanceRef().createOrRetrieve(name);
        if (texture == nullptr)
            return nullptr;
        texture->prepareAsTexture2d();
        texture->setWidth(size);
        texture->setHeight(size);
        texture->setTextureFormat(format);
        texture->setMips(mips);
        texture->setGammaCorrected(gammaCorrected);
        qvMemory::Buffer bytes(static_cast<size_t>(size) * size * 4);
        for (size_t i = 0; i < bytes.getSize(); i += 4)
        {
            bytes.getData()[i] = static_cast<unsigned char>(value);
            bytes.getData()[i + 1] = static_cast<unsigned char>(value);
            bytes.getData()[i + 2] = static_cast<unsigned char>(value);
            bytes.getData()[i + 3] = 255;
        }
        texture->addCpuDataSliceForward(std::move(bytes), 0, size * 4, size * size * 4);
        return loaded(texture) ? texture : nullptr;
    }

    // A cube map of 16 x 16 faces from six CPU slices, face f of grey 30 + 40 f, its other mips to be generated.
    bool cubeTexture(const char* name, std::string& why)
    {
        constexpr unsigned int size = 16;
        Texture* texture = TextureManager::getInstanceRef().createOrRetrieve(name);
        if (texture == nullptr)
        {
            why = "no texture could be made";
            return false;
        }
        texture->prepareAsCubemap();
        texture->setWidth(size);
        texture->setHeight(size);
        texture->setDepthOrArraySize(6);
        texture->setTextureFormat(R8G8B8A8_UNORM);
        texture->setGammaCorrected(false);
        texture->setGenerateMips(true);
        for (unsigned int face = 0; face < 6; ++face)
        {
            qvMemory::Buffer bytes(size * size * 4);
            for (size_t i = 0; i < bytes.getSize(); i += 4)
            {
                const unsigned char grey = static_cast<unsigned char>(30 + 40 * face);
                bytes.getData()[i] = grey;
                bytes.getData()[i + 1] = grey;
                bytes.getData()[i + 2] = grey;
                bytes.getData()[i + 3] = 255;
            }
            texture->addCpuDataSliceForward(std::move(bytes), 0, size * 4, size * size * 4);
        }
        if (!loaded(texture))
        {
            why = "the cube map did not load";
            return false;
        }
        return true;
    }

    // The uv shader samples `texture` (through its default sampler, every level).
    bool sampleWithUvShader(Texture* texture, std::string& why)
    {
        Shader* shader = ShaderManager::getInstanceRef().get(ShaderManager::DEFAULT_UV_SHADER);
        if (texture == nullptr || shader == nullptr)
        {
            why = "the texture or the uv shader is missing";
            return false;
        }
        shader->addTexture(texture, 0, 0);
        return true;
    }

    // A square drawn by the uv shader through a texture that `prepare` gives it; not judged on Direct3D 12.
    Case uvSquare(const char* name, float shown, std::function<bool(std::string&)> prepare)
    {
        Case c{name, CCW_SQUARE, "", "QUENVAR_UV_SHADER", "", uniform(shown * UV_SHADER_SCALE), std::move(prepare)};
        c.d3d12Skip = SAMPLES_THROUGH_TABLES;
        return c;
    }

    std::vector<Case> cases()
    {
        std::vector<Case> table;
        const struct
        {
            const char* cull;
            bool frontCcw;
            bool ccwDrawn, cwDrawn;
        } culling[] = {
            {"CULL_BACK", true, true, false},  {"CULL_FRONT", true, false, true},  {"CULL_NONE", true, true, true},
            {"CULL_BACK", false, false, true}, {"CULL_FRONT", false, true, false},
        };
        for (const auto& c : culling)
            for (bool ccw : {true, false})
            {
                const bool drawn = ccw ? c.ccwDrawn : c.cwDrawn;
                table.push_back({std::string(ccw ? "ccw_" : "cw_") + c.cull + (c.frontCcw ? "_front_ccw" : "_front_cw"),
                                 ccw ? CCW_TRIANGLE : CW_TRIANGLE, "", "QUENVAR_POSITION_SHADER",
                                 rasterOf(c.cull, c.frontCcw), drawn ? grey() : clearColour(), nullptr});
            }
        // No raster state named: the back-ends' default one, counter-clockwise fronts and back faces culled.
        table.push_back({"ccw_default_raster", CCW_TRIANGLE, "", "QUENVAR_POSITION_SHADER", "", grey(), nullptr});
        table.push_back({"cw_default_raster", CW_TRIANGLE, "", "QUENVAR_POSITION_SHADER", "", clearColour(), nullptr});
        // Normals generated with the winding the raster state takes for the front face that light.
        table.push_back({"generated_normals_lit_from_the_front", CCW_SQUARE,
                         R"(, "computeNormals": {"frontCcw": true})", "QUENVAR_NORMAL_SHADER",
                         rasterOf("CULL_BACK", true), uniform(LIT_FROM_THE_FRONT), nullptr});
        // The same low texel as an sRGB and as a linear texture.
        table.push_back(uvSquare("srgb_texture", decodedSrgb(LOW_TEXEL), [](std::string& why) {
            return sampleWithUvShader(dataTexture("srgbTexels", 4, LOW_TEXEL, true, 1), why);
        }));
        table.push_back(uvSquare("linear_texture", LOW_TEXEL / 255.0f, [](std::string& why) {
            return sampleWithUvShader(dataTexture("linearTexels", 4, LOW_TEXEL, false, 1), why);
        }));
        // Linear texels in blue-green-red order; the format set has no sRGB form of this order, so a gamma flag
        // on it is logged and has no effect on any back-end.
        table.push_back(uvSquare("linear_bgra_texture", LOW_TEXEL / 255.0f, [](std::string& why) {
            return sampleWithUvShader(dataTexture("linearBgraTexels", 4, LOW_TEXEL, false, 1, B8G8R8A8_UNORM), why);
        }));
        // The same low texel loaded from a BMP and a DDS file, declared sRGB and linear.
        const struct
        {
            const char* name;
            const char* texture;
            bool gamma;
        } files[] = {{"srgb_texture_from_a_file", "fileSrgbTexels", true},
                     {"linear_texture_from_a_file", "fileLinearTexels", false},
                     {"srgb_texture_from_a_dds_file", "ddsSrgbTexels", true},
                     {"linear_texture_from_a_dds_file", "ddsLinearTexels", false}};
        for (const auto& f : files)
        {
            const char* texture = f.texture;
            table.push_back(uvSquare(f.name, f.gamma ? decodedSrgb(LOW_TEXEL) : LOW_TEXEL / 255.0f, [texture](std::string& why) {
                return sampleWithUvShader(TextureManager::getInstanceRef().get(texture), why);
            }));
        }
        // A texture whose format names the sRGB form: the gamma flag, not the form, says how it is read.
        for (bool gamma : {true, false})
            table.push_back(uvSquare(gamma ? "srgb_format_with_the_flag" : "srgb_format_without_the_flag",
                                     gamma ? decodedSrgb(LOW_TEXEL) : LOW_TEXEL / 255.0f, [gamma](std::string& why) {
                                         return sampleWithUvShader(dataTexture(gamma ? "srgbFormatFlagged" : "srgbFormatUnflagged",
                                                                               4, LOW_TEXEL, gamma, 1, R8G8B8A8_UNORM_SRGB),
                                                                   why);
                                     }));
        table.push_back(uvSquare("srgb_texture_from_a_jpeg_file", decodedSrgb(LOW_TEXEL), [](std::string& why) {
            return sampleWithUvShader(TextureManager::getInstanceRef().get("jpegSrgbTexels"), why);
        }));
        // Drawn into a linear target, where nothing encodes the result again.
        for (bool fromFile : {false, true})
        {
            Case into{fromFile ? "srgb_file_texture_into_a_linear_target" : "srgb_texture_into_a_linear_target",
                      CCW_SQUARE,
                      "",
                      "QUENVAR_UV_SHADER",
                      "",
                      uniform(decodedSrgb(LOW_TEXEL) * UV_SHADER_SCALE),
                      fromFile
                          ? std::function<bool(std::string&)>([](std::string& why) {
                                return sampleWithUvShader(TextureManager::getInstanceRef().get("fileSrgbTexels"), why);
                            })
                          : std::function<bool(std::string&)>([](std::string& why) {
                                return sampleWithUvShader(dataTexture("srgbTexelsAgain", 4, LOW_TEXEL, true, 1), why);
                            })};
            into.target = "linearTarget";
            into.readTexture = "linearTarget";
            into.d3d12Skip = SAMPLES_THROUGH_TABLES;
            table.push_back(into);
        }
        // A texture from CPU data left to its full chain of mips, sampled far smaller than its size.
        table.push_back(uvSquare("cpu_data_texture_of_every_mip", 200 / 255.0f, [](std::string& why) {
            return sampleWithUvShader(dataTexture("dataTexels", 256, 200, false, 0), why);
        }));
        // Generated mips of a cube map made from CPU slices: its fourth face's mip 2 (4 x 4) keeps the face's grey.
        Case cube{"cube_map_mip_2",
                  CCW_TRIANGLE,
                  "",
                  "QUENVAR_POSITION_SHADER",
                  "",
                  uniform((30 + 40 * 3) / 255.0f),
                  [](std::string& why) { return cubeTexture("cubeTexels", why); }};
        cube.readTexture = "cubeTexels";
        cube.d3d12Skip = GENERATES_THROUGH_TABLES;
        cube.readMip = 2;
        cube.readSlice = 3;
        table.push_back(cube);
        // Drawn into a target half the context's size: the triangle must sit in its middle.
        Case half{"half_size_target", CCW_TRIANGLE, "", "QUENVAR_POSITION_SHADER", "", grey(), nullptr};
        half.target = "halfTarget";
        half.readTexture = "halfTarget";
        table.push_back(half);
        return table;
    }

    // The set of every case: one compositor, render queue, node and mesh each, and the camera they share.
    class SceneFiles
    {
    public:
        explicit SceneFiles(const std::vector<Case>& table)
        : m_root(qvTestSupport::processTemporaryFolder("samePicture"))
        {
            std::filesystem::create_directories(m_root);
            std::ostringstream meshes, queues, compositors, rasters, nodes;
            const char* separator = "";
            const char* rasterSeparator = "";
            for (const Case& c : table)
            {
                const std::string name = c.name;
                write(name + ".obj", c.obj);
                meshes << separator << R"({"name": ")" << name << R"(", "_resourcePath": ")" << name << R"(.obj")"
                       << c.meshExtras << "}";
                nodes << separator << R"({"name": ")" << name << R"(Node", "position": "0 0 0"})";
                queues << separator << R"({"name": ")" << name << R"(Queue", "entities": [{"node": ")" << name
                       << R"(Node", "renderInfo": {"slots": [{"lods": [{"mesh": ")" << name << R"(", "shader": ")"
                       << c.shader << R"("}]}]}}]})";
                std::string rasterMember;
                if (!c.raster.empty())
                {
                    rasters << rasterSeparator << R"({"name": ")" << name << R"(Raster", )" << c.raster << "}";
                    rasterSeparator = ", ";
                    rasterMember = R"(, "rasterState": ")" + name + R"(Raster")";
                }
                const std::string target =
                    c.target != nullptr ? std::string("\"") + c.target + "\"" : "\"QUENVAR_BACK_BUFFER\"";
                const std::string depth = c.target != nullptr ? "\"NULL\"" : "\"QUENVAR_DEPTH_BUFFER\"";
                compositors
                    << separator << R"({"name": ")" << name
                    << R"(", "nodes": [{"name": "main", "operations": [{"colorTargets": )" << target
                    << R"(, "depthTarget": )" << depth
                    << R"(, "passes": [{"type": "clearTargets", "name": "clear", "clearColor": "0.2 0.4 0.1 1"}, )"
                    << R"({"type": "renderScene", "name": "scene", "renderQueue": ")" << name
                    << R"(Queue", "renderCam": "eye", "cullingCam": "eye", "lodCam": "eye")" << rasterMember
                    << "}]}]}]}";
                separator = ",\n";
            }
            write("meshes.json", "[" + meshes.str() + "]");
            write("nodes.json", "[" + nodes.str() + "]");
            write("renderQueues.json", "[" + queues.str() + "]");
            write("compositors.json", "[" + compositors.str() + "]");
            write("rasterStates.json", "[" + rasters.str() + "]");
            write("cameras.json",
                  R"([{"name": "eye", "position": "0 0 -3", "near": 0.1, "far": 100.0, "aspectRatio": 1.0}])");
            write("textures.json",
                  R"([{"name": "halfTarget", "type": "TEX_2D", "renderFlag": "RENDER_TARGET", "width": )" +
                      std::to_string(FRAME_SIZE / 2) + R"(, "height": )" + std::to_string(FRAME_SIZE / 2) +
                      R"(, "format": "R8G8B8A8_UNORM", "mipLevels": 1},)" +
                      R"({"name": "linearTarget", "type": "TEX_2D", "renderFlag": "RENDER_TARGET", "width": )" +
                      std::to_string(FRAME_SIZE) + R"(, "height": )" + std::to_string(FRAME_SIZE) +
                      R"(, "format": "R8G8B8A8_UNORM", "mipLevels": 1, "gammaCorrect": false},)" +
                      R"({"name": "fileSrgbTexels", "type": "TEX_2D", "source": "low.bmp", "gammaCorrect": true},)" +
                      R"({"name": "fileLinearTexels", "type": "TEX_2D", "source": "low.bmp", "gammaCorrect": false},)" +
                      R"({"name": "jpegSrgbTexels", "type": "TEX_2D", "source": "low.jpg", "gammaCorrect": true},)" +
                      R"({"name": "ddsSrgbTexels", "type": "TEX_2D", "source": "low.dds", "gammaCorrect": true},)" +
                      R"({"name": "ddsLinearTexels", "type": "TEX_2D", "source": "low.dds", "gammaCorrect": false}])");
            qvMemory::Buffer texels(4 * 4 * 4);
            for (size_t i = 0; i < texels.getSize(); ++i)
                texels.getData()[i] = static_cast<unsigned char>(i % 4 == 3 ? 255 : LOW_TEXEL);
            const qvImages::Image low(std::move(texels), 4, 4, 1, qvImages::RGBA8, 4, 16, 64);
            EXPECT_TRUE(qvRender::saveImage(low, (m_root / "low.bmp").string()));
            EXPECT_TRUE(qvRender::saveImage(low, (m_root / "low.jpg").string()));
            const qvMemory::Buffer dds = qvImages::DdsEncoder::encode(qvImages::ImageView(low));
            EXPECT_FALSE(dds.empty());
            write("low.dds", std::string(reinterpret_cast<const char*>(dds.getData()), dds.getSize()));
            write("samePicture.qvs",
                  std::string(R"({"textures": ["textures.json"], "rasterStates": ["rasterStates.json"], )") +
                      R"("compositors": ["compositors.json"], "meshes": ["meshes.json"], "scenes": ["nodes.json"], )" +
                      R"("cameras": ["cameras.json"], "renderQueues": ["renderQueues.json"], )" +
                      R"("rendering": {"defaultCompositor": ")" + table.front().name + R"("}})");
        }

        ~SceneFiles()
        {
            std::error_code ignored;
            std::filesystem::remove_all(m_root, ignored);
        }

        std::string set() const { return (m_root / "samePicture.qvs").string(); }

    private:
        void write(const std::string& file, const std::string& text) const
        {
            std::ofstream(m_root / file, std::ios::binary) << text;
        }

        std::filesystem::path m_root;
    };

    struct Drawn
    {
        Picture picture;
        bool gammaCorrected = false;
        // Empty when drawn; why not, otherwise.
        std::string skipped;
        std::string messages;
    };

    bool close(const Rgba& actual, const float expected[3], bool gammaCorrected, int tolerance)
    {
        return std::abs(actual.r - encoded(expected[0], gammaCorrected)) <= tolerance &&
               std::abs(actual.g - encoded(expected[1], gammaCorrected)) <= tolerance &&
               std::abs(actual.b - encoded(expected[2], gammaCorrected)) <= tolerance;
    }

    std::string text(const Rgba& pixel)
    {
        return std::to_string(pixel.r) + " " + std::to_string(pixel.g) + " " + std::to_string(pixel.b) + " " +
               std::to_string(pixel.a);
    }

    TEST(SamePictureOnEveryBackEnd, EveryCaseShowsWhatItsContentAsksForAndTheThreePicturesAgreeWithinTwoPerChannel)
    {
        const std::vector<Case> table = cases();
        const SceneFiles files(table);
        qvWinUi::MainSystem::setBackEndFactory(qvWinUi::winApi::createWinApiWindowingSystem);
        const char* const apis[] = {"d3d11", "gles", "d3d12"};
        std::map<std::string, std::vector<Drawn>> drawn;
        for (const char* api : apis)
        {
            qvTestSupport::GraphicsLogCapture log;
            ASSERT_TRUE(qvRender::startGraphics(api)) << api;
            ASSERT_TRUE(qvRender::loadProject(files.set())) << api;
            RenderContext* context = RenderContextManager::getInstanceRef().createRenderContext(
                RenderContextDescriptor(FRAME_SIZE, FRAME_SIZE, true, false));
            ASSERT_NE(context, nullptr) << api;
            for (const Case& c : table)
            {
                Drawn result;
                if (c.d3d12Skip != nullptr && std::string(api) == "d3d12")
                {
                    result.skipped = c.d3d12Skip;
                    drawn[c.name].push_back(result);
                    continue;
                }
                std::string why;
                log.entries.clear();
                if (c.prepare && !c.prepare(why))
                {
                    ADD_FAILURE() << c.name << " on " << api << ": " << why << "\n" << log.transcript();
                    drawn[c.name].push_back(result);
                    continue;
                }
                Compositor* compositor = CompositorManager::getInstanceRef().get(c.name.c_str());
                EXPECT_NE(compositor, nullptr) << c.name;
                context->setCompositor(compositor);
                const qvImages::Image frame = qvRender::renderFrame(context);
                if (c.readTexture != nullptr)
                {
                    Texture* target = TextureManager::getInstanceRef().get(c.readTexture);
                    EXPECT_NE(target, nullptr) << c.name;
                    if (MainSystem::getInstanceRef().getRenderer() != nullptr)
                        MainSystem::getInstanceRef().getRenderer()->flushRendering();
                    result.picture = target != nullptr
                                         ? packed(target->convertToImage(int(c.readMip), int(c.readSlice)))
                                         : Picture();
                    result.gammaCorrected = target != nullptr && target->isGammaCorrected();
                }
                else
                {
                    result.picture = packed(frame);
                    result.gammaCorrected = context->getBackBuffer()->isGammaCorrected();
                }
                const std::filesystem::path folder(QV_ARTIFACTS_DIR);
                std::filesystem::create_directories(folder);
                qvRender::saveImage(frame,
                                    (folder / (std::string("same_picture_") + c.name + "_" + api + ".bmp")).string());
                // What the back-end said while drawing the case, for the failures below.
                result.messages = log.transcript();
                drawn[c.name].push_back(result);
            }
            MainSystem::kill();
        }

        for (const Case& c : table)
        {
            SCOPED_TRACE(c.name);
            const std::vector<Drawn>& pictures = drawn[c.name];
            ASSERT_EQ(pictures.size(), 3u);
            for (size_t i = 0; i < pictures.size(); ++i)
            {
                const Drawn& d = pictures[i];
                if (!d.skipped.empty())
                {
                    std::cout << "[ SKIPPED  ] " << c.name << " on " << apis[i] << ": " << d.skipped << "\n";
                    continue;
                }
                ASSERT_FALSE(d.picture.rgba.empty()) << apis[i] << " gave no picture\n" << d.messages;
                // 3: the rasterisers round a blend of texels differently; the agreement below is within 2.
                EXPECT_TRUE(close(d.picture.centre(), c.expected.centre, d.gammaCorrected, 3))
                    << apis[i] << " shows " << text(d.picture.centre()) << " at the centre, expected "
                    << encoded(c.expected.centre[0], d.gammaCorrected) << " "
                    << encoded(c.expected.centre[1], d.gammaCorrected) << " "
                    << encoded(c.expected.centre[2], d.gammaCorrected) << "\n"
                    << d.messages;
                if (c.target != nullptr && c.obj == CCW_TRIANGLE)
                {
                    // The triangle's corners lie at a tenth of the target from its sides: the corners of the
                    // target stay clear.
                    EXPECT_TRUE(close(d.picture.at(0, 0), CLEAR, d.gammaCorrected, 1))
                        << apis[i] << " top-left " << text(d.picture.at(0, 0));
                    EXPECT_TRUE(close(d.picture.at(d.picture.width - 1, 0), CLEAR, d.gammaCorrected, 1))
                        << apis[i] << " top-right " << text(d.picture.at(d.picture.width - 1, 0));
                    EXPECT_EQ(d.picture.width, FRAME_SIZE / 2) << apis[i];
                }
            }
            for (size_t first = 0; first < pictures.size(); ++first)
                for (size_t second = first + 1; second < pictures.size(); ++second)
                {
                    const Drawn& a = pictures[first];
                    const Drawn& b = pictures[second];
                    if (!a.skipped.empty() || !b.skipped.empty() || a.picture.rgba.empty() || b.picture.rgba.empty())
                        continue;
                    ASSERT_EQ(a.picture.rgba.size(), b.picture.rgba.size())
                        << apis[first] << " against " << apis[second];
                    unsigned int different = 0;
                    for (size_t byte = 0; byte < a.picture.rgba.size(); ++byte)
                        if (std::abs(a.picture.rgba[byte] - b.picture.rgba[byte]) > 2 && ++different <= 3)
                            ADD_FAILURE()
                                << "pixel " << byte / 4 % a.picture.width << "," << byte / 4 / a.picture.width
                                << " channel " << byte % 4 << " is " << int(a.picture.rgba[byte]) << " on "
                                << apis[first] << " and " << int(b.picture.rgba[byte]) << " on " << apis[second];
                    EXPECT_EQ(different, 0u) << apis[first] << " against " << apis[second];
                }
        }
    }
}
