/*
 * Finds textures, samplers, buffers and render queues by name in their managers, to bind them to a
 * shader or hand them to the caller. The add methods look up a plain name and bind the result
 * through addFound. The source methods take the chooser's text and bind nothing: they return the
 * object and fill in the name to show and the words for a log line. Some lookups create a missing
 * object and others give null, so a null result has to be expected.
 */
#include <qvEditor/shaders/ShaderBindingKinds.h>

#include <QuenvarGraphics/resources/Buffer.h>
#include <QuenvarGraphics/resources/BufferManager.h>
#include <QuenvarGraphics/resources/Sampler.h>
#include <QuenvarGraphics/resources/SamplerManager.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarGraphics/scene/RenderQueue.h>
#include <QuenvarGraphics/scene/RenderQueueManager.h>

#include <algorithm>

namespace qvEditor
{
    namespace
    {
        // The text before the first occurrence of the mark, or after it; the whole text without one.
        qvMemory::StringView before(const qvMemory::StringView& text, char mark)
        {
            // Without the mark, find returns the end and the length covers the whole text. "T.
            // stone" cut at '.' gives "T".
            const char* at = std::find(text.begin(), text.end(), mark);
            return qvMemory::StringView(text.getData(), static_cast<size_t>(at - text.begin()));
        }
        qvMemory::StringView after(const qvMemory::StringView& text, char mark)
        {
            const char* at = std::find(text.begin(), text.end(), mark);
            // Needed before the step past the mark, which would otherwise go beyond the end.
            if (at == text.end())
                return text;
            // In "T. stone" the blank is at 2 of 8 characters, so 8 - 2 - 1 = 5 remain: "stone".
            return qvMemory::StringView(at + 1, static_cast<size_t>(text.end() - at - 1));
        }

        // Binds what was found at space 0; binding null binds nothing.
        template <class Bound, class Found>
        bool addFound(qvGraphics::Shader& shader, void (qvGraphics::Shader::*add)(Bound*, unsigned int, unsigned int),
                      Found* found, uint32_t slot)
        {
            (shader.*add)(found, slot, 0);
            return found != nullptr;
        }
    }

    bool ShaderTextureBindings::add(qvGraphics::Shader& shader, const qvMemory::StringView& name, uint32_t slot)
    {
        // Bound and Found are deduced separately, so the texture pointer may convert to the type
        // the shader's method takes.
        return addFound(shader, &qvGraphics::Shader::addTexture, qvGraphics::TextureManager::getInstance()->get(name),
                        slot);
    }

    qvGraphics::ShaderResource* ShaderTextureBindings::source(const qvMemory::StringView& text, qvMemory::String& shown,
                                                              const char*& words)
    {
        // Only the first character of this part decides the case. The name starts after the first
        // blank, so later blanks stay in it: "T. old wall" gives "old wall".
        const qvMemory::StringView kind = before(text, '.');
        const qvMemory::StringView name = after(text, ' ');
        // Set before any lookup, so the caller has a name to report even when the result is null.
        shown = name;
        if (!kind.empty() && kind[0] == 'B')
        {
            words = "buffer";
            return qvGraphics::BufferManager::getInstance()->createOrRetrieve(name);
        }
        if (!kind.empty() && kind[0] == 'T')
        {
            words = "texture";
            return qvGraphics::TextureManager::getInstance()->get(name);
        }
        // Every other prefix lands here, "AS" as well as an empty one.
        words = "render queue with an acceleration structure";
        qvGraphics::RenderQueue* queue = qvGraphics::RenderQueueManager::getInstance()->get(name);
        // What gets bound is the queue's buffer, not the queue; the words above fit both a missing
        // queue and one without that buffer.
        return queue != nullptr ? queue->getAccelerationStructureBuffer() : nullptr;
    }

    bool ShaderSamplerBindings::add(qvGraphics::Shader& shader, const qvMemory::StringView& name, uint32_t slot)
    {
        // Uses get, where source below uses createOrRetrieve: adding by name does not make a
        // missing sampler.
        return addFound(shader, &qvGraphics::Shader::addSampler, qvGraphics::SamplerManager::getInstance()->get(name),
                        slot);
    }

    qvGraphics::Sampler* ShaderSamplerBindings::source(const qvMemory::StringView& text, qvMemory::String& shown,
                                                       const char*& words)
    {
        shown = text;
        words = WORDS;
        return qvGraphics::SamplerManager::getInstance()->createOrRetrieve(text);
    }

    bool ShaderUavBindings::add(qvGraphics::Shader& shader, const qvMemory::StringView& name, uint32_t slot)
    {
        return addFound(shader, &qvGraphics::Shader::addUavBuffer, qvGraphics::BufferManager::getInstance()->get(name),
                        slot);
    }

    // The whole text is the name, with no kind prefix to strip. Unlike the "B" case of textures,
    // an unknown buffer is not made here and the result is null.
    qvGraphics::Buffer* ShaderUavBindings::source(const qvMemory::StringView& text, qvMemory::String& shown,
                                                  const char*& words)
    {
        shown = text;
        words = WORDS;
        return qvGraphics::BufferManager::getInstance()->get(text);
    }
}
