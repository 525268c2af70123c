// A generated OBJ model of 1,000,000 triangles imported through the mesh panel (Load, the import window's
// "Ok"), then its normals and tangents generated through the attribute window, from the Load click to the
// generation's refresh of the panel: the null renderer, the recording UI back-end and the editor's real
// worker thread, the benchmark's thread taking both editor threads' turns. Beside it, the same work by
// direct calls on one thread (the fill loads the mesh, as the import does). The peer road also reports the
// longest time one UI callback or UI message drain took, the pop-ups' wait for the user left out, and the
// graphics thread's share of the road.

#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/core/WorkerPool.h>
#include <qvEditor/panels/EditorPopups.h>
#include <qvEditor/panels/Interface.h>
#include <qvEditor/panels/InterfaceCreators.h>
#include <qvEditor/meshes/MeshInterface.h>
#include <qvEditor/meshes/MeshInterfaceCallbacks.h>

#include <QuenvarGraphics/meshes/MeshUtils.h>
#include <QuenvarGraphics/meshes/ObjEncoder.h>
#include <QuenvarGraphics/resources/Mesh.h>
#include <QuenvarGraphics/resources/MeshManager.h>
#include <QuenvarResources/ResourceManager.h>
#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/InputEvents.h>
#include <QuenvarWinUi/MainSystem.h>

#include <testSupport/RecordingUiBackEnd.h>

#include "BenchmarkEditorStart.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

namespace
{
    using MeshBenchClock = std::chrono::steady_clock;

    // A height field of GRID_COLUMNS x GRID_ROWS quads, two triangles each: 1,000,000 triangles.
    constexpr int GRID_COLUMNS = 1000;
    constexpr int GRID_ROWS = 500;
    constexpr const char* PEER_MESH = "road";
    constexpr const char* DIRECT_MESH = "direct";
    constexpr const char* GENERATED_LAST = "TANGENT";
    constexpr uint32_t MODEL_VERTICES = 3u * GRID_COLUMNS * GRID_ROWS * 2u;

    double meshBenchMilliseconds(MeshBenchClock::duration elapsed)
    {
        return std::chrono::duration<double, std::milli>(elapsed).count();
    }

    // Positions, texture coordinates and faces that use both: every face corner becomes its own vertex.
    void writeGridObj(const std::filesystem::path& path)
    {
        std::ofstream out(path, std::ios::binary);
        char line[96];
        for (int row = 0; row <= GRID_ROWS; ++row)
            for (int column = 0; column <= GRID_COLUMNS; ++column)
            {
                const double height = 0.25 * std::sin(column * 0.05) * std::cos(row * 0.07);
                out.write(line, std::snprintf(line, sizeof(line), "v %.4f %.4f %.4f\n", column * 0.01, height, row * 0.01));
            }
        for (int row = 0; row <= GRID_ROWS; ++row)
            for (int column = 0; column <= GRID_COLUMNS; ++column)
                out.write(line, std::snprintf(line, sizeof(line), "vt %.5f %.5f\n", double(column) / GRID_COLUMNS,
                                              double(row) / GRID_ROWS));
        const auto corner = [](int row, int column) { return row * (GRID_COLUMNS + 1) + column + 1; };
        for (int row = 0; row < GRID_ROWS; ++row)
            for (int column = 0; column < GRID_COLUMNS; ++column)
            {
                const int a = corner(row, column), b = corner(row, column + 1);
                const int c = corner(row + 1, column + 1), d = corner(row + 1, column);
                out.write(line, std::snprintf(line, sizeof(line), "f %d/%d %d/%d %d/%d\n", a, a, b, b, c, c));
                out.write(line, std::snprintf(line, sizeof(line), "f %d/%d %d/%d %d/%d\n", a, a, c, c, d, d));
            }
    }

    // The longest UI callback or drain of the road; the time spent inside a pop-up counts as the user's.
    struct UiStallWatch
    {
        MeshBenchClock::duration longest{};
        MeshBenchClock::duration insidePopups{};

        void run(const std::function<void()>& uiWork)
        {
            const MeshBenchClock::duration popupsBefore = insidePopups;
            const MeshBenchClock::time_point start = MeshBenchClock::now();
            uiWork();
            longest = std::max(longest, MeshBenchClock::now() - start - (insidePopups - popupsBefore));
        }
    };

    // Hears the road's two refreshes: the import's (the model's vertices, no generated attribute) and the
    // generation's (the last generated attribute shown).
    class GenerationWatch : public qvEditor::MeshUiListener
    {
    public:
        bool imported = false;
        bool generated = false;

        void onAdded(qvEditor::MeshUiData*) override {}
        void onErased(qvEditor::MeshUiData*) override {}
        void onRenamed(const qvMemory::StringView&, qvEditor::MeshUiData*) override {}
        void onCleared() override {}
        void onUpdated(qvEditor::MeshUiData* description) override
        {
            const bool shown = std::any_of(description->attributes.begin(), description->attributes.end(),
                                           [](const qvEditor::MeshAttributeUiData& attribute) {
                                               return attribute.name == GENERATED_LAST;
                                           });
            generated = generated || shown;
            imported = imported || (!shown && description->vertexCount == MODEL_VERTICES);
        }
    };

