#pragma once

#include <QuenvarExport/Exportable.h>
#include <QuenvarGraphics/resources/Resource.h>

namespace qvGraphics
{
    // Rasterisation settings; they live in the back-end's description. Back-ends without forced sample
    // counts or conservative rasterisation report 0 and false and ignore those setters.
    class QV_GRAPHICS_API RasterState : public Resource, public qvExport::Exportable
    {
    public:
        RasterState();

        virtual FILL_MODE getFillMode() const = 0;
        virtual CULL_MODE getCullMode() const = 0;
        virtual bool getFrontCounterClockwise() const = 0;
        virtual int getDepthBias() const = 0;
        virtual float getDepthBiasClamp() const = 0;
        virtual float getSlopeScaledDepthBias() const = 0;
        virtual bool getDepthClip() const = 0;
        virtual bool getScissor() const = 0;
        virtual bool getMultiSample() const = 0;
        virtual bool getAntiAliasedLine() const = 0;
        virtual unsigned int getForcedSampleCount() const = 0;
        virtual bool getConservativeRaster() const = 0;
        virtual void setFillMode(FILL_MODE value) = 0;
        virtual void setCullMode(CULL_MODE value) = 0;
        virtual void setFrontCounterClockwise(bool value) = 0;
        virtual void setDepthBias(int value) = 0;
        virtual void setDepthBiasClamp(float value) = 0;
        virtual void setSlopeScaledDepthBias(float value) = 0;
        virtual void setDepthClip(bool value) = 0;
        virtual void setScissor(bool value) = 0;
        virtual void setMultiSample(bool value) = 0;
        virtual void setAntiAliasedLine(bool value) = 0;
        virtual void setForcedSampleCount(unsigned int value) = 0;
        virtual void setConservativeRaster(bool value) = 0;
        virtual void setToDefaults() = 0;

        // Members in alphabetical order; the forced sample count and conservative rasterisation are not
        // written.
        void exportClassToTree(qvExport::Node* node) override;
        void importClassFromTree(qvExport::Node* node) override;
    };
}
