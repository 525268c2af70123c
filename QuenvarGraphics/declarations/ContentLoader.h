#pragma once

#include <QuenvarExport/Exportable.h>
#include <QuenvarExport/ExporterLoadResult.h>
#include <QuenvarExport/Node.h>
#include <QuenvarGraphics/declarations/ContentLoadResult.h>
#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarMemory/String.h>
#include <QuenvarMemory/StringView.h>

namespace qvGraphics
{
    class BlendState;
    class Buffer;
    class Camera;
    class Compositor;
    class CompositorNode;
    class ConstantBuffer;
    class DepthStencilState;
    class Mesh;
    class Node;
    class Program;
    class RasterState;
    class RenderQueue;
    class Sampler;
    class Shader;
    class ShaderMemorySlot;
    class Texture;

    // Reads and writes declaration files: JSON text holding one entry, or an array of entries, of one kind.
    // File names are relative to the working folder. Per kind, a file operation reads the file, a sources
    // operation parses text and walks its root, and a tree operation turns one entry into one object held
    // by the kind's manager (or by a parent object); problems are reported as texts in the result, only
    // parse failures are logged. Keeps no state: every operation may run on any thread.
    class QV_GRAPHICS_API ContentLoader
    {
    public:
        // The parsed file; no tree (and no failure flag) when it cannot be opened or parsed, both logged.
        static qvExport::ExporterLoadResult inputData(const qvMemory::StringView& name);
        // Every byte of the file, unchanged; empty when it cannot be read.
        static qvMemory::String inputDataStr(const qvMemory::StringView& name);
        // The parsed text; no tree (and no failure flag) when it does not parse, which is logged.
        static qvExport::ExporterLoadResult inputDataSources(const qvMemory::StringView& text);
        // Replaces the file with the text in the platform's text mode; false, logged, when it cannot be
        // opened or the text did not all reach it.
        static bool outputData(const qvMemory::StringView& text, const qvMemory::StringView& name);
        static bool saveTreeDeclaration(qvExport::Node* tree, const qvMemory::StringView& name);
        static bool saveObjectDeclaration(qvExport::Exportable* object, const qvMemory::StringView& name);

        // The load flag reloads (unload, then load) every object taken from its manager after its import.
        static ContentLoadResult<Texture> loadTextureDeclaration(const qvMemory::StringView& name, bool load);
        static ContentLoadResult<Texture> processTextureSources(const qvMemory::StringView& text, bool load);
        static ContentLoadResult<Texture> processTextureTree(qvExport::Node* entry, bool load);

        static ContentLoadResult<Sampler> loadSamplerDeclaration(const qvMemory::StringView& name, bool load);
        static ContentLoadResult<Sampler> processSamplerSources(const qvMemory::StringView& text, bool load);
        static ContentLoadResult<Sampler> processSamplerTree(qvExport::Node* entry, bool load);

        static ContentLoadResult<Program> loadShaderProgramDeclaration(const qvMemory::StringView& name, bool load);
        static ContentLoadResult<Program> processShaderProgramSources(const qvMemory::StringView& text, bool load);
        static ContentLoadResult<Program> processShaderProgramTree(qvExport::Node* entry, bool load);

        // Memory slots and constant buffers belong to the object in memory that the entry's "QV_ADD_BOUND"
        // member carries as user data: a constant buffer for pass slots, a shader for instance slots and
        // constant buffers. Text alone names none, so these fail unless the caller links the entries.
        static ContentLoadResult<ShaderMemorySlot> loadShaderMemorySlotDeclaration(const qvMemory::StringView& name);
        static ContentLoadResult<ShaderMemorySlot> processShaderMemorySlotSources(const qvMemory::StringView& text);
        static ContentLoadResult<ShaderMemorySlot> processShaderMemorySlotDeclarationTree(qvExport::Node* entry);

