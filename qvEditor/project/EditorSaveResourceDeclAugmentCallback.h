#pragma once

#include <QuenvarCalverin/ResourceDeclAugmentCallback.h>
#include <QuenvarGraphics/declarations/ResourceDeclAugmentCallback.h>

namespace qvEditor
{
    // The editor's members in the declarations a project save writes: what the editor keeps beside the
    // engine objects (mesh decode and generation settings, back-buffer-sized textures), and the declared
    // form of what it replaced in them (texture-size hooks, generated environment textures). Graphics thread.
    class EditorSaveResourceDeclAugmentCallback : public qvCalverin::ResourceDeclAugmentCallback,
                                                  public qvGraphics::ResourceDeclAugmentCallback
    {
    public:
        void onMaterial(qvCalverin::Material* material, qvExport::Node* node) override;
        void onMesh(qvGraphics::Mesh* mesh, qvExport::Node* node) override;
        void onShader(qvGraphics::Shader* shader, qvExport::Node* node) override;
        void onTexture(qvGraphics::Texture* texture, qvExport::Node* node) override;
    };
}
