#pragma once

#include <QuenvarGraphics/resources/ShaderMemorySlot.h>

namespace qvGraphics
{
    class Entity;
    class ShaderInstanceCustomSlot;

    // One value of the per-instance data a shader reads, with the vertex-input semantic under which the
    // back-ends expose it: the entity's world matrix, its inverse transpose, or a user hook.
    class QV_GRAPHICS_API ShaderInstanceMemorySlot : public ShaderMemorySlot
    {
    public:
        enum DATA_TYPE : unsigned int
        {
            UNKNOWN = 0,
            WORLD_MATRIX = 1,
            WORLD_MATRIX_INV_TRANSPOSE = 2,
            CUSTOM = 3
        };

        ShaderInstanceMemorySlot();
        ~ShaderInstanceMemorySlot() override;

        void exportClassToTree(qvExport::Node* node) override;
        // An unknown or missing "dataType" leaves the slot as it is.
        void importClassFromTree(qvExport::Node* node) override;
        // Empty for an untyped slot.
        qvMemory::StringView getDataTypeAsString() const override;
        virtual unsigned int getDataSize() const { return _dataSize; }

        void setAsWorldMatrix();
        void setAsWorldMatrixInvTranspose();
        // Takes the hook over; the slot takes its size from it now.
        void setAsCustom(ShaderInstanceCustomSlot* hook);

        DATA_TYPE getType() const { return _type; }
        // "NO_SEMANTIC" for an untyped slot.
        qvMemory::StringView getSemanticName() const;
        ShaderInstanceCustomSlot* getCustomSlot() const { return _customSlot; }

        // Writes the entity's value, getDataSize() bytes; an entity without a node has the identity as its
        // world matrix.
        void fillDataBuffer(Entity* entity, void* destination);

    private:
        void _setMatrixKind(DATA_TYPE type);

        ShaderInstanceCustomSlot* _customSlot = nullptr;
        unsigned int _dataSize = 0;
        DATA_TYPE _type = UNKNOWN;
    };
}
