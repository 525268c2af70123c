/*
 * Implements the engine's blend, depth-stencil and raster state interfaces directly on top of a
 * Direct3D description structure. DescribedState inherits the interface and holds the description;
 * the three accessor templates derive from it and translate each virtual call into a read or write
 * of one field. Enums pass through by cast, without a lookup table, so the engine's values must
 * equal Direct3D's. A description starts zeroed, and the fillDefault functions at the end turn one
 * into a usable default state. Call them before any setter, since they overwrite the whole
 * structure.
 */
#pragma once

#include <QuenvarGraphics/resources/BlendState.h>
#include <QuenvarGraphics/resources/DepthStencilState.h>
#include <QuenvarGraphics/resources/RasterState.h>

namespace qvGraphics
{
    namespace dx11
    {
        // The render states of both Direct3D back-ends keep their settings in the API's own description, whose
        // fields carry the same names in versions 11 and 12 and whose enums the engine's numbering follows: the
        // accessors are written once over the description type, each setter storing the value it is given.
        template <class Base, class Description>
        class DescribedState : public Base
        {
        public:
            // Returns a reference, so changes made later through the setters show through it.
            const Description& getDescription() const { return _description; }

        protected:
            // Field is deduced from the description, so the same setter compiles against the enums
            // of either Direct3D version. The number is kept as it is, without a range check, and
            // the matching getter casts it back to the engine's enum.
            template <class Field, class Value>
            static void _store(Field& field, Value value)
            {
                field = static_cast<Field>(value);
            }

            // All zero is not a default state: Direct3D numbers blend factors, blend operations
            // and stencil operations from 1, so zero names none of them. It is protected so that a
            // derived back-end class can reach the fields that have no accessor here.
            Description _description = {};
        };

        // Base must declare each of these virtual functions with the same signature, or override
        // stops the build. The description must offer a RenderTarget array of at least
        // BlendState::TARGET_COUNT entries, as the index is limited by that constant and not by
        // the array's own size.
        template <class Base, class Description>
        class BlendAccessors : public DescribedState<Base, Description>
        {
        public:
            // Direct3D's BOOL is an integer, so any non-zero value reads as true. The this-> is
            // required because the member lives in a base class that depends on the template
            // parameters.
            bool getAlphaToCoverage() const override { return this->_description.AlphaToCoverageEnable != 0; }
            // While this is off, Direct3D applies target 0 to all render targets and ignores the
            // others. The accessors do not mirror that: they still read and write the target they
            // are asked for.
            bool getIndependentBlend() const override { return this->_description.IndependentBlendEnable != 0; }
            bool getBlendEnabled(unsigned int t) const override { return _target(t).BlendEnable != 0; }
            BLEND getSrcBlend(unsigned int t) const override { return static_cast<BLEND>(_target(t).SrcBlend); }
            BLEND getDestBlend(unsigned int t) const override { return static_cast<BLEND>(_target(t).DestBlend); }
            BLEND_OP getBlendOp(unsigned int t) const override { return static_cast<BLEND_OP>(_target(t).BlendOp); }
            BLEND getSrcBlendAlpha(unsigned int t) const override { return static_cast<BLEND>(_target(t).SrcBlendAlpha); }
            BLEND getDestBlendAlpha(unsigned int t) const override { return static_cast<BLEND>(_target(t).DestBlendAlpha); }
            BLEND_OP getBlendOpAlpha(unsigned int t) const override { return static_cast<BLEND_OP>(_target(t).BlendOpAlpha); }
            // The mask is a set of channel bits held in a byte, so the result can be a combination
            // that matches no single enumerator.
            COLOR_WRITE_ENABLE getWriteMask(unsigned int t) const override
            {
                return static_cast<COLOR_WRITE_ENABLE>(_target(t).RenderTargetWriteMask);
            }
            void setAlphaToCoverage(bool value) override { this->_description.AlphaToCoverageEnable = value ? 1 : 0; }
            void setIndependentBlend(bool value) override { this->_description.IndependentBlendEnable = value ? 1 : 0; }
            // Writes the one target given; enabling blending on several targets takes a call for
            // each.
            void setBlendEnabled(bool value, unsigned int t) override { _target(t).BlendEnable = value ? 1 : 0; }
            void setSrcBlend(BLEND value, unsigned int t) override { this->_store(_target(t).SrcBlend, value); }
            void setDestBlend(BLEND value, unsigned int t) override { this->_store(_target(t).DestBlend, value); }
            void setBlendOp(BLEND_OP value, unsigned int t) override { this->_store(_target(t).BlendOp, value); }
            void setSrcBlendAlpha(BLEND value, unsigned int t) override { this->_store(_target(t).SrcBlendAlpha, value); }
            void setDestBlendAlpha(BLEND value, unsigned int t) override { this->_store(_target(t).DestBlendAlpha, value); }
            void setBlendOpAlpha(BLEND_OP value, unsigned int t) override { this->_store(_target(t).BlendOpAlpha, value); }
            void setWriteMask(COLOR_WRITE_ENABLE value, unsigned int t) override
            {
                // The cast narrows the enum to the byte-sized field, which has room for the four
                // channel bits.
                this->_store(_target(t).RenderTargetWriteMask, value);
            }

