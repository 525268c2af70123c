/*
 * Stores depth and stencil settings and offers them as one integer key. The setters change only
 * the members; the key is computed by load(), so a change made afterwards shows in getStateKey()
 * only after another load(). Stencil masks, operations and functions are not stored: their setters
 * do nothing and their getters return constants.
 */
#pragma once

#include <QuenvarGraphics/resources/DepthStencilState.h>

#include <cstdint>

namespace qvGraphics::gles
{
    // Depth settings and the stencil switch; the other stencil settings have no GL counterpart here.
    class QV_GRAPHICS_API GlesDepthStencilState : public DepthStencilState
    {
    public:
        bool load() override;
        void unload() override;

        bool getDepthEnabled() const override { return _depthEnabled; }
        DEPTH_WRITE_MASK getDepthWriteMask() const override { return _depthWriteMask; }
        COMPARISON_FUNC getDepthFunc() const override { return _depthFunc; }
        bool getStencilEnabled() const override { return _stencilEnabled; }
        // This and the other fixed getters answer the same whatever was passed to the matching
        // setter, so a value set there cannot be read back.
        unsigned char getStencilReadMask() const override { return 0; }
        unsigned char getStencilWriteMask() const override { return 0; }
        STENCIL_OP getFrontFaceFailOp() const override { return STENCIL_OP_REPLACE; }
        STENCIL_OP getFrontFaceDepthFailOp() const override { return STENCIL_OP_REPLACE; }
        STENCIL_OP getFrontFacePassOp() const override { return STENCIL_OP_REPLACE; }
        COMPARISON_FUNC getFrontFaceFunc() const override { return COMPARISON_ALWAYS; }
        STENCIL_OP getBackFaceFailOp() const override { return STENCIL_OP_REPLACE; }
        STENCIL_OP getBackFaceDepthFailOp() const override { return STENCIL_OP_REPLACE; }
        STENCIL_OP getBackFacePassOp() const override { return STENCIL_OP_REPLACE; }
        COMPARISON_FUNC getBackFaceFunc() const override { return COMPARISON_ALWAYS; }
        // Like the three setters after it, this neither updates the key nor marks the state as
        // unloaded.
        void setDepthEnabled(bool value) override { _depthEnabled = value; }
        void setDepthWriteMask(DEPTH_WRITE_MASK value) override { _depthWriteMask = value; }
        void setDepthFunc(COMPARISON_FUNC value) override { _depthFunc = value; }
        void setStencilEnabled(bool value) override { _stencilEnabled = value; }
        // The parameters from here to setBackFaceFunc() are dropped. The overrides accept the
        // calls so that code written against DepthStencilState works unchanged.
        void setStencilReadMask(unsigned char) override {}
        void setStencilWriteMask(unsigned char) override {}
        void setFrontFaceFailOp(STENCIL_OP) override {}
        void setFrontFaceDepthFailOp(STENCIL_OP) override {}
        void setFrontFacePassOp(STENCIL_OP) override {}
        void setFrontFaceFunc(COMPARISON_FUNC) override {}
        void setBackFaceFailOp(STENCIL_OP) override {}
        void setBackFaceDepthFailOp(STENCIL_OP) override {}
        void setBackFacePassOp(STENCIL_OP) override {}
        void setBackFaceFunc(COMPARISON_FUNC) override {}
        void setToDefaults() override
        {
            _depthEnabled = true;
            _stencilEnabled = true;
        }

        // Gives 0 before the first load() and after unload().
        std::uint64_t getStateKey() const { return _stateKey; }

    private:
        std::uint64_t _stateKey = 0;
        DEPTH_WRITE_MASK _depthWriteMask = DEPTH_WRITE_MASK_ALL;
        COMPARISON_FUNC _depthFunc = COMPARISON_LESS;
        bool _depthEnabled = true;
        bool _stencilEnabled = true;
    };
}
