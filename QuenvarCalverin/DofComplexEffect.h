#pragma once

#include <QuenvarCalverin/ComplexEffect.h>
#include <QuenvarCalverin/ProgramPairTracker.h>
#include <QuenvarCalverin/SharedProgramTracker.h>
#include <QuenvarMemory/SingletonClass.h>

#include <cstdint>

namespace qvGraphics
{
    class Camera;
    class Sampler;
    class Shader;
    class TargetOperations;
    class Texture;
    class Viewport;
}

namespace qvCalverin
{
    class BlurComplexEffect;

    // Distances in the camera's world units.
    struct DofSettings
    {
        qvGraphics::Texture* _sourceTexture = nullptr;
        qvGraphics::Texture* _sourceDepth = nullptr;
        qvGraphics::Camera* _camera = nullptr;
        float _nearPlaneDistance = 10.0f;
        float _focalPlaneDistance = 50.0f;
        float _focalPlaneThickness = 0.0f;
        float _farPlaneDistance = 100.0f;
        uint32_t _blurStrength = 3;
        // The depth texture holds linear depth in [0, 1] between the camera's planes, not a projected one.
        bool _linearDepth = false;
    };

    // Both programs read depth one way or the other: the linear-depth flag is the only setting in the text.
    QV_CALVERIN_API uint64_t dofProgramId(const DofSettings& settings);

    inline constexpr char DOF_PROGRAM_PREFIX[] = "QUENVAR_DOF_PROGRAM_";
    inline constexpr char DOF_DOWN_SAMPLING_SUFFIX[] = "_DOWN";
    inline constexpr char DOF_BLEND_SUFFIX[] = "_BLEND";

    // The down-sampling and blend programs of each way of reading depth.
    using DofProgramsTracker =
        SharedProgramTracker<ProgramPairTracker<DOF_PROGRAM_PREFIX, DOF_DOWN_SAMPLING_SUFFIX, DOF_BLEND_SUFFIX>>;
}
QV_EXTERN_SINGLETON(QV_CALVERIN_API, qvCalverin::DofProgramsTracker);

namespace qvCalverin
{
    // A camera's depth of field over a rendered image, in the node it is given: a quarter-resolution split
    // into near, far and fade-information layers, three blurs of them (complex effects of the manager, named
    // after this one), and a full-resolution blend with the sharp source by each pixel's depth. The result is
    // "_OUT".
    class QV_CALVERIN_API DofComplexEffect : public ComplexEffect
    {
    public:
        explicit DofComplexEffect(const qvMemory::StringView& name);
        // Erases the effect's own textures, shaders, samplers, viewports and blurs by name.
        ~DofComplexEffect() override;

        COMPLEX_EFFECT_TYPE getType() const override { return DOF; }
        bool load() override;
        void unload() override;

        qvGraphics::Texture* getSourceTexture() const { return _pending._sourceTexture; }
        qvGraphics::Texture* getSourceDepth() const { return _pending._sourceDepth; }
        qvGraphics::Camera* getCamera() const { return _pending._camera; }
        float getNearPlaneDistance() const { return _pending._nearPlaneDistance; }
        float getFocalPlaneDistance() const { return _pending._focalPlaneDistance; }
        float getFocalPlaneThickness() const { return _pending._focalPlaneThickness; }
        float getFarPlaneDistance() const { return _pending._farPlaneDistance; }
        uint32_t getBlurStrength() const { return _pending._blurStrength; }
        bool getLinearDepth() const { return _pending._linearDepth; }
        qvGraphics::Texture* getOutputTexture() const { return _outputTexture; }

        // On a loaded effect these reach the shaders at once; the source also resizes the layers.
        void setSourceTexture(qvGraphics::Texture* texture);
        void setSourceDepth(qvGraphics::Texture* texture);
        void setCamera(qvGraphics::Camera* camera);
        void setNearPlaneDistance(float distance);
        void setFocalPlaneDistance(float distance);
        void setFocalPlaneThickness(float thickness);
        void setFarPlaneDistance(float distance);
        // Next load.
        void setBlurStrength(uint32_t strength) { _pending._blurStrength = strength; }
        void setLinearDepth(bool linear) { _pending._linearDepth = linear; }

        qvGraphics::Shader* getDownSamplingShader() const { return _downSamplingShader; }
        qvGraphics::Shader* getBlendShader() const { return _blendShader; }

    private:
        // Near, far, fade information.
        static constexpr unsigned int BLUR_COUNT = 3;

        bool _prepareTextures();
        bool _prepareSamplers();
        bool _prepareViewports();
        bool _prepareShaders();
        bool _prepareCompositorNode();
        bool _fail(const qvMemory::String& what) const;
        bool _isLive() const;
        void _writePlanes();
        // The blur of that layer as the manager holds it now: null when erased, or when the name is taken by
        // an effect of another kind.
        BlurComplexEffect* _blur(unsigned int layer) const;
        qvMemory::String _blurName(unsigned int layer) const;
        qvMemory::String _named(const char* suffix) const { return _name + suffix; }
        void _renameOwned(const qvMemory::String& oldName) override;

        DofSettings _inForce;
        qvGraphics::CompositorNode* _nodeInUse = nullptr;
        DofSettings _pending;
        qvGraphics::Shader* _downSamplingShader = nullptr;
        BlurComplexEffect* _blurs[BLUR_COUNT] = {nullptr, nullptr, nullptr};
        qvGraphics::Shader* _blendShader = nullptr;
        qvGraphics::Texture* _nearTexture = nullptr;
        qvGraphics::Texture* _farTexture = nullptr;
        qvGraphics::Texture* _fadeInfoTexture = nullptr;
        qvGraphics::Texture* _outputTexture = nullptr;
        qvGraphics::Sampler* _sampler = nullptr;
        qvGraphics::Sampler* _depthSampler = nullptr;
        qvGraphics::Viewport* _downViewport = nullptr;
        qvGraphics::Viewport* _highViewport = nullptr;
        qvGraphics::TargetOperations* _downSamplingOperations = nullptr;
        qvGraphics::TargetOperations* _blendOperations = nullptr;
        bool _holdsPrograms = false;
        uint64_t _heldId = 0;
    };
}
