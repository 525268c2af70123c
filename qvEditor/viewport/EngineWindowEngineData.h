#pragma once

#include <qvEditor/compositors/CompositorEngineListener.h>
#include <qvEditor/textures/TextureEngineListener.h>

#include <QuenvarMemory/SingletonClass.h>
#include <QuenvarMemory/String.h>

#include <memory>
#include <set>
#include <unordered_map>

namespace qvGraphics
{
    class RenderContext;
    class Texture;
}

namespace qvWinUi
{
    class Window;
}

namespace qvEditor
{
    // The graphics thread's record of one engine view. It owns nothing of the renderer (the managers own the
    // context, the copies and the view compositor); it follows the compositor it shows: an edit rebuilds
    // the view compositor, an erase or a new project puts the view back on the basic compositor.
    class EngineWindowEngineData : public CompositorEngineListener, public TextureEngineListener
    {
    public:
        EngineWindowEngineData();
        ~EngineWindowEngineData() override;
        EngineWindowEngineData(const EngineWindowEngineData&) = delete;
        EngineWindowEngineData& operator=(const EngineWindowEngineData&) = delete;

        void onErased(qvGraphics::Compositor* compositor) override;
        void onUpdated(qvGraphics::Compositor* compositor) override;
        // Compositors and textures alike are cleared by a new project only.
        void onCleared() override;
        void onErased(qvGraphics::Texture*) override {}
        void onUpdated(qvGraphics::Texture* texture) override;

        // Reloads every copy whose size is not the render context's; the others are left alone.
        void resizeTextureCopies();

        qvMemory::String windowName;
        std::set<qvGraphics::Texture*> usedTargets;
        std::set<qvGraphics::Texture*> textureCopies;
        std::unordered_map<qvGraphics::Texture*, qvGraphics::Texture*> copyMap;
        qvWinUi::Window* renderWindow = nullptr;
        qvGraphics::RenderContext* renderContext = nullptr;
        qvGraphics::Compositor* sourceCompositor = nullptr;
        qvGraphics::Compositor* viewCompositor = nullptr;

    private:
        // The compositor change, run at once on this thread.
        void showCompositor(const qvMemory::StringView& compositorName);
    };

    // The engine records by render context. Graphics thread only.
    class EngineWindowEngineDataTracker : public qvCommon::SingletonClass<EngineWindowEngineDataTracker>
    {
        friend class qvCommon::SingletonClass<EngineWindowEngineDataTracker>;

    public:
        using Records = std::unordered_map<qvGraphics::RenderContext*, std::unique_ptr<EngineWindowEngineData>>;

        EngineWindowEngineData* find(qvGraphics::RenderContext* context) const;
        // A context already present keeps its record; the new one is destroyed.
        EngineWindowEngineData* insert(qvGraphics::RenderContext* context, std::unique_ptr<EngineWindowEngineData> record);
        void erase(qvGraphics::RenderContext* context) { m_records.erase(context); }
        const Records& getRecords() const { return m_records; }

    private:
        EngineWindowEngineDataTracker() = default;

        Records m_records;
    };
}
