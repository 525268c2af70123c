/*
 * Holds the raster settings of the GL back-end and condenses them into a state key. Setters only
 * store values; load() turns them into the key, and applyRasterState() compares that key with the
 * last one applied before it reads cull mode and winding. A setting changed after load() therefore
 * needs another load() before the key reflects it.
 */
#pragma once

#include <QuenvarGraphics/resources/RasterState.h>

#include <cstdint>

namespace qvGraphics::gles
{
    // Fill mode, culling and winding; the other raster settings have no GL counterpart here.
    class QV_GRAPHICS_API GlesRasterState : public RasterState
    {
    public:
        bool load() override;
        void unload() override;

        FILL_MODE getFillMode() const override { return _fillMode; }
        CULL_MODE getCullMode() const override { return _cullMode; }
        bool getFrontCounterClockwise() const override { return _frontCounterClockwise; }
        int getDepthBias() const override { return 0; }
        float getDepthBiasClamp() const override { return 0.0f; }
        float getSlopeScaledDepthBias() const override { return 0.0f; }
        bool getDepthClip() const override { return false; }
        bool getScissor() const override { return false; }
        bool getMultiSample() const override { return false; }
        bool getAntiAliasedLine() const override { return false; }
        unsigned int getForcedSampleCount() const override { return 0; }
        bool getConservativeRaster() const override { return false; }
        void setFillMode(FILL_MODE value) override { _fillMode = value; }
        void setCullMode(CULL_MODE value) override { _cullMode = value; }
        void setFrontCounterClockwise(bool value) override { _frontCounterClockwise = value; }
        // Accepted and dropped, so callers can use the whole RasterState interface; the matching
        // getters return constants.
        void setDepthBias(int) override {}
        void setDepthBiasClamp(float) override {}
        void setSlopeScaledDepthBias(float) override {}
        void setDepthClip(bool) override {}
        void setScissor(bool) override {}
        void setMultiSample(bool) override {}
        void setAntiAliasedLine(bool) override {}
        void setForcedSampleCount(unsigned int) override {}
        void setConservativeRaster(bool) override {}
        void setToDefaults() override {}

        std::uint64_t getStateKey() const { return _stateKey; }

    private:
        // Zero while unloaded, which is also the raster key a fresh applier record starts from.
        std::uint64_t _stateKey = 0;
        FILL_MODE _fillMode = FILL_SOLID;
        CULL_MODE _cullMode = CULL_BACK;
        // True selects GL_CW in applyRasterState(), because the engine's winding is the mirror of
        // GL's.
        bool _frontCounterClockwise = true;
    };
}
