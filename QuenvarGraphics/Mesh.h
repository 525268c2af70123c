#pragma once

#include <QuenvarExport/Exportable.h>
#include <QuenvarGraphics/BoundingBox.h>
#include <QuenvarGraphics/GraphicsApi.h>
#include <QuenvarGraphics/MeshInputLayout.h>
#include <QuenvarGraphics/Resource.h>

#include <cstdint>

namespace qvGraphics
{
    // A mesh as the scene sees it: an input layout, bounds, and the number the mesh manager gave it in
    // creation order (the render strategy sorts by it). Vertex data and loading belong to the back-ends.
    class QV_GRAPHICS_API Mesh : public Resource
    {
    public:
        uint32_t getId() const { return _id; }
        const BoundingBox& getBounds() const { return _bounds; }
        const MeshInputLayout& getInputLayout() const { return _inputLayout; }
        void setInputLayout(const MeshInputLayout& layout) { _inputLayout = layout; }

        // Takes new bounds and refreshes the levels of detail that draw the mesh.
        void setBounds(const BoundingBox& bounds);
        // Tells the levels of detail that draw the mesh that its layout may have changed (after a load).
        void layoutUpdated();

    protected:
        Mesh() { _resourceType = MESH; }

        BoundingBox _bounds;
        MeshInputLayout _inputLayout;

    private:
        friend class MeshManager;

        uint32_t _id = 0;
    };
}
