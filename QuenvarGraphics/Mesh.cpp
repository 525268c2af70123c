/*
 * Stores new mesh bounds and reports bounds and layout changes to the shared MeshDataLinkTracker.
 */
#include <QuenvarGraphics/Mesh.h>

#include <QuenvarGraphics/MeshDataLinkTracker.h>

namespace qvGraphics
{
    void Mesh::setBounds(const BoundingBox& bounds)
    {
        // Stored before the call, so that the tracker can read the new bounds from the mesh.
        _bounds = bounds;
        MeshDataLinkTracker::getInstance()->meshBoundsUpdated(this);
    }

    void Mesh::layoutUpdated()
    {
        MeshDataLinkTracker::getInstance()->meshLayoutUpdated(this);
    }
}
