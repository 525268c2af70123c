#pragma once

#include <QuenvarCalverin/ProgramTracker.h>
#include <QuenvarCalverin/SharedProgramTracker.h>
#include <QuenvarCalverin/SimpleEffect.h>
#include <QuenvarMemory/SingletonClass.h>

namespace qvGraphics
{
    class Camera;
    class Sampler;
    class Texture;
}

namespace qvCalverin
{
    enum IMAGE_ENVIRONMENT_PROJECTION : uint32_t
    {
        // Cube without a source or for anything but a 2-D texture, equirectangular for a 2-D texture.
        PROJECTION_AUTOMATIC = 0,
        PROJECTION_FLAT = 1,
        PROJECTION_CUBE = 2,
        PROJECTION_EQUIRECTANGULAR = 3
    };

    struct ImageEnvironmentEffectInfo
    {
        qvGraphics::Texture* _sourceTexture = nullptr;
        // Null: the effect's own sampler.
        qvGraphics::Sampler* _sourceSampler = nullptr;
        // Null: the renderer's active render camera.
        qvGraphics::Camera* _sourceCamera = nullptr;
        IMAGE_ENVIRONMENT_PROJECTION _projection = PROJECTION_AUTOMATIC;
    };

    struct ImageEnvironmentProgramIdGenerator
    {
        uint64_t operator()(const ImageEnvironmentEffectInfo& info) const;
    };

    inline constexpr char IMAGE_ENVIRONMENT_PROGRAM_PREFIX[] = "QUENVAR_IMAGE_ENVIRONMENT_PROGRAM_";

    using ImageEnvironmentProgramTracker =
        SharedProgramTracker<ProgramTracker<ImageEnvironmentEffectInfo, ImageEnvironmentProgramIdGenerator,
                                            PrefixedProgramName<IMAGE_ENVIRONMENT_PROGRAM_PREFIX>>>;
}
QV_EXTERN_SINGLETON(QV_CALVERIN_API, qvCalverin::ImageEnvironmentProgramTracker);

namespace qvCalverin
{
    // An environment image as seen through a camera, typically behind a scene: a cube map or an
    // equirectangular panorama sampled along each pixel's view direction, or a flat image stretched over the
    // target. Brings its own vertex program, which hands each pixel its view direction; its shader and sampler
    // stay out of the renderer's listings.
    class QV_CALVERIN_API ImageEnvironmentEffect
    : public SimpleEffect<ImageEnvironmentEffectInfo, ImageEnvironmentProgramTracker>
    {
    public:
        ImageEnvironmentEffect() = default;
        ~ImageEnvironmentEffect() override;

        EFFECT_TYPE getType() const override { return IMAGE_ENVIRONMENT; }

        qvGraphics::Texture* getSourceTexture() const { return _currentInfo._sourceTexture; }
        void setSourceTexture(qvGraphics::Texture* texture);
        qvGraphics::Sampler* getSourceSampler() const { return _currentInfo._sourceSampler; }
        void setSourceSampler(qvGraphics::Sampler* sampler);
        qvGraphics::Camera* getSourceCamera() const { return _currentInfo._sourceCamera; }
        void setSourceCamera(qvGraphics::Camera* camera);
        IMAGE_ENVIRONMENT_PROJECTION getSourceProjection() const { return _currentInfo._projection; }
        void setSourceProjection(IMAGE_ENVIRONMENT_PROJECTION projection) { _currentInfo._projection = projection; }

        // The projection an info draws with: automatic resolved from its texture.
        static IMAGE_ENVIRONMENT_PROJECTION getRequiredProjection(const ImageEnvironmentEffectInfo& info);

        // Hidden from the sampler manager's listings.
        static constexpr const char* OWN_SAMPLER = "CALVERIN_IMAGE_ENVIRONMENT_SAMPLER";

    protected:
        void _fillSources(qvGraphics::ProgramSourcesHolder& sources) const override;
        bool _bindShader(qvGraphics::Shader& shader) override;
        const char* _kindWords() const override { return "image environment"; }
        const char* _logSource() const override { return "ImageEnvironmentEffect"; }
    };
}
