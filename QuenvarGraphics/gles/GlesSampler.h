/*
 * Stores a sampler description and owns the GL sampler object made from it. Setters touch only the
 * stored values, load() creates the object, and unload() or destruction deletes it. The static
 * conversion functions translate engine enums without needing an instance, so they can be used
 * with no object loaded and no context current.
 */
#pragma once

#include <QuenvarGraphics/resources/Sampler.h>
#include <QuenvarGraphics/gles/GlTypes.h>

namespace qvGraphics::gles
{
    // A GL sampler object, built from the settings at load and bound per texture unit.
    class QV_GRAPHICS_API GlesSampler : public Sampler
    {
    public:
        // A virtual call made during construction runs this class's version, even if a derived
        // class overrides it.
        GlesSampler() { setDefaultDescription(); }
        ~GlesSampler() override;

        bool load() override;
        void unload() override;

        FILTER getFilter() const override { return _filter; }
        TEXTURE_ADDRESS_MODE getAddressModeU() const override { return _addressU; }
        TEXTURE_ADDRESS_MODE getAddressModeV() const override { return _addressV; }
        TEXTURE_ADDRESS_MODE getAddressModeW() const override { return _addressW; }
        COMPARISON_FUNC getComparisonFunc() const override { return _comparison; }
        float getMipLodBias() const override { return _mipBias; }
        unsigned int getMaxAnisotropy() const override { return 4; }
        float getMinLod() const override { return _minLod; }
        float getMaxLod() const override { return _maxLod; }
        float getBorderColorR() const override { return _border[0]; }
        float getBorderColorG() const override { return _border[1]; }
        float getBorderColorB() const override { return _border[2]; }
        float getBorderColorA() const override { return _border[3]; }
        void setBorderColor(float r, float g, float b, float a) override;
        void setBorderColorR(float value) override { _border[0] = value; }
        void setBorderColorG(float value) override { _border[1] = value; }
        void setBorderColorB(float value) override { _border[2] = value; }
        void setBorderColorA(float value) override { _border[3] = value; }
        void setLod(float minLod, float maxLod) override;
        void setMaxAnisotropy(unsigned int) override {}
        void setMipLodBias(float value) override { _mipBias = value; }
        void setFilter(FILTER filter) override { _filter = filter; }
        void setAddressModeU(TEXTURE_ADDRESS_MODE mode) override { _addressU = mode; }
        void setAddressModeV(TEXTURE_ADDRESS_MODE mode) override { _addressV = mode; }
        void setAddressModeW(TEXTURE_ADDRESS_MODE mode) override { _addressW = mode; }
        void setComparisonFunc(COMPARISON_FUNC func) override { _comparison = func; }
        void setDefaultDescription() override;

        // Zero before load() and after unload(); in GL, binding zero to a texture unit falls back
        // to the texture's own sampling parameters.
        GLuint getGlName() const { return _glName; }

        static GLenum toGlComparison(COMPARISON_FUNC func);
        static GLenum toGlAddressMode(TEXTURE_ADDRESS_MODE mode);
        static GLenum toGlMinFilter(FILTER filter);
        static GLenum toGlMagFilter(FILTER filter);
        static bool isComparisonFilter(FILTER filter);

    private:
        void _deleteGlSampler();

        GLuint _glName = 0;
        FILTER _filter = FILTER_MIN_MAG_MIP_LINEAR;
        // U, V and W become GL's S, T and R wrap parameters.
        TEXTURE_ADDRESS_MODE _addressU = TEXTURE_ADDRESS_WRAP;
        TEXTURE_ADDRESS_MODE _addressV = TEXTURE_ADDRESS_WRAP;
        TEXTURE_ADDRESS_MODE _addressW = TEXTURE_ADDRESS_WRAP;
        // Reaches GL only when the filter is one of the comparison filters.
        COMPARISON_FUNC _comparison = COMPARISON_ALWAYS;
        float _mipBias = 0.0f;
        // The same range as GL's own defaults, wide enough that it limits no real mip level.
        float _minLod = -1000.0f;
        float _maxLod = 1000.0f;
        // Red, green, blue, alpha: the order glSamplerParameterfv reads. It shows only where an
        // address mode is TEXTURE_ADDRESS_BORDER.
        float _border[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    };
}
