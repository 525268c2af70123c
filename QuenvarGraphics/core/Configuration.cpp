/*
 * Saves and restores the wanted graphics API as text, using one table for both directions so that
 * a written value reads back as the same API.
 */
#include <QuenvarGraphics/core/Configuration.h>

#include <QuenvarExport/Node.h>

namespace qvGraphics
{
    namespace
    {
        struct ApiText
        {
            RENDERING_API api;
            const char* text;
        };
        constexpr ApiText apiTexts[] = {{D3D11, "d3d11"}, {D3D12, "d3d12"}, {GLES, "gles"}};
    }

    void Configuration::exportClassToTree(qvExport::Node* node)
    {
        // Kept when no table entry matches, which is how AUTOMATIC is written.
        const char* text = "auto";
        for (const ApiText& entry : apiTexts)
            if (entry.api == _wantedApi)
                text = entry.text;
        node->addMember("wantedApi")->setAsString(text);
    }

    void Configuration::importClassFromTree(qvExport::Node* node)
    {
        qvExport::Node* member = node->getMemberValue("wantedApi", qvExport::NODE_VALUE_TYPE_STRING);
        if (member == nullptr)
            return;
        // Reset first, so an unmatched text cannot leave the earlier API in place.
        _wantedApi = AUTOMATIC;
        for (const ApiText& entry : apiTexts)
            if (member->getValueAsString() == entry.text)
                _wantedApi = entry.api;
    }
}
