#pragma once

#include <QuenvarCalverin/EffectUtils.h>
#include <QuenvarCalverin/ProgramTracker.h>
#include <QuenvarCalverin/SharedProgramTracker.h>
#include <QuenvarCalverin/SimpleEffect.h>
#include <QuenvarMemory/SingletonClass.h>

namespace qvGraphics
{
    class Camera;
    class Texture;
}

namespace qvCalverin
{
    // A position buffer selects the G-buffer input; without one the effect reads a depth buffer.
    struct SsaoEffectInfo
    {
        qvGraphics::Texture* _depthBuffer = nullptr;
        qvGraphics::Texture* _positionBuffer = nullptr;
        qvGraphics::Texture* _normalBuffer = nullptr;
        // Null: the renderer's active render camera.
        qvGraphics::Camera* _camera = nullptr;
        float _samplingRadius = 0.05f;
        float _maxOcclusionDistance = 1.0f;
        float _strength = 0.8f;
        float _depthBias = 0.00001f;
        uint32_t _kernelSampleCount = 16;
        bool _occlusionDrivesAlpha = false;
        bool _linearDepth = false;

        bool readsGBuffer() const { return _positionBuffer != nullptr; }
    };

    // The bias's bit pattern and the sample count in the high bits, one bit per input and option below: two
    // biases the define prints alike still get two programs.
    struct SsaoProgramIdGenerator
    {
        uint64_t operator()(const SsaoEffectInfo& info) const;
    };

    inline constexpr char SSAO_PROGRAM_PREFIX[] = "QUENVAR_SSAO_PROGRAM_";

    using SsaoProgramTracker = SharedProgramTracker<
        ProgramTracker<SsaoEffectInfo, SsaoProgramIdGenerator, PrefixedProgramName<SSAO_PROGRAM_PREFIX>>>;
}
QV_EXTERN_SINGLETON(QV_CALVERIN_API, qvCalverin::SsaoProgramTracker);

namespace qvCalverin
{
    // Screen-space ambient occlusion: the fraction of a fixed kernel of view-space samples around each pixel's
    // surface that the scene does not hide, raised to the strength, written as grey (and, when asked, as
    // alpha, for a blend state that darkens the target with it).
    class QV_CALVERIN_API SsaoEffect : public SimpleEffect<SsaoEffectInfo, SsaoProgramTracker>
    {
    public:
        SsaoEffect() = default;
        ~SsaoEffect() override;

        EFFECT_TYPE getType() const override { return SSAO; }

        // Positions (view space) and optional normals; the depth buffer is dropped.
        void setEffectFromGBufferInfo(qvGraphics::Texture* positions, qvGraphics::Texture* normals);
        // A depth buffer, linear or projected; the G-buffer textures are dropped.
        void setEffectFromDepthInfo(qvGraphics::Texture* depth, bool linearDepth);
        void setCamera(qvGraphics::Camera* camera);
        void setSamplingRadius(float radius);
        void setMaxOcclusionDistance(float distance);
        // Clamped to 0..1.
        void setStrength(float strength);
        // The next load.
        void setDepthBias(float bias) { _currentInfo._depthBias = bias; }
        // Clamped to 1..16; the next load.
        void setKernelSampleCount(uint32_t count);
        // The next load.
        void setOcclusionDrivesAlpha(bool drives) { _currentInfo._occlusionDrivesAlpha = drives; }

        qvGraphics::Texture* getDepthBuffer() const { return _currentInfo._depthBuffer; }
        qvGraphics::Texture* getPositionBuffer() const { return _currentInfo._positionBuffer; }
        qvGraphics::Texture* getNormalBuffer() const { return _currentInfo._normalBuffer; }
        qvGraphics::Camera* getCamera() const { return _currentInfo._camera; }
        float getSamplingRadius() const { return _currentInfo._samplingRadius; }
        float getMaxOcclusionDistance() const { return _currentInfo._maxOcclusionDistance; }
        float getStrength() const { return _currentInfo._strength; }
        float getDepthBias() const { return _currentInfo._depthBias; }
        uint32_t getKernelSampleCount() const { return _currentInfo._kernelSampleCount; }
        bool getOcclusionDrivesAlpha() const { return _currentInfo._occlusionDrivesAlpha; }
        bool getLinearDepth() const { return _currentInfo._linearDepth; }

        static constexpr const char* OWN_SAMPLER = "CALVERIN_SSAO_SAMPLER";

    protected:
        void _fillSources(qvGraphics::ProgramSourcesHolder& sources) const override;
        bool _bindShader(qvGraphics::Shader& shader) override;
        const char* _kindWords() const override { return "ssao"; }
        const char* _logSource() const override { return "SsaoEffect"; }

    private:
        void _writeSampling();
    };
}
