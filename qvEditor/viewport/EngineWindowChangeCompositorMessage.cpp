/*
 * Switches the compositor shown in an editor view. The answering side finds the window's engine
 * record, rebuilds the view's compositor from the named one, and gives the view its own copies of
 * the targets that follow the back buffer's size. The record keeps the targets used last time, so
 * copies are only dropped or made where the two sets differ. The reply then stores the new
 * compositor name in the view's UI record and notifies about the change.
 */
#include <qvEditor/viewport/EngineWindowChangeCompositorMessage.h>

#include <qvEditor/textures/TextureEngineDataTracker.h>
#include <qvEditor/viewport/CompositorStructureCopy.h>
#include <qvEditor/viewport/EngineWindowEngineData.h>
#include <qvEditor/viewport/EngineWindowNames.h>
#include <qvEditor/viewport/EngineWindowUiData.h>

#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/composition/CompositorNode.h>
#include <QuenvarGraphics/composition/TargetOperations.h>
#include <QuenvarGraphics/core/RenderContext.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureManager.h>

namespace qvEditor
{
    namespace
    {
        using TextureSet = std::set<qvGraphics::Texture*>;

        // Calls the visitor on each operations object, node by node. The compositor is taken as
        // const but hands out mutable nodes, so a visitor may still edit the operations, as
        // useCopies does.
        template <class Visit>
        void forEachOperations(const qvGraphics::Compositor& compositor, Visit visit)
        {
            for (unsigned int n = 0; n < compositor.getNodeCount(); ++n)
            {
                qvGraphics::CompositorNode* node = compositor.getNode(n);
                for (unsigned int o = 0; o < node->getOperationsCount(); ++o)
                    visit(*node->getOperations(o));
            }
        }

        // Every target texture of the compositor but the back buffer and chained depth buffers.
        TextureSet targetsOf(const qvGraphics::Compositor& compositor)
        {
            // Being a set, it lists a texture once even when several operations draw to it, so a
            // target written by three operations still gets one copy that all three share.
            TextureSet targets;
            forEachOperations(compositor, [&targets](const qvGraphics::TargetOperations& operations) {
                if (!operations.isToChainDepthBuffer() && operations.getDepthTarget() != nullptr)
                    targets.insert(operations.getDepthTarget());
                for (unsigned int i = 0; i < operations.getColorTargetCount(); ++i)
                {
                    if (operations.isToBackBuffer() && i == operations.getBackBufferViewIndex())
                        continue;
                    if (const qvGraphics::TargetDescriptor* target = operations.getColorTargetDescriptor(i);
                        target != nullptr && target->texture != nullptr)
                        targets.insert(target->texture);
                }
            });
            return targets;
        }

        void dropCopyOf(EngineWindowEngineData& record, qvGraphics::Texture* target)
        {
            auto found = record.copyMap.find(target);
            // The used targets include textures that were never copied, such as those of a fixed
            // size, so a missing entry is normal here.
            if (found == record.copyMap.end())
                return;
            // Taken out of the map first, because erasing the entry invalidates the iterator. The
            // target itself serves only as a key and is not dereferenced.
            qvGraphics::Texture* copy = found->second;
            record.textureCopies.erase(copy);
            record.copyMap.erase(found);
            qvGraphics::TextureManager::getInstanceRef().erase(qvMemory::String(copy->getResourceName()));
        }

        void makeCopyOf(EngineWindowEngineData& record, qvGraphics::Texture* target)
        {
            // Only textures that follow the back buffer's size need a version per view. The others
            // get no map entry, and the view keeps drawing to the source's own texture.
            if (!TextureEngineDataTracker::getInstanceRef().followsBackBufferSize(target))
                return;
            // The name is built from both the target and the window, so it identifies the copy for
            // this view.
            qvGraphics::Texture* copy = qvGraphics::TextureManager::getInstanceRef().createOrRetrieve(
                viewCopyName(target->getResourceName(), record.windowName));
            if (copy == nullptr)
                return;
            // The copy takes over the target's description, size included, before any load. A
            // 1920x1080 target in a 1920x1080 view is loaded below, while in an 800x600 view it is
            // left to the resize step.
            copy->setGenerateMips(target->getGenerateMips());
            copy->setCpuAccessFlags(target->getCpuAccessFlags());
            copy->setDepthOrArraySize(target->getDepthOrArraySize());
            copy->setGammaCorrected(target->isGammaCorrected());
            copy->setHeight(target->getHeight());
            copy->setMips(target->getMips());
            copy->setRenderFlag(target->getRenderFlag());
            copy->setBindFlags(target->getBindFlags());
            copy->setTextureFormat(target->getTextureFormat());
            copy->setTextureUsage(target->getTextureUsage());
            copy->setWidth(target->getWidth());
            copy->setHidden(true);
            // The resize step loads only copies whose size differs from the view: one that already fits
            // would otherwise never be loaded.
            if (record.renderContext != nullptr && copy->getWidth() == unsigned(record.renderContext->getWidth()) &&
                copy->getHeight() == unsigned(record.renderContext->getHeight()))
                copy->load();
            // Both containers must change together: the set holds the copies themselves, the map
            // finds a copy by its source target, and dropCopyOf removes from both.
            record.textureCopies.insert(copy);
            record.copyMap[target] = copy;
        }

