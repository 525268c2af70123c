#pragma once

#include <QuenvarExport/Exportable.h>
#include <QuenvarGraphics/resources/Resource.h>

namespace qvGraphics
{
    // How shaders sample a texture. Every setting lives in the back-end's description; this class adds the
    // conversions to and from names and the declaration form. Setters take effect at the next load.
    class QV_GRAPHICS_API Sampler : public Resource, public qvExport::Exportable
    {
    public:
        Sampler();

        virtual FILTER getFilter() const = 0;
        virtual TEXTURE_ADDRESS_MODE getAddressModeU() const = 0;
        virtual TEXTURE_ADDRESS_MODE getAddressModeV() const = 0;
        virtual TEXTURE_ADDRESS_MODE getAddressModeW() const = 0;
        virtual COMPARISON_FUNC getComparisonFunc() const = 0;
        virtual float getMipLodBias() const = 0;
        virtual unsigned int getMaxAnisotropy() const = 0;
        virtual float getMinLod() const = 0;
        virtual float getMaxLod() const = 0;
        virtual float getBorderColorR() const = 0;
        virtual float getBorderColorG() const = 0;
        virtual float getBorderColorB() const = 0;
        virtual float getBorderColorA() const = 0;
        virtual void setBorderColor(float r, float g, float b, float a) = 0;
        virtual void setBorderColorR(float value) = 0;
        virtual void setBorderColorG(float value) = 0;
        virtual void setBorderColorB(float value) = 0;
        virtual void setBorderColorA(float value) = 0;
        virtual void setLod(float minLod, float maxLod) = 0;
        virtual void setMaxAnisotropy(unsigned int value) = 0;
        virtual void setMipLodBias(float value) = 0;
        virtual void setFilter(FILTER filter) = 0;
        virtual void setAddressModeU(TEXTURE_ADDRESS_MODE mode) = 0;
        virtual void setAddressModeV(TEXTURE_ADDRESS_MODE mode) = 0;
        virtual void setAddressModeW(TEXTURE_ADDRESS_MODE mode) = 0;
        virtual void setComparisonFunc(COMPARISON_FUNC func) = 0;
        virtual void setDefaultDescription() = 0;

        qvMemory::StringView getFilteringAsString() const;
        qvMemory::StringView getAddressModeUAsString() const;
        qvMemory::StringView getAddressModeVAsString() const;
        qvMemory::StringView getAddressModeWAsString() const;
        qvMemory::StringView getComparisonFuncAsString() const;
        // Names that match nothing give the enumeration's fixed value.
        void setFilterMethodFromString(const qvMemory::StringView& name);
        void setAddressModeUFromString(const qvMemory::StringView& name);
        void setAddressModeVFromString(const qvMemory::StringView& name);
        void setAddressModeWFromString(const qvMemory::StringView& name);
        void setComparisonFuncFromString(const qvMemory::StringView& name);

        void exportClassToTree(qvExport::Node* node) override;
        // Starts from the default description: what the node does not give returns to its default.
        void importClassFromTree(qvExport::Node* node) override;
    };
}
