/*
 * Draws an environment image as a flat picture, a cube map or an equirectangular panorama.
 * getRequiredProjection is the single place where the automatic choice is resolved; the program
 * id, the shader define and the buffer layout all go through it and so agree. Source, sampler and
 * camera are bound in _bindShader, and setSourceCamera can later rewrite the camera slot of a live
 * shader. A flat program has no such slot.
 */
#include <QuenvarCalverin/ImageEnvironmentEffect.h>

#include <QuenvarCalverin/LivePassSlot.h>
#include <QuenvarCalverin/SharedSampler.h>
#include <QuenvarCalverin/shaderSources/ShaderPiece.h>
#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/resources/SamplerManager.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>
#include <QuenvarGraphics/resources/Texture.h>

QV_DEFINE_SINGLETON(qvCalverin::ImageEnvironmentProgramTracker);

namespace qvCalverin
{
    namespace
    {
        // Bilinear on mip 0, clamped, transparent black border, hidden.
        qvGraphics::Sampler* imageEnvironmentSampler()
        {
            SharedSamplerSettings settings = pointSamplingOfMipZero();
            settings.filter = qvGraphics::FILTER_MIN_MAG_MIP_LINEAR;
            return prepareSharedSampler(ImageEnvironmentEffect::OWN_SAMPLER, settings);
        }

        // Must group values as the program id does: anything other than flat or equirectangular
        // counts as cube in both.
        const char* projectionDefine(IMAGE_ENVIRONMENT_PROJECTION projection)
        {
            switch (projection)
            {
            case PROJECTION_FLAT:
                return "FLAT";
            case PROJECTION_EQUIRECTANGULAR:
                return "EQUIRECTANGULAR";
            default:
                return "CUBE";
            }
        }
    }

    uint64_t ImageEnvironmentProgramIdGenerator::operator()(const ImageEnvironmentEffectInfo& info) const
    {
        // The id uses the resolved projection, so automatic with a 2-D texture yields 2 and shares
        // its program with an explicit equirectangular choice.
        switch (ImageEnvironmentEffect::getRequiredProjection(info))
        {
        case PROJECTION_FLAT:
            return 4;
        case PROJECTION_EQUIRECTANGULAR:
            return 2;
        default:
            return 1;
        }
    }

    // Unloads before the base destructors run, while this class's overrides can still be reached.
    ImageEnvironmentEffect::~ImageEnvironmentEffect() { unload(); }

    IMAGE_ENVIRONMENT_PROJECTION ImageEnvironmentEffect::getRequiredProjection(const ImageEnvironmentEffectInfo& info)
    {
        if (info._projection != PROJECTION_AUTOMATIC)
            return info._projection;
        // The null test comes first because the type is read through the pointer.
        if (info._sourceTexture == nullptr || info._sourceTexture->getTexType() != qvGraphics::TEX_2D)
            return PROJECTION_CUBE;
        return PROJECTION_EQUIRECTANGULAR;
    }

    void ImageEnvironmentEffect::setSourceTexture(qvGraphics::Texture* texture) { _setSourceTexture(texture); }

    void ImageEnvironmentEffect::setSourceSampler(qvGraphics::Sampler* sampler)
    {
        _setSourceSampler(sampler, OWN_SAMPLER);
    }

    void ImageEnvironmentEffect::setSourceCamera(qvGraphics::Camera* camera)
    {
        _currentInfo._sourceCamera = camera;
        // A flat shader has no constant buffer: the camera waits.
        if (!_isLive() || getRequiredProjection(_loadedInfo) == PROJECTION_FLAT)
            return;
        if (qvGraphics::ShaderPassMemorySlot* slot = livePassSlot(_shader, 0, 0))
            slot->setAsCamCornersWorld(camera);
    }

    void ImageEnvironmentEffect::_fillSources(qvGraphics::ProgramSourcesHolder& sources) const
    {
        sources.setVertexMemory(shaderSources::IMAGE_ENVIRONMENT_VERTEX.view());
        sources.setPixelMemory(shaderSources::IMAGE_ENVIRONMENT_PIXEL.view());
        const char* define = projectionDefine(getRequiredProjection(_currentInfo));
        // Both stages get the same define, because the vertex program hands the pixel program its
        // view direction and the two must be built for one projection.
        sources.addDefineMacroVertex(define, "");
        sources.addDefineMacroPixel(define, "");
    }

    bool ImageEnvironmentEffect::_bindShader(qvGraphics::Shader& shader)
    {
        // Out of the shader manager's listings from its first load on.
        shader.setHidden(true);
        shader.setTexture(_currentInfo._sourceTexture, 0, 0);
        // Prepared even when the info names a sampler of its own; setSourceSampler passes the same
        // OWN_SAMPLER name to the base class.
        qvGraphics::Sampler* own = imageEnvironmentSampler();
        shader.setSampler(_currentInfo._sourceSampler != nullptr ? _currentInfo._sourceSampler : own, 0, 0);
        // Cube and equirectangular look up the image by view direction and need the camera's
        // corners; flat does not.
        if (getRequiredProjection(_currentInfo) != PROJECTION_FLAT)
        {
            qvGraphics::ConstantBuffer* buffer = shader.addConstantBuffer(0, 0);
            if (buffer == nullptr)
                return false;
            // This is slot 0 of buffer 0, the one setSourceCamera looks up.
            buffer->addPassMemorySlot()->setAsCamCornersWorld(_currentInfo._sourceCamera);
        }
        return true;
    }
}
