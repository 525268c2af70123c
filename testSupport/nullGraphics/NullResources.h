/*
 * Gives the core state objects that it can set, read back, load and delete without a device. The
 * sampler, blend, depth-stencil and raster classes store what their setters receive, and their
 * getters return it from the same public fields, which a test may also read or write directly.
 * They get their life cycle from one template, which journals through the shared
 * NullGraphicsJournal and changes the load state. Loading does not look at the settings, and a
 * reset to defaults does not touch the load state. The profiling helper stands apart: it is not
 * loadable and journals its calls.
 */
#pragma once

// Minimal back-end classes of the renderer's resource kinds: each keeps its settings in plain fields with
// the defaults a real back-end gives, and journals load and unload.

#include <QuenvarGraphics/resources/BlendState.h>
#include <QuenvarGraphics/resources/DepthStencilState.h>
#include <QuenvarGraphics/core/Profiling.h>
#include <QuenvarGraphics/resources/RasterState.h>
#include <QuenvarGraphics/resources/Sampler.h>
#include <QuenvarGraphics/resources/StructToString.h>

#include <testSupport/nullGraphics/NullGraphicsJournal.h>

#include <cfloat>

namespace qvTestSupport
{
    // load and unload of every null resource: the state changes as a back-end's would.
    template <class Base>
    class NullLoadable : public Base
    {
    public:
        // Journals first, so a failed attempt also leaves its line. On failure the load state
        // stays as it was: a resource that was already loaded still counts as loaded after a
        // failed reload.
        bool load() override
        {
            NullGraphicsJournal::instance().record("load " + kind() + " " + textOf(this->getResourceName()));
            // failLoad is tested first, so a forced failure skips backEndLoad() and none of its
            // side effects happen.
            if (failLoad || !backEndLoad())
                return false;
            // Base is a template parameter, so its members are found only through this->; a bare
            // _loadState would not compile.
            this->_loadState = qvGraphics::LOADED;
            return true;
        }

        // Has no failure path and does not check the state, so a resource that was never loaded is
        // journaled and marked UNLOADED too. Settings held by the derived class are kept.
        void unload() override
        {
            NullGraphicsJournal::instance().record("unload " + kind() + " " + textOf(this->getResourceName()));
            this->_loadState = qvGraphics::UNLOADED;
        }

        // Runs after the derived class's own members are gone but while Base is still whole, which
        // is why the name and type can still be read here. A derived class must not be needed for
        // either of them at this point.
        ~NullLoadable() override { NullGraphicsJournal::instance().record("delete " + kind() + " " + textOf(this->getResourceName())); }

        // A test sets this to make every following load() return false until it is cleared again.
        bool failLoad = false;

    protected:
        // What a back-end does between the journal line and the state change; false fails the load.
        virtual bool backEndLoad() { return true; }

    private:
        // Builds the kind word of the journal lines from the resource type that Base reports, so a
        // new null resource needs no text of its own.
        std::string kind() const { return qvTestSupport::textOf(qvGraphics::StructToString::getResourceTypeString(this->getResourceTypeName())); }
    };

    // Settings as the Direct3D back-ends keep them.
    class NullSampler : public NullLoadable<qvGraphics::Sampler>
    {
    public:
        // The fields have no initializers, so this call is what gives them values. A virtual call
        // from a constructor runs this class's version, not one overridden further down.
        NullSampler() { setDefaultDescription(); }

