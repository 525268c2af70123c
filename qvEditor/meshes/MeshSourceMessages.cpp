/*
 * Imports a model file into an existing renderer mesh across three threads. A worker reads the
 * file, detects its format and posts the bytes to the UI, which shows the import window. A second
 * worker step decodes them and posts the model to the graphics thread. There LoadMeshSrcMessage
 * decodes again if it has no usable mesh, records the OBJ options, refills and loads the mesh,
 * then posts a fresh description back to the UI. The mesh is not touched until a decoded mesh with
 * vertices is at hand.
 */
#include <qvEditor/meshes/MeshSourceMessages.h>

#include <qvEditor/core/LogMessage.h>
#include <qvEditor/meshes/MeshEngineDataTracker.h>
#include <qvEditor/meshes/MeshInterfaceCallbacks.h>

#include <QuenvarGraphics/meshes/GltfEncoder.h>
#include <QuenvarGraphics/meshes/MeshCompositeEncoder.h>
#include <QuenvarGraphics/meshes/MeshUtils.h>
#include <QuenvarResources/ResourceManager.h>

namespace qvEditor
{
    namespace
    {
        // The view does not own the bytes, so the buffer must outlive each use of it.
        qvMemory::BufferView<unsigned char> meshSourceView(const qvMemory::Buffer& bytes)
        {
            return qvMemory::BufferView<unsigned char>(bytes.getData(), bytes.getSize());
        }

        // Used only for the log line; a kind that is neither OBJ nor glTF reads as "Unknown."
        const char* meshSourceKindWord(int kind)
        {
            return kind == MESH_SOURCE_OBJ ? "Obj." : kind == MESH_SOURCE_GLTF ? "GlTF." : "Unknown.";
        }

        // The import defaults of the OBJ road, which the composite decoder uses.
        qvGraphics::ObjDecodeOptions anyFormatObjOptions()
        {
            qvGraphics::ObjDecodeOptions options;
            options._invertUvY = true;
            options._invertWindingOrder = true;
            options._objSpace = qvGraphics::UP_Y_FRONT_Z;
            return options;
        }

        // What the graphics side decodes when the worker gave nothing: the composite decoder's own detection,
        // with the import defaults of the OBJ road.
        qvGraphics::DecodedData decodeMeshSourceAnyFormat(const qvMemory::Buffer& bytes)
        {
            qvGraphics::CompositeDecodeOptions options;
            options._objOptions = anyFormatObjOptions();
            return qvGraphics::CompositeEncoder::decode(meshSourceView(bytes), options);
        }

        // A first mesh without vertices (a file cut short, faces past its vertices) would empty the mesh
        // and fail its load: it counts as no mesh, so the mesh stays as it was.
        bool hasFillingMesh(const qvGraphics::DecodedData& decoded)
        {
            // The size test must come first, since it guards the access to index 0. Only the first
            // mesh counts, because only that one is used for filling: an empty first mesh followed
            // by a full one is still refused.
            return decoded._meshes.getSize() != 0 && decoded._meshes[0]._vertexCount != 0;
        }
    }

    LoadMeshSrcMessage::LoadMeshSrcMessage(const qvMemory::StringView& meshName, const qvMemory::StringView& sourcePath,
                                           qvMemory::Buffer&& bytes, int sourceKind, qvGraphics::DecodedData&& decoded,
                                           const qvGraphics::ObjDecodeOptions& objOptions)
        : m_meshName(meshName), m_sourcePath(sourcePath), m_bytes(std::move(bytes)), m_sourceKind(sourceKind),
          m_decoded(std::move(decoded)), m_objOptions(objOptions)
    {
    }

