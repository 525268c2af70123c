/*
 * Handles what all kinds of material share: the name, its export and import, and the shader name
 * derived from it. A material called "rock" has the shader name "QUENVAR_MATERIAL_rock".
 */
#include <QuenvarCalverin/Material.h>

#include <QuenvarCalverin/MaterialManager.h>
#include <QuenvarCalverin/OwnedShader.h>

#include <QuenvarExport/Node.h>
#include <QuenvarGraphics/resources/ShaderManager.h>

namespace qvCalverin
{
    Material::~Material() = default;

    void Material::exportClassToTree(qvExport::Node* node)
    {
        node->addMember("name")->setAsString(_name);
        node->addMember("type")->setAsString(MaterialTypeUtils::enumToString(getType()));
    }

    void Material::importClassFromTree(qvExport::Node* node)
    {
        // Asking for a string value means a missing or differently typed name yields null and
        // keeps the current one.
        const qvExport::Node* name =
            node->getMemberValue(qvMemory::StringView("name"), qvExport::NODE_VALUE_TYPE_STRING);
        if (name != nullptr)
            _name = name->getValueAsString();
    }

    void Material::setName(const qvMemory::StringView& name)
    {
        // The shader moves first, so _name still holds the old name during the move.
        moveOwnedShader(_shader, getShaderNameFor(name), &shaderHeldIn<MaterialManager>);
        _name = name;
    }

    qvMemory::String Material::getShaderNameFor(const qvMemory::StringView& materialName)
    {
        return qvMemory::String("QUENVAR_MATERIAL_") + materialName;
    }
}
