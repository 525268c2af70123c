/*
 * Implements the setting accessors of Sampler on one member, so that no setting is held twice.
 * Getters cast the record's fields to the engine's enumerations, and setters cast them back to
 * whatever type the field has, which lets one template serve records with different enumeration
 * types. Apart from the bound on anisotropy, values are stored as given, without a check. The load
 * and unload methods of Resource stay abstract here: a derived back-end class supplies them and
 * reads the record directly or through getDescription.
 */
#pragma once

#include <QuenvarGraphics/resources/Sampler.h>

#include <cfloat>

namespace qvGraphics
{
    // A sampler whose settings are the graphics interface's own sampler record (Filter, AddressU/V/W,
    // MipLODBias, MaxAnisotropy, ComparisonFunc, BorderColor, MinLOD, MaxLOD, in the interface's numbering,
    // which the engine's enumerations share), so that loading it is one call with the record. Changes take
    // effect at the next load.
    template <class Record>
    class RecordSampler : public Sampler
    {
    public:
        // The cast is a plain change of type, without a lookup table, so it holds only while the
        // engine's enumerators keep the numbers of the graphics interface.
        FILTER getFilter() const override { return static_cast<FILTER>(_description.Filter); }
        TEXTURE_ADDRESS_MODE getAddressModeU() const override
        {
            return static_cast<TEXTURE_ADDRESS_MODE>(_description.AddressU);
        }
        TEXTURE_ADDRESS_MODE getAddressModeV() const override
        {
            return static_cast<TEXTURE_ADDRESS_MODE>(_description.AddressV);
        }
        TEXTURE_ADDRESS_MODE getAddressModeW() const override
        {
            return static_cast<TEXTURE_ADDRESS_MODE>(_description.AddressW);
        }
        COMPARISON_FUNC getComparisonFunc() const override
        {
            return static_cast<COMPARISON_FUNC>(_description.ComparisonFunc);
        }
        float getMipLodBias() const override { return _description.MipLODBias; }
        unsigned int getMaxAnisotropy() const override { return _description.MaxAnisotropy; }
        float getMinLod() const override { return _description.MinLOD; }
        float getMaxLod() const override { return _description.MaxLOD; }
        float getBorderColorR() const override { return _description.BorderColor[0]; }
        float getBorderColorG() const override { return _description.BorderColor[1]; }
        float getBorderColorB() const override { return _description.BorderColor[2]; }
        float getBorderColorA() const override { return _description.BorderColor[3]; }
        void setBorderColor(float r, float g, float b, float a) override
        {
            _description.BorderColor[0] = r;
            _description.BorderColor[1] = g;
            _description.BorderColor[2] = b;
            _description.BorderColor[3] = a;
        }
        void setBorderColorR(float value) override { _description.BorderColor[0] = value; }
        void setBorderColorG(float value) override { _description.BorderColor[1] = value; }
        void setBorderColorB(float value) override { _description.BorderColor[2] = value; }
        void setBorderColorA(float value) override { _description.BorderColor[3] = value; }
        void setLod(float minLod, float maxLod) override
        {
            // Both bounds are stored without comparing them, so the caller has to keep minLod at
            // or below maxLod.
            _description.MinLOD = minLod;
            _description.MaxLOD = maxLod;
        }
        // Clamped to 1..16.
        void setMaxAnisotropy(unsigned int value) override
        {
            // For example 0 becomes 1, 8 stays 8 and 40 becomes 16.
            _description.MaxAnisotropy = value == 0 ? 1 : value > 16 ? 16 : value;
        }
        void setMipLodBias(float value) override { _description.MipLODBias = value; }
        void setFilter(FILTER filter) override
        {
            // The target type is taken from the field itself, since records of different interface
            // versions declare their own enumeration types for it.
            _description.Filter = static_cast<decltype(_description.Filter)>(filter);
        }
        void setAddressModeU(TEXTURE_ADDRESS_MODE mode) override
        {
            _description.AddressU = static_cast<decltype(_description.AddressU)>(mode);
        }
        void setAddressModeV(TEXTURE_ADDRESS_MODE mode) override
        {
            _description.AddressV = static_cast<decltype(_description.AddressV)>(mode);
        }
        void setAddressModeW(TEXTURE_ADDRESS_MODE mode) override
        {
            _description.AddressW = static_cast<decltype(_description.AddressW)>(mode);
        }
        void setComparisonFunc(COMPARISON_FUNC func) override
        {
            _description.ComparisonFunc = static_cast<decltype(_description.ComparisonFunc)>(func);
        }
        // Trilinear, wrapping, anisotropy 4, every level.
        void setDefaultDescription() override
        {
            // Empties the whole record first, so that the border colour and any field not set
            // below do not keep values from an earlier description.
            _description = {};
            setFilter(FILTER_MIN_MAG_MIP_LINEAR);
            setAddressModeU(TEXTURE_ADDRESS_WRAP);
            setAddressModeV(TEXTURE_ADDRESS_WRAP);
            setAddressModeW(TEXTURE_ADDRESS_WRAP);
            _description.MipLODBias = 0.f;
            _description.MaxAnisotropy = 4;
            setComparisonFunc(COMPARISON_ALWAYS);
            _description.MinLOD = 0.f;
            // The largest float puts no upper limit on the mip level, however many levels the
            // texture has.
            _description.MaxLOD = FLT_MAX;
        }

        const Record& getDescription() const { return _description; }

    protected:
        // The braces give a new sampler a zeroed record, not the defaults; those come only from
        // setDefaultDescription.
        Record _description = {};
    };
}
