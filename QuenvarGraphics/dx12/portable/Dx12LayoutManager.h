#pragma once

#include <QuenvarGraphics/resources/MeshInputLayout.h>
#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/dx12/portable/Dx12InputLayout.h>
#include <QuenvarGraphics/dx12/portable/Dx12InstanceLayout.h>
#include <QuenvarMemory/SingletonClass.h>

#include <cstdint>
#include <unordered_map>

namespace qvGraphics
{
    namespace dx12
    {
        class Dx12LayoutManager;
    }
}
QV_EXTERN_SINGLETON(QV_GRAPHICS_API, qvGraphics::dx12::Dx12LayoutManager);

namespace qvGraphics
{
    namespace dx12
    {
        // The input layouts of the graphics pipelines, one per (mesh input layout, shader instance layout),
        // built on first request and kept until the manager goes, so that pipelines hold on to their elements.
        class QV_GRAPHICS_API Dx12LayoutManager : public qvCommon::SingletonClass<Dx12LayoutManager>
        {
            friend class qvCommon::SingletonClass<Dx12LayoutManager>;

        public:
            ~Dx12LayoutManager() override;

            // Valid as long as the manager. Built-in names are those of a built-in shader: the same instance
            // layout with other names is another pipeline input, kept apart.
            const Dx12InputLayout& getLayout(const MeshInputLayout& mesh, const Dx12InstanceLayout& instances,
                                             bool builtInNames);
            // Entries under that mesh layout, for the caller that checks what is shared.
            size_t getEntryCount(const MeshInputLayout& mesh) const;

        private:
            Dx12LayoutManager();

            struct LayoutHash
            {
                size_t operator()(const MeshInputLayout& layout) const { return static_cast<size_t>(layout.getHash()); }
            };
            // Keyed by the instance layout's hash, hashed once more over its bytes.
            struct InstanceKeyHash
            {
                size_t operator()(uint64_t key) const;
            };
            using InstanceLayouts = std::unordered_map<uint64_t, Dx12InputLayout, InstanceKeyHash>;

            std::unordered_map<MeshInputLayout, InstanceLayouts, LayoutHash> _cache;
        };
    }
}
