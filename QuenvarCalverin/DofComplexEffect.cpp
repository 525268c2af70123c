/*
 * Builds a depth of field as a chain of passes on a compositor node. A down-sampling pass reads
 * the source and its depth and writes three layers at a quarter of the width and height. Each
 * layer then goes through a blur effect of its own, and a blend pass joins the results with the
 * source in a full-size output. The setters here store into _pending and, while the shaders are
 * live, also update them in place. load() starts with unload(), builds every part in order and
 * copies _pending to _inForce once all has succeeded.
 */
#include <QuenvarCalverin/DofComplexEffect.h>

#include <QuenvarCalverin/BlurComplexEffect.h>
#include <QuenvarCalverin/ComplexEffectManager.h>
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
#include <QuenvarGraphics/resources/TextureUtils.h>
#include <QuenvarGraphics/scene/Viewport.h>
#include <QuenvarGraphics/scene/ViewportManager.h>

QV_DEFINE_SINGLETON(qvCalverin::DofProgramsTracker);

namespace qvCalverin
{
    namespace
    {
        constexpr char DOF_LOG_SOURCE[] = "DofComplexEffect";

        // Indexed by layer. The order near, far, fade info is shared with BLUR_WORDS, with the
        // layers array in load() and with the blend's texture slots 1 to 3.
        const char* const BLUR_SUFFIXES[] = {"_BLUR_N", "_BLUR_F", "_BLUR_FI"};
        const char* const BLUR_WORDS[] = {"Near", "Far", "Fade Info"};

        // Slot 0: the camera's projection parameters; slot 1: the planes; the down-sampling's slot 2: the
        // source's size.
        enum SLOT : unsigned int
        {
            PROJECTION_SLOT = 0,
            PLANES_SLOT = 1,
            SIZE_SLOT = 2
        };

        // The fourth component carries half the focal thickness: a thickness of 4 is sent as 2.
        qvMaths::Vector planesOf(const DofSettings& settings)
        {
            return qvMaths::Vector(settings._nearPlaneDistance, settings._farPlaneDistance,
                                   settings._focalPlaneDistance, settings._focalPlaneThickness * 0.5f);
        }

        void fillProgram(qvGraphics::Program& program, const shaderSources::ShaderPiece& pixel, const DofSettings& settings)
        {
            qvGraphics::ProgramSourcesHolder sources;
            sources.setVertexMemory(PostProcessingLib::qvPostProcessDefaultVertex());
            // The stage's own text after the constants' names and the depth conversion both stages share.
            const qvMemory::String text = qvMemory::String(shaderSources::DOF_DEPTH_MACROS.view()) + pixel.view();
            sources.setPixelMemory(text);
            // The define has to be in the sources before setFromMemory() hands them to the
            // program.
            if (settings._linearDepth)
                sources.addDefineMacroPixel("LINEAR_DEPTH", "");
            program.setFromMemory(sources);
            program.setHidden(true);
            program.setActivateCrossCompilerDefines(true);
        }
    }

    // The key under which effects share a pair of programs. Linear depth is the only setting
    // fillProgram() reads, so one bit is enough. A new setting that changes the program text must
    // change this id too, or effects with different settings would be given the same programs.
    uint64_t dofProgramId(const DofSettings& settings) { return settings._linearDepth ? 1u : 0u; }

    // The four textures exist from construction on, so unload() and the destructor use them
    // without a null test. Shaders, samplers, viewports and blurs are made by load() and may be
    // absent.
    DofComplexEffect::DofComplexEffect(const qvMemory::StringView& name)
    : ComplexEffect(name)
    , _nearTexture(hiddenTexture(_named("_TEX_1")))
    , _farTexture(hiddenTexture(_named("_TEX_2")))
    , _fadeInfoTexture(hiddenTexture(_named("_TEX_3")))
    , _outputTexture(hiddenTexture(_named("_OUT")))
    {
    }

