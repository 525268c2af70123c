#pragma once

#include <QuenvarCalverin/ResourceDeclAugmentCallback.h>
#include <QuenvarExport/ExporterLoadResult.h>
#include <QuenvarGraphics/declarations/ResourceDeclAugmentCallback.h>
#include <QuenvarScripts/declarations/ProjectLoader.h>

#include <map>
#include <string>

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

    private:
        qvExport::Node* findMeshDeclaration(qvGraphics::Mesh* mesh, qvExport::Node* entry);

        // The mesh declaration files the set named, each parsed once for the whole load.
        std::map<std::string, qvExport::ExporterLoadResult> m_meshFiles;
    };
}
