#pragma once

#include <QuenvarCalverin/ComplexEffect.h>
#include <QuenvarCalverin/ProgramPairTracker.h>
#include <QuenvarCalverin/SharedProgramTracker.h>
#include <QuenvarMemory/SingletonClass.h>

#include <cstdint>

namespace qvGraphics
{
    class Sampler;
    class Shader;
    class TargetOperations;
    class Texture;
    class Viewport;
}

namespace qvCalverin
{
    struct BlurSettings
    {
        qvGraphics::Texture* _sourceTexture = nullptr;
        uint32_t _kernelRadius = 5;
        bool _alphaEncodesBlurPlanes = false;
        bool _preserveAlpha = false;
    };

    // The radius in the high half, the two options in the low bits: every setting that changes the text.
    QV_CALVERIN_API uint64_t blurProgramId(const BlurSettings& settings);

    inline constexpr char BLUR_PROGRAM_PREFIX[] = "QUENVAR_BLUR_PROGRAM_";
    inline constexpr char BLUR_HORIZONTAL_SUFFIX[] = "_H";
    inline constexpr char BLUR_VERTICAL_SUFFIX[] = "_V";

    // The horizontal and vertical programs of each kernel radius and option set.
    using BlurProgramsTracker =
        SharedProgramTracker<ProgramPairTracker<BLUR_PROGRAM_PREFIX, BLUR_HORIZONTAL_SUFFIX, BLUR_VERTICAL_SUFFIX>>;
}
QV_EXTERN_SINGLETON(QV_CALVERIN_API, qvCalverin::BlurProgramsTracker);

namespace qvCalverin
{
    // A separable binomial blur of a source texture in two passes, horizontal into "_TEX_1" then vertical into
    // "_TEX_2" (the result), appended to the compositor node it is given. The kernel is baked into the
    // programs, so the radius and the options take effect at the next load; the source may change at once.
    class QV_CALVERIN_API BlurComplexEffect : public ComplexEffect
    {
    public:
        explicit BlurComplexEffect(const qvMemory::StringView& name);
        // Erases the effect's own textures, shaders, sampler and viewport by name.
        ~BlurComplexEffect() override;

        COMPLEX_EFFECT_TYPE getType() const override { return BLUR; }
        bool load() override;
        void unload() override;

        qvGraphics::Texture* getSourceTexture() const { return _pending._sourceTexture; }
        uint32_t getKernelRadius() const { return _pending._kernelRadius; }
        bool getAlphaEncodesBlurPlanes() const { return _pending._alphaEncodesBlurPlanes; }
        bool getPreserveAlpha() const { return _pending._preserveAlpha; }
        qvGraphics::Texture* getOutputTexture() const { return _secondTexture; }

        // On a loaded effect the new source is read at once, and the targets and viewport take its size.
        void setSourceTexture(qvGraphics::Texture* texture);
        void setKernelRadius(uint32_t radius) { _pending._kernelRadius = radius; }
        void setAlphaEncodesBlurPlanes(bool value) { _pending._alphaEncodesBlurPlanes = value; }
        void setPreserveAlpha(bool value) { _pending._preserveAlpha = value; }

        qvGraphics::Shader* getHorizontalShader() const { return _horizontalShader; }
        qvGraphics::Shader* getVerticalShader() const { return _verticalShader; }

    private:
        bool _prepareTextures();
        bool _prepareSamplers();
        bool _prepareViewport();
        bool _prepareShaders();
        bool _fail(const char* what) const;
        qvMemory::String _named(const char* suffix) const { return _getShaderName() + suffix; }
        void _renameOwned(const qvMemory::String& oldName) override;

        BlurSettings _inForce;
        qvGraphics::CompositorNode* _nodeInUse = nullptr;
        BlurSettings _pending;
        qvGraphics::Texture* _firstTexture = nullptr;
        qvGraphics::Texture* _secondTexture = nullptr;
        qvGraphics::Shader* _horizontalShader = nullptr;
        qvGraphics::Shader* _verticalShader = nullptr;
        qvGraphics::Viewport* _viewport = nullptr;
        qvGraphics::Sampler* _sampler = nullptr;
        qvGraphics::TargetOperations* _horizontalOperations = nullptr;
        qvGraphics::TargetOperations* _verticalOperations = nullptr;
        // The id the held pair was acquired under, so that it is given back exactly once.
        bool _holdsPrograms = false;
        uint64_t _heldId = 0;
    };
}
