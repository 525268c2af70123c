#pragma once

// The OpenGL renderer started by the main system on a real WGL context (under Wine: Mesa llvmpipe), with the
// toolkit's Win32 windows, and a way to keep what a test drew.

#include <QuenvarGraphics/Configuration.h>
#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/MainSystem.h>
#include <QuenvarGraphics/gles/wgl/GlesRenderer.h>
#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/MainSystem.h>
#include <QuenvarWinUi/winApi/WinApiWindowingSystem.h>

#include <testSupport/GraphicsLogCapture.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace qvGlesWineTests
{
    // Writes bottom-up RGBA rows (GL's order) as a BMP file under the build tree's artifacts folder.
    inline void saveArtifact(const std::string& name, const std::vector<unsigned char>& rgba, unsigned int width,
                             unsigned int height)
    {
        const std::filesystem::path folder(QV_ARTIFACTS_DIR);
        std::filesystem::create_directories(folder);
        const unsigned int dataSize = width * height * 4;
        unsigned char header[54] = {'B', 'M'};
        auto put = [&header](int offset, unsigned int value, int bytes) {
            for (int i = 0; i < bytes; ++i)
                header[offset + i] = static_cast<unsigned char>(value >> (8 * i));
        };
        put(2, 54 + dataSize, 4);
        put(10, 54, 4);
        put(14, 40, 4);
        put(18, width, 4);
        put(22, height, 4);
        put(26, 1, 2);
        put(28, 32, 2);
        put(34, dataSize, 4);
        std::FILE* file = std::fopen((folder / (name + ".bmp")).string().c_str(), "wb");
        if (file == nullptr)
            return;
        std::fwrite(header, 1, sizeof(header), file);
        // GL rows run bottom up, as BMP rows do; BMP wants BGRA.
        for (unsigned int i = 0; i < width * height; ++i)
        {
            const unsigned char bgra[4] = {rgba[i * 4 + 2], rgba[i * 4 + 1], rgba[i * 4], rgba[i * 4 + 3]};
            std::fwrite(bgra, 1, 4, file);
        }
        std::fclose(file);
    }

    class GlesRendererTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            qvWinUi::MainSystem::setBackEndFactory(uiBackEnd);
            qvGraphics::MainSystem& system = qvGraphics::MainSystem::getInstanceRef();
            system.setLibraryProbe(nullptr);
            system.setRendererFactory(nullptr);
            qvGraphics::LogManager::getInstanceRef().setReceiver(&log);
            qvGraphics::Configuration configuration;
            configuration.setWantedApi(qvGraphics::GLES);
            started = system.initialize(configuration);
            renderer = dynamic_cast<qvGraphics::gles::GlesRenderer*>(system.getRenderer());
        }
        void TearDown() override { qvGraphics::MainSystem::kill(); }

        qvWinUi::ComponentManager* components() const
        {
            return qvGraphics::MainSystem::getInstanceRef().getUiSystem()->getComponentManager();
        }

        qvWinUi::MainSystem::BackEndFactory uiBackEnd = qvWinUi::winApi::createWinApiWindowingSystem;
        qvTestSupport::GraphicsLogCapture log;
        bool started = false;
        qvGraphics::gles::GlesRenderer* renderer = nullptr;
    };
}