        protected:
            // An index above 7 addresses target 7.
            static unsigned int _clamped(unsigned int t) { return t < BlendState::TARGET_COUNT ? t : BlendState::TARGET_COUNT - 1; }
            // The getters are const and select this overload; the setters select the writable one
            // below. Both return references, so a setter changes the description itself and not a
            // copy. For example, index 9 reads and writes the same entry as index 7, and a
            // negative number converted to unsigned also ends at 7.
            const auto& _target(unsigned int t) const { return this->_description.RenderTarget[_clamped(t)]; }
            auto& _target(unsigned int t) { return this->_description.RenderTarget[_clamped(t)]; }
        };

        // Front and back faces are separate sub-structures with the same fields, so their
        // accessors differ only in the helper they go through. The two read and write masks exist
        // once and apply to both faces.
        template <class Base, class Description>
        class DepthStencilAccessors : public DescribedState<Base, Description>
        {
        public:
            // With the depth test off, Direct3D writes no depth either, whatever the write mask
            // says.
            bool getDepthEnabled() const override { return this->_description.DepthEnable != 0; }
            DEPTH_WRITE_MASK getDepthWriteMask() const override { return static_cast<DEPTH_WRITE_MASK>(this->_description.DepthWriteMask); }
            COMPARISON_FUNC getDepthFunc() const override { return static_cast<COMPARISON_FUNC>(this->_description.DepthFunc); }
            // The face operations and masks keep their values while stencil is off, and take
            // effect once it is turned on.
            bool getStencilEnabled() const override { return this->_description.StencilEnable != 0; }
            unsigned char getStencilReadMask() const override { return this->_description.StencilReadMask; }
            unsigned char getStencilWriteMask() const override { return this->_description.StencilWriteMask; }
            STENCIL_OP getFrontFaceFailOp() const override { return static_cast<STENCIL_OP>(_front().StencilFailOp); }
            // Applies when the stencil test passes but the depth test fails; the fail operation
            // covers a failed stencil test, and the pass operation covers both succeeding.
            STENCIL_OP getFrontFaceDepthFailOp() const override { return static_cast<STENCIL_OP>(_front().StencilDepthFailOp); }
            STENCIL_OP getFrontFacePassOp() const override { return static_cast<STENCIL_OP>(_front().StencilPassOp); }
            COMPARISON_FUNC getFrontFaceFunc() const override { return static_cast<COMPARISON_FUNC>(_front().StencilFunc); }
            STENCIL_OP getBackFaceFailOp() const override { return static_cast<STENCIL_OP>(_back().StencilFailOp); }
            STENCIL_OP getBackFaceDepthFailOp() const override { return static_cast<STENCIL_OP>(_back().StencilDepthFailOp); }
            STENCIL_OP getBackFacePassOp() const override { return static_cast<STENCIL_OP>(_back().StencilPassOp); }
            COMPARISON_FUNC getBackFaceFunc() const override { return static_cast<COMPARISON_FUNC>(_back().StencilFunc); }
            void setDepthEnabled(bool value) override { this->_description.DepthEnable = value ? 1 : 0; }
            void setDepthWriteMask(DEPTH_WRITE_MASK value) override { this->_store(this->_description.DepthWriteMask, value); }
            void setDepthFunc(COMPARISON_FUNC value) override { this->_store(this->_description.DepthFunc, value); }
            void setStencilEnabled(bool value) override { this->_description.StencilEnable = value ? 1 : 0; }
            // The masks are plain bytes on both sides, so they need no cast.
            void setStencilReadMask(unsigned char value) override { this->_description.StencilReadMask = value; }
            void setStencilWriteMask(unsigned char value) override { this->_description.StencilWriteMask = value; }
            void setFrontFaceFailOp(STENCIL_OP value) override { this->_store(_front().StencilFailOp, value); }
            void setFrontFaceDepthFailOp(STENCIL_OP value) override { this->_store(_front().StencilDepthFailOp, value); }
            void setFrontFacePassOp(STENCIL_OP value) override { this->_store(_front().StencilPassOp, value); }
            void setFrontFaceFunc(COMPARISON_FUNC value) override { this->_store(_front().StencilFunc, value); }
            void setBackFaceFailOp(STENCIL_OP value) override { this->_store(_back().StencilFailOp, value); }
            void setBackFaceDepthFailOp(STENCIL_OP value) override { this->_store(_back().StencilDepthFailOp, value); }
            void setBackFacePassOp(STENCIL_OP value) override { this->_store(_back().StencilPassOp, value); }
            void setBackFaceFunc(COMPARISON_FUNC value) override { this->_store(_back().StencilFunc, value); }

