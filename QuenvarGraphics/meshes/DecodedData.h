#pragma once

#include <QuenvarGraphics/resources/Enums.h>
#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/resources/MeshInputLayout.h>
#include <QuenvarImages/Image.h>
#include <QuenvarMaths/Matrix.h>
#include <QuenvarMaths/Vector.h>
#include <QuenvarMemory/Buffer.h>
#include <QuenvarMemory/BufferCast.h>
#include <QuenvarMemory/String.h>

#include <cstdint>

namespace qvGraphics
{
    // The format-neutral result of reading a model file: plain data only, nothing that refers to GPU objects.
    // Copies are deep; a moved-from record keeps empty lists, buffers and image and its plain fields.

    struct QV_GRAPHICS_API DecodedEntityData
    {
        DecodedEntityData();
        DecodedEntityData(const DecodedEntityData& other);
        DecodedEntityData(DecodedEntityData&& other) noexcept;
        DecodedEntityData& operator=(const DecodedEntityData& other);
        DecodedEntityData& operator=(DecodedEntityData&& other) noexcept;
        ~DecodedEntityData();

        // One index into DecodedData::_meshes per mesh of the entity.
        qvMemory::BufferCast<uint32_t> _meshIndices;
        // Indices into DecodedData::_materials; -1 means no material.
        qvMemory::BufferCast<int32_t> _materialIndices;
        // Index into DecodedData::_nodes of the node that places the entity; -1 none.
        int32_t _nodeIndex = -1;
    };

    struct QV_GRAPHICS_API DecodedNodeData
    {
        // Local transformation (column vectors, translation in the last column).
        qvMaths::Matrix _matrix;
        int32_t _parentIndex = -1;
    };

    // A set flag says that the slot's property is carried by that channel of its texture.
    struct QV_GRAPHICS_API TextureChannels
    {
        unsigned char _red = 0;
        unsigned char _green = 0;
        unsigned char _blue = 0;
        unsigned char _alpha = 0;
    };

    // Ten property slots, each a value, a texture index into DecodedData::_textures (-1 none) and channels.
    struct QV_GRAPHICS_API DecodedMaterialData
    {
        qvMaths::Vector _ambientColor{1.0f, 1.0f, 1.0f, 1.0f};
        int32_t _ambientTexture = -1;
        TextureChannels _ambientChannels;

        qvMaths::Vector _albedoColor{1.0f, 1.0f, 1.0f, 1.0f};
        int32_t _albedoTexture = -1;
        TextureChannels _albedoChannels;

        qvMaths::Vector _specularColor{1.0f, 1.0f, 1.0f, 1.0f};
        int32_t _specularTexture = -1;
        TextureChannels _specularChannels;

        qvMaths::Vector _emissiveColor{0.0f, 0.0f, 0.0f, 1.0f};
        int32_t _emissiveTexture = -1;
        TextureChannels _emissiveChannels;

        float _roughness = 0.5f;
        int32_t _roughnessTexture = -1;
        TextureChannels _roughnessChannels;

        float _metalness = 0.5f;
        int32_t _metalnessTexture = -1;
        TextureChannels _metalnessChannels;

        float _glossiness = 0.5f;
        int32_t _glossinessTexture = -1;
        TextureChannels _glossinessChannels;

        float _ambientOcclusion = 1.0f;
        int32_t _ambientOcclusionTexture = -1;
        TextureChannels _ambientOcclusionChannels;

        int32_t _normalTexture = -1;
        TextureChannels _normalChannels;

        float _alpha = 1.0f;
        int32_t _alphaTexture = -1;
        TextureChannels _alphaChannels;
    };

    struct QV_GRAPHICS_API DecodedMeshData
    {
        DecodedMeshData();
        DecodedMeshData(const DecodedMeshData& other);
        DecodedMeshData(DecodedMeshData&& other) noexcept;
        DecodedMeshData& operator=(const DecodedMeshData& other);
        DecodedMeshData& operator=(DecodedMeshData&& other) noexcept;
        ~DecodedMeshData();

        // One byte buffer per vertex buffer slot, in slot order, described by _inputLayout.
        qvMemory::BufferCast<qvMemory::Buffer> _vertexBuffers;
        // Empty for a mesh drawn without indices.
        qvMemory::Buffer _indexBuffer;
        MeshInputLayout _inputLayout;
        uint32_t _vertexCount = 0;
        // 0 = not indexed.
        uint32_t _indexCount = 0;
        INDEX_FORMAT _indexFormat = UINT32;
        PRIMITIVE_TOPOLOGY _topology = PRIMITIVE_TOPOLOGY_TRIANGLELIST;
    };

    struct QV_GRAPHICS_API DecodedTextureData
    {
        DecodedTextureData();
        DecodedTextureData(const DecodedTextureData& other);
        DecodedTextureData(DecodedTextureData&& other) noexcept;
        DecodedTextureData& operator=(const DecodedTextureData& other);
        DecodedTextureData& operator=(DecodedTextureData&& other) noexcept;
        ~DecodedTextureData();

        // Decoded when the reader was asked to and could.
        qvImages::Image _image;
        // The reader's source folder followed by the reference found in the model file.
        qvMemory::String _path;
        // The file bytes when they were loaded but not decoded.
        qvMemory::Buffer _rawData;
        bool _isNormalMap = false;
    };

    // Five lists in a fixed order that callers rely on: entities, materials, meshes, nodes, textures. A failed
    // decode returns five empty lists.
    struct QV_GRAPHICS_API DecodedData
    {
        DecodedData();
        DecodedData(const DecodedData& other);
        DecodedData(DecodedData&& other) noexcept;
        DecodedData& operator=(const DecodedData& other);
        DecodedData& operator=(DecodedData&& other) noexcept;
        ~DecodedData();

        qvMemory::BufferCast<DecodedEntityData> _entities;
        qvMemory::BufferCast<DecodedMaterialData> _materials;
        qvMemory::BufferCast<DecodedMeshData> _meshes;
        qvMemory::BufferCast<DecodedNodeData> _nodes;
        qvMemory::BufferCast<DecodedTextureData> _textures;
    };
}
