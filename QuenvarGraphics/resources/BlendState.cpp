/*
 * Saves a blend state to a tree of named members and restores it, working only through the virtual
 * accessors, so the code is the same for every back-end. Two flags sit at the top of the tree, and
 * each render target has its own child object. The enumerated settings of a target go through one
 * table that drives both directions, which keeps the written and the read keys identical. Import
 * resets the state before it applies what the tree holds.
 */
#include <QuenvarGraphics/resources/BlendState.h>

#include <QuenvarGraphics/resources/DeclarationValues.h>
#include <QuenvarGraphics/resources/EnumNames.h>

#include <string>

namespace qvGraphics
{
    namespace
    {
        // Shared by export and import so that both address a target by the same key, such as
        // "target0" for the first.
        std::string targetKey(unsigned int target) { return "target" + std::to_string(target); }

        // The named settings of one render target, each read and written through the state's accessors with
        // its enumeration's name table.
        struct TargetSetting
        {
            const char* key;
            const EnumNameTable& names;
            // Plain unsigned int lets settings of different enumeration types share one signature.
            // The setter takes the value before the target; as both have the same type, the
            // compiler would not notice a swap.
            unsigned int (*get)(const BlendState&, unsigned int);
            void (*set)(BlendState&, unsigned int, unsigned int);
        };

        // A setting added here is exported and imported without further code. Its name table must
        // belong to the enumeration its setter casts to, because the number passed in comes from
        // that table.
        const TargetSetting targetSettings[] = {
            {"blendOp", names::BlendOp, [](const BlendState& s, unsigned int t) -> unsigned int { return s.getBlendOp(t); },
             [](BlendState& s, unsigned int v, unsigned int t) { s.setBlendOp(static_cast<BLEND_OP>(v), t); }},
            {"blendOpAlpha", names::BlendOp, [](const BlendState& s, unsigned int t) -> unsigned int { return s.getBlendOpAlpha(t); },
             [](BlendState& s, unsigned int v, unsigned int t) { s.setBlendOpAlpha(static_cast<BLEND_OP>(v), t); }},
            {"srcBlend", names::Blend, [](const BlendState& s, unsigned int t) -> unsigned int { return s.getSrcBlend(t); },
             [](BlendState& s, unsigned int v, unsigned int t) { s.setSrcBlend(static_cast<BLEND>(v), t); }},
            {"srcBlendAlpha", names::Blend, [](const BlendState& s, unsigned int t) -> unsigned int { return s.getSrcBlendAlpha(t); },
             [](BlendState& s, unsigned int v, unsigned int t) { s.setSrcBlendAlpha(static_cast<BLEND>(v), t); }},
            {"destBlend", names::Blend, [](const BlendState& s, unsigned int t) -> unsigned int { return s.getDestBlend(t); },
             [](BlendState& s, unsigned int v, unsigned int t) { s.setDestBlend(static_cast<BLEND>(v), t); }},
            {"destBlendAlpha", names::Blend, [](const BlendState& s, unsigned int t) -> unsigned int { return s.getDestBlendAlpha(t); },
             [](BlendState& s, unsigned int v, unsigned int t) { s.setDestBlendAlpha(static_cast<BLEND>(v), t); }},
            {"writeMask", names::ColorWriteEnable, [](const BlendState& s, unsigned int t) -> unsigned int { return s.getWriteMask(t); },
             [](BlendState& s, unsigned int v, unsigned int t) { s.setWriteMask(static_cast<COLOR_WRITE_ENABLE>(v), t); }},
        };
    }

    // Only the resource type is set here: setToDefaults is pure virtual in this class and cannot
    // be dispatched to a derived class during this constructor.
    BlendState::BlendState() { _resourceType = BLEND_STATE; }

    void BlendState::exportClassToTree(qvExport::Node* node)
    {
        node->addMember("name")->setAsString(getResourceName());
        node->addMember("alphaToCoverage")->setAsBool(getAlphaToCoverage());
        node->addMember("independentBlend")->setAsBool(getIndependentBlend());
        // Each target is written, whatever the independent blend flag says.
        for (unsigned int target = 0; target < TARGET_COUNT; ++target)
        {
            const std::string key = targetKey(target);
            qvExport::Node* entry = node->addMember(qvMemory::StringView(key.data(), key.size()));
            entry->addMember("blend")->setAsBool(getBlendEnabled(target));
            for (const TargetSetting& setting : targetSettings)
                entry->addMember(setting.key)->setAsString(setting.names.nameOf(setting.get(*this, target)));
        }
    }

    void BlendState::importClassFromTree(qvExport::Node* node)
    {
        using namespace declaration;
        // Must come before the setters below, or it would wipe out the values just read.
        setToDefaults();
        if (qvExport::Node* member = boolMember(node, "alphaToCoverage"))
            setAlphaToCoverage(member->getValueAsBool());
        if (qvExport::Node* member = boolMember(node, "independentBlend"))
            setIndependentBlend(member->getValueAsBool());
        for (unsigned int target = 0; target < TARGET_COUNT; ++target)
        {
            // The temporary string lives until the call returns, so its c_str() is valid for the
            // lookup.
            qvExport::Node* entry = objectMember(node, targetKey(target).c_str());
            if (entry == nullptr)
                continue;
            if (qvExport::Node* member = boolMember(entry, "blend"))
                setBlendEnabled(member->getValueAsBool(), target);
            // A setting without a member is skipped and keeps the default set above.
            for (const TargetSetting& setting : targetSettings)
                if (qvExport::Node* member = stringMember(entry, setting.key))
                    setting.set(*this, setting.names.valueOf(member->getValueAsString()), target);
        }
    }
}
