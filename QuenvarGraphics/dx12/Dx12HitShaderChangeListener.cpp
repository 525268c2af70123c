/*
 * Keeps a raytracing pipeline and its raygen, miss and hit group tables in step with the shaders,
 * programs and render queue they come from. Queue events add, move or drop detail levels in a map
 * that groups them by raytracing shader, and shader or program events lead to a rebuild.
 * Rebuilding first makes the state object, then takes identifiers from it and lists one hit record
 * per level that has a mesh. Before a dispatch, writeShaderTables fills the tables and copies
 * descriptors into the caller's heaps. Listeners are held as raw pointers, so each registration
 * must be undone before this object dies.
 */
#include <QuenvarGraphics/dx12/Dx12HitShaderChangeListener.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/dx12/Dx12Buffer.h>
#include <QuenvarGraphics/dx12/Dx12DeviceState.h>
#include <QuenvarGraphics/dx12/Dx12Program.h>
#include <QuenvarGraphics/dx12/Dx12RaytracingDevice.h>
#include <QuenvarGraphics/dx12/Dx12RenderQueue.h>
#include <QuenvarGraphics/dx12/Dx12Renderer.h>
#include <QuenvarGraphics/dx12/Dx12ResourceEngine.h>
#include <QuenvarGraphics/dx12/Dx12RootSignatureManager.h>
#include <QuenvarGraphics/dx12/portable/Dx12MeshGpuAddresses.h>
#include <QuenvarGraphics/dx12/portable/Dx12ShaderTableWriter.h>
#include <QuenvarGraphics/resources/Mesh.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/scene/Entity.h>
#include <QuenvarGraphics/scene/EntityRenderInfo.h>

