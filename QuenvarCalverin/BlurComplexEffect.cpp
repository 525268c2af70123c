/*
 * Runs a two-pass blur inside a compositor node. Loading sizes two targets after the source,
 * acquires a shared program pair for the current settings, binds it to the effect's own shaders
 * and appends a horizontal then a vertical operation. The first target carries the image between
 * the passes. Setters write to the pending settings, which loading reads; unloading takes back the
 * operations, the program hold and the loaded resources, and loading starts with it.
 */
#include <QuenvarCalverin/BlurComplexEffect.h>

#include <QuenvarCalverin/BlurKernel.h>
#include <QuenvarCalverin/ComplexEffectParts.h>
#include <QuenvarCalverin/LivePassSlot.h>
#include <QuenvarCalverin/LogManager.h>
#include <QuenvarCalverin/PostProcessingLib.h>
#include <QuenvarCalverin/shaderSources/ShaderPiece.h>
#include <QuenvarGraphics/composition/CompositorNode.h>
#include <QuenvarGraphics/composition/PostProcessPass.h>
#include <QuenvarGraphics/composition/TargetDescriptor.h>
#include <QuenvarGraphics/composition/TargetOperations.h>
#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/resources/ProgramSourcesHolder.h>
#include <QuenvarGraphics/resources/Sampler.h>
#include <QuenvarGraphics/resources/SamplerManager.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/scene/Viewport.h>
#include <QuenvarGraphics/scene/ViewportManager.h>

#include <string>

QV_DEFINE_SINGLETON(qvCalverin::BlurProgramsTracker);

namespace qvCalverin
{
    namespace
    {
        constexpr char BLUR_LOG_SOURCE[] = "BlurComplexEffect";

        // Sized after the source and in its format, read as it is; one texel without a source.
        void describeTarget(qvGraphics::Texture& target, const qvGraphics::Texture* source)
        {
            // Without a source the targets still get a valid description, so loading can go on and
            // a source can be set later.
            if (source == nullptr)
            {
                describePlaceholderTarget(target);
                return;
            }
            describeRenderTarget(target, source->getWidth(), source->getHeight(), source->getTextureFormat());
            target.setGammaCorrected(readsLikeGammaSource(*source));
        }

        // Gives the shader the size of one texel, so that it can turn kernel offsets in texels
        // into texture coordinates. A 200 by 100 source gives (0.005, 0.01, 0, 1). Without a live
        // slot nothing is written.
        void writeTexelSize(qvGraphics::Shader* shader, const qvGraphics::Texture& source)
        {
            if (qvGraphics::ShaderPassMemorySlot* slot = livePassSlot(shader, 0, 0))
                slot->setFromVector(qvMaths::Vector(
                    1.0f / float(source.getWidth()), 1.0f / float(source.getHeight()), 0.0f, 1.0f));
        }

        // Both directions share one pixel text and differ only in the direction macro. Each
        // setting turned into a macro here must also be part of blurProgramId, otherwise two
        // effects with different settings would share one program.
        void fillProgram(qvGraphics::Program& program, const qvMemory::String& pixelText, const BlurSettings& settings,
                         uint32_t tapCount, const char* direction)
        {
            qvGraphics::ProgramSourcesHolder sources;
            sources.setVertexMemory(PostProcessingLib::qvPostProcessDefaultVertex());
            sources.setPixelMemory(pixelText);
            sources.addDefineMacroPixel(direction, "");
            sources.addDefineMacroPixel("SAMPLE_COUNT", std::to_string(tapCount).c_str());
            // With an even radius the first tap is the centre alone, with an odd one it is a
            // merged pair, so the shader has to know which layout the kernel has.
            if (settings._kernelRadius % 2 == 0)
                sources.addDefineMacroPixel("EVEN_RADIUS", "");
            if (settings._alphaEncodesBlurPlanes)
                sources.addDefineMacroPixel("ALPHA_PLANES", "");
            if (settings._preserveAlpha)
                sources.addDefineMacroPixel("PRESERVE_ALPHA", "");
            program.setFromMemory(sources);
            program.setHidden(true);
            program.setActivateCrossCompilerDefines(true);
        }

        // Appends one full-target pass. The viewport is shared by both passes, so resizing that
        // one object later changes both.
        void appendPass(qvGraphics::TargetOperations& operations, qvGraphics::Texture* target,
                        qvGraphics::Viewport* viewport, qvGraphics::Shader* shader)
        {
            operations.setColorTarget(qvGraphics::TargetDescriptor(target), 0);
            operations.setOverloadedViewport(viewport);
            qvGraphics::PostProcessPass* pass = operations.addPostProcessPass(APPEND_PASS);
            pass->setBackProcess(false);
            pass->setShader(shader);
        }
    }

