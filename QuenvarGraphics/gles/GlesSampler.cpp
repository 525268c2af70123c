/*
 * Maps the engine's sampler description to a GL sampler object. The setters change only stored
 * values; load() discards any previous object, creates a new one and writes the parameters,
 * converting enums with the static functions, so later changes reach GL at the next load(). Enum
 * values without a case of their own fall back to a default GL value instead of failing. Creating
 * and deleting the object need a current GL context.
 */
#include <QuenvarGraphics/gles/GlesSampler.h>

#include <QuenvarGraphics/gles/GlFunctions.h>

namespace qvGraphics::gles
{
    namespace
    {
        // The comparison, minimum and maximum variants are the base filter plus 128, 256 or 384.
        FILTER baseFilter(FILTER filter)
        {
            // The remainder strips whichever variant offset is present: 148, 276 and 404 all
            // become 20. Values below 128 or from 512 up pass through unchanged.
            return filter >= 128 && filter < 512 ? static_cast<FILTER>(filter % 128) : filter;
        }
    }

    // Uses the non-virtual helper, which does nothing if no GL object exists.
    GlesSampler::~GlesSampler() { _deleteGlSampler(); }

    void GlesSampler::setBorderColor(float r, float g, float b, float a)
    {
        _border[0] = r;
        _border[1] = g;
        _border[2] = b;
        _border[3] = a;
    }

    void GlesSampler::setLod(float minLod, float maxLod)
    {
        _minLod = minLod;
        _maxLod = maxLod;
    }

    void GlesSampler::setDefaultDescription()
    {
        _filter = FILTER_MIN_MAG_MIP_LINEAR;
        _addressU = _addressV = _addressW = TEXTURE_ADDRESS_WRAP;
        _comparison = COMPARISON_ALWAYS;
        _mipBias = 0.0f;
        _minLod = -1000.0f;
        _maxLod = 1000.0f;
        setBorderColor(0.0f, 0.0f, 0.0f, 0.0f);
    }

    GLenum GlesSampler::toGlComparison(COMPARISON_FUNC func)
    {
        if (func < COMPARISON_NEVER || func > COMPARISON_ALWAYS)
            return GL_ALWAYS;
        // GL numbers its comparison constants consecutively from GL_NEVER to GL_ALWAYS, so the
        // offset within the engine's range carries over: offset 3 gives GL_LEQUAL.
        return GL_NEVER + (func - COMPARISON_NEVER);
    }

    GLenum GlesSampler::toGlAddressMode(TEXTURE_ADDRESS_MODE mode)
    {
        switch (mode)
        {
        case TEXTURE_ADDRESS_MIRROR:
            return GL_MIRRORED_REPEAT;
        case TEXTURE_ADDRESS_CLAMP:
            return GL_CLAMP_TO_EDGE;
        case TEXTURE_ADDRESS_BORDER:
            return GL_CLAMP_TO_BORDER;
        case TEXTURE_ADDRESS_MIRROR_ONCE:
            return GL_MIRROR_CLAMP_TO_EDGE;
        default:
            return GL_REPEAT;
        }
    }

    // Every result is a mipmapped mode, so GL treats a texture lacking levels in its mip range as
    // incomplete.
    GLenum GlesSampler::toGlMinFilter(FILTER filter)
    {
        switch (baseFilter(filter))
        {
        case FILTER_MIN_MAG_MIP_POINT:
        case FILTER_MIN_POINT_MAG_LINEAR_MIP_POINT:
            return GL_NEAREST_MIPMAP_NEAREST;
        case FILTER_MIN_MAG_POINT_MIP_LINEAR:
        case FILTER_MIN_POINT_MAG_MIP_LINEAR:
            return GL_NEAREST_MIPMAP_LINEAR;
        case FILTER_MIN_LINEAR_MAG_MIP_POINT:
        case FILTER_MIN_MAG_LINEAR_MIP_POINT:
            return GL_LINEAR_MIPMAP_NEAREST;
        default:
            return GL_LINEAR_MIPMAP_LINEAR;
        }
    }