    DofComplexEffect::~DofComplexEffect()
    {
        // This takes the operations off the node and returns the programs before the shaders,
        // textures and viewports they use are erased.
        unload();
        // One pointer answers for its pair, here and for the samplers and viewports below, because
        // load() makes both members of a pair in succession.
        if (_downSamplingShader != nullptr)
            eraseShaders({_getShaderName() + "_DOWN", _getShaderName() + "_BLEND"});
        eraseTextures({_named("_TEX_1"), _named("_TEX_2"), _named("_TEX_3"), _named("_OUT")});
        if (_sampler != nullptr)
            eraseSamplers({_named("_SAMPLER"), _named("_SAMPLER_D")});
        if (_downViewport != nullptr)
            eraseViewports({_named("_VIEWPORT_DOWN"), _named("_VIEWPORT_HIGH")});
        // By name, from the manager as it is now: while the manager itself is being destroyed its map is
        // already emptied, and it deletes the blurs on its own.
        if (ComplexEffectManager* manager = ComplexEffectManager::getInstanceIfExisting())
            for (unsigned int layer = 0; layer < BLUR_COUNT; ++layer)
                if (_blur(layer) != nullptr)
                    manager->erase(_blurName(layer));
    }

    // Expects _name to hold the new name already: the new names are built from the members and the
    // old ones from oldName.
    void DofComplexEffect::_renameOwned(const qvMemory::String& oldName)
    {
        renameShaders(_shaderNameFor(oldName), _getShaderName(), {"_DOWN", "_BLEND"});
        renameTextures(oldName, _name, {"_TEX_1", "_TEX_2", "_TEX_3", "_OUT"});
        renameSamplers(oldName, _name, {"_SAMPLER", "_SAMPLER_D"});
        renameViewports(oldName, _name, {"_VIEWPORT_DOWN", "_VIEWPORT_HIGH"});
        // The blurs are effects of their own, named after this one: they follow it, with what they own.
        if (ComplexEffectManager* manager = ComplexEffectManager::getInstanceIfExisting())
            for (const char* suffix : BLUR_SUFFIXES)
                if (manager->get(oldName + suffix) != nullptr)
                    manager->rename(oldName + suffix, _name + suffix);
    }

    // Looks the blur up by name at each call instead of trusting _blurs, since the manager owns
    // the blurs and may have deleted one. The type is checked before the cast because an effect of
    // another kind can hold that name.
    BlurComplexEffect* DofComplexEffect::_blur(unsigned int layer) const
    {
        ComplexEffectManager* manager = ComplexEffectManager::getInstanceIfExisting();
        ComplexEffect* effect = manager != nullptr ? manager->get(_blurName(layer)) : nullptr;
        return effect != nullptr && effect->getType() == BLUR ? static_cast<BlurComplexEffect*>(effect) : nullptr;
    }

    qvMemory::String DofComplexEffect::_blurName(unsigned int layer) const { return _named(BLUR_SUFFIXES[layer]); }

    // Tells whether the setters may write into the shaders. Testing the down-sampling shader
    // covers both pointers, as load() sets them together. Before a load, or after unload() has
    // reset the shaders, a setter only changes _pending.
    bool DofComplexEffect::_isLive() const
    {
        return _downSamplingShader != nullptr && !_downSamplingShader->isUnloaded();
    }

    void DofComplexEffect::setSourceTexture(qvGraphics::Texture* texture)
    {
        _pending._sourceTexture = texture;
        if (!_isLive())
            return;
        // The down-sampling constants include the source's size, so this slot has to follow the
        // new texture. The blend has no such slot.
        if (qvGraphics::ShaderPassMemorySlot* size = livePassSlot(_downSamplingShader, 0, SIZE_SLOT))
            size->setAsTextureSize(texture);
        _downSamplingShader->setTexture(texture, 0, 0);
        _blendShader->setTexture(texture, 0, 0);
        // Targets and viewports take their dimensions from the source, so both are described again
        // for the new one.
        _prepareTextures();
        _prepareViewports();
    }

    void DofComplexEffect::setSourceDepth(qvGraphics::Texture* texture)
    {
        _pending._sourceDepth = texture;
        if (!_isLive())
            return;
        // The depth is texture 1 for the down-sampling but texture 4 for the blend, where the
        // source and the three blurred layers occupy 0 to 3.
        _downSamplingShader->setTexture(texture, 1, 0);
        _blendShader->setTexture(texture, 4, 0);
    }

    void DofComplexEffect::setCamera(qvGraphics::Camera* camera)
    {
        _pending._camera = camera;
        if (!_isLive())
            return;
        // Each stage has a constant buffer of its own, so the camera must be written to both or
        // they would convert depth differently.
        for (qvGraphics::Shader* shader : {_downSamplingShader, _blendShader})
            if (qvGraphics::ShaderPassMemorySlot* slot = livePassSlot(shader, 0, PROJECTION_SLOT))
                slot->setAsProjectionParameters(camera);
    }

