#pragma once

#include <QuenvarExport/Exportable.h>
#include <QuenvarGraphics/resources/Enums.h>
#include <QuenvarGraphics/core/GraphicsApi.h>

namespace qvGraphics
{
    // The renderer's start-up settings: the wanted graphics API ("auto", "d3d11", "d3d12", "gles").
    class QV_GRAPHICS_API Configuration : public qvExport::Exportable
    {
    public:
        void setWantedApi(RENDERING_API api) { _wantedApi = api; }
        RENDERING_API getWantedApi() const { return _wantedApi; }

        void exportClassToTree(qvExport::Node* node) override;
        // A missing or non-text "wantedApi" leaves the value; an unknown text is automatic.
        void importClassFromTree(qvExport::Node* node) override;

    private:
        RENDERING_API _wantedApi = AUTOMATIC;
    };
}
