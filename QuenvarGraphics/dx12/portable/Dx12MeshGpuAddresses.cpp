/*
 * Keeps one shared lookup function, empty until a caller assigns it, and answers address queries
 * through it, with false while it is empty.
 */
#include <QuenvarGraphics/dx12/portable/Dx12MeshGpuAddresses.h>

namespace qvGraphics
{
    namespace dx12
    {
        Dx12MeshAddressLookup& dx12MeshAddressLookup()
        {
            static Dx12MeshAddressLookup lookup;
            return lookup;
        }

        bool lookUpDx12MeshAddresses(const Mesh& mesh, Dx12MeshGpuAddresses& addresses)
        {
            // Clears results left from an earlier mesh.
            addresses = Dx12MeshGpuAddresses();
            const Dx12MeshAddressLookup& lookup = dx12MeshAddressLookup();
            return lookup && lookup(mesh, addresses);
        }
    }
}
