// Renders one frame of a resource set off screen and writes it as an image:
//   qvRender [--api d3d11|d3d12|gles] <resource-set file> <image.bmp|image.jpg>

#include <qvRender/FrameRendering.h>

#include <QuenvarCalverin/LogManager.h>
#include <QuenvarCalverin/GraphicsEngine.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/core/RenderContextDescriptor.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarLog/Logger.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
    constexpr unsigned int FRAME_WIDTH = 256;
    constexpr unsigned int FRAME_HEIGHT = 256;

    // Sends the messages of both engine logs to stderr, which keeps stdout for the final success
    // line. The views carry a length and need not end in a null character, hence the "%.*s"
    // precision, which printf takes as an int.
    class ConsoleLogger : public qvLog::Logger
    {
    public:
        void log(const qvLog::StringView& message, const qvLog::StringView& source) override
        {
            std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(source.getSize()), source.getData(), static_cast<int>(message.getSize()),
                         message.getData());
        }
    };

    // Exit status 2 marks a wrong command line, as opposed to 1 for a failed render.
    int usage()
    {
        std::fprintf(stderr, "usage: qvRender [--api d3d11|d3d12|gles] <resource-set file> <image.bmp|image.jpg>\n");
        return 2;
    }

    // Kept apart from main so that its early returns still pass through the shutdown and the
    // release of the log receivers there. Returns the process's exit status.
    int render(const std::string& api, const std::string& setFile, const std::string& imagePath)
    {
        if (!qvRender::startGraphics(api))
        {
            std::fprintf(stderr, "qvRender: the %s back-end did not start\n", api.c_str());
            return 1;
        }
        if (!qvRender::loadProject(setFile))
            return 1;
        qvGraphics::RenderContext* context = qvGraphics::RenderContextManager::getInstanceRef().createRenderContext(
            qvGraphics::RenderContextDescriptor(FRAME_WIDTH, FRAME_HEIGHT, true, false));
        if (context == nullptr)
        {
            std::fprintf(stderr, "qvRender: no off-screen context could be made\n");
            return 1;
        }
        const qvImages::Image frame = qvRender::renderFrame(context);
        // An image without bytes means that the read-back gave nothing, so no file is attempted.
        if (frame.getDataByteSize() == 0 || !qvRender::saveImage(frame, imagePath))
            return 1;
        std::printf("qvRender: %s drawn with %s into %s\n", setFile.c_str(), api.c_str(), imagePath.c_str());
        return 0;
    }
}

int main(int argc, char** argv)
{
    std::string api = "d3d11";
    std::vector<std::string> files;
    // "--api" may stand anywhere and the last one wins: "a.qvs --api gles a.bmp" gives gles and
    // the two files in order. Other text, even with leading dashes, counts as a file.
    for (int index = 1; index < argc; ++index)
    {
        const std::string argument = argv[index];
        if (argument == "--api")
        {
            if (++index >= argc)
                return usage();
            api = argv[index];
        }
        else
            files.push_back(argument);
    }
    // Needed as an output argument only; the name is what gets passed on. Checking it here turns a
    // wrong back-end into the usage text before anything is started.
    qvGraphics::RENDERING_API known;
    if (files.size() != 2 || !qvRender::apiFromName(api, known))
        return usage();

    // Lives on this stack frame while both log managers point to it, so they must let go of it
    // before main returns. They do so after the shutdown, whose messages can then still be
    // printed.
    ConsoleLogger logger;
    qvGraphics::LogManager::getInstanceRef().setReceiver(&logger);
    qvCalverin::LogManager::getInstanceRef().setReceiver(&logger);
    const int status = render(api, files[0], files[1]);
    // Effects and materials give their programs and shaders back while the renderer's managers still exist.
    qvCalverin::GraphicsEngine::shutdown();
    qvGraphics::LogManager::getInstanceRef().setReceiver(nullptr);
    qvCalverin::LogManager::getInstanceRef().setReceiver(nullptr);
    return status;
}