        qvGraphics::Texture* copyFor(const EngineWindowEngineData& record, qvGraphics::Texture* target)
        {
            // Null means that the target is used directly. A null target also ends here, since
            // only non-null textures become keys.
            auto found = record.copyMap.find(target);
            return found != record.copyMap.end() ? found->second : nullptr;
        }

        void useCopies(const EngineWindowEngineData& record, qvGraphics::Compositor& view)
        {
            // The lookup works because the rebuilt view still names the source's textures, which
            // are the map's keys.
            forEachOperations(view, [&record](qvGraphics::TargetOperations& operations) {
                if (!operations.isToChainDepthBuffer())
                    if (qvGraphics::Texture* copy = copyFor(record, operations.getDepthTarget()))
                        operations.setDepthTarget(copy);
                for (unsigned int i = 0; i < operations.getColorTargetCount(); ++i)
                {
                    const qvGraphics::TargetDescriptor* target = operations.getColorTargetDescriptor(i);
                    if (target == nullptr || target->texture == nullptr)
                        continue;
                    // Only the texture is exchanged. A target at array index 2 and mip 1 becomes
                    // index 2 and mip 1 of the copy, so the pass writes to the same subresource.
                    if (qvGraphics::Texture* copy = copyFor(record, target->texture))
                        operations.setColorTarget(
                            qvGraphics::TargetDescriptor(copy, target->indexInTextureArray, target->mipIndex), i);
                }
            });
        }
    }

    std::unique_ptr<EngineWindowChangeCompositorMessage> EngineWindowChangeCompositorMessage::answer()
    {
        qvGraphics::RenderContextManager* contexts = qvGraphics::RenderContextManager::getInstanceIfExisting();
        qvGraphics::RenderContext* context = contexts != nullptr ? contexts->getRenderContextOf(m_window) : nullptr;
        EngineWindowEngineDataTracker* records = EngineWindowEngineDataTracker::getInstanceIfExisting();
        EngineWindowEngineData* record = context != nullptr && records != nullptr ? records->find(context) : nullptr;
        // These checks come before any change, so a window or record that has gone leaves the view
        // as it was and produces no reply.
        if (record == nullptr || record->viewCompositor == nullptr)
            return nullptr;
        qvGraphics::Compositor* source = qvGraphics::CompositorManager::getInstanceRef().get(m_compositorName);
        // The view's own compositor is refused as a source because the copy starts by clearing the
        // destination.
        if (source == nullptr || source == record->viewCompositor)
            return nullptr;

        // Done before the old copies are dropped, so the view compositor's operations no longer
        // refer to them when they are erased.
        copyCompositorStructure(*source, *record->viewCompositor);
        const TextureSet targets = targetsOf(*source);
        // With old targets A and B and new targets B and C, the copy of A is dropped, C gets one
        // if it follows the back buffer's size, and B's copy is kept.
        for (qvGraphics::Texture* used : record->usedTargets)
            if (targets.count(used) == 0)
                dropCopyOf(*record, used);
        for (qvGraphics::Texture* target : targets)
            if (record->usedTargets.count(target) == 0)
                makeCopyOf(*record, target);
        // Needs the finished map, so it runs after both loops.
        useCopies(*record, *record->viewCompositor);

        // Replaced only now because both loops compare against the previous set.
        record->usedTargets = targets;
        record->sourceCompositor = source;
        context->setCompositor(record->viewCompositor);
        // New copies start at their target's size, so they are fitted to the view once the set of
        // copies is complete.
        record->resizeTextureCopies();
        return std::make_unique<EngineWindowChangeCompositorMessage>(m_window, m_compositorName, m_viewName);
    }

    void EngineWindowChangeCompositorMessage::onReply()
    {
        EngineWindowUiDataTracker* tracker = EngineWindowUiDataTracker::getInstance();
        EngineWindowUiData* view = tracker->find(m_viewName);
        // The view may no longer be registered when the reply arrives, and then there is nothing
        // to update.
        if (view == nullptr)
            return;
        // Set before the notification, which passes only the view's name, so a listener that looks
        // the record up finds the new compositor name.
        view->compositorName = m_compositorName;
        tracker->notifyUpdated(m_viewName);
    }
}
