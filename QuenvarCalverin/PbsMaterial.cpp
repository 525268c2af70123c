/*
 * Turns a material's current settings into a program and a shader ready to draw with, and gives
 * them back on unload. Loading first unloads, then packs the textures into shared slots, because
 * the tracker picks the program by the packed settings, and only then binds the shader to that
 * program. A second copy of the settings remembers what was loaded, so that setter calls made in
 * between cannot change which program is released.
 */
#include <QuenvarCalverin/PbsMaterial.h>

#include <QuenvarCalverin/LogManager.h>
#include <QuenvarCalverin/PbsDefines.h>
#include <QuenvarCalverin/PbsProgramTracker.h>
#include <QuenvarCalverin/PbsShaderBinding.h>
#include <QuenvarCalverin/PbsSources.h>
#include <QuenvarCalverin/PbsTextureKinds.h>

#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/resources/ProgramSourcesHolder.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderManager.h>

namespace qvCalverin
{
    PbsMaterial::~PbsMaterial() { unload(); }

    bool PbsMaterial::load()
    {
        // Must come before _loadedSettings is overwritten below, since the previous program is
        // released by those settings.
        unload();
        _packTextureSlots();
        _program = PbsProgramTracker::getInstanceRef().acquireProgram(_currentSettings);
        // From here on, unload gives back exactly this program, whatever fails below.
        _loadedSettings = _currentSettings;
        // A program that another material of equal settings has already loaded is used as it is;
        // sources are built only for an unloaded one.
        if (_program->isUnloaded() && !_prepareProgram())
        {
            logMessage(
                qvMemory::String("Could not load the pbs material program for '") + _name +
                    "'. Material will be unusable as-is, this needs to be addressed within the material creation.",
                "PbsMaterial");
            return false;
        }
        if (_shader == nullptr)
        {
            _shader = qvGraphics::ShaderManager::getInstanceRef().createOrRetrieve(_getShaderName());
            _shader->setHidden(true);
        }
        if (!_prepareShader())
        {
            logMessage(
                qvMemory::String("Could not load the pbs material shader for '") + _name +
                    "'. Material will be unusable as-is, this needs to be addressed within the material creation.",
                "PbsMaterial");
            return false;
        }
        for (const PbsPackedKind& kind : PBS_PACKED_KINDS)
            _currentSettings.*kind.textureSlot = packedIndexOf(_currentSettings, _currentSettings.*kind.texture);
        _currentSettings._hasEnvironmentTexture = _currentSettings._environmentTexture != nullptr;
        _currentSettings._hasIrradianceTexture = _currentSettings._irradianceTexture != nullptr;
        // Copied again to take in the slots and flags just written, which the first copy was too
        // early for.
        _loadedSettings = _currentSettings;
        return true;
    }

    void PbsMaterial::unload()
    {
        if (_program != nullptr)
        {
            // The tracker is gone when the material manager's end destroyed it before this material.
            if (PbsProgramTracker* tracker = PbsProgramTracker::getInstanceIfExisting())
                tracker->releaseProgram(_loadedSettings);
            _program = nullptr;
        }
        if (_shader != nullptr)
        {
            // The shader object stays referenced after its unload and reset, so the next load
            // refills it instead of asking the manager for one.
            _shader->unload();
            _shader->reset();
        }
    }

    bool PbsMaterial::_packTextureSlots()
    {
        PbsMaterialInfo& info = _currentSettings;
        for (qvGraphics::Texture*& entry : info._packedTextures)
            entry = nullptr;
        size_t used = 0;
        // A texture used by several kinds takes one entry: three kinds holding A, A and B put A in
        // entry 0, skip the second A, and put B in entry 1.
        for (const PbsPackedKind& kind : PBS_PACKED_KINDS)
        {
            qvGraphics::Texture* texture = info.*kind.texture;
            if (texture != nullptr && packedIndexOf(info, texture) < 0)
                info._packedTextures[used++] = texture;
        }
        // What the maps are counts from now until the next load: the program is chosen by it.
        info._environmentMapIsCube = countsAsCubeMap(info._environmentTexture, info._environmentTextureIsCubeByDefault);
        info._irradianceMapIsCube = countsAsCubeMap(info._irradianceTexture, info._irradianceTextureIsCubeByDefault);
        return true;
    }

    bool PbsMaterial::_prepareProgram()
    {
        qvGraphics::ProgramSourcesHolder sources;
        sources.setVertexMemory(PbsSources::vertex());
        sources.setPixelMemory(PbsSources::pixel());
        // The source text does not depend on the material; the settings shape the program only
        // through these defines.
        addPbsDefines(_currentSettings, sources);
        _program->setFromMemory(sources);
        _program->setActivateCrossCompilerDefines(true);
        return _program->load();
    }

    bool PbsMaterial::_prepareShader() { return bindPbsShader(*_shader, _program, _currentSettings); }
}
