/*
 * Gives depth and stencil settings one interface for all back-ends: pure virtual accessors, with
 * tree export and import written once on top of them. A back-end derives from the class and
 * implements the accessors over its own description, which is enough for the text form to work. No
 * setting is stored at this level, so import relies on setToDefaults for a known starting point.
 */
#pragma once

#include <QuenvarExport/Exportable.h>
#include <QuenvarGraphics/resources/Resource.h>

namespace qvGraphics
{
    // Depth and stencil tests; the settings live in the back-end's description.
    class QV_GRAPHICS_API DepthStencilState : public Resource, public qvExport::Exportable
    {
    public:
        DepthStencilState();

        virtual bool getDepthEnabled() const = 0;
        virtual DEPTH_WRITE_MASK getDepthWriteMask() const = 0;
        virtual COMPARISON_FUNC getDepthFunc() const = 0;
        virtual bool getStencilEnabled() const = 0;
        // The masks are eight bits wide; import cuts wider integers down to that.
        virtual unsigned char getStencilReadMask() const = 0;
        virtual unsigned char getStencilWriteMask() const = 0;
        virtual STENCIL_OP getFrontFaceFailOp() const = 0;
        virtual STENCIL_OP getFrontFaceDepthFailOp() const = 0;
        virtual STENCIL_OP getFrontFacePassOp() const = 0;
        virtual COMPARISON_FUNC getFrontFaceFunc() const = 0;
        virtual STENCIL_OP getBackFaceFailOp() const = 0;
        virtual STENCIL_OP getBackFaceDepthFailOp() const = 0;
        virtual STENCIL_OP getBackFacePassOp() const = 0;
        virtual COMPARISON_FUNC getBackFaceFunc() const = 0;
        virtual void setDepthEnabled(bool value) = 0;
        virtual void setDepthWriteMask(DEPTH_WRITE_MASK value) = 0;
        virtual void setDepthFunc(COMPARISON_FUNC value) = 0;
        virtual void setStencilEnabled(bool value) = 0;
        virtual void setStencilReadMask(unsigned char value) = 0;
        virtual void setStencilWriteMask(unsigned char value) = 0;
        virtual void setFrontFaceFailOp(STENCIL_OP value) = 0;
        virtual void setFrontFaceDepthFailOp(STENCIL_OP value) = 0;
        virtual void setFrontFacePassOp(STENCIL_OP value) = 0;
        virtual void setFrontFaceFunc(COMPARISON_FUNC value) = 0;
        virtual void setBackFaceFailOp(STENCIL_OP value) = 0;
        virtual void setBackFaceDepthFailOp(STENCIL_OP value) = 0;
        virtual void setBackFacePassOp(STENCIL_OP value) = 0;
        virtual void setBackFaceFunc(COMPARISON_FUNC value) = 0;
        // Called at the start of each import, so it has to reset every setting above, or values
        // from before would show through.
        virtual void setToDefaults() = 0;

        void exportClassToTree(qvExport::Node* node) override;
        // Replaces the whole configuration instead of merging into it, and does not load the
        // state.
        void importClassFromTree(qvExport::Node* node) override;
    };
}
