/*
 * Keeps the graphics thread's record of a view in step with the compositor it shows. A record
 * listens to the compositor tracker from construction to destruction, and a notification that
 * concerns its source compositor or a key of its copy map ends in showCompositor, which runs the
 * change message in place instead of queuing it. The tracker below owns the records, keyed by
 * render context, and hands out plain pointers to them.
 */
#include <qvEditor/viewport/EngineWindowEngineData.h>

#include <qvEditor/compositors/CompositorEngineDataTracker.h>
#include <qvEditor/startup/EditorEngineObjects.h>
#include <qvEditor/viewport/EngineWindowChangeCompositorMessage.h>

#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/core/RenderContext.h>
#include <QuenvarGraphics/resources/Texture.h>

namespace qvEditor
{
    EngineWindowEngineData::EngineWindowEngineData()
    {
        CompositorEngineDataTracker::getInstance()->addListener(this);
    }

    EngineWindowEngineData::~EngineWindowEngineData()
    {
        // The tracker may be gone before the last record is, so it is asked for without being
        // created.
        if (CompositorEngineDataTracker* compositors = CompositorEngineDataTracker::getInstanceIfExisting())
            compositors->removeListener(this);
    }

    void EngineWindowEngineData::showCompositor(const qvMemory::StringView& compositorName)
    {
        EngineWindowChangeCompositorMessage(renderWindow, compositorName, windowName).executeForEngine();
    }

    void EngineWindowEngineData::onErased(qvGraphics::Compositor* compositor)
    {
        // sourceCompositor is null while the view shows nothing, so a null argument must not count
        // as a match.
        if (compositor != nullptr && compositor == sourceCompositor)
            showCompositor(BASIC_COMPOSITOR_NAME);
    }

    void EngineWindowEngineData::onUpdated(qvGraphics::Compositor* compositor)
    {
        if (compositor != nullptr && compositor == sourceCompositor)
            showCompositor(qvMemory::String(compositor->getResourceName()));
    }

    void EngineWindowEngineData::onCleared() { showCompositor(BASIC_COMPOSITOR_NAME); }

    void EngineWindowEngineData::onUpdated(qvGraphics::Texture* texture)
    {
        if (copyMap.count(texture) != 0 && sourceCompositor != nullptr)
            showCompositor(qvMemory::String(sourceCompositor->getResourceName()));
    }

    void EngineWindowEngineData::resizeTextureCopies()
    {
        if (renderContext == nullptr)
            return;
        const unsigned int width = unsigned(renderContext->getWidth());
        const unsigned int height = unsigned(renderContext->getHeight());
        for (qvGraphics::Texture* copy : textureCopies)
        {
            // Equal sizes are skipped to spare the reload; the new size is set before unload and
            // load, so that the texture comes back at that size.
            if (copy->getWidth() == width && copy->getHeight() == height)
                continue;
            copy->setWidth(width);
            copy->setHeight(height);
            copy->unload();
            copy->load();
        }
    }

    EngineWindowEngineData* EngineWindowEngineDataTracker::find(qvGraphics::RenderContext* context) const
    {
        auto found = m_records.find(context);
        return found != m_records.end() ? found->second.get() : nullptr;
    }

    EngineWindowEngineData* EngineWindowEngineDataTracker::insert(qvGraphics::RenderContext* context,
                                                                  std::unique_ptr<EngineWindowEngineData> record)
    {
        auto inserted = m_records.emplace(context, std::move(record));
        // Returns the record the map holds, which is the older one if the context was already
        // present. The pointer survives later insertions, since the map stores only the owning
        // pointer.
        return inserted.first->second.get();
    }
}