    qvWinUi::Component* meshBenchPart(const std::string& name)
    {
        return qvWinUi::MainSystem::getInstance()->getComponentManager()->get(qvMemory::StringView(name.data(), name.size()));
    }

    // The user's actions on the UI components, each watched as one UI callback.
    void meshBenchClick(qvWinUi::Component* button, UiStallWatch& watch)
    {
        qvWinUi::ClickEventData event;
        event.button = 1;
        event.pressed = true;
        watch.run([&] { button->getClickCallback()(button, event); });
    }

    void meshBenchRelease(qvWinUi::Component* button, UiStallWatch& watch)
    {
        auto* pressed = static_cast<qvWinUi::Button*>(button);
        watch.run([&] { pressed->getButtonClickCallback()(pressed); });
    }

    void meshBenchChoose(const char* comboName, const char* label, UiStallWatch& watch)
    {
        auto* combo = static_cast<qvWinUi::ComboBox*>(meshBenchPart(comboName));
        combo->setSelectedEntry(combo->getEntryPerLabel(label));
        watch.run([&] { combo->getSelectionCallback()(combo); });
    }

    // The panel over the peer mesh, the model file in a working folder of its own; made once.
    struct MeshRoadBench
    {
        std::filesystem::path folder;
        std::string modelPath;
        std::unique_ptr<qvEditor::Interface> panel;
        std::string base;
        GenerationWatch generation;
        UiStallWatch* watch = nullptr;
        // The graphics thread's share of the road: its turns' time.
        MeshBenchClock::duration engineTime{};

        static MeshRoadBench& get()
        {
            static MeshRoadBench made;
            return made;
        }

        ~MeshRoadBench()
        {
            qvEditor::MeshUiDataTracker::getInstance()->removeListener(&generation);
            qvEditor::WorkerPool::getInstance()->getThreadPool().flush();
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }

        // Both editor threads' turns until the condition holds; the worker runs meanwhile.
        void pumpUntil(const std::function<bool()>& done)
        {
            qvEditor::MessageOrchestrator* orchestrator = qvEditor::MessageOrchestrator::getInstance();
            while (!done())
            {
                const MeshBenchClock::time_point engineStart = MeshBenchClock::now();
                orchestrator->executeEngineMessages();
                engineTime += MeshBenchClock::now() - engineStart;
                watch->run([orchestrator] { orchestrator->executeUiMessages(); });
                if (!done())
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        }

    private:
        MeshRoadBench()
        {
            qvEditorBenchmarks::startBenchmarkEditor();
            qvEditor::MeshInterface::registerCreator();
            folder = std::filesystem::temp_directory_path() / ("qvEditorMeshBenchmark-" + std::to_string(::getpid()));
            std::filesystem::create_directories(folder);
            const std::string working = folder.generic_u8string() + "/";
            qvResources::ResourceManager::getInstanceRef().setWorkingPathAbsolute(
                qvMemory::StringView(working.data(), working.size()));
            modelPath = working + "grid.obj";
            writeGridObj(modelPath);

            // The pop-ups "open" run the user's choices at once; their time is the user's.
            qvEditor::EditorPopups::setHandlers({}, [this](const qvWinUi::NotificationPositionDescriptor&,
                                                           const qvWinUi::PopupCustomDescriptor& popup) {
                const MeshBenchClock::time_point opened = MeshBenchClock::now();
                answerPopup(popup.component);
                watch->insidePopups += MeshBenchClock::now() - opened;
            });

            panel.reset(qvEditor::InterfaceCreators::create(qvEditor::INTERFACE_CONTAINER_TYPE_MESH));
            if (panel == nullptr)
                std::abort();
            panel->getRoot()->loadWithChildren();
            const qvMemory::StringView root = panel->getRoot()->getComponentName();
            base.assign(root.getData(), root.getSize());
            qvEditor::MeshUiDataTracker::getInstance()->addListener(&generation);

            UiStallWatch setUp;
            watch = &setUp;
            qvEditor::MessageOrchestrator::getInstance()->postToEngine(new qvEditor::CreateMeshMessage(PEER_MESH));
            pumpUntil([] { return qvEditor::MeshUiDataTracker::getInstance()->find(PEER_MESH) != nullptr; });
            auto* list = static_cast<qvWinUi::ListBox*>(meshBenchPart(base + "_LIST"));
            if (!list->setSelected(PEER_MESH))
                std::abort();
            list->getSelectionCallback()(list);
            pumpUntil([] { return qvEditor::MessageOrchestrator::getInstance()->getPendingEngineCount() == 0; });
            watch = nullptr;
        }

        // The import window: "Ok" with the detected format. The attribute window: normals (ticked by
        // default) and tangents from the texture coordinates.
        void answerPopup(qvWinUi::Component* window)
        {
            if (window == meshBenchPart(qvEditor::MeshInterfaceCallbacks::IMPORT_WINDOW))
                meshBenchClick(meshBenchPart("MESH_LOAD_OK_BUTTON"), *watch);
            else if (window == meshBenchPart(qvEditor::MeshInterfaceCallbacks::ATTRIBUTE_WINDOW))
            {
                meshBenchChoose("MESH_ATTRIBUTE_TEXTURE_COMBO", "1 : TEXCOORD", *watch);
                static_cast<qvWinUi::CheckBox*>(meshBenchPart("MESH_ATTRIBUTE_TANGENT_CHECK"))->setChecked(true);
                meshBenchClick(meshBenchPart("MESH_ATTRIBUTE_OK_BUTTON"), *watch);
            }
        }
    };