        qvGraphics::FILTER getFilter() const override { return filter; }
        qvGraphics::TEXTURE_ADDRESS_MODE getAddressModeU() const override { return address[0]; }
        qvGraphics::TEXTURE_ADDRESS_MODE getAddressModeV() const override { return address[1]; }
        qvGraphics::TEXTURE_ADDRESS_MODE getAddressModeW() const override { return address[2]; }
        qvGraphics::COMPARISON_FUNC getComparisonFunc() const override { return comparison; }
        float getMipLodBias() const override { return mipBias; }
        unsigned int getMaxAnisotropy() const override { return anisotropy; }
        float getMinLod() const override { return minLod; }
        float getMaxLod() const override { return maxLod; }
        float getBorderColorR() const override { return border[0]; }
        float getBorderColorG() const override { return border[1]; }
        float getBorderColorB() const override { return border[2]; }
        float getBorderColorA() const override { return border[3]; }
        void setBorderColor(float r, float g, float b, float a) override
        {
            border[0] = r;
            border[1] = g;
            border[2] = b;
            border[3] = a;
        }
        void setBorderColorR(float value) override { border[0] = value; }
        void setBorderColorG(float value) override { border[1] = value; }
        void setBorderColorB(float value) override { border[2] = value; }
        void setBorderColorA(float value) override { border[3] = value; }
        void setLod(float minimum, float maximum) override
        {
            minLod = minimum;
            maxLod = maximum;
        }
        // Clamps to 1..16 instead of rejecting: 0 becomes 1, 8 stays 8 and 32 becomes 16. A direct
        // write to the anisotropy field skips this clamp.
        void setMaxAnisotropy(unsigned int value) override { anisotropy = value == 0 ? 1 : value > 16 ? 16 : value; }
        void setMipLodBias(float value) override { mipBias = value; }
        void setFilter(qvGraphics::FILTER value) override { filter = value; }
        void setAddressModeU(qvGraphics::TEXTURE_ADDRESS_MODE mode) override { address[0] = mode; }
        void setAddressModeV(qvGraphics::TEXTURE_ADDRESS_MODE mode) override { address[1] = mode; }
        void setAddressModeW(qvGraphics::TEXTURE_ADDRESS_MODE mode) override { address[2] = mode; }
        void setComparisonFunc(qvGraphics::COMPARISON_FUNC func) override { comparison = func; }
        // Must assign every field, as the constructor relies on it; a field added to the class
        // needs a line here as well.
        void setDefaultDescription() override
        {
            filter = qvGraphics::FILTER_MIN_MAG_MIP_LINEAR;
            address[0] = address[1] = address[2] = qvGraphics::TEXTURE_ADDRESS_WRAP;
            comparison = qvGraphics::COMPARISON_ALWAYS;
            mipBias = 0.f;
            anisotropy = 4;
            setBorderColor(0.f, 0.f, 0.f, 0.f);
            minLod = 0.f;
            // The largest float puts no practical upper limit on the mip level.
            maxLod = FLT_MAX;
        }

        qvGraphics::FILTER filter;
        // Indexed U, V, W.
        qvGraphics::TEXTURE_ADDRESS_MODE address[3];
        qvGraphics::COMPARISON_FUNC comparison;
        float mipBias;
        unsigned int anisotropy;
        // Indexed red, green, blue, alpha.
        float border[4];
        float minLod;
        float maxLod;
    };

    // Needs no constructor: every field, including those of each target, has an initializer in the
    // class.
    class NullBlendState : public NullLoadable<qvGraphics::BlendState>
    {
    public:
        // Blend settings of one render target. With these defaults the result is source * 1 +
        // destination * 0, so the source simply replaces what was there, as it also does with
        // blending disabled.
        struct Target
        {
            bool enabled = false;
            qvGraphics::BLEND src = qvGraphics::BLEND_ONE;
            qvGraphics::BLEND dest = qvGraphics::BLEND_ZERO;
            qvGraphics::BLEND_OP op = qvGraphics::BLEND_OP_ADD;
            qvGraphics::BLEND srcAlpha = qvGraphics::BLEND_ONE;
            qvGraphics::BLEND destAlpha = qvGraphics::BLEND_ZERO;
            qvGraphics::BLEND_OP opAlpha = qvGraphics::BLEND_OP_ADD;
            qvGraphics::COLOR_WRITE_ENABLE writeMask = qvGraphics::COLOR_WRITE_ENABLE_ALL;
        };

