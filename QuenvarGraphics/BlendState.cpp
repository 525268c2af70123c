/*
 * Converts a blend state to and from a declaration tree. Two switches sit at the top level, and
 * each render target has an object of its own holding its blend factors, operations and write
 * mask. Export writes all of them, while import starts from the defaults and overrides just what
 * the tree gives. Enum values travel as text through StructToString, so both directions must use
 * matching conversions and the same keys.
 */
#include <QuenvarGraphics/BlendState.h>

#include <QuenvarGraphics/DeclarationValues.h>
#include <QuenvarGraphics/StructToString.h>

#include <string>

namespace qvGraphics
{
    namespace
    {
        // Builds the key that export and import share, such as "target0" for the first target.
        // Changing it changes the declaration format in both directions.
        std::string targetKey(unsigned int target) { return "target" + std::to_string(target); }
    }

    BlendState::BlendState() { _resourceType = BLEND_STATE; }

    void BlendState::exportClassToTree(qvExport::Node* node)
    {
        node->addMember("name")->setAsString(getResourceName());
        node->addMember("alphaToCoverage")->setAsBool(getAlphaToCoverage());
        node->addMember("independentBlend")->setAsBool(getIndependentBlend());
        // Each target is written, even when it has default values or independentBlend is off, so
        // the exported tree does not depend on the defaults.
        for (unsigned int target = 0; target < TARGET_COUNT; ++target)
        {
            const std::string key = targetKey(target);
            qvExport::Node* entry = node->addMember(qvMemory::StringView(key.data(), key.size()));
            entry->addMember("blend")->setAsBool(getBlendEnabled(target));
            entry->addMember("blendOp")->setAsString(StructToString::getBlendOpString(getBlendOp(target)));
            entry->addMember("blendOpAlpha")->setAsString(StructToString::getBlendOpString(getBlendOpAlpha(target)));
            entry->addMember("srcBlend")->setAsString(StructToString::getBlendString(getSrcBlend(target)));
            entry->addMember("srcBlendAlpha")->setAsString(StructToString::getBlendString(getSrcBlendAlpha(target)));
            entry->addMember("destBlend")->setAsString(StructToString::getBlendString(getDestBlend(target)));
            entry->addMember("destBlendAlpha")->setAsString(StructToString::getBlendString(getDestBlendAlpha(target)));
            entry->addMember("writeMask")->setAsString(StructToString::getWriteMaskString(getWriteMask(target)));
        }
    }

    // Does not read the "name" member that export writes; the name is left to the code that
    // obtains the object.
    void BlendState::importClassFromTree(qvExport::Node* node)
    {
        using namespace declaration;
        // Must come before the first member is read. Without it, a second import would keep old
        // values for the keys that the new declaration leaves out.
        setToDefaults();
        // A null member skips the setter and the default stays. The other members below follow the
        // same pattern.
        if (qvExport::Node* member = boolMember(node, "alphaToCoverage"))
            setAlphaToCoverage(member->getValueAsBool());
        if (qvExport::Node* member = boolMember(node, "independentBlend"))
            setIndependentBlend(member->getValueAsBool());
        for (unsigned int target = 0; target < TARGET_COUNT; ++target)
        {
            // The temporary key lives until the end of this statement, long enough for the lookup.
            // A target without an entry is skipped and keeps its defaults, so a declaration may
            // give "target2" without "target0" and "target1".
            qvExport::Node* entry = objectMember(node, targetKey(target).c_str());
            if (entry == nullptr)
                continue;
            if (qvExport::Node* member = boolMember(entry, "blend"))
                setBlendEnabled(member->getValueAsBool(), target);
            if (qvExport::Node* member = stringMember(entry, "blendOp"))
                setBlendOp(StructToString::getStringBlendOp(member->getValueAsString()), target);
            if (qvExport::Node* member = stringMember(entry, "blendOpAlpha"))
                setBlendOpAlpha(StructToString::getStringBlendOp(member->getValueAsString()), target);
            if (qvExport::Node* member = stringMember(entry, "srcBlend"))
                setSrcBlend(StructToString::getStringBlend(member->getValueAsString()), target);
            if (qvExport::Node* member = stringMember(entry, "srcBlendAlpha"))
                setSrcBlendAlpha(StructToString::getStringBlend(member->getValueAsString()), target);
            if (qvExport::Node* member = stringMember(entry, "destBlend"))
                setDestBlend(StructToString::getStringBlend(member->getValueAsString()), target);
            if (qvExport::Node* member = stringMember(entry, "destBlendAlpha"))
                setDestBlendAlpha(StructToString::getStringBlend(member->getValueAsString()), target);
            // The mask is read from a string too, the counterpart of getWriteMaskString in the
            // export.
            if (qvExport::Node* member = stringMember(entry, "writeMask"))
                setWriteMask(StructToString::getStringWriteMask(member->getValueAsString()), target);
        }
    }
}