    void BM_MeshPanelImportsAndGeneratesThroughTheWorker(benchmark::State& state)
    {
        MeshRoadBench& bench = MeshRoadBench::get();
        double longestStall = 0.;
        bench.engineTime = {};
        for (auto _ : state)
        {
            UiStallWatch watch;
            bench.watch = &watch;
            bench.generation.imported = false;
            qvTestSupport::UiJournal::instance().fileDialogAnswers.push_back(bench.modelPath);
            meshBenchRelease(meshBenchPart(bench.base + "_LOAD"), watch);
            // The import's reply shows the model's vertices; then the user asks for the attributes.
            bench.pumpUntil([&bench] { return bench.generation.imported; });
            bench.generation.generated = false;
            meshBenchRelease(meshBenchPart(bench.base + "_ATTRIBUTE_GENERATE"), watch);
            bench.pumpUntil([&bench] { return bench.generation.generated; });
            longestStall = std::max(longestStall, meshBenchMilliseconds(watch.longest));
            bench.watch = nullptr;
        }
        qvGraphics::Mesh* mesh = qvGraphics::MeshManager::getInstance()->get(PEER_MESH);
        if (mesh == nullptr || mesh->getVertexBufferCount() != 2 || mesh->getVertexBufferStride(1) != 24)
            state.SkipWithError("the generation did not append one buffer of normals and tangents");
        state.counters["longest_ui_ms"] = longestStall;
        state.counters["graphics_ms"] = meshBenchMilliseconds(bench.engineTime) / double(state.iterations());
    }
    BENCHMARK(BM_MeshPanelImportsAndGeneratesThroughTheWorker)->Unit(benchmark::kMillisecond)->UseRealTime();

    // File read, decode, fill, normals and tangents, on the benchmark's thread alone.
    void BM_MeshImportAndGenerationByDirectCalls(benchmark::State& state)
    {
        MeshRoadBench& bench = MeshRoadBench::get();
        qvGraphics::Mesh* mesh = qvGraphics::MeshManager::getInstance()->createOrRetrieve(DIRECT_MESH);
        const qvMemory::StringView path(bench.modelPath.data(), bench.modelPath.size());
        for (auto _ : state)
        {
            const qvMemory::Buffer bytes = qvResources::ResourceManager::getInstance()->loadFileIntoMemory(path, false);
            qvGraphics::DecodedData decoded = qvGraphics::ObjEncoder::decode(
                qvMemory::BufferView<unsigned char>(bytes.getData(), bytes.getSize()), qvGraphics::ObjDecodeOptions());
            qvGraphics::MeshFillOptions fill;
            fill._transferMode = 1;
            fill._loadAfterFill = true;
            qvGraphics::MeshUtils::fillMeshFromDecodedData(decoded._meshes[0], mesh, fill);

            qvGraphics::AttributeGenerationInfo info;
            info._positionData = mesh->getVertexBuffer(0);
            info._texCoordData = mesh->getVertexBuffer(0);
            info._positionStride = info._texCoordStride = mesh->getVertexBufferStride(0);
            info._positionAttribute = *mesh->getInputLayout().getAttribute("POSITION");
            info._texCoordAttribute = *mesh->getInputLayout().getAttribute("TEXCOORD");
            info._texCoordAttribute._offset = mesh->getInputLayout().getComputedAttributeOffset("TEXCOORD");
            const qvGraphics::AttributeGenerationOutput normals = qvGraphics::MeshUtils::computeNormals(info);
            const qvGraphics::AttributeGenerationOutput tangents = qvGraphics::MeshUtils::computeTangents(info);
            benchmark::DoNotOptimize(normals._buffer.getData());
            benchmark::DoNotOptimize(tangents._buffer.getData());
            if (normals._buffer.getSize() != size_t(mesh->getVertexCount()) * 12 ||
                tangents._buffer.getSize() != size_t(mesh->getVertexCount()) * 12)
                state.SkipWithError("a generation was refused");
        }
    }
    BENCHMARK(BM_MeshImportAndGenerationByDirectCalls)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK_MAIN();
