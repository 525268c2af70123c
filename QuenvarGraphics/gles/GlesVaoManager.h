#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarMemory/SingletonClass.h>

#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace qvGraphics
{
    class Mesh;
    class Shader;
}
namespace qvGraphics::gles
{
    class GlesBuffer;
    class GlesVaoManager;
}
QV_EXTERN_SINGLETON(QV_GRAPHICS_API, qvGraphics::gles::GlesVaoManager);

namespace qvGraphics::gles
{
    // Connects the current mesh's vertex attributes and the current instance buffer to the input locations
    // of the current shader's program before a draw. No GL vertex-array object stands behind an entry: the
    // attribute calls are issued again at every binding, which happens only when the current triple changed.
    class QV_GRAPHICS_API GlesVaoManager : public qvCommon::SingletonClass<GlesVaoManager>
    {
        friend class qvCommon::SingletonClass<GlesVaoManager>;

    public:
        // Locations taken as possibly enabled when the state is not known: the inputs a vertex stage can
        // declare on every GL 3.3 driver the back-end draws with.
        static constexpr unsigned int ATTRIBUTE_LOCATIONS = 13;
        static constexpr uint32_t ALL_LOCATIONS = (1u << ATTRIBUTE_LOCATIONS) - 1;

        // Compared by pointer value only.
        struct VaoKey
        {
            const Mesh* mesh = nullptr;
            const Shader* shader = nullptr;
            bool operator==(const VaoKey& other) const { return mesh == other.mesh && shader == other.shader; }
        };

        struct QV_GRAPHICS_API VaoKeyHash
        {
            size_t operator()(const VaoKey& key) const;
        };

        struct QV_GRAPHICS_API VaoEntry
        {
            Mesh* mesh = nullptr;
            Shader* shader = nullptr;

            // The mesh's attributes the program reads, the instance buffer's slots for the instance inputs,
            // and the index buffer; an unloaded mesh binds no buffer. Returns the locations it enabled, one
            // bit each.
            uint32_t apply(const GlesBuffer* instanceBuffer) const;
        };

        void setCurrentMesh(Mesh* mesh) { _currentMesh = mesh; }
        void setCurrentShader(Shader* shader) { _currentShader = shader; }
        void setCurrentInstanceBuffer(GlesBuffer* buffer) { _currentInstanceBuffer = buffer; }
        Mesh* getCurrentMesh() const { return _currentMesh; }
        Shader* getCurrentShader() const { return _currentShader; }
        GlesBuffer* getCurrentInstanceBuffer() const { return _currentInstanceBuffer; }

        bool currentDiffersFromBound() const;
        // Records the current triple as bound and returns the entry of its mesh and shader.
        VaoEntry& getBinding();
        // Binds the current triple when it differs from the bound one, and disables the locations the
        // binding before enabled that this one does not feed.
        void bindCurrent();
        // At the start of a frame (and after a draw of its own) nothing is taken as bound, and every
        // location may be enabled.
        void forgetBound();
        size_t getBindingCount() const { return _bindings.size(); }

    private:
        GlesVaoManager();

        Mesh* _currentMesh = nullptr;
        Shader* _currentShader = nullptr;
        GlesBuffer* _currentInstanceBuffer = nullptr;
        Mesh* _boundMesh = nullptr;
        Shader* _boundShader = nullptr;
        GlesBuffer* _boundInstanceBuffer = nullptr;
        // The locations the last binding enabled, one bit each; a new context has them all disabled.
        uint32_t _enabledLocations = 0;
        std::unordered_map<VaoKey, VaoEntry, VaoKeyHash> _bindings;
    };
}
