#pragma once

#include <QuenvarGraphics/meshes/GltfBufferFile.h>
#include <QuenvarMaths/Matrix.h>
#include <QuenvarMaths/Quaternion.h>
#include <QuenvarMaths/Vector.h>
#include <QuenvarMemory/Buffer.h>
#include <QuenvarMemory/BufferView.h>
#include <QuenvarMemory/String.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace qvExport
{
    class Node;
}

// The objects of a glTF document as plain records, read member by member with their glTF defaults. Indices
// between records are kept as found; the conversion checks them against the lists before use.
namespace qvGraphics::GltfReaderCommonsInternals
{
    struct Buffer
    {
        qvMemory::String uri;
        int32_t byteLength = 0;
        // The bytes of a buffer without uri (the container's BIN chunk, or none).
        qvMemory::ByteView view;
        // The file named by the uri, when it could be opened.
        std::unique_ptr<GltfBufferFile> file;

        uint64_t getSize() const { return file ? file->getSize() : view.getSize(); }
    };

    struct BufferView
    {
        int32_t buffer = -1;
        int32_t byteOffset = 0;
        int32_t byteLength = 0;
        int32_t byteStride = 0;
    };

    struct Accessor
    {
        int32_t bufferView = -1;
        int32_t byteOffset = 0;
        int32_t componentType = 5120;
        int32_t count = 1;
        qvMemory::String type = "SCALAR";
        bool normalized = false;
    };

    struct Primitive
    {
        std::vector<std::pair<qvMemory::String, int32_t>> attributes;
        int32_t indices = -1;
        int32_t material = -1;
        int32_t mode = 4;
    };

    struct Mesh
    {
        std::vector<Primitive> primitives;
    };

    struct Node
    {
        std::vector<int32_t> children;
        bool hasMatrix = false;
        qvMaths::Matrix matrix;
        qvMaths::Vector translation{0.0f, 0.0f, 0.0f, 0.0f};
        qvMaths::Quaternion rotation;
        qvMaths::Vector scale{1.0f, 1.0f, 1.0f, 1.0f};
        int32_t mesh = -1;
    };

    struct Image
    {
        qvMemory::String uri;
        qvMemory::Buffer data;
        qvMemory::ByteView view;
    };

    struct Texture
    {
        int32_t sampler = -1;
        int32_t source = -1;
    };

    enum ALPHA_MODE : int32_t
    {
        ALPHA_MODE_OPAQUE = 0,
        ALPHA_MODE_MASK = 1,
        ALPHA_MODE_BLEND = 2
    };

    struct Material
    {
        qvMaths::Vector baseColorFactor{1.0f, 1.0f, 1.0f, 1.0f};
        int32_t baseColorTexture = -1;
        float metallicFactor = 1.0f;
        float roughnessFactor = 1.0f;
        int32_t metallicRoughnessTexture = -1;
        int32_t normalTexture = -1;
        int32_t occlusionTexture = -1;
        float occlusionStrength = 1.0f;
        qvMaths::Vector emissiveFactor{0.0f, 0.0f, 0.0f, 0.0f};
        int32_t emissiveTexture = -1;
        ALPHA_MODE alphaMode = ALPHA_MODE_OPAQUE;
        qvMaths::Vector specularFactor{1.0f, 1.0f, 1.0f, 1.0f};
        int32_t specularTexture = -1;
        int32_t glossinessTexture = -1;
        float glossinessFactor = 1.0f;
    };

    struct Document
    {
        std::vector<Buffer> buffers;
        std::vector<BufferView> bufferViews;
        std::vector<Accessor> accessors;
        std::vector<Mesh> meshes;
        std::vector<Node> nodes;
        std::vector<Image> images;
        std::vector<Texture> textures;
        std::vector<Material> materials;
    };

    // Fills the document's lists from the root object; non-object elements are skipped.
    void readDocument(const qvExport::Node& root, Document& document);
}
