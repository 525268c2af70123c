/*
 * Keeps the raytracing state of a render queue in step with its entities, nodes, meshes and
 * shaders. The overrides combine up to three steps: the base queue's own bookkeeping, an update of
 * _raytracing or a request for a new TLAS, and a call to the listeners in changeListeners. Most of
 * this is skipped while the queue is not raytraced, so setRaytraced(true) catches up by walking
 * the entities already held. Nodes report through the one _nodeListener, which must come off a
 * node when its entity leaves it or the queue goes away.
 */
#include <QuenvarGraphics/dx12/Dx12RenderQueue.h>

#include <QuenvarGraphics/dx12/Dx12Buffer.h>
#include <QuenvarGraphics/dx12/Dx12RenderQueueChangeListener.h>
#include <QuenvarGraphics/scene/Entity.h>
#include <QuenvarGraphics/scene/EntityRenderInfo.h>
#include <QuenvarGraphics/scene/Node.h>

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            // A listener may leave the list while it is told (a pass switching queues): each is told from a copy.
            template <class Call>
            void tellListeners(const std::vector<Dx12RenderQueueChangeListener*>& listeners, Call call)
            {
                const std::vector<Dx12RenderQueueChangeListener*> copy = listeners;
                for (Dx12RenderQueueChangeListener* listener : copy)
                    call(*listener);
            }
        }

        void Dx12NodeChangeListener::onNodeChanged() { owner->requestTlasBuild(); }

        // The 8 is a starting number of buckets for the map, not a limit: it still grows as more
        // shaders are recorded.
        Dx12RenderQueue::Dx12RenderQueue() : recordingMap(8), _raytracing(this), _nodeListener(this) {}

        Dx12RenderQueue::~Dx12RenderQueue()
        {
            // The base destructor has not run yet, so the entities and their nodes can still be
            // walked. _nodeListener dies with the queue, and a node still holding it would call
            // into freed memory.
            if (getRaytraced())
                _registerOnNodes(false);
            // A pass tracing this queue would keep a dangling pointer: it lets go of the queue first.
            const std::vector<Dx12RenderQueueChangeListener*> listeners = changeListeners;
            for (Dx12RenderQueueChangeListener* listener : listeners)
                listener->queueDestroyed();
            // Drops the listeners that did not take themselves off the list when told.
            changeListeners.clear();
            _raytracing.release();
        }

        Buffer* Dx12RenderQueue::getAccelerationStructureBuffer() const { return _raytracing.getTlasBuffer(); }

        void Dx12RenderQueue::setName(const qvMemory::StringView& name)
        {
            RenderQueue::setName(name);
            if (Dx12Buffer* tlas = _raytracing.getTlasBuffer())
                tlas->setResourceName(name);
        }

        // Entities without a node are passed over; updateEntityNode registers on the node they get
        // later.
        void Dx12RenderQueue::_registerOnNodes(bool registering)
        {
            for (unsigned int i = 0; i < getEntityCount(); ++i)
                if (Node* node = getEntity(i)->getParentNode())
                {
                    if (registering)
                        node->registerListener(&_nodeListener);
                    else
                        node->unregisterListener(&_nodeListener);
                }
        }

        void Dx12RenderQueue::setRaytraced(bool raytraced)
        {
            // Without this return, a second true would add the entities and register on their
            // nodes again.
            if (raytraced == getRaytraced())
                return;
            // The flag and the raytracing state both change before the listeners are told, so a
            // listener that reads the queue finds it in its new mode.
            RenderQueue::setRaytraced(raytraced);
            if (raytraced)
            {
                for (unsigned int i = 0; i < getEntityCount(); ++i)
                    _raytracing.addEntity(getEntity(i));
                _registerOnNodes(true);
            }
            else
            {
                _raytracing.clear();
                _registerOnNodes(false);
            }
            tellListeners(changeListeners, [&](Dx12RenderQueueChangeListener& listener) { listener.raytracedChanged(raytraced); });
        }

        Entity* Dx12RenderQueue::addEntity()
        {
            Entity* entity = RenderQueue::addEntity();
            // No listener is told and no node registered here: updateEntityNode and
            // updateEntityRenderInfo do that.
            if (getRaytraced())
                _raytracing.addEntity(entity);
            return entity;
        }

        void Dx12RenderQueue::eraseEntity(Entity* entity)
        {
            // All of this reads the entity, so it must come before the base call that erases it. A
            // null entity goes straight to the base.
            if (getRaytraced() && entity != nullptr)
            {
                _raytracing.eraseEntity(entity);
                if (Node* node = entity->getParentNode())
                    node->unregisterListener(&_nodeListener);
                // Removal is told as a change to null of the mesh, the shader and the raytracing
                // shader of each LOD. An entity with 2 slots of 3 LODs makes 2 * 3 * 3 = 18 calls
                // to a listener that stays in the list.
                for (EntityRenderInfoSlot* slot : entity->getRenderInfo().getSlots())
                    for (EntityRenderLodSlot* lod : slot->getLods())
                        tellListeners(changeListeners, [&](Dx12RenderQueueChangeListener& listener) {
                            listener.updateMesh(entity, slot, lod, lod->getMesh(), nullptr);
                            listener.updateShader(entity, slot, lod, lod->getActiveShader(), nullptr);
                            listener.updateShaderRaytracing(entity, slot, lod, lod->getRaytracingShader(), nullptr);
                        });
            }
            RenderQueue::eraseEntity(entity);
        }

        void Dx12RenderQueue::clearQueue()
        {
            // The nodes are reached through the entities, so unregistering has to come before the
            // base empties the queue.
            const bool raytraced = getRaytraced();
            if (raytraced)
                _registerOnNodes(false);
            RenderQueue::clearQueue();
            if (raytraced)
            {
                _raytracing.clear();
                tellListeners(changeListeners, [](Dx12RenderQueueChangeListener& listener) { listener.queueCleared(); });
            }
        }

        void Dx12RenderQueue::updateEntityNode(Entity* entity, Node* previousNode)
        {
            // Done before the raytraced test, so the old node loses the listener in either mode.
            if (previousNode != nullptr)
                previousNode->unregisterListener(&_nodeListener);
            if (!getRaytraced())
                return;
            if (Node* node = entity->getParentNode())
                node->registerListener(&_nodeListener);
            _raytracing.requestTlasBuild();
        }

        void Dx12RenderQueue::updateEntityRenderInfo(Entity* entity, EntityRenderInfo* previous, EntityRenderInfo* current)
        {
            if (!getRaytraced())
                return;
            if (_raytracing.getTlasBuffer() != nullptr)
            {
                // Replaces the entity's entries instead of comparing the two render infos: one
                // entry for the first LOD of each slot that has any. Slots with 2, 0 and 1 LODs
                // give two entries; a null current gives none.
                _raytracing.eraseEntity(entity);
                if (current != nullptr)
                    for (EntityRenderInfoSlot* slot : current->getSlots())
                        if (!slot->getLods().empty())
                            _raytracing.appendEntry(entity, slot->getLods().front());
                _raytracing.requestTlasBuild();
            }
            tellListeners(changeListeners, [&](Dx12RenderQueueChangeListener& listener) {
                listener.updateEntityRenderInfo(entity, previous, current);
            });
        }

        void Dx12RenderQueue::updateMesh(Entity* entity, EntityRenderInfoSlot* slot, EntityRenderLodSlot* lod, Mesh* previous,
                                         Mesh* current)
        {
            if (!getRaytraced())
                return;
            if (_raytracing.getTlasBuffer() != nullptr)
            {
                // A LOD that had no mesh before gets its entry now; one already held is not
                // appended twice.
                if (!_raytracing.holdsLod(lod) && lod->getMesh() != nullptr)
                    _raytracing.appendEntry(entity, lod);
                // The entity's BLAS describes the geometry of the previous mesh, so it goes before
                // the new build is requested.
                _raytracing.dropBlasOf(entity);
                _raytracing.requestTlasBuild();
            }
            tellListeners(changeListeners, [&](Dx12RenderQueueChangeListener& listener) {
                listener.updateMesh(entity, slot, lod, previous, current);
            });
        }

        void Dx12RenderQueue::updateShaderRaytracing(Entity* entity, EntityRenderInfoSlot* slot, EntityRenderLodSlot* lod,
                                                     Shader* previous, Shader* current)
        {
            if (!getRaytraced())
                return;
            // A shader changes no geometry, so the BLAS stay and only the TLAS is asked for.
            _raytracing.requestTlasBuild();
            tellListeners(changeListeners, [&](Dx12RenderQueueChangeListener& listener) {
                listener.updateShaderRaytracing(entity, slot, lod, previous, current);
            });
        }
    }
}