#include <algorithm>
#include <limits>

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            // Removes one occurrence and does nothing when the item is absent, so an item listed
            // twice stays listed once. T is deduced from both arguments, so the item must have
            // exactly the list's pointer type; that is why callers cast listeners to their base
            // class first.
            template <class T>
            void removeFirst(std::vector<T*>& list, T* item)
            {
                const auto found = std::find(list.begin(), list.end(), item);
                if (found != list.end())
                    list.erase(found);
            }

            // Shaders and programs keep their listeners in public lists; objects of other back-ends have none.
            std::vector<Dx12ShaderChangeListener*>* listenersOf(Shader* shader)
            {
                auto* dx12 = dynamic_cast<Dx12Shader*>(shader);
                return dx12 != nullptr ? &dx12->shaderListeners : nullptr;
            }
            std::vector<Dx12ShaderProgramChangeListener*>* listenersOf(Program* program)
            {
                auto* dx12 = dynamic_cast<Dx12Program*>(program);
                return dx12 != nullptr ? &dx12->programListeners : nullptr;
            }

            // Overload resolution on the object's type picks the shader or the program list. A
            // null object passes through dynamic_cast as null and is ignored, so callers may hand
            // over a shader's program without testing it.
            template <class Object, class Listener>
            void registerOn(Object* object, Listener* listener)
            {
                if (auto* list = listenersOf(object))
                    list->push_back(listener);
            }
            template <class Object, class Listener>
            void unregisterFrom(Object* object, Listener* listener)
            {
                if (auto* list = listenersOf(object))
                    removeFirst(*list, listener);
            }

            // The copy counts come from the program's root signature, the tables' presence from the shader.
            Dx12ShaderTableDescriptors descriptorsOf(Shader* shader, Dx12ShaderDescriptorHeaps* heaps)
            {
                Dx12ShaderTableDescriptors descriptors;
                // Without a shader, a program of this back-end or a root signature, the counts
                // keep their defaults. With one constant buffer, two shader resources and one
                // unordered access view, resourceCount becomes 1 + 2 + 1 = 4; samplers are counted
                // apart because D3D12 keeps them in a heap type of their own.
                auto* program = shader != nullptr ? dynamic_cast<Dx12Program*>(shader->getProgram()) : nullptr;
                if (program != nullptr && program->rootSignature != nullptr)
                {
                    const Dx12RootSignature& signature = *program->rootSignature;
                    descriptors.resourceCount = static_cast<uint32_t>(signature.cbvIndices.size() + signature.srvIndices.size() +
                                                                      signature.uavIndices.size());
                    descriptors.samplerCount = static_cast<uint32_t>(signature.samplerIndices.size());
                }
                // Null heaps are passed while descriptors are merely being counted; the presence
                // flags then stay at their defaults.
                if (heaps != nullptr)
                {
                    descriptors.hasResourceHeap = heaps->resources != nullptr;
                    descriptors.hasSamplerHeap = heaps->samplers != nullptr;
                }
                return descriptors;
            }

            // The caller owns the result; the three tables made in the constructor are deleted in
            // the destructor. GENERIC_READ is the state D3D12 requires for resources in upload
            // heaps, which the CPU writes.
            Dx12Buffer* newTable(const char* name)
            {
                auto* table = new Dx12Buffer();
                table->setResourceName(name);
                table->setUsageState(D3D12_RESOURCE_STATE_GENERIC_READ);
                table->setUsage(USAGE_DYNAMIC);
                table->setBindFlags(BIND_SHADER_RESOURCE);
                table->setCpuAccessFlags(CPU_ACCESS_WRITE);
                table->setElementByteSize(kShaderRecordStride);
                return table;
            }

            // Fresh upload memory holding the bytes (one record's worth at least).
            void reloadTable(Dx12Buffer& table, uint32_t records, const std::vector<unsigned char>* bytes)
            {
                table.setElementByteSize(kShaderRecordStride);
                table.setElementCount(records);
                // The old contents go before new bytes are set, and load comes after both, so the
                // order of these calls matters. With null bytes the table is loaded without data,
                // as rebuildShaderTables does; the CPU data is released once load has run.
                table.unload();
                if (bytes != nullptr && !bytes->empty())
                    table.setCpuDataCopy(qvMemory::BufferView<unsigned char>(const_cast<unsigned char*>(bytes->data()), bytes->size()));
                table.load();
                if (bytes != nullptr)
                    table.freeCpuData();
            }

            // A null shader, or a lookup that nobody has installed, gives an empty pair of heaps,
            // which later makes the descriptor copies for that shader drop out.
            Dx12ShaderDescriptorHeaps heapsOf(Shader* shader)
            {
                const Dx12ShaderHeapLookup& lookup = dx12ShaderHeapLookup();
                return shader != nullptr && lookup ? lookup(*shader) : Dx12ShaderDescriptorHeaps();
            }
        }

        // Returns a reference to one shared function object, empty at first, so that other code
        // can install the lookup by assigning to it.
        Dx12ShaderHeapLookup& dx12ShaderHeapLookup()
        {
            static Dx12ShaderHeapLookup lookup;
            return lookup;
        }

        // ---- the two member listeners

        void Dx12RaygenMissChangeListener::programUpdated(Dx12Program*) { owner->rebuild(); }

        void Dx12RaygenMissChangeListener::shaderProgramChanged(Program* previous, Program* current)
        {
            owner->_raygenMissProgramChanged(previous, current);
        }

        void Dx12RtRenderQueueChangeListener::raytracedChanged(bool raytraced)
        {
            // The queue keeps its listener while raytracing is off, which is how this call can
            // arrive at all. Setting the same queue again rescans its entities and fills the hit
            // map anew.
            if (raytraced)
                owner->setRenderQueue(owner->getRenderQueue());
            else
                owner->clearHitLods();
        }

        void Dx12RtRenderQueueChangeListener::updateEntityRenderInfo(Entity*, EntityRenderInfo* previous, EntityRenderInfo* current)
        {
            // Old levels are removed before new ones are added, and one rebuild at the end covers
            // the whole change. Only the first level of a slot takes part in raytracing here.
            bool changed = false;
            if (previous != nullptr)
                for (EntityRenderInfoSlot* slot : previous->getSlots())
                    if (!slot->getLods().empty())
                        changed = owner->removeHitLod(slot->getLods().front()) || changed;
            if (current != nullptr)
                for (EntityRenderInfoSlot* slot : current->getSlots())
                    if (!slot->getLods().empty() && slot->getLods().front()->getRaytracingShader() != nullptr)
                    {
                        owner->addHitLod(slot->getLods().front());
                        changed = true;
                    }
            if (changed)
                owner->rebuild();
        }

        void Dx12RtRenderQueueChangeListener::queueCleared() { owner->clearHitLods(); }

        void Dx12RtRenderQueueChangeListener::updateMesh(Entity*, EntityRenderInfoSlot*, EntityRenderLodSlot*, Mesh*, Mesh*)
        {
            // A mesh is no input to the state object, so the tables alone are redone. They must
            // be, since the hit records hold mesh pointers.
            owner->rebuildShaderTables();
        }

        void Dx12RtRenderQueueChangeListener::updateShaderRaytracing(Entity*, EntityRenderInfoSlot*, EntityRenderLodSlot* lod,
                                                                     Shader* previous, Shader* current)
        {
            owner->moveHitLod(lod, previous, current);
        }

        // Setting null also takes the listener out of the queue's list, so the queue must still be
        // usable when it sends this event.
        void Dx12RtRenderQueueChangeListener::queueDestroyed() { owner->setRenderQueue(nullptr); }

        // ---- the bindings

        Dx12HitShaderChangeListener::Dx12HitShaderChangeListener()
        : _programUseCounts(8)
        , _owner(this)
        , _raygenMissListener(this)
        , _queueListener(this)
        , _raygenTable(newTable("RAYGEN_SHADER_TABLE"))
        , _missTable(newTable("MISS_SHADER_TABLE"))
        , _hitGroupTable(newTable("HITGROUP_SHADER_TABLE"))
        {
            _programUseCounts.max_load_factor(1.0f);
            // Runs last, because it needs the tables and the pipeline member to exist.
            rebuild();
        }

        Dx12HitShaderChangeListener::~Dx12HitShaderChangeListener()
        {
            // Shaders, programs and the queue hold raw pointers to this object and its member
            // listeners, so these are withdrawn first. The queue is let go by hand because
            // setRenderQueue would start a rebuild in the middle of destruction.
            _unregisterRaygenMissShader();
            if (_queue != nullptr)
                removeFirst(_queue->changeListeners, static_cast<Dx12RenderQueueChangeListener*>(&_queueListener));
            _queue = nullptr;
            _detachHitShaders();
            _pipeline.release();
            delete _raygenTable;
            delete _missTable;
            delete _hitGroupTable;
        }

        // Counts how many hit shaders use a program and registers at the step from 0 to 1. Two
        // shaders sharing a program give a count of 2 but one registration, so one program update
        // causes one rebuild and not two.
        void Dx12HitShaderChangeListener::_countProgram(Program* program)
        {
            if (program == nullptr)
                return;
            uint32_t& count = _programUseCounts[program->getId()];
            if (count++ == 0)
                registerOn(program, static_cast<Dx12ShaderProgramChangeListener*>(this));
        }

        void Dx12HitShaderChangeListener::_uncountProgram(Program* program)
        {
            if (program == nullptr)
                return;
            // An uncounted program is ignored, which keeps the count from dropping below zero.
            // With a count of 2, the first call leaves 1 and the registration in place; the second
            // reaches 0, unregisters and erases the entry.
            const auto found = _programUseCounts.find(program->getId());
            if (found == _programUseCounts.end())
                return;
            if (--found->second == 0)
            {
                unregisterFrom(program, static_cast<Dx12ShaderProgramChangeListener*>(this));
                _programUseCounts.erase(found);
            }
        }

        // Needs a non-null shader, though its program may be null. Call it once per map entry, not
        // once per level, or the shader would notify this object several times over.
        void Dx12HitShaderChangeListener::_registerHitShader(Shader* shader)
        {
            registerOn(shader, static_cast<Dx12ShaderChangeListener*>(this));
            _countProgram(shader->getProgram());
        }

        void Dx12HitShaderChangeListener::_unregisterHitShader(Shader* shader)
        {
            unregisterFrom(shader, static_cast<Dx12ShaderChangeListener*>(this));
            _uncountProgram(shader->getProgram());
        }

        void Dx12HitShaderChangeListener::_detachHitShaders()
        {
            // Unregistering goes through the shader pointers stored in the map, so it must come
            // before the clear. No rebuild happens here; clearHitLods and setRenderQueue do that
            // afterwards, while the destructor leaves it out.
            for (auto& entry : _hitShaders)
                _unregisterHitShader(entry.second.second);
            _hitShaders.clear();
            // Counts left by programs that changed under a shader without telling go too.
            _programUseCounts.clear();
        }

        // Groups levels by shader id, so three levels using two shaders give two entries and two
        // registrations. Levels without a raytracing shader are skipped. The caller must rebuild
        // afterwards, which lets a whole queue be added at the cost of one rebuild.
        void Dx12HitShaderChangeListener::addHitLod(EntityRenderLodSlot* lod)
        {
            Shader* shader = lod != nullptr ? lod->getRaytracingShader() : nullptr;
            if (shader == nullptr)
                return;
            auto found = _hitShaders.find(shader->getId());
            if (found != _hitShaders.end())
            {
                found->second.first.push_back(lod);
                return;
            }
            _hitShaders.emplace(shader->getId(), std::make_pair(std::vector<EntityRenderLodSlot*>{lod}, shader));
            _registerHitShader(shader);
        }

        // Finds the entry through the level's present raytracing shader, so use moveHitLod when
        // that shader has changed. The last level of a shader takes the registration with it. True
        // means that the shader had an entry and that the caller should rebuild.
        bool Dx12HitShaderChangeListener::removeHitLod(EntityRenderLodSlot* lod)
        {
            Shader* shader = lod != nullptr ? lod->getRaytracingShader() : nullptr;
            if (shader == nullptr)
                return false;
            auto found = _hitShaders.find(shader->getId());
            if (found == _hitShaders.end())
                return false;
            removeFirst(found->second.first, lod);
            if (!found->second.first.empty())
                return true;
            _unregisterHitShader(found->second.second);
            _hitShaders.erase(found);
            return true;
        }

        // Takes both shaders from the caller instead of asking the level, which can report just
        // one of them. Either may be null: a null previous acts as an add, a null current as a
        // removal.
        void Dx12HitShaderChangeListener::moveHitLod(EntityRenderLodSlot* lod, Shader* previous, Shader* current)
        {
            if (previous != nullptr)
            {
                auto found = _hitShaders.find(previous->getId());
                if (found != _hitShaders.end())
                {
                    removeFirst(found->second.first, lod);
                    if (found->second.first.empty())
                    {
                        // Unregister before erasing, since the shader pointer is read from the
                        // entry.
                        _unregisterHitShader(found->second.second);
                        _hitShaders.erase(found);
                    }
                }
            }
            if (current != nullptr)
            {
                auto found = _hitShaders.find(current->getId());
                if (found != _hitShaders.end())
                    found->second.first.push_back(lod);
                else
                {
                    _hitShaders.emplace(current->getId(), std::make_pair(std::vector<EntityRenderLodSlot*>{lod}, current));
                    _registerHitShader(current);
                }
            }
            rebuild();
        }

        // The queue and its listener stay in place, so turning raytracing on again can refill the
        // map.
        void Dx12HitShaderChangeListener::clearHitLods()
        {
            _detachHitShaders();
            rebuild();
        }

        void Dx12HitShaderChangeListener::setRenderQueue(Dx12RenderQueue* queue)
        {
            auto* listener = static_cast<Dx12RenderQueueChangeListener*>(&_queueListener);
            // Removing before adding keeps the listener listed once when the same queue is set
            // again, as happens when raytracing is switched on.
            if (_queue != nullptr)
                removeFirst(_queue->changeListeners, listener);
            if (queue != nullptr)
                queue->changeListeners.push_back(listener);
            _queue = queue;
            // Levels of the former queue must go before the new ones are added, or a repeated scan
            // would list the same level twice. A queue that is not raytraced leaves the map empty,
            // yet its listener remains to hear of a later switch.
            _detachHitShaders();
            if (queue != nullptr && queue->getRaytraced())
                for (unsigned int i = 0; i < queue->getEntityCount(); ++i)
                    for (EntityRenderInfoSlot* slot : queue->getEntity(i)->getRenderInfo().getSlots())
                        if (!slot->getLods().empty())
                            addHitLod(slot->getLods().front());
            rebuild();
        }

        void Dx12HitShaderChangeListener::_unregisterRaygenMissShader()
        {
            // The program is remembered apart from the shader so that the listener is taken off
            // the program it was put on, whatever the shader uses by now. The shader pointer is
            // left as it was; setRaygenMissShader overwrites it next.
            unregisterFrom(_raygenMissShader, static_cast<Dx12ShaderChangeListener*>(&_raygenMissListener));
            unregisterFrom(_raygenMissProgram, static_cast<Dx12ShaderProgramChangeListener*>(&_raygenMissListener));
            _raygenMissProgram = nullptr;
        }

        void Dx12HitShaderChangeListener::setRaygenMissShader(Shader* shader)
        {
            _unregisterRaygenMissShader();
            if (shader != nullptr)
            {
                registerOn(shader, static_cast<Dx12ShaderChangeListener*>(&_raygenMissListener));
                _raygenMissProgram = shader->getProgram();
                registerOn(_raygenMissProgram, static_cast<Dx12ShaderProgramChangeListener*>(&_raygenMissListener));
            }
            _raygenMissShader = shader;
            rebuild();
        }

        // The shader's own registration is untouched; just the program's listener moves from one
        // to the other, and the remembered program follows so that a later unregister finds it.
        void Dx12HitShaderChangeListener::_raygenMissProgramChanged(Program* previous, Program* current)
        {
            unregisterFrom(previous, static_cast<Dx12ShaderProgramChangeListener*>(&_raygenMissListener));
            registerOn(current, static_cast<Dx12ShaderProgramChangeListener*>(&_raygenMissListener));
            _raygenMissProgram = current;
            rebuild();
        }

        void Dx12HitShaderChangeListener::setMaxTraceRecursionDepth(unsigned int depth)
        {
            // Without a state object the depth is simply stored and the next build uses it.
            _pipeline.maxTraceRecursionDepth = depth;
            if (_pipeline.stateObject)
                rebuild();
        }

        void Dx12HitShaderChangeListener::programUpdated(Dx12Program*) { rebuild(); }

        void Dx12HitShaderChangeListener::shaderProgramChanged(Program* previous, Program* current)
        {
            // One shader has moved, so one use passes from the old program to the new. If another
            // hit shader still uses the old one, its count stays above zero and its updates are
            // still heard.
            _uncountProgram(previous);
            _countProgram(current);
            rebuild();
        }

        // Gathers the pipeline's inputs anew from the hit map and builds it. rebuildShaderTables
        // must follow, because the identifiers in the tables and hit records belong to the former
        // state object.
        void Dx12HitShaderChangeListener::rebuildPipeline()
        {
            _pipeline.release();
            // Nothing is built on a device without raytracing: no program or device is touched.
            if (!dx12RaytracingDevice().isSupported())
                return;
            Program* raygenMiss = _raygenMissShader != nullptr ? _raygenMissShader->getProgram() : nullptr;
            // The named program is the fallback both when no raygen and miss shader is set and
            // when the one set has no program. Without a program manager it stays null.
            if (raygenMiss == nullptr)
                if (ProgramManager* programs = ProgramManager::getInstanceIfExisting())
                    raygenMiss = programs->get("DX12_QUENVAR_RAYGEN_MISS_PROGRAM");
            _pipeline.raygenMissProgram = raygenMiss;
            _pipeline.hitPrograms.clear();
            _pipeline.hitShaders.clear();
            for (const auto& entry : _hitShaders)
            {
                // A shader without a program is still passed on as a hit shader, but adds nothing
                // to the programs.
                Shader* shader = entry.second.second;
                if (shader->getProgram() != nullptr)
                    _pipeline.hitPrograms.insert(shader->getProgram());
                _pipeline.hitShaders.insert(shader);
            }
            if (!_pipeline.build())
                LogManager::getInstanceRef().log("Uh oh", "Dx12RaytracingState");
        }

        // The table objects survive and can be loaded again. The records and counts go with their
        // contents, so that nothing refers to a state object that is gone.
        void Dx12HitShaderChangeListener::_unloadTables()
        {
            _raygenTable->unload();
            _missTable->unload();
            _hitGroupTable->unload();
            _hitRecords.clear();
            _resourceDescriptorCount = 0;
            _samplerDescriptorCount = 0;
        }

        // Takes identifiers from the current state object, lists the hit records and adds up the
        // descriptors they need. The tables are loaded without contents here; writeShaderTables
        // fills them once the descriptor heaps are known.
        void Dx12HitShaderChangeListener::rebuildShaderTables()
        {
            ID3D12StateObject* stateObject = _pipeline.stateObject.Get();
            if (stateObject == nullptr)
            {
                _unloadTables();
                return;
            }
            Dx12RaytracingDevice& raytracing = dx12RaytracingDevice();
            _raygenIdentifier = raytracing.getShaderIdentifier(stateObject, L"raygen");
            _missIdentifier = raytracing.getShaderIdentifier(stateObject, L"miss");
            reloadTable(*_raygenTable, 1, nullptr);
            reloadTable(*_missTable, 1, nullptr);

            _hitRecords.clear();
            const Dx12ShaderTableDescriptors* noHeaps = nullptr;
            Dx12ShaderTableDescriptors raygenMiss = descriptorsOf(_raygenMissShader, nullptr);
            std::vector<Dx12HitRecordSource> counted;

            // Within one shader the records follow the queue's TLAS order, so that instance i meets record i.
            std::unordered_map<const EntityRenderLodSlot*, size_t> tlasOrder;
            // Without a queue the order map stays empty and the levels keep the order in which
            // they were added.
            if (_queue != nullptr)
            {
                const std::vector<const EntityRenderLodSlot*> lods = _queue->getRaytracingState().sortedLods();
                for (size_t i = 0; i < lods.size(); ++i)
                    tlasOrder.emplace(lods[i], i);
            }
            // Levels the queue's list does not hold sort to the end. If A is at position 2, B is
            // missing and C is at 0, the records come out as C, A, B; the stable sort keeps
            // several missing levels in their former order.
            const auto positionOf = [&](const EntityRenderLodSlot* lod) {
                const auto found = tlasOrder.find(lod);
                return found != tlasOrder.end() ? found->second : std::numeric_limits<size_t>::max();
            };

            for (const auto& entry : _hitShaders)
            {
                Shader* shader = entry.second.second;
                // A shader without a hit group gives no record; the TLAS leaves its levels out as well.
                const std::wstring* group = _pipeline.hitGroupNameOf(*shader);
                const void* identifier = group != nullptr ? raytracing.getShaderIdentifier(stateObject, group->c_str()) : nullptr;
                if (identifier == nullptr)
                    continue;
                // Sorted as a copy, so the registered list keeps its own order.
                std::vector<EntityRenderLodSlot*> lods = entry.second.first;
                std::stable_sort(lods.begin(), lods.end(),
                                 [&](const EntityRenderLodSlot* a, const EntityRenderLodSlot* b) { return positionOf(a) < positionOf(b); });
                for (EntityRenderLodSlot* lod : lods)
                    if (lod->getMesh() != nullptr)
                    {
                        // A level without a mesh gives no record. The shader is repeated per
                        // record, so its descriptors are counted once per level: three levels with
                        // 4 resource descriptors each add three such sources.
                        _hitRecords.push_back(Dx12HitRecord{identifier, shader, lod->getMesh()});
                        Dx12HitRecordSource source;
                        source.descriptors = descriptorsOf(shader, nullptr);
                        counted.push_back(source);
                    }
            }
            // The raygen and miss part is counted only if a shader was set; the fallback program
            // of rebuildPipeline adds no descriptors here.
            const Dx12ShaderTableDescriptorCounts counts =
                countShaderTableDescriptors(_raygenMissShader != nullptr ? &raygenMiss : noHeaps, counted);
            _resourceDescriptorCount = counts.resources;
            _samplerDescriptorCount = counts.samplers;
            reloadTable(*_hitGroupTable, static_cast<uint32_t>(_hitRecords.size()), nullptr);

            // Either flush is skipped when its object does not exist, and the renderer's also when
            // there is no direct queue to work on.
            if (Dx12ResourceEngine* engine = Dx12ResourceEngine::getInstanceIfExisting())
                engine->flushRequests();
            if (Dx12Renderer* renderer = Dx12Renderer::getCurrent())
                if (currentDirectQueue() != nullptr)
                    renderer->flushSystem();
        }

        // Runs after rebuildShaderTables, whose identifiers and records it uses. It returns
        // without touching the tables if the device, the renderer or the state object is missing.
        // Either heap may be null; its start handles then stay zero and its copies are skipped
        // below.
        void Dx12HitShaderChangeListener::writeShaderTables(ID3D12DescriptorHeap* resourceHeap, ID3D12DescriptorHeap* samplerHeap)
        {
            ID3D12Device* device = currentDx12Device();
            Dx12Renderer* renderer = Dx12Renderer::getCurrent();
            if (device == nullptr || renderer == nullptr || !_pipeline.stateObject)
                return;

            Dx12DispatchHeaps heaps;
            heaps.resourceIncrement = renderer->getCbvSrvUavDescriptorSize();
            heaps.samplerIncrement = renderer->getSamplerDescriptorSize();
            D3D12_CPU_DESCRIPTOR_HANDLE resourceCpu = {};
            D3D12_CPU_DESCRIPTOR_HANDLE samplerCpu = {};
            if (resourceHeap != nullptr)
            {
                resourceCpu = cpuHeapStart(resourceHeap);
                heaps.resourceGpuStart = gpuHeapStart(resourceHeap).ptr;
            }
            if (samplerHeap != nullptr)
            {
                samplerCpu = cpuHeapStart(samplerHeap);
                heaps.samplerGpuStart = gpuHeapStart(samplerHeap).ptr;
            }

            // Every shader's tables are prepared for this dispatch before their descriptors are copied.
            std::vector<Shader*> sources;
            Dx12ShaderDescriptorHeaps raygenMissHeaps = heapsOf(_raygenMissShader);
            const Dx12ShaderTableDescriptors raygenMiss = descriptorsOf(_raygenMissShader, &raygenMissHeaps);
            // Looked up once per shader and kept, so that records sharing a shader read from the
            // same heaps in this dispatch.
            std::map<Shader*, Dx12ShaderDescriptorHeaps> shaderHeaps;
            for (const auto& entry : _hitShaders)
                shaderHeaps[entry.second.second] = heapsOf(entry.second.second);

            std::vector<Dx12HitRecordSource> records;
            records.reserve(_hitRecords.size());
            for (const Dx12HitRecord& hit : _hitRecords)
            {
                Dx12HitRecordSource source;
                source.identifier = hit.identifier;
                source.descriptors = descriptorsOf(hit.shader, &shaderHeaps[hit.shader]);
                Dx12MeshGpuAddresses addresses;
                // If the mesh's addresses cannot be found, the source keeps its default buffer
                // fields but the record is still added, which keeps the later records at their
                // indices.
                if (hit.mesh != nullptr && lookUpDx12MeshAddresses(*hit.mesh, addresses))
                {
                    source.vertexBuffer = addresses.vertexBuffers.empty() ? 0 : addresses.vertexBuffers.front();
                    source.hasIndexBuffer = addresses.hasIndexBuffer;
                    source.indexBuffer = addresses.indexBuffer;
                }
                records.push_back(source);
                // Grows in step with records, so a copy's record index also finds its shader.
                sources.push_back(hit.shader);
            }
            const Dx12ShaderTableContents contents = writeShaderTableContents(
                _raygenIdentifier, _missIdentifier, _raygenMissShader != nullptr ? &raygenMiss : nullptr, records, heaps);

            for (const Dx12DescriptorCopy& copy : contents.copies)
            {
                // A negative record number marks the raygen and miss descriptors; others index
                // sources. Record 2, for instance, reads from the heaps of sources[2].
                const Dx12ShaderDescriptorHeaps& from = copy.record < 0 ? raygenMissHeaps : shaderHeaps[sources[static_cast<size_t>(copy.record)]];
                ID3D12DescriptorHeap* source = copy.sampler ? from.samplers : from.resources;
                D3D12_CPU_DESCRIPTOR_HANDLE destination = copy.sampler ? samplerCpu : resourceCpu;
                if (source == nullptr || destination.ptr == 0 || copy.count == 0)
                    continue;
                // The destination counts descriptors, not bytes, so it is scaled by the heap's
                // increment: slot 5 with an increment of 32 lies 160 bytes after the start.
                destination.ptr += static_cast<size_t>(copy.destination) * (copy.sampler ? heaps.samplerIncrement : heaps.resourceIncrement);
                device->CopyDescriptorsSimple(copy.count, destination, cpuHeapStart(source),
                                              copy.sampler ? D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER : D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
            }

            // Loaded last, with the same record counts as in rebuildShaderTables, so that the
            // tables keep their sizes and now carry the identifiers and addresses.
            reloadTable(*_raygenTable, 1, &contents.raygen);
            reloadTable(*_missTable, 1, &contents.miss);
            reloadTable(*_hitGroupTable, static_cast<uint32_t>(_hitRecords.size()), &contents.hitGroups);
        }
    }
}