    void DofComplexEffect::setNearPlaneDistance(float distance)
    {
        _pending._nearPlaneDistance = distance;
        _writePlanes();
    }

    void DofComplexEffect::setFocalPlaneDistance(float distance)
    {
        _pending._focalPlaneDistance = distance;
        _writePlanes();
    }

    void DofComplexEffect::setFocalPlaneThickness(float thickness)
    {
        _pending._focalPlaneThickness = thickness;
        _writePlanes();
    }

    void DofComplexEffect::setFarPlaneDistance(float distance)
    {
        _pending._farPlaneDistance = distance;
        _writePlanes();
    }

    // The distances travel as one vector, so a change to any of them sends all four components
    // again from _pending, to both stages.
    void DofComplexEffect::_writePlanes()
    {
        if (!_isLive())
            return;
        for (qvGraphics::Shader* shader : {_downSamplingShader, _blendShader})
            if (qvGraphics::ShaderPassMemorySlot* slot = livePassSlot(shader, 0, PLANES_SLOT))
                slot->setFromVector(planesOf(_pending));
    }

    bool DofComplexEffect::load()
    {
        // Starting from the unloaded state lets load() be called repeatedly without adding the
        // operations twice or holding the programs twice. A step that fails below returns with the
        // earlier parts still in place, and the next unload() clears them.
        unload();
        if (_compositorNode == nullptr)
            return _refuseWithoutNode(DOF_LOG_SOURCE);
        if (!_prepareTextures())
            return _fail("Error when loading the textures of ComplexEffect '");
        qvGraphics::SamplerManager& samplers = qvGraphics::SamplerManager::getInstanceRef();
        _sampler = samplers.createOrRetrieve(_named("_SAMPLER"));
        _depthSampler = samplers.createOrRetrieve(_named("_SAMPLER_D"));
        if (!_prepareSamplers())
            return _fail("Error when loading the sampler of ComplexEffect '");
        qvGraphics::ViewportManager& viewports = qvGraphics::ViewportManager::getInstanceRef();
        _downViewport = viewports.createOrRetrieve(_named("_VIEWPORT_DOWN"));
        _highViewport = viewports.createOrRetrieve(_named("_VIEWPORT_HIGH"));
        _prepareViewports();

        qvGraphics::Texture* const layers[BLUR_COUNT] = {_nearTexture, _farTexture, _fadeInfoTexture};
        for (unsigned int layer = 0; layer < BLUR_COUNT; ++layer)
        {
            // A name held by an effect of another kind gives no blur, and the node's feeding fails on it.
            _blurs[layer] = static_cast<BlurComplexEffect*>(
                ComplexEffectManager::getInstanceRef().createOrRetrieve(_blurName(layer), BLUR));
            if (_blurs[layer] == nullptr)
                continue;
            // The blurs are only configured here. Their load() waits for _prepareCompositorNode(),
            // which runs it at the right point in the node's order.
            _blurs[layer]->setKernelRadius(_pending._blurStrength);
            _blurs[layer]->setPreserveAlpha(true);
            _blurs[layer]->setSourceTexture(layers[layer]);
            _blurs[layer]->setCompositorNode(_compositorNode);
        }

        qvGraphics::ShaderManager& shaders = qvGraphics::ShaderManager::getInstanceRef();
        _downSamplingShader = shaders.createOrRetrieve(_getShaderName() + "_DOWN");
        _blendShader = shaders.createOrRetrieve(_getShaderName() + "_BLEND");
        // Comes after the blurs are made, because the blend shader binds their output textures.
        if (!_prepareShaders())
            return _fail("Error when loading the down sampling shader of ComplexEffect '");
        if (!_prepareCompositorNode())
            return _fail("Error when feeding the compositor node of ComplexEffect '");
        // Reached only when every step has succeeded, so a failed load leaves _inForce as it was.
        _inForce = _pending;
        return true;
    }

