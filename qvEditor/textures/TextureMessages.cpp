/*
 * Applies texture changes in two halves. The engine half remembers the old settings, sets the new
 * ones and reloads the texture; on success it notifies the engine tracker and posts a reply, whose
 * UI half updates the held description and tells the listeners. The UI therefore learns a new
 * value only once the texture has loaded with it. A failed load restores the old settings and
 * normally sends no reply; the render flag message is the exception and answers with the previous
 * flag.
 */
#include <qvEditor/textures/TextureMessages.h>

#include <qvEditor/core/LogMessage.h>
#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/textures/TextureEngineDataTracker.h>

#include <QuenvarGraphics/resources/TextureUtils.h>

#include <functional>

namespace qvEditor
{
    namespace
    {
        qvGraphics::Texture* findTexture(const qvMemory::StringView& name)
        {
            return qvGraphics::TextureManager::getInstance()->get(name);
        }

        // Settings take effect through a fresh load, so the texture is unloaded first. The result
        // is that of the load.
        bool reload(qvGraphics::Texture* texture)
        {
            texture->unload();
            return texture->load();
        }

        // Reloads the changed texture. A failed load puts the previous settings back (revert), loads again
        // and, for a named change, posts the reverting line; the caller then sends no reply.
        bool reloadOrRevert(qvGraphics::Texture* texture, const char* change, const std::function<void()>& revert)
        {
            if (reload(texture))
                return true;
            // A null change keeps this quiet: the format change reports nothing, and the source
            // change posts a line of its own.
            if (change != nullptr)
                postLogLine(qvMemory::String("Loading for texture '") + texture->getResourceName() +
                            "' failed while applying " + change + ". Reverting.");
            // The old settings must be back before the second load, or it would repeat the one
            // that just failed.
            revert();
            reload(texture);
            return false;
        }

        void notifyEngine(qvGraphics::Texture* texture) { TextureEngineDataTracker::getInstance()->notifyUpdated(texture); }

        void reply(Message* message) { MessageOrchestrator::getInstance()->postToUi(message); }

        // The held description changed by the reply, then the listeners told.
        template <class Change>
        void updateHeld(const qvMemory::StringView& name, Change change)
        {
            TextureUiDataTracker* tracker = TextureUiDataTracker::getInstance();
            TextureUiData* held = tracker->find(name);
            // The texture may have left the UI's list while the message was under way; the reply
            // is then dropped without telling the listeners.
            if (held == nullptr)
                return;
            change(*held);
            tracker->notifyUpdated(name);
        }
    }

    void ChangeTextureFormatMessage::executeForUi()
    {
        updateHeld(m_name, [this](TextureUiData& data) { data.format = m_format; });
    }

    void ChangeTextureFormatMessage::executeForEngine()
    {
        qvGraphics::Texture* texture = findTexture(m_name);
        if (texture == nullptr)
            return;
        // Read before the setter and captured by value, so the revert has the old format and not
        // the new one.
        const qvGraphics::FORMAT previous = texture->getTextureFormat();
        texture->setTextureFormat(m_format);
        if (!reloadOrRevert(texture, nullptr, [texture, previous] { texture->setTextureFormat(previous); }))
            return;
        notifyEngine(texture);
        reply(new ChangeTextureFormatMessage(m_name, m_format));
    }

    void AlterTextureMipsMessage::executeForUi()
    {
        if (m_mode == GENERATE_FULL_CHAIN)
            updateHeld(m_name, [this](TextureUiData& data) { data.mips = uint32_t(m_mipCount); });
    }