        bool getAlphaToCoverage() const override { return alphaToCoverage; }
        bool getIndependentBlend() const override { return independentBlend; }
        bool getBlendEnabled(unsigned int t) const override { return at(t).enabled; }
        qvGraphics::BLEND getSrcBlend(unsigned int t) const override { return at(t).src; }
        qvGraphics::BLEND getDestBlend(unsigned int t) const override { return at(t).dest; }
        qvGraphics::BLEND_OP getBlendOp(unsigned int t) const override { return at(t).op; }
        qvGraphics::BLEND getSrcBlendAlpha(unsigned int t) const override { return at(t).srcAlpha; }
        qvGraphics::BLEND getDestBlendAlpha(unsigned int t) const override { return at(t).destAlpha; }
        qvGraphics::BLEND_OP getBlendOpAlpha(unsigned int t) const override { return at(t).opAlpha; }
        qvGraphics::COLOR_WRITE_ENABLE getWriteMask(unsigned int t) const override { return at(t).writeMask; }
        void setAlphaToCoverage(bool value) override { alphaToCoverage = value; }
        // Only stores the flag. It does not change how targets are addressed: while it is false,
        // setSrcBlend(value, 3) still changes slot 3 alone and the other slots keep their values.
        void setIndependentBlend(bool value) override { independentBlend = value; }
        void setBlendEnabled(bool value, unsigned int t) override { at(t).enabled = value; }
        void setSrcBlend(qvGraphics::BLEND value, unsigned int t) override { at(t).src = value; }
        void setDestBlend(qvGraphics::BLEND value, unsigned int t) override { at(t).dest = value; }
        void setBlendOp(qvGraphics::BLEND_OP value, unsigned int t) override { at(t).op = value; }
        void setSrcBlendAlpha(qvGraphics::BLEND value, unsigned int t) override { at(t).srcAlpha = value; }
        void setDestBlendAlpha(qvGraphics::BLEND value, unsigned int t) override { at(t).destAlpha = value; }
        void setBlendOpAlpha(qvGraphics::BLEND_OP value, unsigned int t) override { at(t).opAlpha = value; }
        void setWriteMask(qvGraphics::COLOR_WRITE_ENABLE value, unsigned int t) override { at(t).writeMask = value; }
        // Assigns a fresh Target to each slot, so the target defaults are written down once, in
        // the struct. The two flags repeat their initializers and must be kept in step with them.
        void setToDefaults() override
        {
            alphaToCoverage = false;
            independentBlend = false;
            for (Target& target : targets)
                target = Target();
        }

        bool alphaToCoverage = false;
        bool independentBlend = false;
        Target targets[8];

    private:
        // Out-of-range indices share the last slot: t = 12 reads and writes targets[7], the same
        // slot as t = 7. This keeps each access inside the array, but a bad index shows up as a
        // change to slot 7 and not as an error.
        Target& at(unsigned int t) { return targets[t > 7 ? 7 : t]; }
        const Target& at(unsigned int t) const { return targets[t > 7 ? 7 : t]; }
    };

    // The two faces are stored as separate Face values, so setting an operation on one never
    // changes the other.
    class NullDepthStencilState : public NullLoadable<qvGraphics::DepthStencilState>
    {
    public:
        // Stencil settings of one face. The defaults are those of the front face; setToDefaults()
        // changes the one value in which the back face differs.
        struct Face
        {
            qvGraphics::STENCIL_OP fail = qvGraphics::STENCIL_OP_KEEP;
            qvGraphics::STENCIL_OP depthFail = qvGraphics::STENCIL_OP_INCR;
            qvGraphics::STENCIL_OP pass = qvGraphics::STENCIL_OP_KEEP;
            qvGraphics::COMPARISON_FUNC func = qvGraphics::COMPARISON_ALWAYS;
        };