    void DofComplexEffect::unload()
    {
        // _nodeInUse is the node that received the operations, which may no longer be
        // _compositorNode if another was set since the load.
        if (_nodeInUse != nullptr)
        {
            // _blendOperations is still null here when a blur failed to load, so
            // _removeOperations() has to accept null entries.
            _removeOperations(*_nodeInUse, {_downSamplingOperations, _blendOperations});
            for (unsigned int layer = 0; layer < BLUR_COUNT; ++layer)
                if (BlurComplexEffect* blur = _blur(layer))
                    blur->unload();
        }
        // Cleared so that a second unload() does not remove the same operations again.
        _downSamplingOperations = nullptr;
        _blendOperations = nullptr;
        _nodeInUse = nullptr;
        if (_holdsPrograms)
        {
            // Released under the id that was acquired, not one computed from _pending. If the
            // effect was loaded with id 0 and linear depth was switched on since, _pending would
            // give 1 and the wrong pair would be released.
            if (DofProgramsTracker* tracker = DofProgramsTracker::getInstanceIfExisting())
                tracker->releasePrograms(_heldId);
            _holdsPrograms = false;
        }
        if (_downSamplingShader != nullptr)
            _downSamplingShader->reset();
        if (_blendShader != nullptr)
            _blendShader->reset();
        for (qvGraphics::Texture* texture : {_nearTexture, _farTexture, _fadeInfoTexture, _outputTexture})
            texture->unload();
    }

    bool DofComplexEffect::_prepareTextures()
    {
        const qvGraphics::Texture* source = _pending._sourceTexture;
        if (source == nullptr)
            for (qvGraphics::Texture* texture : {_nearTexture, _farTexture, _fadeInfoTexture, _outputTexture})
                describePlaceholderTarget(*texture);
        else
        {
            const unsigned int width = source->getWidth();
            const unsigned int height = source->getHeight();
            const qvGraphics::FORMAT format = source->getTextureFormat();
            // The layers get a format with alpha even when the source has none, and load() tells
            // the blurs to preserve that alpha.
            const qvGraphics::FORMAT layerFormat = qvGraphics::TextureUtils::getFormatWithAlphaEquivalent(format);
            const bool gamma = readsLikeGammaSource(*source);
            // Integer division: a source of 1922 by 1080 gives layers of 480 by 270.
            describeRenderTarget(*_nearTexture, width / 4, height / 4, layerFormat);
            describeRenderTarget(*_farTexture, width / 4, height / 4, layerFormat);
            // The fade info is kept in floats whatever the source's format, and its gamma flag is
            // turned off below so that its values are read back as written.
            describeRenderTarget(*_fadeInfoTexture, width / 4, height / 4, qvGraphics::R16G16B16A16_FLOAT);
            describeRenderTarget(*_outputTexture, width, height, format);
            _nearTexture->setGammaCorrected(gamma);
            _farTexture->setGammaCorrected(gamma);
            _fadeInfoTexture->setGammaCorrected(false);
            _outputTexture->setGammaCorrected(gamma);
        }
        // Stops at the first texture that fails, leaving the later ones unloaded.
        for (qvGraphics::Texture* texture : {_nearTexture, _farTexture, _fadeInfoTexture, _outputTexture})
            if (!texture->load())
                return false;
        return true;
    }

    bool DofComplexEffect::_prepareSamplers()
    {
        // Linear filtering serves the source and the layers. Depth is point sampled, since a blend
        // of two depths would describe a surface that is not there.
        return prepareClampedSampler(*_sampler, qvGraphics::FILTER_MIN_MAG_MIP_LINEAR) &&
               prepareClampedSampler(*_depthSampler, qvGraphics::FILTER_MIN_MAG_MIP_POINT);
    }

    bool DofComplexEffect::_prepareViewports()
    {
        const qvGraphics::Texture* source = _pending._sourceTexture;
        // Without a source both viewports are 1 by 1, the size of the placeholder targets.
        const float width = source != nullptr ? float(source->getWidth()) : 1.0f;
        const float height = source != nullptr ? float(source->getHeight()) : 1.0f;
        _downViewport->setX(0.0f);
        _downViewport->setY(0.0f);
        // A source of 1920 by 1080 gives 480 by 270, the size of the layers.
        _downViewport->setWidth(source != nullptr ? width * 0.25f : 1.0f);
        _downViewport->setHeight(source != nullptr ? height * 0.25f : 1.0f);
        _highViewport->setX(0.0f);
        _highViewport->setY(0.0f);
        _highViewport->setWidth(width);
        _highViewport->setHeight(height);
        return true;
    }

