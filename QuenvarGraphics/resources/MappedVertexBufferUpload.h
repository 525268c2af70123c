#pragma once

#include <QuenvarGraphics/resources/AddedVertexBufferUpload.h>
#include <QuenvarGraphics/resources/Mesh.h>

#include <cstring>
#include <memory>
#include <utility>

namespace qvGraphics
{
    // The upload of a back-end whose added vertex buffer is one buffer object, made and mapped for writing when
    // it begins; finishing copies the bytes into the mapped store and ends the map. `Store` maps its loaded
    // store with mapStore and ends the map with unmapStore; destroying it ends a map still open.
    template <class Store>
    class MappedVertexBufferUpload : public AddedVertexBufferUpload
    {
    public:
        // `store` is loaded, at the size the bytes will have; null when the device refused the map.
        static std::unique_ptr<MappedVertexBufferUpload> begin(const Mesh& mesh, uint32_t stride,
                                                               std::unique_ptr<Store> store)
        {
            const size_t size = store->getTotalByteSize();
            unsigned char* mapped = store->mapStore();
            if (mapped == nullptr)
                return nullptr;
            return std::unique_ptr<MappedVertexBufferUpload>(
                new MappedVertexBufferUpload(mesh, size, stride, std::move(store), mapped));
        }

        // The store of `upload`, one of these begun on `mesh`, holding the mesh's last vertex buffer, which fits
        // it; see finish.
        static std::unique_ptr<Store> finishLastOf(AddedVertexBufferUpload& upload, const Mesh& mesh)
        {
            return static_cast<MappedVertexBufferUpload&>(upload).finish(
                mesh.getVertexBuffer(mesh.getVertexBufferCount() - 1));
        }

    private:
        // The store holding `bytes` (of this upload's size), which it reads as its CPU data from then on; null
        // when the device lost what was written.
        std::unique_ptr<Store> finish(const qvMemory::BufferView<unsigned char>& bytes)
        {
            std::memcpy(_mapped, bytes.getData(), getSize());
            if (!_store->unmapStore())
                return nullptr;
            _store->setCpuData(bytes);
            return std::move(_store);
        }

        MappedVertexBufferUpload(const Mesh& mesh, size_t size, uint32_t stride, std::unique_ptr<Store> store,
                                 unsigned char* mapped)
        : AddedVertexBufferUpload(mesh, size, stride)
        , _store(std::move(store))
        , _mapped(mapped)
        {
        }

        std::unique_ptr<Store> _store;
        unsigned char* _mapped;
    };
}