    // Magnification has no mip part, so filters that differ only in mip mode share a result.
    GLenum GlesSampler::toGlMagFilter(FILTER filter)
    {
        switch (baseFilter(filter))
        {
        case FILTER_MIN_MAG_MIP_POINT:
        case FILTER_MIN_MAG_POINT_MIP_LINEAR:
        case FILTER_MIN_LINEAR_MAG_MIP_POINT:
        case FILTER_MIN_LINEAR_MAG_POINT_MIP_LINEAR:
            return GL_NEAREST;
        default:
            return GL_LINEAR;
        }
    }

    bool GlesSampler::isComparisonFilter(FILTER filter)
    {
        // Tests the unreduced value, because baseFilter() would remove the very offset that marks
        // a comparison filter.
        switch (filter)
        {
        case FILTER_COMPARISON_MIN_MAG_MIP_POINT:
        case FILTER_COMPARISON_MIN_MAG_POINT_MIP_LINEAR:
        case FILTER_COMPARISON_MIN_POINT_MAG_LINEAR_MIP_POINT:
        case FILTER_COMPARISON_MIN_POINT_MAG_MIP_LINEAR:
        case FILTER_COMPARISON_MIN_LINEAR_MAG_MIP_POINT:
        case FILTER_COMPARISON_MIN_LINEAR_MAG_POINT_MIP_LINEAR:
        case FILTER_COMPARISON_MIN_MAG_LINEAR_MIP_POINT:
        case FILTER_COMPARISON_MIN_MAG_MIP_LINEAR:
        case FILTER_COMPARISON_ANISOTROPIC:
            return true;
        default:
            return false;
        }
    }

    bool GlesSampler::load()
    {
        // Without this a reload would overwrite the name and leak the earlier sampler object.
        unload();
        GlFunctions& f = gl();
        f.glGenSamplers(1, &_glName);
        f.glSamplerParameterf(_glName, GL_TEXTURE_MIN_LOD, _minLod);
        f.glSamplerParameterf(_glName, GL_TEXTURE_MAX_LOD, _maxLod);
        f.glSamplerParameteri(_glName, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(toGlMinFilter(_filter)));
        f.glSamplerParameteri(_glName, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(toGlMagFilter(_filter)));
        f.glSamplerParameteri(_glName, GL_TEXTURE_WRAP_S, static_cast<GLint>(toGlAddressMode(_addressU)));
        f.glSamplerParameteri(_glName, GL_TEXTURE_WRAP_T, static_cast<GLint>(toGlAddressMode(_addressV)));
        f.glSamplerParameteri(_glName, GL_TEXTURE_WRAP_R, static_cast<GLint>(toGlAddressMode(_addressW)));
        if (isComparisonFilter(_filter))
        {
            // Makes a depth texture lookup return the result of comparing a reference with the
            // stored depth; the function set next matters only in this mode.
            f.glSamplerParameteri(_glName, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            f.glSamplerParameteri(_glName, GL_TEXTURE_COMPARE_FUNC, static_cast<GLint>(toGlComparison(_comparison)));
        }
        else
            f.glSamplerParameteri(_glName, GL_TEXTURE_COMPARE_MODE, GL_NONE);
        f.glSamplerParameterf(_glName, GL_TEXTURE_LOD_BIAS, _mipBias);
        f.glSamplerParameterfv(_glName, GL_TEXTURE_BORDER_COLOR, _border);
        _loadState = LOADED;
        return true;
    }

    void GlesSampler::_deleteGlSampler()
    {
        if (_glName == 0)
            return;
        gl().glDeleteSamplers(1, &_glName);
        // A zero name makes a further call do nothing, as when the destructor follows unload().
        _glName = 0;
    }

    void GlesSampler::unload()
    {
        _deleteGlSampler();
        _loadState = UNLOADED;
    }
}
