/*
 * Produces one per-instance value for an entity: its node's world matrix, the inverse transpose of
 * that matrix, or bytes from a hook the slot owns. The setters choose the kind and fix the byte
 * size with it, and filling, naming and export then go by that kind. Import runs through the same
 * setters, with a placeholder hook for a custom value until the owner sets the real one.
 */
#include <QuenvarGraphics/resources/ShaderInstanceMemorySlot.h>

#include <QuenvarExport/Node.h>
#include <QuenvarGraphics/resources/DeclarationValues.h>
#include <QuenvarGraphics/scene/Entity.h>
#include <QuenvarGraphics/scene/Node.h>
#include <QuenvarGraphics/resources/ShaderCustomSlots.h>
#include <QuenvarGraphics/resources/ShaderSlotValues.h>

namespace qvGraphics
{
    namespace
    {
        struct InstanceSlotKind
        {
            const char* name;
            const char* semantic;
        };

        // By DATA_TYPE value; a custom slot's semantic is its hook's.
        constexpr InstanceSlotKind instanceSlotKinds[] = {
            {"", "NO_SEMANTIC"},
            {"worldMatrix", "WORLD_MATRIX"},
            {"worldMatrixInvTranspose", "WORLD_MATRIX_INVERSE_TRANSPOSE"},
            {"custom", ""},
        };

        // A value past CUSTOM falls back to row 0, so the index stays inside the table.
        const InstanceSlotKind& kindOf(ShaderInstanceMemorySlot::DATA_TYPE type)
        {
            return instanceSlotKinds[type <= ShaderInstanceMemorySlot::CUSTOM ? static_cast<unsigned int>(type) : 0u];
        }

        // A null entity, or one without a parent node, gets a default-constructed matrix, so both
        // matrix kinds still write a value.
        qvMaths::Matrix worldMatrixOf(Entity* entity)
        {
            Node* node = entity != nullptr ? entity->getParentNode() : nullptr;
            return node != nullptr ? node->getAbsoluteTransform() : qvMaths::Matrix();
        }
    }

    ShaderInstanceMemorySlot::ShaderInstanceMemorySlot() : ShaderMemorySlot("ShaderInstanceMemorySlot") {}

    ShaderInstanceMemorySlot::~ShaderInstanceMemorySlot()
    {
        delete _customSlot;
    }

    qvMemory::StringView ShaderInstanceMemorySlot::getDataTypeAsString() const
    {
        return kindOf(_type).name;
    }

    qvMemory::StringView ShaderInstanceMemorySlot::getSemanticName() const
    {
        return _type == CUSTOM ? _customSlot->getSemanticName() : qvMemory::StringView(kindOf(_type).semantic);
    }

    void ShaderInstanceMemorySlot::_setMatrixKind(DATA_TYPE type)
    {
        if (_type == type)
            return;
        // Leaving the custom kind frees the hook, and the pointer is cleared so that the
        // destructor does not delete it a second time.
        delete _customSlot;
        _customSlot = nullptr;
        _dataSize = 64;
        _type = type;
    }

    void ShaderInstanceMemorySlot::setAsWorldMatrix() { _setMatrixKind(WORLD_MATRIX); }
    void ShaderInstanceMemorySlot::setAsWorldMatrixInvTranspose() { _setMatrixKind(WORLD_MATRIX_INV_TRANSPOSE); }

    void ShaderInstanceMemorySlot::setAsCustom(ShaderInstanceCustomSlot* hook)
    {
        // Handing the slot the hook it holds must not free it.
        if (hook != _customSlot)
        {
            delete _customSlot;
            _customSlot = hook;
        }
        _type = CUSTOM;
        // The size is read here and not at each fill, so a hook whose size changes later has to be
        // set again for _dataSize to follow.
        _dataSize = hook->getDataByteSize();
    }

    void ShaderInstanceMemorySlot::fillDataBuffer(Entity* entity, void* destination)
    {
        unsigned char* out = static_cast<unsigned char*>(destination);
        switch (_type)
        {
        case WORLD_MATRIX:
            slotValues::writeMatrix(out, worldMatrixOf(entity));
            break;
        case WORLD_MATRIX_INV_TRANSPOSE:
            // The inverse transpose keeps normals perpendicular to their surface under uneven
            // scaling: where positions scale by (2, 1, 1), normals scale by (0.5, 1, 1).
            slotValues::writeMatrix(out, worldMatrixOf(entity).getInverseMat4().getTranspose());
            break;
        case CUSTOM:
            _customSlot->fillDataBuffer(entity, out);
            break;
        // A slot with no kind set leaves the destination bytes as they were.
        case UNKNOWN:
            break;
        }
    }

    void ShaderInstanceMemorySlot::exportClassToTree(qvExport::Node* node)
    {
        ShaderMemorySlot::exportClassToTree(node);
        node->addMember("dataType")->setAsString(getDataTypeAsString());
        if (_type == CUSTOM)
            node->addMember("typename")->setAsString(_customSlot->getTypeName());
    }

    void ShaderInstanceMemorySlot::importClassFromTree(qvExport::Node* node)
    {
        using namespace declaration;
        qvExport::Node* dataType = stringMember(node, "dataType");
        // The slot keeps its present kind and hook here, and also when the name matches none of
        // the three below.
        if (dataType == nullptr)
            return;
        const qvMemory::StringView name = dataType->getValueAsString();
        if (name == kindOf(WORLD_MATRIX).name)
            setAsWorldMatrix();
        else if (name == kindOf(WORLD_MATRIX_INV_TRANSPOSE).name)
            setAsWorldMatrixInvTranspose();
        else if (name == kindOf(CUSTOM).name)
        {
            // The placeholder reports zero bytes, so a world matrix slot followed by this one
            // packs 64 + 0 bytes per instance until the real hook is set.
            ShaderInstanceCustomDummySlot* placeholder = new ShaderInstanceCustomDummySlot();
            if (qvExport::Node* typeName = stringMember(node, "typename"))
                placeholder->setTypeName(typeName->getValueAsString());
            setAsCustom(placeholder);
        }
    }
}
