#pragma once

// Starts the renderer's main system on the real Direct3D 11 back-end (Wine's, under Xvfb in CI) with the
// recording UI back-end, so that every test checks what the device really holds.

#include <QuenvarGraphics/Configuration.h>
#include <QuenvarGraphics/MainSystem.h>
#include <QuenvarGraphics/dx11/Dx11Renderer.h>
#include <QuenvarImages/Image.h>

#include <testSupport/GraphicsLogCapture.h>
#include <testSupport/RecordingUiBackEnd.h>

#include <gtest/gtest.h>

#include <string>

namespace qvTestSupport
{
    class Dx11Test : public ::testing::Test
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
            configuration.setWantedApi(qvGraphics::D3D11);
            ASSERT_TRUE(system.initialize(configuration));
            renderer = qvGraphics::dx11::Dx11Renderer::getCurrent();
            ASSERT_NE(renderer, nullptr);
            device = renderer->getActiveDevice();
            context = renderer->getActiveContext();
            log.entries.clear();
        }

        void TearDown() override { qvGraphics::MainSystem::kill(); }

        bool logged(const std::string& message, const std::string& source) const { return log.contains(message, source); }

        // The recording back-end's windows have no native handle; a fixture that needs real windows sets the
        // Win32 one before SetUp.
        qvWinUi::MainSystem::BackEndFactory uiBackEnd = RecordingWindowingSystem::create;
        GraphicsLogCapture log;
        qvGraphics::dx11::Dx11Renderer* renderer = nullptr;
        ID3D11Device* device = nullptr;
        ID3D11DeviceContext* context = nullptr;
    };

    // Reads a 2-D texture's subresource back through a staging copy made here, independent of the engine's
    // own map: four bytes per pixel, rows packed.
    std::vector<unsigned char> readBack(ID3D11Device* device, ID3D11DeviceContext* context, ID3D11Resource* texture,
                                        unsigned int subresource = 0);
    // A buffer's whole content, read through a staging copy made here.
    std::vector<unsigned char> readBufferBack(ID3D11Device* device, ID3D11DeviceContext* context, ID3D11Buffer* buffer);
    // Draws one triangle over the middle of a 16 x 16 RGBA8 target cleared to transparent black, vertices
    // read as POSITION (three floats), the constant buffer bound to the pixel stage at b1, and reads the
    // target back. Empty when the input layout does not fit the vertex bytecode.
    constexpr unsigned int drawnSize = 16;
    std::vector<unsigned char> drawCentreTriangle(ID3D11Device* device, ID3D11DeviceContext* context,
                                                  ID3D11VertexShader* vertexShader, ID3DBlob* vertexBytecode,
                                                  ID3D11PixelShader* pixelShader, ID3D11Buffer* pixelConstants);
    // Writes 8-bit RGBA pixels as a BMP file under the build's artifacts/ folder.
    void saveArtifact(const std::string& name, const unsigned char* rgba, unsigned int width, unsigned int height);
}
