#pragma once

// The OpenGL renderer started by the main system on a real WGL context (under Wine: Mesa llvmpipe), with the
// toolkit's Win32 windows, and a way to keep what a test drew.

#include <QuenvarGraphics/core/Configuration.h>
#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/core/MainSystem.h>
#include <QuenvarGraphics/gles/wgl/GlesRenderer.h>
#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/MainSystem.h>
#include <QuenvarWinUi/winApi/WinApiWindowingSystem.h>

#include <testSupport/ArtifactImages.h>
#include <testSupport/GraphicsLogCapture.h>
#include <testSupport/GraphicsStart.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace qvGlesWineTests
{
    // Bottom-up RGBA rows (GL's order) as a picture under the build tree's artifacts folder.
    inline void saveArtifact(const std::string& name, const std::vector<unsigned char>& rgba, unsigned int width,
                             unsigned int height)
    {
        qvTestSupport::saveArtifact(name, rgba.data(), width, height, true);
    }

    class GlesRendererTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            started = qvTestSupport::startGraphics(qvGraphics::GLES, uiBackEnd, log);
            renderer = dynamic_cast<qvGraphics::gles::GlesRenderer*>(qvGraphics::MainSystem::getInstanceRef().getRenderer());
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