        // Needed because the depth and mask fields have no initializers, and because a plain Face
        // would leave the back face with the front face's depth-fail operation.
        NullDepthStencilState() { setToDefaults(); }

        bool getDepthEnabled() const override { return depth; }
        qvGraphics::DEPTH_WRITE_MASK getDepthWriteMask() const override { return depthWriteMask; }
        qvGraphics::COMPARISON_FUNC getDepthFunc() const override { return depthFunc; }
        bool getStencilEnabled() const override { return stencil; }
        unsigned char getStencilReadMask() const override { return readMask; }
        unsigned char getStencilWriteMask() const override { return writeMask; }
        qvGraphics::STENCIL_OP getFrontFaceFailOp() const override { return front.fail; }
        qvGraphics::STENCIL_OP getFrontFaceDepthFailOp() const override { return front.depthFail; }
        qvGraphics::STENCIL_OP getFrontFacePassOp() const override { return front.pass; }
        qvGraphics::COMPARISON_FUNC getFrontFaceFunc() const override { return front.func; }
        qvGraphics::STENCIL_OP getBackFaceFailOp() const override { return back.fail; }
        qvGraphics::STENCIL_OP getBackFaceDepthFailOp() const override { return back.depthFail; }
        qvGraphics::STENCIL_OP getBackFacePassOp() const override { return back.pass; }
        qvGraphics::COMPARISON_FUNC getBackFaceFunc() const override { return back.func; }
        void setDepthEnabled(bool value) override { depth = value; }
        void setDepthWriteMask(qvGraphics::DEPTH_WRITE_MASK value) override { depthWriteMask = value; }
        void setDepthFunc(qvGraphics::COMPARISON_FUNC value) override { depthFunc = value; }
        void setStencilEnabled(bool value) override { stencil = value; }
        void setStencilReadMask(unsigned char value) override { readMask = value; }
        void setStencilWriteMask(unsigned char value) override { writeMask = value; }
        void setFrontFaceFailOp(qvGraphics::STENCIL_OP value) override { front.fail = value; }
        void setFrontFaceDepthFailOp(qvGraphics::STENCIL_OP value) override { front.depthFail = value; }
        void setFrontFacePassOp(qvGraphics::STENCIL_OP value) override { front.pass = value; }
        void setFrontFaceFunc(qvGraphics::COMPARISON_FUNC value) override { front.func = value; }
        void setBackFaceFailOp(qvGraphics::STENCIL_OP value) override { back.fail = value; }
        void setBackFaceDepthFailOp(qvGraphics::STENCIL_OP value) override { back.depthFail = value; }
        void setBackFacePassOp(qvGraphics::STENCIL_OP value) override { back.pass = value; }
        void setBackFaceFunc(qvGraphics::COMPARISON_FUNC value) override { back.func = value; }
        void setToDefaults() override
        {
            depth = true;
            depthWriteMask = qvGraphics::DEPTH_WRITE_MASK_ALL;
            depthFunc = qvGraphics::COMPARISON_LESS;
            stencil = false;
            // 255 sets all eight bits, so no stencil bit is masked out on read or write.
            readMask = writeMask = 255;
            front = Face();
            back = Face();
            // Has to follow the assignment of Face() to back, which would otherwise put INCR back.
            // With the defaults, a depth failure counts up on front faces and down on back faces.
            back.depthFail = qvGraphics::STENCIL_OP_DECR;
        }

        // The scalar fields down to writeMask get their first values from setToDefaults(), so a
        // new one has to be set there.
        bool depth;
        qvGraphics::DEPTH_WRITE_MASK depthWriteMask;
        qvGraphics::COMPARISON_FUNC depthFunc;
        bool stencil;
        unsigned char readMask;
        unsigned char writeMask;
        Face front;
        Face back;
    };