        static ContentLoadResult<ConstantBuffer> loadConstantBufferDeclaration(const qvMemory::StringView& name);
        static ContentLoadResult<ConstantBuffer> processConstantBufferSources(const qvMemory::StringView& text);
        static ContentLoadResult<ConstantBuffer> processConstantBufferDeclarationTree(qvExport::Node* entry);

        static ContentLoadResult<Buffer> loadBufferDeclaration(const qvMemory::StringView& name, bool load);
        static ContentLoadResult<Buffer> processBufferSources(const qvMemory::StringView& text, bool load);
        static ContentLoadResult<Buffer> processBufferDeclarationTree(qvExport::Node* entry, bool load);

        static ContentLoadResult<Shader> loadShaderDeclaration(const qvMemory::StringView& name, bool load);
        static ContentLoadResult<Shader> processShaderDeclarationSources(const qvMemory::StringView& text, bool load);
        static ContentLoadResult<Shader> processShaderDeclarationTree(qvExport::Node* entry, bool load);

        static ContentLoadResult<Compositor> loadCompositorDeclaration(const qvMemory::StringView& name);
        static ContentLoadResult<Compositor> processCompositorSources(const qvMemory::StringView& text);
        static ContentLoadResult<Compositor> processCompositorTree(qvExport::Node* entry);

        static ContentLoadResult<Mesh> loadMeshDeclaration(const qvMemory::StringView& name, bool load);
        static ContentLoadResult<Mesh> processMeshSources(const qvMemory::StringView& text, bool load);
        static ContentLoadResult<Mesh> processMeshTree(qvExport::Node* entry, bool load);

        static ContentLoadResult<Node> loadNodeDeclaration(const qvMemory::StringView& name);
        static ContentLoadResult<Node> processNodeSources(const qvMemory::StringView& text);
        static ContentLoadResult<Node> processNodeTree(qvExport::Node* entry);

        static ContentLoadResult<BlendState> loadBlendStateDeclaration(const qvMemory::StringView& name, bool load);
        static ContentLoadResult<BlendState> processBlendStateSources(const qvMemory::StringView& text, bool load);
        static ContentLoadResult<BlendState> processBlendStateTree(qvExport::Node* entry, bool load);

        static ContentLoadResult<DepthStencilState> loadDepthStencilStateDeclaration(const qvMemory::StringView& name, bool load);
        static ContentLoadResult<DepthStencilState> processDepthStencilStateSources(const qvMemory::StringView& text, bool load);
        static ContentLoadResult<DepthStencilState> processDepthStencilStateTree(qvExport::Node* entry, bool load);

        static ContentLoadResult<RasterState> loadRasterStateDeclaration(const qvMemory::StringView& name, bool load);
        static ContentLoadResult<RasterState> processRasterStateSources(const qvMemory::StringView& text, bool load);
        static ContentLoadResult<RasterState> processRasterStateTree(qvExport::Node* entry, bool load);

        static ContentLoadResult<Camera> loadCameraDeclaration(const qvMemory::StringView& name);
        static ContentLoadResult<Camera> processCameraSources(const qvMemory::StringView& text);
        static ContentLoadResult<Camera> processCameraTree(qvExport::Node* entry);

        static ContentLoadResult<RenderQueue> loadRenderQueueDeclaration(const qvMemory::StringView& name);
        static ContentLoadResult<RenderQueue> processRenderQueueSources(const qvMemory::StringView& text);
        static ContentLoadResult<RenderQueue> processRenderQueueTree(qvExport::Node* entry);

        // The new nodes are appended to the compositor's node list; a null compositor fails every entry.
        static ContentLoadResult<CompositorNode> appendCompositorNodeFromFile(const qvMemory::StringView& name,
                                                                              Compositor* compositor);
        static ContentLoadResult<CompositorNode> appendCompositorNodeFromSources(const qvMemory::StringView& text,
                                                                                 Compositor* compositor);
        static ContentLoadResult<CompositorNode> appendCompositorNodeFromTree(qvExport::Node* entry, Compositor* compositor);
    };
}