    // Radius 5 with only the alpha preserved gives (5 << 32) + 2. The source texture is left out
    // because it does not change the program text, so effects on different sources can share a
    // pair. The radius is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    uint64_t blurProgramId(const BlurSettings& settings)
    {
        return (uint64_t(settings._kernelRadius) << 32) +
               ((settings._preserveAlpha ? 2u : 0u) | (settings._alphaEncodesBlurPlanes ? 1u : 0u));
    }

    // The targets are obtained here and not in load, so the pointer from getOutputTexture stays
    // the same across loads and unloads and other passes can be wired to it early.
    BlurComplexEffect::BlurComplexEffect(const qvMemory::StringView& name)
    : ComplexEffect(name)
    , _firstTexture(hiddenTexture(_name + "_TEX_1"))
    , _secondTexture(hiddenTexture(_name + "_TEX_2"))
    {
    }

    // Unloads first, so that the node no longer holds passes using the shaders and textures about
    // to be erased. The shaders, sampler and viewport exist only once a load has got far enough to
    // create them, hence the null checks.
    BlurComplexEffect::~BlurComplexEffect()
    {
        unload();
        // Both shaders are created together, so testing one covers the pair.
        if (_horizontalShader != nullptr)
            eraseShaders({_named("_H"), _named("_V")});
        eraseTextures({_name + "_TEX_1", _name + "_TEX_2"});
        if (_sampler != nullptr)
            eraseSamplers({_name + "_SAMPLER"});
        if (_viewport != nullptr)
            eraseViewports({_name + "_VIEWPORT"});
    }

    // The suffixes must match those used by the constructor, load and the destructor, which erases
    // by the current name. Shaders carry the complex effect prefix, the other objects only the
    // effect's name.
    void BlurComplexEffect::_renameOwned(const qvMemory::String& oldName)
    {
        renameShaders(_shaderNameFor(oldName), _getShaderName(), {"_H", "_V"});
        renameTextures(oldName, _name, {"_TEX_1", "_TEX_2"});
        renameSamplers(oldName, _name, {"_SAMPLER"});
        renameViewports(oldName, _name, {"_VIEWPORT"});
    }

    // On an effect that is not loaded only the pending source changes, and the next load picks it
    // up. Otherwise the bindings, targets and viewport are updated in place, without touching the
    // programs or the node.
    void BlurComplexEffect::setSourceTexture(qvGraphics::Texture* texture)
    {
        _pending._sourceTexture = texture;
        if (_horizontalShader == nullptr || _horizontalShader->isUnloaded())
            return;
        // Only the horizontal pass reads the source; the vertical one keeps reading the first
        // target. Both need the new texel size, since that target has the size of the source.
        _horizontalShader->setTexture(texture, 0, 0);
        if (texture != nullptr)
        {
            writeTexelSize(_horizontalShader, *texture);
            writeTexelSize(_verticalShader, *texture);
        }
        _prepareTextures();
        _prepareViewport();
    }

    // Builds in order of dependence: textures, sampler, shaders that bind them, viewport, then
    // operations. A failed step returns before anything is added to the node; what was already
    // acquired stays until the next unload, which also runs at the start of the next load.
    bool BlurComplexEffect::load()
    {
        unload();
        if (_compositorNode == nullptr)
            return _refuseWithoutNode(BLUR_LOG_SOURCE);
        if (!_prepareTextures())
            return _fail("textures");
        _sampler = qvGraphics::SamplerManager::getInstanceRef().createOrRetrieve(_name + "_SAMPLER");
        if (!_prepareSamplers())
            return _fail("sampler");
        if (!_prepareShaders())
            return _fail("shaders");
        _viewport = qvGraphics::ViewportManager::getInstanceRef().createOrRetrieve(_name + "_VIEWPORT");
        _prepareViewport();

        // The horizontal operations go in first, because the vertical pass reads the target they
        // fill.
        _horizontalOperations = _compositorNode->addOperations();
        appendPass(*_horizontalOperations, _firstTexture, _viewport, _horizontalShader);
        _verticalOperations = _compositorNode->addOperations();
        appendPass(*_verticalOperations, _secondTexture, _viewport, _verticalShader);

        _inForce = _pending;
        // Remembered apart from _compositorNode, which may be set to another node while the effect
        // is loaded; unload must clean the node that received the operations.
        _nodeInUse = _compositorNode;
        return true;
    }

