#pragma once

#include <QuenvarCalverin/CalverinApi.h>
#include <QuenvarCalverin/MaterialType.h>
#include <QuenvarExport/Exportable.h>
#include <QuenvarMemory/String.h>

namespace qvGraphics
{
    class Shader;
}

namespace qvCalverin
{
    // A named description of how a surface is shaded, drawn through one renderer shader that it binds when
    // it loads. The shader belongs to the renderer's shader manager, registered hidden under
    // "QUENVAR_MATERIAL_" + the material's name.
    class QV_CALVERIN_API Material : public qvExport::Exportable
    {
    public:
        Material(const Material&) = delete;
        Material& operator=(const Material&) = delete;
        ~Material() override;

        // "name" and "type"; kinds add their own members after these.
        void exportClassToTree(qvExport::Node* node) override;
        // Takes "name" when it is a string; the shader and the manager's key are left as they are (the
        // declaration loader imports into the material registered under that very name).
        void importClassFromTree(qvExport::Node* node) override;

        virtual MATERIAL_TYPE getType() const = 0;
        virtual bool load() = 0;
        virtual void unload() = 0;

        qvMemory::StringView getName() const { return _name; }
        qvGraphics::Shader* getShader() const { return _shader; }
        // Moves the shader, when there is one, to the new name's shader name; MaterialManager::rename also
        // re-files the material.
        void setName(const qvMemory::StringView& name);

        static qvMemory::String getShaderNameFor(const qvMemory::StringView& materialName);

    protected:
        Material() = default;

        qvMemory::String _getShaderName() const { return getShaderNameFor(_name); }

        qvMemory::String _name;
        qvGraphics::Shader* _shader = nullptr;
    };
}
