#pragma once

#include <qvEditor/panels/Interface.h>
#include <qvEditor/materials/MaterialKind.h>
#include <qvEditor/meshes/MeshKind.h>
#include <qvEditor/shaders/ShaderKind.h>

namespace qvEditor
{
    // The render-info pop-up's panel: it exists while the pop-up is open, builds the window and fills its
    // combo boxes with the meshes, materials and shaders the trackers know, adding those announced while it
    // is open. Removals and renames meanwhile are not shown: the choice made then is checked by the engine.
    class RenderInfoInterface : public Interface,
                                public MaterialUiListener,
                                public MeshUiListener,
                                public ShaderUiListener
    {
    public:
        RenderInfoInterface();
        ~RenderInfoInterface() override;

        qvMemory::StringView getTitle() override { return "Render Info"; }
        void onPlaced() override {}

        void onAdded(MaterialUiData* material) override;
        void onAdded(MeshUiData* mesh) override;
        void onAdded(ShaderUiData* shader) override;
        void onErased(MaterialUiData*) override {}
        void onErased(MeshUiData*) override {}
        void onErased(ShaderUiData*) override {}
        void onRenamed(const qvMemory::StringView&, MaterialUiData*) override {}
        void onRenamed(const qvMemory::StringView&, MeshUiData*) override {}
        void onRenamed(const qvMemory::StringView&, ShaderUiData*) override {}
        void onUpdated(MaterialUiData*) override {}
        void onUpdated(MeshUiData*) override {}
        void onUpdated(ShaderUiData*) override {}
        void onCleared() override {}
    };
}