    void LoadMeshSrcMessage::executeForEngine()
    {
        // Bytes this side reads itself are decoded by the composite decoder: the worker's decode of them,
        // if any, gave nothing.
        bool readHere = false;
        // The file is read only when the message brings neither bytes nor a usable mesh. That
        // covers a request with nothing read yet and a worker decode that came out empty, since
        // the workers send no bytes along.
        if (m_bytes.getSize() == 0 && !hasFillingMesh(m_decoded))
        {
            m_bytes = qvResources::ResourceManager::getInstance()->loadFileIntoMemory(m_sourcePath, false);
            if (m_bytes.getSize() == 0)
            {
                postLogLine("Mesh source file loading error, please verify path. Aborting.");
                return;
            }
            // Checked before the mesh is looked up, so a file of an unsupported format ends here
            // with its own log line.
            if (!qvGraphics::CompositeEncoder::canDecode(meshSourceView(m_bytes)))
            {
                postLogLine("Mesh source file cannot be decoded, please verify path. Aborting.");
                return;
            }
            readHere = true;
        }
        // Looked up by name only now, as the mesh may have been erased while the file was read and
        // decoded. In that case the import ends without a reply.
        qvGraphics::Mesh* mesh = qvGraphics::MeshManager::getInstance()->get(m_meshName);
        if (mesh == nullptr)
            return;
        // What actually decoded the mesh is what gets recorded, not the format the window had selected.
        int decodedKind = m_sourceKind;
        // Starts as the options the request carried and is replaced below if the composite decoder
        // runs with its own defaults.
        qvGraphics::ObjDecodeOptions decodedObjOptions = m_objOptions;
        if (!hasFillingMesh(m_decoded))
        {
            // For example, an OBJ decode that gave no vertices arrives with kind 1 and no bytes.
            // The file was then read above, so readHere sends it here instead of repeating the OBJ
            // decode. Bytes that came with the message and a known kind go to that format's
            // decoder below.
            if (readHere || (m_sourceKind != MESH_SOURCE_OBJ && m_sourceKind != MESH_SOURCE_GLTF))
            {
                m_decoded = decodeMeshSourceAnyFormat(m_bytes);
                decodedKind = MeshMessageInternals::detectMeshSourceKind(m_bytes);
                // The same function supplies the options to the decoder, so the recorded ones
                // match those really used.
                decodedObjOptions = anyFormatObjOptions();
            }
            else if (m_sourceKind == MESH_SOURCE_OBJ)
                m_decoded = qvGraphics::ObjEncoder::decode(meshSourceView(m_bytes), m_objOptions);
            else
                m_decoded = qvGraphics::GltfEncoder::decode(meshSourceView(m_bytes), qvGraphics::GltfDecodeOptions());
        }
        // The last check before anything changes: a failure here leaves the mesh's data and its
        // recorded options as they were.
        if (!hasFillingMesh(m_decoded))
        {
            postLogLine("Mesh data parsing failed.");
            return;
        }
        // Recorded once the source is sure to fill the mesh, so a save and a reload decode alike.
        if (decodedKind == MESH_SOURCE_OBJ)
            MeshEngineDataTracker::getInstance()->obtain(mesh)->objOptions =
                std::make_unique<qvGraphics::ObjDecodeOptions>(decodedObjOptions);
        else if (decodedKind == MESH_SOURCE_GLTF)
            MeshEngineDataTracker::getInstance()->obtain(mesh)->objOptions.reset();

        // The old contents are dropped only now, after every check on the source has passed.
        mesh->unload();
        qvGraphics::MeshFillOptions fill;
        fill._transferMode = 1;
        // The load is held back because the resource path must be cleared between the fill and the
        // load.
        fill._loadAfterFill = false;
        // Further meshes in the same source are ignored.
        qvGraphics::MeshUtils::fillMeshFromDecodedData(m_decoded._meshes[0], mesh, fill);
        // Without a path the load keeps the filled data instead of decoding the file again.
        mesh->setResourcePath("");
        if (!mesh->load())
        {
            postLogLine("Mesh loading after source filling error. Aborting.");
            return;
        }
        // Put back after the load and before the description is made, so the UI receives the
        // source path and not the empty one.
        mesh->setResourcePath(qvResources::ResourceManager::getInstance()->getFromWorkingDirFromAbsolute(m_sourcePath));
        KindMessageSupport::postToUi(new LoadMeshSrcMessage(KindMessageSupport::describe<MeshKind>(mesh)));
    }

    // Gives the description away, so getData() returns null afterwards.
    void LoadMeshSrcMessage::executeForUi() { MeshMessageInternals::takeUpdatedDescription(std::move(m_data)); }

    void MeshDataLoadedMessage::executeForUi() { MeshInterfaceCallbacks::showImportWindow(this, m_panelBaseName); }

    namespace MeshMessageInternals
    {
        int detectMeshSourceKind(const qvMemory::Buffer& bytes)
        {
            // The order decides: bytes that both decoders accept count as OBJ.
            if (qvGraphics::ObjEncoder::canDecode(meshSourceView(bytes)))
                return MESH_SOURCE_OBJ;
            if (qvGraphics::GltfEncoder::canDecode(meshSourceView(bytes)))
                return MESH_SOURCE_GLTF;
            return MESH_SOURCE_UNKNOWN;
        }

        void loadMeshSourceData(const qvMemory::String& meshName, const qvMemory::String& sourcePath,
                                const qvMemory::String& panelBaseName)
        {
            qvMemory::Buffer bytes = qvResources::ResourceManager::getInstance()->loadFileIntoMemory(sourcePath, false);
            // The kind must be found before the bytes are moved into the message below.
            const int kind = detectMeshSourceKind(bytes);
            postLogLine(qvMemory::String("Loading mesh '") + meshName + "' with data located at '" + sourcePath +
                        "'. Detected format : " + meshSourceKindWord(kind));
            KindMessageSupport::postToUi(
                new MeshDataLoadedMessage(meshName, sourcePath, std::move(bytes), kind, panelBaseName));
        }

        void decodeObjSource(const qvMemory::String& meshName, const qvMemory::String& sourcePath,
                             const qvMemory::Buffer& bytes, const qvGraphics::ObjDecodeOptions& options)
        {
            // Decoding here keeps that work off the graphics thread. The model travels with an
            // empty buffer, so if it has no usable mesh, LoadMeshSrcMessage reads the file again
            // from sourcePath.
            qvGraphics::DecodedData decoded = qvGraphics::ObjEncoder::decode(meshSourceView(bytes), options);
            MessageOrchestrator::getInstance()->postToEngine(new LoadMeshSrcMessage(
                meshName, sourcePath, qvMemory::Buffer(), MESH_SOURCE_OBJ, std::move(decoded), options));
        }

        void decodeGltfSource(const qvMemory::String& meshName, const qvMemory::String& sourcePath,
                              const qvMemory::Buffer& bytes)
        {
            qvGraphics::DecodedData decoded =
                qvGraphics::GltfEncoder::decode(meshSourceView(bytes), qvGraphics::GltfDecodeOptions());
            // The OBJ options only fill the parameter: for a glTF result the graphics side clears
            // the mesh's recorded options instead of storing these.
            MessageOrchestrator::getInstance()->postToEngine(new LoadMeshSrcMessage(
                meshName, sourcePath, qvMemory::Buffer(), MESH_SOURCE_GLTF, std::move(decoded),
                qvGraphics::ObjDecodeOptions()));
        }
    }
}
