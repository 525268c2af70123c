#pragma once

#include <QuenvarCalverin/CalverinApi.h>
#include <QuenvarExport/Node.h>

namespace qvCalverin
{
    class Material;

    // Lets a host carry members of its own in each material entry of a project's materials file: called with
    // every material read (after its import, before its load) or written (after its export).
    class QV_CALVERIN_API ResourceDeclAugmentCallback
    {
    public:
        virtual ~ResourceDeclAugmentCallback() = default;
        virtual void onMaterial(Material* material, qvExport::Node* entry);
    };
}