    class NullRasterState : public NullLoadable<qvGraphics::RasterState>
    {
    public:
        // Keeps all raster values and their defaults together, so that a reset is a single
        // assignment. A field added here with an initializer is covered by setToDefaults() without
        // further work.
        struct Settings
        {
            qvGraphics::FILL_MODE fill = qvGraphics::FILL_SOLID;
            qvGraphics::CULL_MODE cull = qvGraphics::CULL_BACK;
            bool frontCounterClockwise = true;
            int depthBias = 0;
            float depthBiasClamp = 0.f;
            float slopeScaledDepthBias = 0.f;
            bool depthClip = true;
            bool scissor = false;
            bool multiSample = false;
            bool antiAliasedLine = false;
            // Stored as given, without a range check; the default of 0 forces no sample count.
            unsigned int forcedSampleCount = 0;
            bool conservative = false;
        };

        qvGraphics::FILL_MODE getFillMode() const override { return s.fill; }
        qvGraphics::CULL_MODE getCullMode() const override { return s.cull; }
        bool getFrontCounterClockwise() const override { return s.frontCounterClockwise; }
        int getDepthBias() const override { return s.depthBias; }
        float getDepthBiasClamp() const override { return s.depthBiasClamp; }
        float getSlopeScaledDepthBias() const override { return s.slopeScaledDepthBias; }
        bool getDepthClip() const override { return s.depthClip; }
        bool getScissor() const override { return s.scissor; }
        bool getMultiSample() const override { return s.multiSample; }
        bool getAntiAliasedLine() const override { return s.antiAliasedLine; }
        unsigned int getForcedSampleCount() const override { return s.forcedSampleCount; }
        bool getConservativeRaster() const override { return s.conservative; }
        void setFillMode(qvGraphics::FILL_MODE value) override { s.fill = value; }
        void setCullMode(qvGraphics::CULL_MODE value) override { s.cull = value; }
        void setFrontCounterClockwise(bool value) override { s.frontCounterClockwise = value; }
        void setDepthBias(int value) override { s.depthBias = value; }
        void setDepthBiasClamp(float value) override { s.depthBiasClamp = value; }
        void setSlopeScaledDepthBias(float value) override { s.slopeScaledDepthBias = value; }
        void setDepthClip(bool value) override { s.depthClip = value; }
        void setScissor(bool value) override { s.scissor = value; }
        void setMultiSample(bool value) override { s.multiSample = value; }
        void setAntiAliasedLine(bool value) override { s.antiAliasedLine = value; }
        void setForcedSampleCount(unsigned int value) override { s.forcedSampleCount = value; }
        void setConservativeRaster(bool value) override { s.conservative = value; }
        // Replaces the whole struct, including values that a test wrote straight into s.
        void setToDefaults() override { s = Settings(); }

        Settings s;
    };

    // Measures nothing: begin and end only leave journal lines, and no timing or statistics are
    // produced here. The two switches also go through to the base class.
    class NullProfilingHelper : public qvGraphics::ProfilingHelper
    {
    public:
        void beginMeasure() override { NullGraphicsJournal::instance().record("profiling begin"); }
        void endMeasure() override { NullGraphicsJournal::instance().record("profiling end"); }
        void setGpuTimeProfilingActivated(bool value) override
        {
            // The base call comes first, so it has already handled the new value when the line is
            // journaled. Without it the override would hide the switch from the base class.
            ProfilingHelper::setGpuTimeProfilingActivated(value);
            NullGraphicsJournal::instance().record(value ? "profiling gpu on" : "profiling gpu off");
        }
        void setStatisticsProfilingActivated(bool value) override
        {
            ProfilingHelper::setStatisticsProfilingActivated(value);
            NullGraphicsJournal::instance().record(value ? "profiling statistics on" : "profiling statistics off");
        }
        // Gives a test access to the callback that the base class holds, so that it can be
        // compared or invoked directly.
        InfosCallback getCallback() const { return _infosCallback; }
    };
}
