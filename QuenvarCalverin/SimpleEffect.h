#pragma once

#include <QuenvarCalverin/Effect.h>
#include <QuenvarCalverin/LogManager.h>
#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/resources/ProgramSourcesHolder.h>
#include <QuenvarGraphics/resources/SamplerManager.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderManager.h>

namespace qvCalverin
{
    // The load and unload sequence every single-pass effect follows, over its settings record and its
    // family's program tracker. An effect supplies its sources and defines, its bindings, and the words its
    // failure messages name it by. One that draws with more than its main program and shader (look-up tables
    // it renders first) adds them at the two points marked, and gives them back when it unloads.
    template <class Info, class Tracker>
    class SimpleEffect : public Effect
    {
    public:
        ~SimpleEffect() override = default;

        bool load() override
        {
            unload();
            _program = Tracker::getInstanceRef().acquireProgram(_currentInfo);
            // From here on, unload gives back exactly this program.
            _loadedInfo = _currentInfo;
            if (_program->isUnloaded() && !_prepareProgram())
                return _fail(_kindWords(), " effect program for '");
            if (!_acquireMorePrograms())
                return false;
            if (_shader == nullptr)
                _shader = qvGraphics::ShaderManager::getInstanceRef().createOrRetrieve(_getShaderName());
            _shader->setProgram(_program);
            if (!_bindShader(*_shader) || !_shader->load())
                return _fail(_kindWords(), " effect shader for '");
            return _loadMore();
        }

        void unload() override
        {
            if (_program != nullptr)
            {
                if (Tracker* tracker = Tracker::getInstanceIfExisting())
                    tracker->releaseProgram(_loadedInfo);
                _program = nullptr;
            }
            // The shader stays registered under its name: no effect erases its shader.
            if (_shader != nullptr)
                _shader->reset();
            _unloadMore();
        }

        qvGraphics::Program* getProgram() const { return _program; }

    protected:
        SimpleEffect() = default;

        // The stage texts and defines of the program.
        virtual void _fillSources(qvGraphics::ProgramSourcesHolder& sources) const = 0;
        // Constant buffers, textures and samplers after the program; false stops the load.
        virtual bool _bindShader(qvGraphics::Shader& shader) = 0;
        // "texture copy" and the like, and the log source (the class name).
        virtual const char* _kindWords() const = 0;
        virtual const char* _logSource() const = 0;

        // After the main program, before any shader: further programs, each failure logged; false stops the load.
        virtual bool _acquireMorePrograms() { return true; }
        // After the main shader loaded: further shaders and what they render; false stops the load.
        virtual bool _loadMore() { return true; }
        // After the main program is given back and the shader reset.
        virtual void _unloadMore() {}

        // Whether a change can reach the loaded shader at once.
        bool _isLive() const { return _shader != nullptr && !_shader->isUnloaded(); }

        // Hidden already by its tracker; compiled from the sources in the portable dialect.
        static bool _compile(qvGraphics::Program& program, const qvGraphics::ProgramSourcesHolder& sources)
        {
            program.setFromMemory(sources);
            program.setActivateCrossCompilerDefines(true);
            return program.load();
        }

        // For an effect that reads one source texture through a sampler (Info's _sourceTexture and
        // _sourceSampler, both at slot 0): kept for the next load, and bound at once where the shader is live.
        // Templates, so that only an effect that calls them needs the texture and sampler classes whole.
        template <class SourceTexture>
        void _setSourceTexture(SourceTexture* texture)
        {
            _currentInfo._sourceTexture = texture;
            if (_isLive())
                _shader->setTexture(texture, 0, 0);
        }

        // A null sampler stands for the effect's own, registered under ownSampler.
        template <class SourceSampler>
        void _setSourceSampler(SourceSampler* sampler, const char* ownSampler)
        {
            _currentInfo._sourceSampler = sampler;
            if (_isLive())
                _shader->setSampler(
                    sampler != nullptr ? sampler : qvGraphics::SamplerManager::getInstanceRef().get(ownSampler), 0, 0);
        }

        // "Could not load the " + the words + what + the name + the common ending, false.
        bool _fail(const char* kindWords, const char* what)
        {
            logMessage(qvMemory::String("Could not load the ") + kindWords + what + _name +
                           "'. Effect will be unusable as-is, this needs to be addressed within the effect creation.",
                       _logSource());
            return false;
        }

        qvGraphics::Program* _program = nullptr;
        Info _loadedInfo;
        Info _currentInfo;

    private:
        bool _prepareProgram()
        {
            qvGraphics::ProgramSourcesHolder sources;
            _fillSources(sources);
            return _compile(*_program, sources);
        }
    };
}
