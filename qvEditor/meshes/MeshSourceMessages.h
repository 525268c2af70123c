#pragma once

#include <qvEditor/core/Message.h>
#include <qvEditor/meshes/MeshKind.h>

#include <QuenvarGraphics/meshes/DecodedData.h>
#include <QuenvarGraphics/meshes/ObjEncoder.h>
#include <QuenvarMemory/Buffer.h>
#include <QuenvarMemory/String.h>

#include <memory>

namespace qvEditor
{
    // The source formats as the import carries them.
    enum MESH_SOURCE_KIND
    {
        MESH_SOURCE_UNKNOWN = 0,
        MESH_SOURCE_OBJ = 1,
        MESH_SOURCE_GLTF = 2
    };

    // Fills a renderer mesh from a model source. The request comes with nothing read yet, with the file's
    // bytes, or with the decoded model (the import window's road); the reply carries the refreshed
    // description.
    class LoadMeshSrcMessage : public Message
    {
    public:
        LoadMeshSrcMessage(const qvMemory::StringView& meshName, const qvMemory::StringView& sourcePath,
                           qvMemory::Buffer&& bytes, int sourceKind, qvGraphics::DecodedData&& decoded,
                           const qvGraphics::ObjDecodeOptions& objOptions);
        explicit LoadMeshSrcMessage(std::unique_ptr<MeshUiData> data) : m_data(std::move(data)) {}

        void executeForEngine() override;
        void executeForUi() override;

        const MeshUiData* getData() const { return m_data.get(); }

    private:
        std::unique_ptr<MeshUiData> m_data;
        qvMemory::String m_meshName;
        qvMemory::String m_sourcePath;
        qvMemory::Buffer m_bytes;
        int m_sourceKind = MESH_SOURCE_UNKNOWN;
        qvGraphics::DecodedData m_decoded;
        qvGraphics::ObjDecodeOptions m_objOptions;
    };

    // A model file read on the worker, on its way to the import window. UI side only: the window is shown
    // as a modal pop-up below the asking panel's Load button, this message as its user data.
    class MeshDataLoadedMessage : public Message
    {
    public:
        MeshDataLoadedMessage(const qvMemory::StringView& meshName, const qvMemory::StringView& sourcePath,
                              qvMemory::Buffer&& bytes, int detectedKind, const qvMemory::StringView& panelBaseName)
            : m_meshName(meshName), m_sourcePath(sourcePath), m_bytes(std::move(bytes)), m_detectedKind(detectedKind),
              m_panelBaseName(panelBaseName)
        {
        }

        void executeForUi() override;

        qvMemory::StringView getMeshName() const { return m_meshName; }
        qvMemory::StringView getSourcePath() const { return m_sourcePath; }
        int getDetectedKind() const { return m_detectedKind; }
        // The import takes the bytes: they move into the decode task instead of being copied on the UI thread.
        qvMemory::Buffer takeBytes() { return std::move(m_bytes); }
        const qvMemory::Buffer& getBytes() const { return m_bytes; }

    private:
        qvMemory::String m_meshName;
        qvMemory::String m_sourcePath;
        qvMemory::Buffer m_bytes;
        int m_detectedKind = MESH_SOURCE_UNKNOWN;
        qvMemory::String m_panelBaseName;
    };

    namespace MeshMessageInternals
    {
        // Worker thread: reads the file, detects its format, posts it to the import window.
        void loadMeshSourceData(const qvMemory::String& meshName, const qvMemory::String& sourcePath,
                                const qvMemory::String& panelBaseName);
        // Worker thread: decodes the bytes as OBJ and sends the model to the graphics thread with the options,
        // which the mesh then records.
        void decodeObjSource(const qvMemory::String& meshName, const qvMemory::String& sourcePath,
                             const qvMemory::Buffer& bytes, const qvGraphics::ObjDecodeOptions& options);
        // Worker thread: the same for glTF bytes.
        void decodeGltfSource(const qvMemory::String& meshName, const qvMemory::String& sourcePath,
                              const qvMemory::Buffer& bytes);
        // The detection the worker reports: OBJ first, then glTF.
        int detectMeshSourceKind(const qvMemory::Buffer& bytes);
    }
}