        private:
            // Private, unlike _description: a derived class reaches the faces through the
            // accessors or the description.
            const auto& _front() const { return this->_description.FrontFace; }
            auto& _front() { return this->_description.FrontFace; }
            const auto& _back() const { return this->_description.BackFace; }
            auto& _back() { return this->_description.BackFace; }
        };

        // The settings both versions have; the scissor, the forced sample count and conservative rasterisation
        // differ and are the back-end's.
        template <class Base, class Description>
        class RasterAccessors : public DescribedState<Base, Description>
        {
        public:
            FILL_MODE getFillMode() const override { return static_cast<FILL_MODE>(this->_description.FillMode); }
            CULL_MODE getCullMode() const override { return static_cast<CULL_MODE>(this->_description.CullMode); }
            // Decides which winding counts as the front, and so which triangles the cull mode
            // removes and which stencil face applies.
            bool getFrontCounterClockwise() const override { return this->_description.FrontCounterClockwise != 0; }
            // The three bias values are plain numbers with the same types on both sides, so they
            // are passed on without conversion.
            int getDepthBias() const override { return this->_description.DepthBias; }
            float getDepthBiasClamp() const override { return this->_description.DepthBiasClamp; }
            float getSlopeScaledDepthBias() const override { return this->_description.SlopeScaledDepthBias; }
            // Maps to DepthClipEnable; when it is off, Direct3D no longer clips geometry against
            // the near and far planes.
            bool getDepthClip() const override { return this->_description.DepthClipEnable != 0; }
            bool getMultiSample() const override { return this->_description.MultisampleEnable != 0; }
            bool getAntiAliasedLine() const override { return this->_description.AntialiasedLineEnable != 0; }
            void setFillMode(FILL_MODE value) override { this->_store(this->_description.FillMode, value); }
            void setCullMode(CULL_MODE value) override { this->_store(this->_description.CullMode, value); }
            void setFrontCounterClockwise(bool value) override { this->_description.FrontCounterClockwise = value ? 1 : 0; }
            void setDepthBias(int value) override { this->_description.DepthBias = value; }
            void setDepthBiasClamp(float value) override { this->_description.DepthBiasClamp = value; }
            void setSlopeScaledDepthBias(float value) override { this->_description.SlopeScaledDepthBias = value; }
            void setDepthClip(bool value) override { this->_description.DepthClipEnable = value ? 1 : 0; }
            void setMultiSample(bool value) override { this->_description.MultisampleEnable = value ? 1 : 0; }
            void setAntiAliasedLine(bool value) override { this->_description.AntialiasedLineEnable = value ? 1 : 0; }
        };
        // The defaults both versions start from: no blending with every channel written; depth test LESS
        // with writes, stencil off with full masks, front faces incrementing and back faces decrementing on a
        // depth failure; solid, back-culled, counter-clockwise front faces with depth clipping. Every other
        // field is zero.
        template <class Description>
        void fillDefaultBlend(Description& description)
        {
            // Clears whatever the description held before, and leaves alpha to coverage,
            // independent blending and each target's BlendEnable off.
            description = {};
            // Bound by reference so that the array itself is filled. Every target is set, not just
            // the first, so that turning on independent blending later finds valid values in the
            // others.
            for (auto& target : description.RenderTarget)
            {
                // ONE and ZERO with ADD give source * 1 + destination * 0, which is the source
                // itself, so enabling blending without changing the factors leaves the result the
                // same.
                target.SrcBlend = static_cast<decltype(target.SrcBlend)>(BLEND_ONE);
                target.DestBlend = static_cast<decltype(target.DestBlend)>(BLEND_ZERO);
                target.BlendOp = static_cast<decltype(target.BlendOp)>(BLEND_OP_ADD);
                target.SrcBlendAlpha = static_cast<decltype(target.SrcBlendAlpha)>(BLEND_ONE);
                target.DestBlendAlpha = static_cast<decltype(target.DestBlendAlpha)>(BLEND_ZERO);
                target.BlendOpAlpha = static_cast<decltype(target.BlendOpAlpha)>(BLEND_OP_ADD);
                // The field is an integer type, so the enum converts without a cast.
                target.RenderTargetWriteMask = COLOR_WRITE_ENABLE_ALL;
            }
        }

