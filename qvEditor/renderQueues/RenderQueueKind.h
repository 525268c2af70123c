#pragma once

#include <qvEditor/panels/UiDataTracker.h>
#include <qvEditor/panels/UiListener.h>
#include <qvEditor/resourcePanels/FieldMessage.h>
#include <qvEditor/resourcePanels/KindMessages.h>
#include <qvEditor/resourcePanels/ResourceKindTable.h>

#include <QuenvarGraphics/scene/DefaultRenderStrategy.h>
#include <QuenvarGraphics/scene/RenderQueue.h>
#include <QuenvarGraphics/scene/RenderQueueManager.h>
#include <QuenvarMemory/String.h>

#include <array>

namespace qvEditor
{
    // The UI thread's copy of one engine render queue and the settings of its strategy.
    struct RenderQueueUiData
    {
        qvMemory::String name;
        float lodQualityFactor = 0.f;
        bool raytraced = false;
        bool useLodSystem = false;
        bool orderQueue = false;
        bool frustumCull = false;

        // Graphics thread.
        void fillFromEngine(qvGraphics::RenderQueue* queue);

        static bool isRaytraced(const RenderQueueUiData& data) { return data.raytraced; }
    };

    // Render queues reach files only with the whole project: the kind loads and saves no declarations, and
    // a settings change is live at once, with nothing to rebuild.
    struct RenderQueueKind : ResourceKindConstants<RESOURCE_KIND_RENDER_QUEUE>
    {
        using Description = RenderQueueUiData;
        using Object = qvGraphics::RenderQueue;
        using CreateMessage = CreateKindMessage<RenderQueueKind>;
        using EraseMessage = EraseKindMessage<RenderQueueKind>;
        using RenameMessage = RenameKindMessage<RenderQueueKind>;
        using LoadMessage = void;

        static constexpr bool FIELD_CHANGE_RELOADS = false;

        // A raytraced queue's acceleration structure can be bound to a shader's texture slot, so it is
        // offered beside the textures and buffers while the queue is raytraced.
        static constexpr std::array<ChooserItems<RenderQueueUiData>, 2> CHOOSERS{
            {{"RENDER_QUEUE_POP_UP_LISTLISTBOX"},
             {"TEXTURE_BUFFER_POP_UP_LISTLISTBOX", "AS. ", &RenderQueueUiData::isRaytraced}}};

        // Graphics thread.
        static qvGraphics::RenderQueueManager* manager();
    };

    using RenderQueueUiDataTracker = UiDataTracker<RenderQueueKind>;
    using RenderQueueUiListener = UiListener<RenderQueueKind>;
    using CreateRenderQueueMessage = RenderQueueKind::CreateMessage;
    using EraseRenderQueueMessage = RenderQueueKind::EraseMessage;
    using RenameRenderQueueMessage = RenderQueueKind::RenameMessage;

    // A setting of the queue's strategy, the engine's default strategy being the only one queues have.
    template <class V, void (qvGraphics::DefaultRenderStrategy::*Setter)(V), V RenderQueueUiData::*Member>
    struct StrategyField
    {
        using Value = V;
        using Address = NoAddress;
        static void set(qvGraphics::RenderQueue& queue, Value value, const Address&)
        {
            if (auto* strategy = static_cast<qvGraphics::DefaultRenderStrategy*>(queue.getRenderStrategy()))
                (strategy->*Setter)(value);
        }
        static void write(RenderQueueUiData& description, Value value, const Address&) { description.*Member = value; }
    };

    namespace RenderQueueFields
    {
        using Queue = qvGraphics::RenderQueue;
        using Strategy = qvGraphics::DefaultRenderStrategy;
        using Data = RenderQueueUiData;

        using Raytraced = WholeField<Queue, Data, bool, &Queue::setRaytraced, &Data::raytraced>;
        using Lod = StrategyField<bool, &Strategy::setUseLodSystem, &Data::useLodSystem>;
        using Order = StrategyField<bool, &Strategy::setOrderQueue, &Data::orderQueue>;
        using Frustum = StrategyField<bool, &Strategy::setFrustumCull, &Data::frustumCull>;
        using LodQuality = StrategyField<float, &Strategy::setLodQualityFactor, &Data::lodQualityFactor>;
    }

    // (name, value); a queue the renderer lacks gets no reply.
    using ChangeRenderQueueRaytracedMessage = FieldMessage<RenderQueueKind, RenderQueueFields::Raytraced>;
    using ChangeStrategyLodMessage = FieldMessage<RenderQueueKind, RenderQueueFields::Lod>;
    using ChangeStrategyOrderMessage = FieldMessage<RenderQueueKind, RenderQueueFields::Order>;
    using ChangeStrategyFrustumMessage = FieldMessage<RenderQueueKind, RenderQueueFields::Frustum>;
    using ChangeStrategyLodQualityMessage = FieldMessage<RenderQueueKind, RenderQueueFields::LodQuality>;
}