    void AlterTextureMipsMessage::executeForEngine()
    {
        qvGraphics::Texture* texture = findTexture(m_name);
        // Full-chain generation is the one mode handled; another mode changes nothing and gets no
        // reply.
        if (texture == nullptr || m_mode != GENERATE_FULL_CHAIN)
            return;
        const bool generated = texture->getGenerateMips();
        const unsigned int mips = texture->getMips();
        texture->setGenerateMips(true);
        // Zero levels asks for a full chain. The old count is kept for the revert together with
        // the generate flag, as the two are changed as a pair.
        texture->setMips(0);
        if (!reloadOrRevert(texture, "mips", [texture, generated, mips] {
                texture->setGenerateMips(generated);
                texture->setMips(mips);
            }))
            return;
        // The texture may still report 0 after loading. The count is then computed from its size,
        // so the UI receives a number such as 9 for 256x256 and not 0.
        const unsigned int count = texture->getMips() != 0 ? texture->getMips() : texture->getNeededMipsForSize();
        notifyEngine(texture);
        reply(new AlterTextureMipsMessage(m_name, m_mode, int(count)));
    }

    void ChangeTexBooleanParamMessage::executeForUi()
    {
        updateHeld(m_name, [this](TextureUiData& data) {
            if (m_parameter == GAMMA_CORRECTION)
                data.gammaCorrected = m_value;
            else if (m_parameter == FOLLOWS_BACK_BUFFER_SIZE)
                data.followsBackBufferSize = m_value;
        });
    }

    void ChangeTexBooleanParamMessage::executeForEngine()
    {
        qvGraphics::Texture* texture = findTexture(m_name);
        if (texture == nullptr)
            return;
        // Each handled parameter fills in its own undo step and change name, and the reload,
        // notification and reply below are shared by both.
        std::function<void()> revert;
        const char* change = nullptr;
        if (m_parameter == GAMMA_CORRECTION)
        {
            const qvGraphics::FORMAT format = texture->getTextureFormat();
            // When both lookups give the same format, there is no separate sRGB version to switch
            // to. The reply carries false whatever was asked, which resets the held value, and the
            // texture is not reloaded.
            if (qvGraphics::TextureUtils::getFormatSrgbEquivalent(format) ==
                qvGraphics::TextureUtils::getFormatRgbEquivalent(format))
            {
                postLogLine(qvMemory::String("Texture format detected for ") + m_name +
                            " does not have any sRGB equivalent. This flag cannot be activated.");
                reply(new ChangeTexBooleanParamMessage(m_name, GAMMA_CORRECTION, false));
                return;
            }
            const bool previous = texture->isGammaCorrected();
            texture->setGammaCorrected(m_value);
            revert = [texture, previous] { texture->setGammaCorrected(previous); };
            change = "gamma correction";
        }
        else if (m_parameter == FOLLOWS_BACK_BUFFER_SIZE)
        {
            TextureEngineDataTracker* tracker = TextureEngineDataTracker::getInstance();
            // Guarantees an entry, so the pointer from find can be read and written just below.
            tracker->insert(texture, false);
            bool* follows = tracker->find(texture);
            const bool previous = *follows;
            *follows = m_value;
            // Looks the entry up again instead of keeping the pointer, and does nothing if it has
            // gone by then.
            revert = [tracker, texture, previous] {
                if (bool* entry = tracker->find(texture))
                    *entry = previous;
            };
            change = "back buffer size";
        }
        else
            return;
        // An unknown parameter has already returned, so revert holds a callable whenever this line
        // is reached.
        if (!reloadOrRevert(texture, change, revert))
            return;
        notifyEngine(texture);
        reply(new ChangeTexBooleanParamMessage(m_name, m_parameter, m_value));
    }

    void ChangeTextureSizeMessage::executeForUi()
    {
        // A size set by hand ends following the back buffer, so the flag is cleared with the new
        // numbers, just as the engine half clears its own entry.
        updateHeld(m_name, [this](TextureUiData& data) {
            data.width = m_width;
            data.height = m_height;
            data.depthOrArraySize = m_depth;
            data.followsBackBufferSize = false;
        });
    }

