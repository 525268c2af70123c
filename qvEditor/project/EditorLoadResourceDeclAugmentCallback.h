#pragma once

#include <QuenvarCalverin/ResourceDeclAugmentCallback.h>
#include <QuenvarGraphics/declarations/ResourceDeclAugmentCallback.h>
#include <QuenvarScripts/declarations/ProjectLoader.h>

namespace qvEditor
{
    // Called by the project loader for each object it has just read: the object is announced to its panels
    // and the editor's members of its declaration become the editor's records again. Graphics thread.
    class EditorLoadResourceDeclAugmentCallback : public qvCalverin::ResourceDeclAugmentCallback,
                                                  public qvGraphics::ResourceDeclAugmentCallback,
                                                  public qvScripts::ResourceDeclAugmentCallback
    {
    public:
        void onMaterial(qvCalverin::Material* material, qvExport::Node* node) override;
        void onCamera(qvGraphics::Camera* camera, qvExport::Node* node) override;
        void onMesh(qvGraphics::Mesh* mesh, qvExport::Node* node) override;
        void onRenderQueue(qvGraphics::RenderQueue* queue, qvExport::Node* node) override;
        void onShader(qvGraphics::Shader* shader, qvExport::Node* node) override;
        void onTexture(qvGraphics::Texture* texture, qvExport::Node* node) override;
        void onScript(qvScripts::Script* script, qvExport::Node* node) override;
    };
}