        template <class Description>
        void fillDefaultDepthStencil(Description& description)
        {
            // Also leaves StencilEnable at 0, so the face settings below stay idle until stencil
            // is enabled.
            description = {};
            description.DepthEnable = 1;
            description.DepthWriteMask = static_cast<decltype(description.DepthWriteMask)>(DEPTH_WRITE_MASK_ALL);
            // A fragment at exactly the stored depth fails: 0.5 against 0.5 is rejected, which
            // matters when the same geometry is drawn twice.
            description.DepthFunc = static_cast<decltype(description.DepthFunc)>(COMPARISON_LESS);
            description.StencilReadMask = 0xFF;
            description.StencilWriteMask = 0xFF;
            using Op = decltype(description.FrontFace.StencilFailOp);
            using Func = decltype(description.FrontFace.StencilFunc);
            // The values are positional, in Direct3D's field order: stencil fail, depth fail,
            // pass, function. Exchanging the first two would move the increment to failed stencil
            // tests, which never occur with ALWAYS.
            description.FrontFace = {static_cast<Op>(STENCIL_OP_KEEP), static_cast<Op>(STENCIL_OP_INCR), static_cast<Op>(STENCIL_OP_KEEP),
                                     static_cast<Func>(COMPARISON_ALWAYS)};
            // Direct3D's INCR and DECR wrap instead of saturating: 255 incremented gives 0, and
            // decrementing that gives 255 again, so equal numbers of front and back faces cancel
            // out in any order.
            description.BackFace = {static_cast<Op>(STENCIL_OP_KEEP), static_cast<Op>(STENCIL_OP_DECR), static_cast<Op>(STENCIL_OP_KEEP),
                                    static_cast<Func>(COMPARISON_ALWAYS)};
        }

        template <class Description>
        void fillDefaultRaster(Description& description)
        {
            // Leaves the depth biases at zero and multisampling and antialiased lines off.
            description = {};
            description.FillMode = static_cast<decltype(description.FillMode)>(FILL_SOLID);
            description.CullMode = static_cast<decltype(description.CullMode)>(CULL_BACK);
            // The opposite of Direct3D's own default, which treats clockwise triangles as front
            // faces. With back-face culling on, changing this value makes the other half of the
            // triangles disappear.
            description.FrontCounterClockwise = 1;
            // Must be set explicitly, because the clearing above would otherwise leave depth
            // clipping off.
            description.DepthClipEnable = 1;
        }
    }
}