    // Can be called repeatedly or before any load: each step checks for, or clears, what it gives
    // back. Shaders are reset but not erased, so their pointers stay set and setSourceTexture has
    // to ask whether they are unloaded.
    void BlurComplexEffect::unload()
    {
        if (_nodeInUse != nullptr)
            _removeOperations(*_nodeInUse, {_horizontalOperations, _verticalOperations});
        _horizontalOperations = nullptr;
        _verticalOperations = nullptr;
        _nodeInUse = nullptr;
        if (_holdsPrograms)
        {
            // Asks for an existing tracker only, so that an effect destroyed late does not create
            // a new one just to release programs.
            if (BlurProgramsTracker* tracker = BlurProgramsTracker::getInstanceIfExisting())
                tracker->releasePrograms(_heldId);
            _holdsPrograms = false;
        }
        if (_horizontalShader != nullptr)
            _horizontalShader->reset();
        if (_verticalShader != nullptr)
            _verticalShader->reset();
        _firstTexture->unload();
        _secondTexture->unload();
    }

    // Both targets are described alike, as neither pass changes the image size. If the first fails
    // to load, the second is not tried.
    bool BlurComplexEffect::_prepareTextures()
    {
        describeTarget(*_firstTexture, _pending._sourceTexture);
        describeTarget(*_secondTexture, _pending._sourceTexture);
        return _firstTexture->load() && _secondTexture->load();
    }

    // Linear filtering is required by the kernel: a merged tap samples between two texels and
    // relies on the hardware to mix them. Clamping keeps taps beyond an edge from wrapping to the
    // opposite side.
    bool BlurComplexEffect::_prepareSamplers()
    {
        return prepareClampedSampler(*_sampler, qvGraphics::FILTER_MIN_MAG_MIP_LINEAR);
    }

    // Follows the size of the targets: the source's, or 1 by 1 for the placeholder.
    bool BlurComplexEffect::_prepareViewport()
    {
        const qvGraphics::Texture* source = _pending._sourceTexture;
        _viewport->setX(0.0f);
        _viewport->setY(0.0f);
        _viewport->setWidth(source != nullptr ? float(source->getWidth()) : 1.0f);
        _viewport->setHeight(source != nullptr ? float(source->getHeight()) : 1.0f);
        return true;
    }

    bool BlurComplexEffect::_prepareShaders()
    {
        const uint64_t id = blurProgramId(_pending);
        const BlurProgramsTracker::Pair programs = BlurProgramsTracker::getInstanceRef().acquirePrograms(id);
        // Recorded before anything can fail, so that unload gives the pair back even when the
        // programs do not load. The id is kept because the pending settings may change before
        // then.
        _holdsPrograms = true;
        _heldId = id;
        // A pair already loaded by another effect with the same id is reused, and neither the
        // kernel nor the text is built again.
        if (programs.first->isUnloaded())
        {
            const BlurKernel kernel = computeBlurKernel(_pending._kernelRadius);
            const qvMemory::String pixelText = patchBlurTemplate(shaderSources::BLUR_PIXEL.view(), kernel);
            fillProgram(*programs.first, pixelText, _pending, kernel.tapCount(), "HORIZONTAL");
            fillProgram(*programs.second, pixelText, _pending, kernel.tapCount(), "VERTICAL");
            if (!programs.first->load() || !programs.second->load())
                return false;
        }

        qvGraphics::ShaderManager& shaders = qvGraphics::ShaderManager::getInstanceRef();
        _horizontalShader = shaders.createOrRetrieve(_named("_H"));
        _verticalShader = shaders.createOrRetrieve(_named("_V"));
        struct Binding
        {
            qvGraphics::Shader* shader;
            qvGraphics::Program* program;
            qvGraphics::Texture* source;
        };
        // The two passes chain here: source to horizontal shader, first target to vertical shader.
        for (const Binding& binding : {Binding{_horizontalShader, programs.first, _pending._sourceTexture},
                                       Binding{_verticalShader, programs.second, _firstTexture}})
        {
            binding.shader->setHidden(true);
            binding.shader->setProgram(binding.program);
            binding.shader->setTexture(binding.source, 0, 0);
            binding.shader->setSampler(_sampler, 0, 0);
            // Before the load, so that the back-end binds the buffer with the shader.
            if (qvGraphics::ConstantBuffer* buffer = binding.shader->addConstantBuffer(0, 0))
                buffer->addPassMemorySlot();
            if (_pending._sourceTexture != nullptr)
                writeTexelSize(binding.shader, *_pending._sourceTexture);
            binding.shader->load();
        }
        return true;
    }

    // Returns false, so that load can log and leave in one statement.
    bool BlurComplexEffect::_fail(const char* what) const
    {
        logMessage(qvMemory::String("Could not load the blurring complex effect ") + what + " for '" + _name +
                       "'. Effect will be unusable as-is, this needs to be addressed within the effect creation.",
                   BLUR_LOG_SOURCE);
        return false;
    }
}
