/*
 * Declares the interface between a blend state's stored settings and the code that uses or
 * serialises them. A derived class keeps the values and implements the accessors, while export and
 * import are written once on top of them. Export reads through the getters; import calls
 * setToDefaults and then the setters, so a getter has to return what its setter stored for a state
 * to survive the round trip.
 */
#pragma once

#include <QuenvarExport/Exportable.h>
#include <QuenvarGraphics/resources/Resource.h>

namespace qvGraphics
{
    // Output merging for up to eight render targets. The settings live in the back-end's description; a
    // target index above 7 addresses target 7.
    class QV_GRAPHICS_API BlendState : public Resource, public qvExport::Exportable
    {
    public:
        // Export and import loop over this many targets, so it also fixes the keys in the tree,
        // target0 to target7.
        static constexpr unsigned int TARGET_COUNT = 8;

        BlendState();

        virtual bool getAlphaToCoverage() const = 0;
        virtual bool getIndependentBlend() const = 0;
        virtual bool getBlendEnabled(unsigned int target) const = 0;
        virtual BLEND getSrcBlend(unsigned int target) const = 0;
        virtual BLEND getDestBlend(unsigned int target) const = 0;
        virtual BLEND_OP getBlendOp(unsigned int target) const = 0;
        virtual BLEND getSrcBlendAlpha(unsigned int target) const = 0;
        virtual BLEND getDestBlendAlpha(unsigned int target) const = 0;
        virtual BLEND_OP getBlendOpAlpha(unsigned int target) const = 0;
        virtual COLOR_WRITE_ENABLE getWriteMask(unsigned int target) const = 0;
        virtual void setAlphaToCoverage(bool value) = 0;
        virtual void setIndependentBlend(bool value) = 0;
        virtual void setBlendEnabled(bool value, unsigned int target) = 0;
        virtual void setSrcBlend(BLEND value, unsigned int target) = 0;
        virtual void setDestBlend(BLEND value, unsigned int target) = 0;
        virtual void setBlendOp(BLEND_OP value, unsigned int target) = 0;
        virtual void setSrcBlendAlpha(BLEND value, unsigned int target) = 0;
        virtual void setDestBlendAlpha(BLEND value, unsigned int target) = 0;
        virtual void setBlendOpAlpha(BLEND_OP value, unsigned int target) = 0;
        virtual void setWriteMask(COLOR_WRITE_ENABLE value, unsigned int target) = 0;
        // Has to reset each setting of each target: import relies on it to clear values that the
        // node does not mention.
        virtual void setToDefaults() = 0;

        void exportClassToTree(qvExport::Node* node) override;
        // Back to the defaults first: what the node does not give keeps its default.
        void importClassFromTree(qvExport::Node* node) override;
    };
}