    bool DofComplexEffect::_prepareShaders()
    {
        const uint64_t id = dofProgramId(_pending);
        const DofProgramsTracker::Pair programs = DofProgramsTracker::getInstanceRef().acquirePrograms(id);
        // Recorded before anything below can fail, so that unload() returns the programs after a
        // failed load as well.
        _holdsPrograms = true;
        _heldId = id;
        // The first effect to use an id fills and loads the pair. Later ones with the same id find
        // it loaded and take it as it is.
        if (programs.first->isUnloaded())
        {
            fillProgram(*programs.first, shaderSources::DOF_DOWN_SAMPLING_PIXEL, _pending);
            fillProgram(*programs.second, shaderSources::DOF_BLEND_PIXEL, _pending);
            if (!programs.first->load() || !programs.second->load())
                return false;
        }

        qvGraphics::Shader& down = *_downSamplingShader;
        down.setHidden(true);
        down.setProgram(programs.first);
        down.setTexture(_pending._sourceTexture, 0, 0);
        down.setTexture(_pending._sourceDepth, 1, 0);
        down.setSampler(_sampler, 0, 0);
        down.setSampler(_depthSampler, 1, 0);

        qvGraphics::Shader& blend = *_blendShader;
        blend.setHidden(true);
        blend.setProgram(programs.second);
        blend.setTexture(_pending._sourceTexture, 0, 0);
        // The blend reads the source at 0, the blurred near, far and fade info layers at 1 to 3,
        // and the depth at 4.
        for (unsigned int layer = 0; layer < BLUR_COUNT; ++layer)
            if (_blurs[layer] != nullptr)
                blend.setTexture(_blurs[layer]->getOutputTexture(), layer + 1, 0);
        blend.setTexture(_pending._sourceDepth, 4, 0);
        // The bound is inclusive, which gives one sampler to the source and one to each layer,
        // slots 0 to 3.
        for (unsigned int slot = 0; slot <= BLUR_COUNT; ++slot)
            blend.setSampler(_sampler, slot, 0);

        for (qvGraphics::Shader* shader : {&down, &blend})
        {
            qvGraphics::ConstantBuffer* buffer = shader->addConstantBuffer(0, 0);
            if (buffer == nullptr)
                return false;
            // The order of these calls sets the numbers that PROJECTION_SLOT, PLANES_SLOT and
            // SIZE_SLOT name. The setters later find the slots by those numbers, so the two must
            // change together.
            buffer->addPassMemorySlot()->setAsProjectionParameters(_pending._camera);
            buffer->addPassMemorySlot()->setFromVector(planesOf(_pending));
            if (shader == &down)
                buffer->addPassMemorySlot()->setAsTextureSize(_pending._sourceTexture);
        }
        return down.load() && blend.load();
    }

    bool DofComplexEffect::_prepareCompositorNode()
    {
        // Noted before the first operations are added, so that unload() can take them off even if
        // a blur fails below.
        _nodeInUse = _compositorNode;
        _downSamplingOperations = _compositorNode->addOperations();
        // Target indices 0, 1 and 2 must agree with the outputs of the down-sampling pixel
        // program.
        _downSamplingOperations->setColorTarget(qvGraphics::TargetDescriptor(_nearTexture), 0);
        _downSamplingOperations->setColorTarget(qvGraphics::TargetDescriptor(_farTexture), 1);
        _downSamplingOperations->setColorTarget(qvGraphics::TargetDescriptor(_fadeInfoTexture), 2);
        _downSamplingOperations->setOverloadedViewport(_downViewport);
        _downSamplingOperations->addPostProcessPass(APPEND_PASS)->setShader(_downSamplingShader);

        // Loading the blurs between the two addOperations() calls puts their work after the pass
        // that writes the layers and before the one that reads the blurred results.
        for (unsigned int layer = 0; layer < BLUR_COUNT; ++layer)
            if (_blurs[layer] == nullptr || !_blurs[layer]->load())
            {
                logMessage(qvMemory::String("Error when loading a sub-component of ComplexEffect '") + _name +
                               "' : blurring effect (" + BLUR_WORDS[layer] + ") could not load. Aborting.",
                           DOF_LOG_SOURCE);
                return false;
            }

        _blendOperations = _compositorNode->addOperations();
        _blendOperations->setColorTarget(qvGraphics::TargetDescriptor(_outputTexture), 0);
        _blendOperations->setOverloadedViewport(_highViewport);
        _blendOperations->addPostProcessPass(APPEND_PASS)->setShader(_blendShader);
        return true;
    }

    // Returns false in every case, so load() can log and give up in one statement. The text passed
    // in ends with an opening quote, which is closed here after the name.
    bool DofComplexEffect::_fail(const qvMemory::String& what) const
    {
        logMessage(what + _name + "'. Aborting.", DOF_LOG_SOURCE);
        return false;
    }
}
