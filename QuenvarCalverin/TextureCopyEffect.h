/*
 * Declares an effect that draws one texture over a target, together with the info, id generator
 * and tracker its program needs. SimpleEffect supplies the loading machinery and calls on the
 * overrides here for the shader sources and bindings.
 */
#pragma once

#include <QuenvarCalverin/ProgramTracker.h>
#include <QuenvarCalverin/SharedProgramTracker.h>
#include <QuenvarCalverin/SimpleEffect.h>
#include <QuenvarMemory/SingletonClass.h>

namespace qvGraphics
{
    class Sampler;
    class Texture;
}

namespace qvCalverin
{
    // Holds plain pointers and deletes neither object.
    struct TextureCopyEffectInfo
    {
        qvGraphics::Texture* _sourceTexture = nullptr;
        // Null: the effect's own point sampler.
        qvGraphics::Sampler* _sourceSampler = nullptr;
    };

    // The copy program has no variants.
    struct TextureCopyProgramIdGenerator
    {
        // Texture and sampler are left out of the id because they do not alter the shader source;
        // all copy effects therefore ask for the same program.
        uint64_t operator()(const TextureCopyEffectInfo&) const { return 0; }
    };

    // Used as a template argument, so its address is part of the tracker's type. Being inline
    // gives it one address across translation units; without that, each would name a different
    // tracker type.
    inline constexpr char TEXTURE_COPY_PROGRAM_PREFIX[] = "QUENVAR_TEX_COPY_PROGRAM_";

    using TextureCopyProgramTracker =
        SharedProgramTracker<ProgramTracker<TextureCopyEffectInfo, TextureCopyProgramIdGenerator,
                                            PrefixedProgramName<TEXTURE_COPY_PROGRAM_PREFIX>>>;
}
QV_EXTERN_SINGLETON(QV_CALVERIN_API, qvCalverin::TextureCopyProgramTracker);

namespace qvCalverin
{
    // Draws a source texture over the whole target through a sampler: copies, scales or converts an image
    // inside a compositor.
    class QV_CALVERIN_API TextureCopyEffect : public SimpleEffect<TextureCopyEffectInfo, TextureCopyProgramTracker>
    {
    public:
        TextureCopyEffect() = default;
        ~TextureCopyEffect() override;

        EFFECT_TYPE getType() const override { return TEXTURE_COPY; }

        qvGraphics::Texture* getSourceTexture() const { return _currentInfo._sourceTexture; }
        void setSourceTexture(qvGraphics::Texture* texture);
        qvGraphics::Sampler* getSourceSampler() const { return _currentInfo._sourceSampler; }
        void setSourceSampler(qvGraphics::Sampler* sampler);

        static constexpr const char* OWN_SAMPLER = "CALVERIN_TEX_COPY_SAMPLER";

    protected:
        void _fillSources(qvGraphics::ProgramSourcesHolder& sources) const override;
        bool _bindShader(qvGraphics::Shader& shader) override;
        const char* _kindWords() const override { return "texture copy"; }
        const char* _logSource() const override { return "TextureCopyEffect"; }
    };
}