    void ChangeTextureSizeMessage::executeForEngine()
    {
        qvGraphics::Texture* texture = findTexture(m_name);
        if (texture == nullptr)
            return;
        // All three sizes are kept, because the load judges them together and a failure has to
        // restore the whole set.
        const unsigned int width = texture->getWidth();
        const unsigned int height = texture->getHeight();
        const unsigned int depth = texture->getDepthOrArraySize();
        texture->setWidth(m_width);
        texture->setHeight(m_height);
        texture->setDepthOrArraySize(m_depth);
        if (!reloadOrRevert(texture, "size", [texture, width, height, depth] {
                texture->setWidth(width);
                texture->setHeight(height);
                texture->setDepthOrArraySize(depth);
            }))
            return;
        // Cleared only after the load succeeded, so a refused size leaves a following texture
        // following. A texture without an entry has nothing to clear.
        if (bool* follows = TextureEngineDataTracker::getInstance()->find(texture))
            *follows = false;
        notifyEngine(texture);
        reply(new ChangeTextureSizeMessage(m_name, m_width, m_height, m_depth));
    }

    void LoadTextureSourceMessage::executeForEngine()
    {
        qvGraphics::Texture* texture = findTexture(m_name);
        if (texture == nullptr)
        {
            postLogLine(qvMemory::String("Could not retrieve texture named '") + m_name + "'. Aborting.");
            return;
        }
        // An owned copy, so the old path survives setResourcePath below. The lambda may capture it
        // by reference because the revert runs inside the call.
        const qvMemory::String previous(texture->getResourcePath());
        texture->setResourcePath(KindMessageSupport::workingRelative(m_path));
        if (!reloadOrRevert(texture, nullptr, [texture, &previous] { texture->setResourcePath(previous); }))
        {
            postLogLine(qvMemory::String("Could not open source '") + m_path + "' for texture named '" + m_name +
                        "'. Aborting.");
            return;
        }
        notifyEngine(texture);
        // Sends a whole description instead of the path alone, since a new source can bring
        // another size, format and mip count.
        reply(new UpdateTextureMessage(TextureMessageSupport::describe(texture)));
    }

    void AlterTexRenderFlagMessage::executeForUi()
    {
        TextureUiDataTracker* tracker = TextureUiDataTracker::getInstance();
        // The reply comes in two forms. After a success it carries a description that replaces the
        // held one. After a revert it has just the name: the held data is already right, and the
        // notification makes the panel drop the flag the user picked.
        if (m_data != nullptr)
        {
            // The name is taken before the description is moved from, as the notification below
            // needs it.
            m_name = m_data->name;
            if (TextureUiData* held = tracker->find(m_name))
                *held = std::move(*m_data);
            m_data.reset();
        }
        tracker->notifyUpdated(m_name);
    }

    void AlterTexRenderFlagMessage::executeForEngine()
    {
        qvGraphics::Texture* texture = findTexture(m_name);
        if (texture == nullptr)
            return;
        const qvGraphics::TEX_RENDER_FLAG previousFlag = texture->getRenderFlag();
        const qvGraphics::FORMAT previousFormat = texture->getTextureFormat();
        texture->setRenderFlag(m_flag);
        // The current format may not suit the new flag. Instead of refusing, a default is set:
        // D16_UNORM for a depth target, R8G8B8A8_UNORM for the other flags.
        if (!qvGraphics::TextureUtils::isFormatCompatibleForRenderFlag(previousFormat, m_flag, texture->getBindFlags()))
        {
            postLogLine("Render flag is incompatible with current format. Setting a default format compatible with it.");
            texture->setTextureFormat(m_flag == qvGraphics::DEPTH_RENDER_TARGET ? qvGraphics::D16_UNORM
                                                                                : qvGraphics::R8G8B8A8_UNORM);
        }
        // The revert restores the format too, even if it was not replaced, so flag and format
        // return as the pair that was in use before.
        if (!reloadOrRevert(texture, "render flag", [texture, previousFlag, previousFormat] {
                texture->setRenderFlag(previousFlag);
                texture->setTextureFormat(previousFormat);
            }))
        {
            // Unlike the other changes, a failure is answered, so that the UI refreshes its
            // controls from the unchanged description.
            reply(new AlterTexRenderFlagMessage(m_name, previousFlag));
            return;
        }
        notifyEngine(texture);
        // The full description is sent because the format may have changed along with the flag.
        reply(new AlterTexRenderFlagMessage(TextureMessageSupport::describe(texture)));
    }
}
