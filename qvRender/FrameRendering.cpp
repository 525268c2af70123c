/*
 * Takes a resource set from its file to an image on disk in four steps: start the renderer, load
 * the project, draw one frame and encode it. The steps share the renderer's singletons and no
 * state of their own, so their order matters: loadProject and renderFrame work on the main system
 * that startGraphics initialises, and renderFrame draws with the compositor that loadProject made
 * active. Steps that can fail return false, and the failures found here are logged under one
 * source name.
 */
#include <qvRender/FrameRendering.h>

#include <QuenvarCalverin/ProjectLoader.h>
#include <QuenvarExport/JsonExporter.h>
#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/core/Configuration.h>
#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/core/MainSystem.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/core/Renderer.h>
#include <QuenvarGraphics/core/ScreenshotTaker.h>
#include <QuenvarImages/ImageView.h>
#include <QuenvarImages/bmp/BmpEncoder.h>
#include <QuenvarImages/jpeg/JpgEncoder.h>
#include <QuenvarResources/ResourceManager.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

namespace qvRender
{
    namespace
    {
        const char* const LOG_SOURCE = "qvRender";

        void log(const std::string& message)
        {
            qvGraphics::LogManager::getInstanceRef().log(qvMemory::StringView(message.data(), message.size()), LOG_SOURCE);
        }

        // The view does not own its characters, so the string must outlive every use of it;
        // loadProject keeps its folder and file name in named locals for that reason.
        qvMemory::StringView viewOf(const std::string& text) { return qvMemory::StringView(text.data(), text.size()); }

        // "out/Frame.JPG" gives ".jpg", and a path without an extension gives an empty string,
        // which saveImage refuses. The lambda takes an unsigned char because std::tolower is
        // undefined for negative values other than EOF.
        std::string lowerExtensionOf(const std::string& path)
        {
            std::string extension = std::filesystem::path(path).extension().string();
            std::transform(extension.begin(), extension.end(), extension.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            return extension;
        }
    }

    // The comparison is exact, so "D3D11" is refused. On false the output is left untouched and
    // must not be read.
    bool apiFromName(const std::string& name, qvGraphics::RENDERING_API& api)
    {
        if (name == "d3d11")
            api = qvGraphics::D3D11;
        else if (name == "d3d12")
            api = qvGraphics::D3D12;
        else if (name == "gles")
            api = qvGraphics::GLES;
        else
            return false;
        return true;
    }

    bool startGraphics(const std::string& apiName)
    {
        // Filled only to check the name; the start itself goes by the text. The check also means
        // that one of three plain words is placed between the quotes of the JSON below, so nothing
        // needs escaping.
        qvGraphics::RENDERING_API api;
        if (!apiFromName(apiName, api))
        {
            log("Unknown back-end '" + apiName + "': expected d3d11, d3d12 or gles.");
            return false;
        }
        // Through the configuration's own declaration, so that the name means what it means in a file.
        qvExport::ExporterLoadResult declared = qvExport::JsonExporter::importIntoTree(viewOf("{\"wantedApi\": \"" + apiName + "\"}"));
        qvGraphics::Configuration configuration;
        configuration.importClassFromTree(declared.root.get());
        return qvGraphics::MainSystem::getInstanceRef().initialize(configuration);
    }

    bool loadProject(const std::string& setFile)
    {
        // A relative path is resolved against the process's current folder first. For
        // "scenes/a.qvs" the parent folder becomes the working path and the loader is given just
        // "a.qvs". The working path stays changed after the call.
        const std::filesystem::path path = std::filesystem::absolute(setFile);
        const std::string folder = path.parent_path().string();
        qvResources::ResourceManager::getInstanceRef().setWorkingPathAbsolute(viewOf(folder));
        const std::string name = path.filename().string();
        qvCalverin::ProjectLoadQuery query;
        query._filePath = viewOf(name);
        qvCalverin::ProjectLoadResult result = qvCalverin::ProjectLoader::load(query);
        // Without a compositor the function stops before changing the active one, although the
        // project's resources have been loaded by then.
        qvGraphics::Compositor* compositor = result._resourceSetResult.getDefaultCompositor();
        if (compositor == nullptr)
        {
            log("The resource set " + setFile + " names no default compositor: nothing would be drawn.");
            return false;
        }
        qvGraphics::CompositorManager::getInstanceRef().setActiveCompositor(compositor);
        // A back-end that uploads through queues finishes here, so that the set is on the device when drawn.
        if (qvGraphics::Renderer* renderer = qvGraphics::MainSystem::getInstanceRef().getRenderer())
            renderer->flushRendering();
        return true;
    }

    qvImages::Image renderFrame(qvGraphics::RenderContext* context)
    {
        qvGraphics::MainSystem& system = qvGraphics::MainSystem::getInstanceRef();
        // Used below without a null check, so startGraphics must have succeeded before a frame is
        // drawn.
        qvGraphics::Renderer* renderer = system.getRenderer();
        // MainSystem::frame, with the read-back before the present.
        system.tickForNewFrame(context);
        renderer->preRenderRoutine();
        // With no active compositor the chain is skipped, but the back buffer is still read and
        // the frame still completed.
        if (qvGraphics::Compositor* compositor = qvGraphics::CompositorManager::getInstanceRef().getActiveCompositor())
            compositor->renderChain();
        qvImages::Image pixels = qvGraphics::ScreenshotTaker::getScreenPixels(context);
        renderer->postRenderRoutine();
        return pixels;
    }

    // The extension and the encoding are settled before the file is opened, so a failure in either
    // leaves a file already at that path as it was.
    bool saveImage(const qvImages::Image& image, const std::string& path)
    {
        const std::string extension = lowerExtensionOf(path);
        qvMemory::Buffer encoded;
        if (extension == ".bmp")
            encoded = qvImages::BmpEncoder::encode(qvImages::ImageView(image));
        else if (extension == ".jpg" || extension == ".jpeg")
            encoded = qvImages::JpgEncoder::encode(qvImages::ImageView(image), qvImages::JpgCompressionSettings());
        else
        {
            log("Cannot write " + path + ": the image file must end in .bmp, .jpg or .jpeg.");
            return false;
        }
        // An empty buffer is how a failed encoding shows here.
        if (encoded.empty())
        {
            log("Encoding the frame for " + path + " failed.");
            return false;
        }
        // Binary mode keeps Windows from turning each 0x0A byte of the image into 0x0D 0x0A, which
        // would corrupt it.
        std::ofstream file(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(encoded.getData()), static_cast<std::streamsize>(encoded.getSize()));
        // Closing flushes the buffered bytes, and a failure there sets the stream's fail state.
        // Testing after the close therefore covers the opening, the write and the flush together.
        file.close();
        if (!file)
        {
            log("Could not write the frame to " + path + ".");
            return false;
        }
        return true;
    }
}
