#pragma once

#include <QuenvarGraphics/dx11/portable/Dx11StateAccessors.h>
#include <QuenvarGraphics/dx12/portable/Dx12Headers.h>

#include <cstdint>

namespace qvGraphics
{
    namespace dx12
    {
        // The keys pipeline states are cached under: equal descriptions give equal keys; keys of different
        // classes are never compared.
        QV_GRAPHICS_API uint64_t descriptionKeyOf(const D3D12_BLEND_DESC& description);
        QV_GRAPHICS_API uint64_t descriptionKeyOf(const D3D12_DEPTH_STENCIL_DESC& description);
        QV_GRAPHICS_API uint64_t descriptionKeyOf(const D3D12_RASTERIZER_DESC& description);

        // Direct3D 12 bakes these states into pipelines, so a state owns nothing on the GPU: its description
        // is copied into each pipeline built with it and its key enters the pipeline's key. Setters change
        // only the description; load refreshes the key, so an edited state keeps its old key (and pipelines)
        // until it is loaded again.
        template <class Accessors>
        class Dx12StateResource : public Accessors
        {
        public:
            ~Dx12StateResource() override { this->_loadState = UNLOADED; }

            bool load() override
            {
                this->_loadState = UNLOADED;
                _descriptionKey = descriptionKeyOf(this->_description);
                this->_loadState = LOADED;
                return true;
            }
            void unload() override { this->_loadState = UNLOADED; }

            uint64_t getDescriptionKey() const { return _descriptionKey; }

        protected:
            // For the constructors, once the defaults are set.
            void _refreshKey() { _descriptionKey = descriptionKeyOf(this->_description); }

        private:
            uint64_t _descriptionKey = 0;
        };

        class QV_GRAPHICS_API Dx12BlendState : public Dx12StateResource<dx11::BlendAccessors<BlendState, D3D12_BLEND_DESC>>
        {
        public:
            Dx12BlendState()
            {
                setToDefaults();
                _refreshKey();
            }
            void setToDefaults() override { dx11::fillDefaultBlend(_description); }
        };

        class QV_GRAPHICS_API Dx12DepthStencilState
        : public Dx12StateResource<dx11::DepthStencilAccessors<DepthStencilState, D3D12_DEPTH_STENCIL_DESC>>
        {
        public:
            Dx12DepthStencilState()
            {
                setToDefaults();
                _refreshKey();
            }
            void setToDefaults() override { dx11::fillDefaultDepthStencil(_description); }
        };

        class QV_GRAPHICS_API Dx12RasterState : public Dx12StateResource<dx11::RasterAccessors<RasterState, D3D12_RASTERIZER_DESC>>
        {
        public:
            Dx12RasterState()
            {
                setToDefaults();
                _refreshKey();
            }

            // Direct3D 12 always scissors.
            bool getScissor() const override { return true; }
            void setScissor(bool) override {}
            unsigned int getForcedSampleCount() const override { return _description.ForcedSampleCount; }
            bool getConservativeRaster() const override
            {
                return _description.ConservativeRaster == D3D12_CONSERVATIVE_RASTERIZATION_MODE_ON;
            }
            void setForcedSampleCount(unsigned int value) override { _description.ForcedSampleCount = value; }
            void setConservativeRaster(bool value) override
            {
                _description.ConservativeRaster = value ? D3D12_CONSERVATIVE_RASTERIZATION_MODE_ON : D3D12_CONSERVATIVE_RASTERIZATION_MODE_OFF;
            }
            void setToDefaults() override { dx11::fillDefaultRaster(_description); }
        };
    }
}
