/*
 * Starts the main system in each test and checks which back-end it boots, which libraries stay
 * loaded and what the Direct3D 11 device then holds. `start()` attaches the log and initializes
 * with a wanted API; the library probe's findings settle whether the launch goes on, and a
 * renderer factory can replace the back-end. The probe and the factory are set on the one shared
 * system, so the fixture resets both around every test. A test that starts again after a
 * successful start shuts the system down first.
 */
#include "Dx11TestSupport.h"

#include <QuenvarGraphics/core/RenderContextDescriptor.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/core/ScreenshotTaker.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarGraphics/dx11/Dx11Texture.h>

#include <testSupport/nullGraphics/NullLibraryProbe.h>
#include <testSupport/nullGraphics/NullRenderer.h>

#include <windows.h>

#include <string>
#include <vector>

using namespace qvGraphics;
using namespace qvGraphics::dx11;

namespace
{
    // The main system started by each test itself, with the platform's probe and back-ends unless the test
    // injects its own.
    class Dx11StartUp : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The windowing back-end is replaced before the system is first started, while null
            // for the probe and the renderer factory selects the platform's own.
            qvWinUi::MainSystem::setBackEndFactory(qvTestSupport::RecordingWindowingSystem::create);
            system().setLibraryProbe(nullptr);
            system().setRendererFactory(nullptr);
        }

        void TearDown() override
        {
            // A probe injected by a test is a local object that no longer exists at this point, so
            // the system's pointer to it is dropped before `kill()` runs.
            system().setLibraryProbe(nullptr);
            system().setRendererFactory(nullptr);
            MainSystem::kill();
        }

        static MainSystem& system() { return MainSystem::getInstanceRef(); }

        // Can be called several times in one test. The log is emptied just before initializing, so
        // whatever a test then finds in it belongs to the latest start.
        bool start(RENDERING_API wanted)
        {
            // Each shut-down forgets the receiver.
            LogManager::getInstanceRef().setReceiver(&log);
            log.entries.clear();
            Configuration configuration;
            configuration.setWantedApi(wanted);
            return system().initialize(configuration);
        }

        qvTestSupport::GraphicsLogCapture log;
    };

    // Copies the four bytes of one texel from a square level stored without row padding. In a
    // level 512 wide, row 0, column 8 starts at (0 * 512 + 8) * 4 = 32. Row and column must lie
    // inside the level, as nothing is checked here.
    std::vector<unsigned char> texelAt(const std::vector<unsigned char>& level, unsigned int size, unsigned int row, unsigned int column)
    {
        const size_t offset = (static_cast<size_t>(row) * size + column) * 4;
        return std::vector<unsigned char>(level.begin() + offset, level.begin() + offset + 4);
    }

    TEST_F(Dx11StartUp, TheSystemProbeFindsEveryLibraryAndReleasesWhatTheChoiceDoesNotKeep)
    {
        ASSERT_TRUE(start(D3D11));
        const std::vector<std::string> probeLines = {"Supported API found :", "    - Dx11 : Ok", "    - Dx12 : Ok", "    - Gles : Ok",
                                                     "Scanning configuration requested API for application : d3d11"};
        const std::vector<std::string> graphicSystem = log.messagesFrom("GraphicSystem");
        // Must stop the test if it fails: the next line builds a range from the first five
        // messages, which would run past the end of a shorter list.
        ASSERT_GE(graphicSystem.size(), probeLines.size());
        EXPECT_EQ(std::vector<std::string>(graphicSystem.begin(), graphicSystem.begin() + 5), probeLines);
        EXPECT_TRUE(log.contains("Booting on Dx11 API.", "MainSystem"));
        ASSERT_NE(Dx11Renderer::getCurrent(), nullptr);
        EXPECT_EQ(system().getRenderer(), Dx11Renderer::getCurrent());
        // Direct3D 11 keeps only its own library: the probe's load of Direct3D 12 was undone.
        EXPECT_EQ(GetModuleHandleA("d3d12.dll"), nullptr);
        system().shutdown();

        // Wanting Direct3D 12 keeps its library loaded (this build has no such back-end: a null one stands in).
        system().setRendererFactory([](RENDERING_API api) { return new qvTestSupport::NullRenderer(api, true); });
        ASSERT_TRUE(start(D3D12));
        EXPECT_TRUE(log.contains("Booting on Dx12 API.", "MainSystem"));
        EXPECT_EQ(system().getRenderer()->getRenderApi(), D3D12);
        HMODULE direct3d12 = GetModuleHandleA("d3d12.dll");
        EXPECT_NE(direct3d12, nullptr);
        system().shutdown();
        // The kept handle lives as long as the process; this test gives it back so the next tests start clean.
        if (direct3d12 != nullptr)
            FreeLibrary(direct3d12);
    }

    TEST_F(Dx11StartUp, AWantedLibraryTheProbeReportsMissingIsRefusedBeforeAnyDeviceExists)
    {
        qvTestSupport::NullLibraryProbe probe;
        // Direct3D 12 and OpenGL are listed but `d3d11.dll` is not. The refusal thus comes from
        // the wanted library alone, and the system does not fall back on another one that is
        // present.
        probe.present = {"d3d12.dll", "opengl32.dll"};
        system().setLibraryProbe(&probe);
        EXPECT_FALSE(start(D3D11));
        EXPECT_TRUE(log.contains("    - Dx11 : No", "GraphicSystem"));
        EXPECT_TRUE(log.contains("However DirectX11 not available on system. Aborting launch.", "MainSystem"));
        EXPECT_FALSE(log.contains("Booting on Dx11 API.", "MainSystem"));
        EXPECT_FALSE(system().isInitialized());
        EXPECT_EQ(system().getRenderer(), nullptr);
        EXPECT_EQ(Dx11Renderer::getCurrent(), nullptr);
        // Asks for the manager without creating it, so null shows that the refused launch never
        // got as far as making render contexts.
        EXPECT_EQ(RenderContextManager::getInstanceIfExisting(), nullptr);

        // With the platform's probe the same system then starts on the device.
        system().setLibraryProbe(nullptr);
        // The refused start must leave nothing behind that blocks another one, so this one follows
        // without a shut-down in between.
        ASSERT_TRUE(start(D3D11));
        EXPECT_NE(Dx11Renderer::getCurrent(), nullptr);
    }

    TEST_F(Dx11StartUp, TheDefaultTextureOnTheDeviceHoldsItsTintedCheckerboardLevels)
    {
        ASSERT_TRUE(start(D3D11));
        auto* texture = static_cast<Dx11Texture*>(TextureManager::getInstanceRef().get("QUENVAR_DEFAULT_TEXTURE"));
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->getLoadState(), LOADED);
        ASSERT_NE(texture->getDescription2d(), nullptr);
        EXPECT_EQ(texture->getDescription2d()->Width, 512u);
        // The description asks for the whole chain (0); the device's texture tells how many levels it made.
        ID3D11Texture2D* made = nullptr;
        // A successful `QueryInterface` adds a reference, which the `Release()` below gives back
        // once the description has been copied out.
        ASSERT_EQ(texture->getTextureResource()->QueryInterface(__uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&made)), S_OK);
        D3D11_TEXTURE2D_DESC madeDescription = {};
        made->GetDesc(&madeDescription);
        made->Release();
        // Halving 512 down to 1 takes nine steps, since 512 is 2 to the power 9, so the full chain
        // has 9 + 1 = 10 levels.
        EXPECT_EQ(madeDescription.MipLevels, 10u);
        EXPECT_EQ(texture->getDescription2d()->Usage, D3D11_USAGE_IMMUTABLE);
        EXPECT_EQ(texture->getDescription2d()->Format, DXGI_FORMAT_R8G8B8A8_UNORM);

        Dx11Renderer* renderer = Dx11Renderer::getCurrent();
        const std::vector<unsigned char> level0 =
            qvTestSupport::readBack(renderer->getActiveDevice(), renderer->getActiveContext(), texture->getTextureResource(), 0);
        const std::vector<unsigned char> level1 =
            qvTestSupport::readBack(renderer->getActiveDevice(), renderer->getActiveContext(), texture->getTextureResource(), 1);
        // These sizes are asserted because the texel lookups below index into the data without
        // bounds checks. They also confirm that the rows were returned without padding.
        ASSERT_EQ(level0.size(), 512u * 512u * 4u);
        ASSERT_EQ(level1.size(), 256u * 256u * 4u);
        qvTestSupport::saveArtifact("dx11_default_texture_level0", level0.data(), 512, 512);
        qvTestSupport::saveArtifact("dx11_default_texture_level1", level1.data(), 256, 256);
        EXPECT_EQ(texelAt(level0, 512, 0, 0), (std::vector<unsigned char>{220, 220, 220, 255}));
        EXPECT_EQ(texelAt(level0, 512, 0, 8), (std::vector<unsigned char>{230, 230, 230, 255}));
        EXPECT_EQ(texelAt(level0, 512, 0, 16), (std::vector<unsigned char>{230, 230, 230, 255}));
        // Column 4 of level 1 covers columns 8 and 9 of level 0, where the texel checked is an
        // even 230 grey. Here blue is 220, so this level carries a tint of its own and is not just
        // a reduced copy of the one above.
        EXPECT_EQ(texelAt(level1, 256, 0, 4), (std::vector<unsigned char>{230, 230, 220, 255}));
    }

    TEST_F(Dx11StartUp, ScreenPixelsAreReadFromTheActiveContextsBackBufferOnTheDevice)
    {
        ASSERT_TRUE(start(D3D11));
        // Four by two keeps width and height different, so swapping them would fail the size
        // checks.
        RenderContext* target = RenderContextManager::getInstanceRef().createRenderContext(RenderContextDescriptor(4, 2, true, false));
        ASSERT_NE(target, nullptr);
        auto* backBuffer = static_cast<Dx11Texture*>(target->getBackBuffer());
        ASSERT_NE(backBuffer, nullptr);
        ID3D11RenderTargetView* view = backBuffer->getViews().getRenderTargetView(0, 0);
        ASSERT_NE(view, nullptr);
        // The back buffer is gamma-encoded: linear 0.25 and 0.5 are stored as 137 and 188.
        const float colour[4] = {0.25f, 0.5f, 1.0f, 1.0f};
        // The clear takes linear values and the view encodes them on writing. For 0.25 the sRGB
        // curve gives about 0.537, and 0.537 * 255 rounds to 137. Alpha is not encoded, and 1.0
        // becomes 255 either way.
        Dx11Renderer::getCurrent()->getActiveContext()->ClearRenderTargetView(view, colour);

        // Makes `target` the active context. The null passed to `getScreenPixels()` then stands
        // for whichever context is active, so without this tick another back buffer would be read.
        system().tickForNewFrame(target);
        const qvImages::Image image = ScreenshotTaker::getScreenPixels(nullptr);
        ASSERT_EQ(image.getWidth(0), 4u);
        ASSERT_EQ(image.getHeight(0), 2u);
        // Rows may be longer than their pixels, so the loop below steps by this size but copies
        // only 4 * 4 = 16 bytes per row. That leaves 32 packed bytes, eight pixels of four.
        const unsigned int rowBytes = image.getRowByteSize(0);
        ASSERT_GE(image.getDataByteSize(), static_cast<unsigned long long>(rowBytes) * 2);
        std::vector<unsigned char> packed;
        for (unsigned int row = 0; row < 2; ++row)
            packed.insert(packed.end(), image.getDataPtr() + row * rowBytes, image.getDataPtr() + row * rowBytes + 16);
        qvTestSupport::saveArtifact("dx11_screen_pixels", packed.data(), 4, 2);
        for (unsigned int pixel = 0; pixel < 8; ++pixel)
            EXPECT_EQ(std::vector<unsigned char>(packed.begin() + pixel * 4, packed.begin() + pixel * 4 + 4),
                      (std::vector<unsigned char>{137, 188, 255, 255}))
                << pixel;

        // The default context is read when it is the active one again.
        system().tickForNewFrame(nullptr);
        // The default context is 1 wide and the target 4, so the width alone tells which back
        // buffer was read.
        EXPECT_EQ(ScreenshotTaker::getScreenPixels(nullptr).getWidth(0), 1u);
    }
}
