#pragma once

// Starts the renderer's main system on the real Direct3D 11 back-end (Wine's, under Xvfb in CI) with the
// recording UI back-end, so that every test checks what the device really holds.

#include <QuenvarGraphics/core/Configuration.h>
#include <QuenvarGraphics/core/MainSystem.h>
#include <QuenvarGraphics/resources/Mesh.h>
#include <QuenvarGraphics/dx11/Dx11Renderer.h>
#include <QuenvarImages/Image.h>

#include <testSupport/ArtifactImages.h>
#include <testSupport/GraphicsLogCapture.h>
#include <testSupport/GraphicsStart.h>
#include <testSupport/RecordingUiBackEnd.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace qvTestSupport
{
    class Dx11Test : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(startGraphics(qvGraphics::D3D11, uiBackEnd, log));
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

    // A 64 x 64 RGBA8 colour target, cleared to transparent black and bound alone with a full viewport;
    // whatever was bound before is cleared first (through the renderer, which forgets its cached bindings
    // too), so no state of an earlier draw takes part.
    class OffscreenTarget
    {
    public:
        static constexpr unsigned int size = 64;

        OffscreenTarget(ID3D11Device* device, ID3D11DeviceContext* context);
        void bind();
        // Clears the target and binds it with its viewport, leaving every other binding as it is.
        void attach();
        // The pixels, saved as an artifact under that name.
        std::vector<unsigned char> readAndSave(const std::string& artifactName);
        // The RGBA bytes of one pixel of the last read.
        std::vector<unsigned char> pixel(unsigned int x, unsigned int y) const;

    private:
        ID3D11Device* _device;
        ID3D11DeviceContext* _context;
        qvGraphics::dx11::ComPtr<ID3D11Texture2D> _texture;
        qvGraphics::dx11::ComPtr<ID3D11RenderTargetView> _view;
        std::vector<unsigned char> _pixels;
    };

    // A borrowed view of a vector's bytes.
    template <class T>
    qvMemory::BufferView<unsigned char> bytesOf(const std::vector<T>& values)
    {
        return qvMemory::BufferView<unsigned char>(reinterpret_cast<unsigned char*>(const_cast<T*>(values.data())),
                                                   values.size() * sizeof(T));
    }

    qvGraphics::MeshInputLayoutAttribute meshAttribute(const char* name, qvGraphics::FORMAT format, unsigned int buffer = 0,
                                                       unsigned int offset = qvGraphics::MeshInputLayoutAttribute::AUTOMATIC_OFFSET,
                                                       unsigned int slots = 1);

    // Gives the mesh its name, layout, borrowed vertex buffers (automatic strides) and borrowed indices.
    void fillMesh(qvGraphics::Mesh& mesh, const char* name, std::initializer_list<qvGraphics::MeshInputLayoutAttribute> attributes,
                  std::initializer_list<qvMemory::BufferView<unsigned char>> vertexBuffers, unsigned int vertexCount,
                  const qvMemory::BufferView<unsigned char>& indices, qvGraphics::INDEX_FORMAT format, unsigned int indexCount);

    // The bytecode of one stage's text with entry point main for that target (vs_5_0, ps_5_0, ...); null when
    // it does not compile.
    qvGraphics::dx11::ComPtr<ID3DBlob> compileStage(const std::string& text, const char* target);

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
    // Returns once the GPU went past everything issued so far (an event query polled), so that queries and
    // read-backs after it find every earlier result.
    void waitForGpu(ID3D11Device* device, ID3D11DeviceContext* context);
}
