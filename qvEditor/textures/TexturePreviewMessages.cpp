/*
 * Turns the panels' preview requests into writes to one shared hidden shader, followed by a frame
 * in the requesting window. A mip request writes slot 0 and draws nothing; a frame request binds
 * the texture, writes its size to slot 1 and renders with whatever mip was written last. Either
 * request creates the preview objects if it comes first. Closing runs in two steps, the engine
 * side posting the message that lets the UI side erase the window.
 */
#include <qvEditor/textures/TexturePreviewMessages.h>

#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/core/WindowingTurn.h>
#include <qvEditor/panels/ComponentTree.h>
#include <qvEditor/resourcePanels/PreviewFrame.h>
#include <qvEditor/textures/TexturePreview.h>

#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/MainSystem.h>

namespace qvEditor
{
    namespace
    {
        // Looked up by name at each use, so no pointer is held between messages; null until the
        // preview objects exist.
        qvGraphics::Shader* previewShader()
        {
            return qvGraphics::ShaderManager::getInstance()->get(TexturePreviewNames::SHADER);
        }

        // A null shader, a missing buffer or a missing slot makes this do nothing, so callers can
        // pass the result of a creation that failed.
        void writePreviewSlot(qvGraphics::Shader* shader, unsigned int slot, const qvMaths::Vector& value)
        {
            qvGraphics::ConstantBuffer* constants = shader != nullptr ? shader->getConstantBuffer(0, 0) : nullptr;
            qvGraphics::ShaderPassMemorySlot* memory = constants != nullptr ? constants->getPassMemorySlot(slot) : nullptr;
            if (memory != nullptr)
                memory->setFromVector(value);
        }

        bool previewable(const qvGraphics::Texture* texture)
        {
            // The null test must stay first, as the others read the texture. The flags are a mask,
            // so a texture that is also bound in other ways still passes.
            return texture != nullptr && !texture->isUnloaded() && texture->getTexType() == qvGraphics::TEX_2D &&
                   (texture->getBindFlags() & qvGraphics::BIND_SHADER_RESOURCE) != 0;
        }
    }

    void ResizeTexPreviewMessage::executeForEngine() { resizePreviewContext(m_window); }

    void UpdateTexPreviewParameterMessage::executeForEngine()
    {
        if (m_parameter != MIP_LEVEL)
            return;
        // A mip can be chosen before the first frame. Creating the shader here gives the value a
        // slot to live in.
        if (previewShader() == nullptr)
            createTexturePreviewResources();
        // Fetched again because the shader may only just have been created. Mip 3 is stored as (3,
        // 0, 0, 0), and the pixel stage converts x back to an integer.
        writePreviewSlot(previewShader(), 0, qvMaths::Vector(float(m_value), 0.f, 0.f, 0.f));
    }

    void UpdateTexPreviewMessage::executeForEngine()
    {
        qvGraphics::Texture* texture = qvGraphics::TextureManager::getInstance()->get(m_name);
        if (!previewable(texture) || m_window == nullptr)
            return;
        qvGraphics::CompositorManager* compositors = qvGraphics::CompositorManager::getInstance();
        if (compositors->get(TexturePreviewNames::COMPOSITOR) == nullptr)
            createTexturePreviewResources();
        qvGraphics::Shader* shader = previewShader();
        if (shader == nullptr)
            return;
        shader->setTexture(texture, 0, 0);
        // A 512 x 256 texture of depth 1 gives (512, 256, 1, 0); at mip 3 the pixel stage shifts
        // this to 64 x 32 texels.
        writePreviewSlot(shader, 1,
                         qvMaths::Vector(float(texture->getWidth()), float(texture->getHeight()),
                                         float(texture->getDepthOrArraySize()), 0.f));
        renderPreviewFrame(m_window, compositors->get(TexturePreviewNames::COMPOSITOR),
                           texture->getLoadState() == qvGraphics::LOADING);
    }

    void PreviewWindowClosedMessage::executeForEngine()
    {
        // Asks only for an existing manager, so closing a window does not create one merely to
        // erase from it.
        if (qvGraphics::RenderContextManager* contexts = qvGraphics::RenderContextManager::getInstanceIfExisting())
        {
            // As a view's (EngineWindowShutdownMessage).
            const WindowingTurn turn;
            // The turn is taken before the erasure and given back at the end of this block, before
            // the UI message is posted.
            contexts->eraseFor(m_window);
        }
        // Posted even without a context manager, since the window still has to be erased on the UI
        // side.
        MessageOrchestrator::getInstance()->postToUi(new PreviewWindowClosedMessage(m_window));
    }

    void PreviewWindowClosedMessage::executeForUi() { eraseComponentTree(m_window); }
}
